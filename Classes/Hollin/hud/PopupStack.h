#pragma once
// PopupStack: the stacked pop-up notices of the screens, bottom first; removing one slides those above
// it down a slot with a small bounce. One process-wide instance; it holds plain pointers to nodes that
// their parents own, and nothing of the game adds entries yet, so removals of unknown nodes do nothing.

#include <list>

namespace ge {
class GENode;
} // namespace ge

class PopupStack {
public:
    static PopupStack* getInstance();

    // Appends a pop-up above the others.
    void add(ge::GENode* node);
    // Nothing for a node that is not on the stack. Otherwise the node and every entry above it move
    // down by the vertical spacing in 0.2 s and bounce once, their description actions restart, and the
    // node leaves the stack and its parent.
    void remove(ge::GENode* node);
    int size() const { return static_cast<int>(m_entries.size()); }

    static constexpr int kHorizontalSpacing = 75;
    static constexpr int kVerticalSpacing = 75;

private:
    PopupStack() = default;
    std::list<ge::GENode*> m_entries;
};
