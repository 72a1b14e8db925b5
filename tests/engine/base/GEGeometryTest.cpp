/*
 * Checks the value types for points, sizes and rectangles, the parsers that read them from text,
 * and the free functions for clamping and vector maths. The value types are also reference-counted
 * objects, so the first tests look at ids and counts as well as coordinates: equals compares the
 * numbers, while isEqual tells two equal points apart. The parser, containment and power-of-two
 * tests walk tables of cases, with a trace naming the failing row. The id checks count from 1, so
 * they need a process in which no counted object was built earlier.
 */
#include "base/GEGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ge;

namespace {

// A std::string must not be built from a null pointer, so null gets its own word; the quotes keep
// the empty string visible in a trace.
std::string show(const char* text) {
    return text ? std::string("\"") + text + "\"" : "null";
}

} // namespace

TEST(GEGeometry, ValuesTakeFreshIdsAndAssignmentKeepsTheTargetsId) {
    // The zero constants exist already, yet the first object of the process still has id 1.
    GEPoint a(1.0f, 2.0f);
    EXPECT_EQ(a.getID(), 1u);
    EXPECT_EQ(GEPointZero.getID(), 0u);
    EXPECT_EQ(GERectZero.origin.getID(), 0u);

    GEPoint b(1.0f, 2.0f);
    EXPECT_NE(a.getID(), b.getID());
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.isEqual(&b));

    GEPoint c(a);
    // Copy construction takes a fresh id, the next after 1 for a and 2 for b, and starts its own
    // count at 1 whatever the source's count is.
    EXPECT_EQ(c.getID(), 3u);
    EXPECT_EQ(c.retainCount(), 1u);

    GEPoint target(9.0f, 9.0f);
    unsigned int targetID = target.getID();
    target = a;
    EXPECT_EQ(target.getID(), targetID);
    EXPECT_TRUE(target.equals(a));

    // A rectangle carries three headers: its own, its origin's and its size's.
    GERect r(0.0f, 0.0f, 1.0f, 1.0f);
    // C++ builds the base before the members and the members in declaration order, so the three
    // ids are consecutive. Swapping origin and size in the class would break this.
    EXPECT_EQ(r.origin.getID(), r.getID() + 1);
    EXPECT_EQ(r.size.getID(), r.getID() + 2);
    unsigned int originID = r.origin.getID();
    // The temporary uses up ids of its own, but assignment moves only the coordinates across, also
    // for the nested origin.
    r = GERect(5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(r.origin.getID(), originID);
    EXPECT_TRUE(r.equals(GERect(5.0f, 6.0f, 7.0f, 8.0f)));
}

TEST(GEGeometry, CopiesWithZoneKeepTheFields) {
    GESize size(10.0f, 20.0f);
    // The copy lives on the heap with one reference that belongs to the caller, hence the release
    // at the end of each block.
    auto* sizeCopy = static_cast<GESize*>(size.copy());
    ASSERT_NE(sizeCopy, nullptr);
    EXPECT_TRUE(sizeCopy->equals(size));
    EXPECT_EQ(sizeCopy->retainCount(), 1u);
    sizeCopy->release();

    GERect rect(1.0f, 2.0f, 3.0f, 4.0f);
    auto* rectCopy = static_cast<GERect*>(rect.copy());
    EXPECT_TRUE(rectCopy->equals(rect));
    rectCopy->release();

    GEPoint point(-1.0f, 0.5f);
    auto* pointCopy = static_cast<GEPoint*>(point.copy());
    EXPECT_TRUE(pointCopy->equals(point));
    pointCopy->release();
}

