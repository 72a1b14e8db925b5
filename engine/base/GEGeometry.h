#pragma once
// Points, sizes and rectangles, the point maths and the brace text forms ("{x,y}", "{w,h}",
// "{{x,y},{w,h}}") of sprite-sheet property lists. The values are GEObjects used by value: every
// value, temporaries included, takes a fresh object id; assignment copies the fields only and keeps
// the target's id. Value equality is equals(); isEqual() stays identity.

#include "base/GEObject.h"

namespace ge {

class GEPoint : public GEObject {
public:
    GEPoint() : x(0.0f), y(0.0f) {}
    GEPoint(float x, float y) : x(x), y(y) {}
    explicit GEPoint(ConstantTag tag) : GEObject(tag), x(0.0f), y(0.0f) {}
    GEPoint(const GEPoint& other) = default;
    GEPoint& operator=(const GEPoint& other) = default;

    void setPoint(float newX, float newY) {
        x = newX;
        y = newY;
    }
    // Exact comparison of both coordinates.
    bool equals(const GEPoint& other) const { return x == other.x && y == other.y; }
    GEObject* copyWithZone(GEZone* zone) override;

    GEPoint operator+(const GEPoint& other) const { return GEPoint(x + other.x, y + other.y); }
    GEPoint operator-(const GEPoint& other) const { return GEPoint(x - other.x, y - other.y); }
    GEPoint operator-() const { return GEPoint(-x, -y); }
    GEPoint operator*(float factor) const { return GEPoint(x * factor, y * factor); }

    float x;
    float y;
};

class GESize : public GEObject {
public:
    GESize() : width(0.0f), height(0.0f) {}
    GESize(float width, float height) : width(width), height(height) {}
    explicit GESize(ConstantTag tag) : GEObject(tag), width(0.0f), height(0.0f) {}
    GESize(const GESize& other) = default;
    GESize& operator=(const GESize& other) = default;

    void setSize(float newWidth, float newHeight) {
        width = newWidth;
        height = newHeight;
    }
    bool equals(const GESize& other) const { return width == other.width && height == other.height; }
    GEObject* copyWithZone(GEZone* zone) override;

    float width;
    float height;
};

class GERect : public GEObject {
public:
    GERect() = default;
    GERect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    explicit GERect(ConstantTag tag) : GEObject(tag), origin(tag), size(tag) {}
    GERect(const GERect& other) = default;
    GERect& operator=(const GERect& other) = default;

    void setRect(float x, float y, float width, float height) {
        origin.setPoint(x, y);
        size.setSize(width, height);
    }
    bool equals(const GERect& other) const { return origin.equals(other.origin) && size.equals(other.size); }
    GEObject* copyWithZone(GEZone* zone) override;

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    // All four edges inclusive; a rectangle with a negative width or height contains nothing.
    bool containsPoint(const GEPoint& point) const;
    static bool GERectContainsPoint(const GERect& rect, const GEPoint& point) { return rect.containsPoint(point); }

    GEPoint origin;
    GESize size;
};

// Zero values with id 0 (they do not draw from the id counter).
extern const GEPoint GEPointZero;
extern const GESize GESizeZero;
extern const GERect GERectZero;

float ptLength(const GEPoint& v);
float ptDistance(const GEPoint& a, const GEPoint& b);
// No check: the zero vector gives non-finite components.
GEPoint ptNormalize(const GEPoint& v);
// a * (1 - alpha) + b * alpha.
GEPoint ptLerp(const GEPoint& a, const GEPoint& b, float alpha);
// Bounds given in the wrong order are swapped first.
float clampf(float value, float minInclusive, float maxInclusive);
GEPoint ptClamp(const GEPoint& p, const GEPoint& minInclusive, const GEPoint& maxInclusive);
// Rotates `v` about `pivot` by `angle` radians counter-clockwise.
GEPoint ptRotateByAngle(const GEPoint& v, const GEPoint& pivot, float angle);
// Intersection of the lines AB and CD: false when A equals B, C equals D, or the lines are parallel
// and distinct. Otherwise the hit point is A + S * (B - A) = C + T * (D - C); for coinciding lines S and
// T are left unscaled (one of them is 0). S and T may be null.
bool ptLineIntersect(const GEPoint& A, const GEPoint& B, const GEPoint& C, const GEPoint& D, float* S, float* T);

// The smallest power of two not below x (for x >= 1); 0 gives 0.
unsigned int geNextPOT(unsigned int x);

// "{x,y}"; anything malformed (or null) gives (0, 0).
GEPoint GEPointFromString(const char* text);
// "{w,h}"; anything malformed (or null) gives (0, 0).
GESize GESizeFromString(const char* text);
// "{{x,y},{w,h}}"; anything malformed (or null) gives (0, 0, 0, 0).
GERect GERectFromString(const char* text);

} // namespace ge
