#pragma once
// Rectangles of the screen that a node's content covers, for the layout checks of the content tests.

#include "nodes/GENode.h"

#include <algorithm>
#include <ostream>

namespace gamerun {

// A rectangle of the screen in design points, y up.
struct Rect {
    float left = 0, bottom = 0, right = 0, top = 0;
    // Sharing more than `slack` points each way.
    bool overlaps(const Rect& o, float slack) const {
        return left + slack < o.right && o.left + slack < right && bottom + slack < o.top && o.bottom + slack < top;
    }
    // Holding `o` whole, but for half a point.
    bool contains(const Rect& o) const {
        return o.left >= left - 0.5f && o.right <= right + 0.5f && o.bottom >= bottom - 0.5f && o.top <= top + 0.5f;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "[" << r.left << ", " << r.bottom << " .. " << r.right << ", " << r.top << "]";
}
// The rectangle a node's content covers on the screen.
inline Rect worldRect(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    const ge::GEPoint a = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint b = node->convertToWorldSpace(ge::GEPoint(size.width, size.height));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The centre of a node's content in design points.
inline ge::GEPoint worldCentre(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    return node->convertToWorldSpace(ge::GEPoint(size.width / 2, size.height / 2));
}
} // namespace gamerun