TEST(GEGeometry, PairParsersAcceptOnlyTwoNumbersInBraces) {
    struct Case {
        const char* text;
        bool valid;
        float a;
        float b;
    };
    // A number may be followed by other characters, as in {1x,2y}, but it must not be missing. A
    // refused text gives zero for both fields: {3.5} yields 0 and 0, not 3.5 and 0.
    const Case cases[] = {
        {"{3.5,-2}", true, 3.5f, -2.0f},
        {"{ 10 , 20 }", true, 10.0f, 20.0f},
        {"before{1,2}after", true, 1.0f, 2.0f},
        {"{1x,2y}", true, 1.0f, 2.0f},
        {"{3.5}", false, 0, 0},
        {"{,2}", false, 0, 0},
        {"{1,}", false, 0, 0},
        {"{1,2,3}", false, 0, 0},
        {"3,4", false, 0, 0},
        {"{{1,2}}", false, 0, 0},
        {"}1,2{", false, 0, 0},
        {"{1,2", false, 0, 0},
        {"{}", false, 0, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.text));
        GEPoint p = GEPointFromString(c.text);
        EXPECT_EQ(p.x, c.a);
        EXPECT_EQ(p.y, c.b);
        GESize s = GESizeFromString(c.text);
        EXPECT_EQ(s.width, c.a);
        EXPECT_EQ(s.height, c.b);
    }
}

TEST(GEGeometry, RectParserNeedsThreeClosingBracesAndTwoValidPairs) {
    struct Case {
        const char* text;
        float x, y, w, h;
    };
    // Text after the third closing brace is ignored, even another brace. One bad pair spoils the
    // whole rectangle: {{1,2},{4}} gives four zeros and does not keep the origin 1,2.
    const Case cases[] = {
        {"{{0,0},{64,32}}", 0, 0, 64, 32},
        {"{{ -1.5 , 2 },{ 3 , 4 }}", -1.5f, 2, 3, 4},
        {"{{1,2},{3,4}} trailing }", 1, 2, 3, 4},
        {"{{0,0},{64,32}", 0, 0, 0, 0},
        {"{{1,2}{3,4}}", 0, 0, 0, 0},
        {"{{1,2,3},{4,5}}", 0, 0, 0, 0},
        {"{{1,2},{4}}", 0, 0, 0, 0},
        {"{{1,2},{,4}}", 0, 0, 0, 0},
        {"}}}{", 0, 0, 0, 0},
        {"{1,2},{3,4}", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.text));
        GERect r = GERectFromString(c.text);
        EXPECT_TRUE(r.equals(GERect(c.x, c.y, c.w, c.h)))
            << r.origin.x << "," << r.origin.y << "," << r.size.width << "," << r.size.height;
    }
}

TEST(GEGeometry, RectContainsItsEdgesAndNegativeSizesContainNothing) {
    const GERect rect(10.0f, 20.0f, 30.0f, 40.0f);
    // The far edges are origin plus size: 10 + 30 = 40 and 20 + 40 = 60. The table below tests
    // those corners and points 0.01 beyond each side.
    EXPECT_EQ(rect.getMaxX(), 40.0f);
    EXPECT_EQ(rect.getMaxY(), 60.0f);
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true},     {40, 60, true},      {10, 60, true},      {40, 20, true},      {25, 40, true},
        {9.99f, 30, false}, {40.01f, 30, false}, {25, 19.99f, false}, {25, 60.01f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(rect.containsPoint(GEPoint(c.x, c.y)), c.inside);
        // The static form has to agree with the member function on every row.
        EXPECT_EQ(GERect::GERectContainsPoint(rect, GEPoint(c.x, c.y)), c.inside);
    }
    // With width -5 the right edge is 10 - 5 = 5, so x would have to be at least 10 and at most 5
    // at once. The sizes are not normalised first.
    EXPECT_FALSE(GERect(10.0f, 10.0f, -5.0f, 5.0f).containsPoint(GEPoint(7.0f, 12.0f)));
    // Inclusive edges mean that an empty rectangle still contains its own origin.
    EXPECT_TRUE(GERectZero.containsPoint(GEPointZero));
}

