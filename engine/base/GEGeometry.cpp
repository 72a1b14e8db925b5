/*
 * Implements the arithmetic, clamping, containment test and copying of the geometry values, and
 * turns brace text into them. The text readers share parsePair, which accepts a single brace pair:
 * points and sizes pass through it once, while a rectangle is first cut in two and each half
 * parsed. A failed parse yields the zero value, so a caller cannot tell malformed text from a
 * genuine zero.
 */
#include "base/GEGeometry.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace ge {

const GEPoint GEPointZero{GEObject::ConstantTag()};
const GESize GESizeZero{GEObject::ConstantTag()};
const GERect GERectZero{GEObject::ConstantTag()};

// The zone goes unused, here and in the two copies below, because the constructor already fills
// every field.
GEObject* GEPoint::copyWithZone(GEZone*) {
    return new GEPoint(x, y);
}

GEObject* GESize::copyWithZone(GEZone*) {
    return new GESize(width, height);
}

GEObject* GERect::copyWithZone(GEZone*) {
    return new GERect(origin.x, origin.y, size.width, size.height);
}

bool GERect::containsPoint(const GEPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

float ptLength(const GEPoint& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float ptDistance(const GEPoint& a, const GEPoint& b) {
    return ptLength(a - b);
}

GEPoint ptNormalize(const GEPoint& v) {
    return v * (1.0f / ptLength(v));
}

GEPoint ptLerp(const GEPoint& a, const GEPoint& b, float alpha) {
    return a * (1.0f - alpha) + b * alpha;
}

float clampf(float value, float minInclusive, float maxInclusive) {
    if (minInclusive > maxInclusive) {
        std::swap(minInclusive, maxInclusive);
    }
    return value < minInclusive ? minInclusive : value < maxInclusive ? value : maxInclusive;
}

// Each axis is clamped on its own, so reversed bounds on one axis leave the other alone.
GEPoint ptClamp(const GEPoint& p, const GEPoint& minInclusive, const GEPoint& maxInclusive) {
    return GEPoint(clampf(p.x, minInclusive.x, maxInclusive.x), clampf(p.y, minInclusive.y, maxInclusive.y));
}

GEPoint ptRotateByAngle(const GEPoint& v, const GEPoint& pivot, float angle) {
    GEPoint r = v - pivot;
    float c = std::cos(angle);
    float s = std::sin(angle);
    return GEPoint(pivot.x + r.x * c - r.y * s, pivot.y + r.y * c + r.x * s);
}

bool ptLineIntersect(const GEPoint& A, const GEPoint& B, const GEPoint& C, const GEPoint& D, float* S, float* T) {
    // A degenerate line has no direction; this exit leaves S and T unwritten, unlike the parallel
    // case, which still stores them.
    if (A.equals(B) || C.equals(D)) {
        return false;
    }
    GEPoint BA = B - A;
    GEPoint DC = D - C;
    GEPoint AC = A - C;
    // Cross products solve A + s * BA = C + t * DC. For A (0,0), B (2,2), C (0,2), D (2,0) the
    // denominator is -8 and s and t are both -4, giving 0.5 each and the hit point (1,1). Values
    // outside 0 to 1 still count as hits, since these are lines, not segments.
    float denominator = BA.x * DC.y - BA.y * DC.x;
    float s = DC.x * AC.y - DC.y * AC.x;
    float t = BA.x * AC.y - BA.y * AC.x;
    bool hit = true;
    if (denominator == 0.0f) {
        // Parallel: they meet only when they are one line.
        hit = s == 0.0f || t == 0.0f;
    } else {
        s /= denominator;
        t /= denominator;
    }
    if (S) {
        *S = s;
    }
    if (T) {
        *T = t;
    }
    return hit;
}

unsigned int geNextPOT(unsigned int x) {
    // Subtracting first keeps exact powers unchanged: 8 becomes 7, then 8 again. The shifts copy
    // the highest set bit into every lower one, so 5 goes 4, 6, 7 and returns 8. For 0 the
    // subtraction wraps to all ones and the final addition wraps back to 0.
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    return x + 1;
}

namespace {

// The "{a,b}" form: the text between the first "{" and the first "}", holding exactly two non-empty
// parts separated by ",". Text outside the braces is ignored. Numbers are read like atof.
bool parsePair(const std::string& text, float& first, float& second) {
    if (text.empty()) {
        return false;
    }
    size_t open = text.find('{');
    size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    std::string inner = text.substr(open + 1, close - open - 1);
    // A second "{" before the first "}" means nested braces, as in "{{1,2}", and is refused.
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }
    size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) {
        return false;
    }
    std::string a = inner.substr(0, comma);
    std::string b = inner.substr(comma + 1);
    if (a.empty() || b.empty()) {
        return false;
    }
    // Text that is not a number reads as 0 without failing, so "{a,5}" succeeds as 0 and 5.
    first = std::strtof(a.c_str(), nullptr);
    second = std::strtof(b.c_str(), nullptr);
    return true;
}

} // namespace

GEPoint GEPointFromString(const char* text) {
    float x = 0.0f;
    float y = 0.0f;
    if (text && parsePair(text, x, y)) {
        return GEPoint(x, y);
    }
    return GEPoint();
}

GESize GESizeFromString(const char* text) {
    float width = 0.0f;
    float height = 0.0f;
    if (text && parsePair(text, width, height)) {
        return GESize(width, height);
    }
    return GESize();
}

GERect GERectFromString(const char* text) {
    if (!text) {
        return GERect();
    }
    std::string all(text);
    size_t open = all.find('{');
    size_t close = std::string::npos;
    size_t from = 0;
    // The third "}" closes the outer brace, so "{{1,2},{3,4}}" leaves "{1,2},{3,4}" as the inner
    // text.
    for (int i = 0; i < 3; ++i) {
        close = all.find('}', from);
        if (close == std::string::npos) {
            return GERect();
        }
        from = close + 1;
    }
    if (open == std::string::npos || close < open) {
        return GERect();
    }
    std::string inner = all.substr(open + 1, close - open - 1);
    size_t pointEnd = inner.find('}');
    if (pointEnd == std::string::npos) {
        return GERect();
    }
    // Searching from the point's "}" skips the comma inside the point and finds the one between
    // the pairs.
    size_t comma = inner.find(',', pointEnd);
    if (comma == std::string::npos) {
        return GERect();
    }
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    if (!parsePair(inner.substr(0, comma), x, y) || !parsePair(inner.substr(comma + 1), width, height)) {
        return GERect();
    }
    return GERect(x, y, width, height);
}

} // namespace ge