TEST(GEGeometry, ClampAndNextPowerOfTwo) {
    // The bounds may come in either order: 10 and 0 act as the range 0 to 10.
    EXPECT_EQ(clampf(5.0f, 10.0f, 0.0f), 5.0f);
    EXPECT_EQ(clampf(-1.0f, 10.0f, 0.0f), 0.0f);
    EXPECT_EQ(clampf(11.0f, 0.0f, 10.0f), 10.0f);
    // Each axis is clamped separately, so -5 rises to 0 while 50 drops to 10.
    GEPoint clamped = ptClamp(GEPoint(-5.0f, 50.0f), GEPoint(0.0f, 0.0f), GEPoint(10.0f, 10.0f));
    EXPECT_TRUE(clamped.equals(GEPoint(0.0f, 10.0f)));

    // Powers of two map to themselves and other values go up, such as 480 to 512. Zero stays zero,
    // and 0x80000000 is the highest power of two that 32 bits hold, so it must not wrap.
    const unsigned int inputs[] = {0, 1, 2, 3, 480, 1024, 1025, 0x80000000u};
    const unsigned int expected[] = {0, 1, 2, 4, 512, 1024, 2048, 0x80000000u};
    for (size_t i = 0; i < sizeof(inputs) / sizeof(inputs[0]); ++i) {
        SCOPED_TRACE(inputs[i]);
        EXPECT_EQ(geNextPOT(inputs[i]), expected[i]);
    }
}

TEST(GEGeometry, PointMaths) {
    EXPECT_FLOAT_EQ(ptLength(GEPoint(3.0f, 4.0f)), 5.0f);
    EXPECT_FLOAT_EQ(ptDistance(GEPoint(1.0f, 1.0f), GEPoint(4.0f, 5.0f)), 5.0f);
    GEPoint n = ptNormalize(GEPoint(0.0f, -2.0f));
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, -1.0f);
    GEPoint zero = ptNormalize(GEPointZero);
    // A vector of length zero has no direction, and the result is not finite. Callers that may
    // hold such a vector have to test its length first.
    EXPECT_FALSE(std::isfinite(zero.x));

    // A quarter of the way on both axes: 0 + 0.25 * 10 = 2.5 and 10 + 0.25 * 10 = 12.5.
    GEPoint mid = ptLerp(GEPoint(0.0f, 10.0f), GEPoint(10.0f, 20.0f), 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.y, 12.5f);

    // A quarter turn counter-clockwise about (1, 1) takes (2, 1) to (1, 2).
    GEPoint turned = ptRotateByAngle(GEPoint(2.0f, 1.0f), GEPoint(1.0f, 1.0f), static_cast<float>(M_PI / 2));
    // The float nearest to a quarter turn is not exact, so its cosine is not quite zero and the
    // result needs a tolerance.
    EXPECT_NEAR(turned.x, 1.0f, 1e-6);
    EXPECT_NEAR(turned.y, 2.0f, 1e-6);
}

TEST(GEGeometry, LineIntersection) {
    float s = -1.0f;
    float t = -1.0f;
    // Diagonals of the square (0,0)-(2,2) cross at (1,1), halfway along both.
    EXPECT_TRUE(ptLineIntersect(GEPoint(0, 0), GEPoint(2, 2), GEPoint(0, 2), GEPoint(2, 0), &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // The hit may lie outside both segments.
    EXPECT_TRUE(ptLineIntersect(GEPoint(0, 0), GEPoint(1, 0), GEPoint(3, -1), GEPoint(3, 1), &s, &t));
    // s and t are fractions along the first and the second line: (0,0) + 3 * (1,0) = (3,0), which
    // is also the middle of the second pair of points.
    EXPECT_FLOAT_EQ(s, 3.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // Parallel and distinct, then the same line.
    EXPECT_FALSE(ptLineIntersect(GEPoint(0, 0), GEPoint(1, 0), GEPoint(0, 1), GEPoint(1, 1), &s, &t));
    EXPECT_TRUE(ptLineIntersect(GEPoint(0, 0), GEPoint(1, 0), GEPoint(2, 0), GEPoint(3, 0), &s, &t));
    // Coincident lines meet everywhere, so no single pair of fractions is right; the test asks
    // only that one of them is zero.
    EXPECT_TRUE(s == 0.0f || t == 0.0f);

    // A line needs two distinct points; the out-parameters stay untouched.
    s = 42.0f;
    EXPECT_FALSE(ptLineIntersect(GEPoint(1, 1), GEPoint(1, 1), GEPoint(0, 0), GEPoint(1, 0), &s, &t));
    // Here the second line is the degenerate one, and null out-parameters are accepted on this
    // path.
    EXPECT_FALSE(ptLineIntersect(GEPoint(0, 0), GEPoint(1, 0), GEPoint(2, 2), GEPoint(2, 2), nullptr, nullptr));
    EXPECT_EQ(s, 42.0f);
}
