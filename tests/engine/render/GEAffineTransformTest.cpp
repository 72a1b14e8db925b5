/*
 * Checks the affine transform functions on points, rectangles and 4 x 4 GL matrices. A point maps
 * as x' = a * x + c * y + tx and y' = b * x + d * y + ty, which the first test pins with results
 * worked out by hand. The tests for concatenation, inversion, translation and the GL matrix then
 * use that point mapping as their reference and run a shared table of transforms against a shared
 * set of sample points. Rectangles and equality have cases of their own.
 */
#include "render/GEAffineTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using namespace ge;

namespace {

// The name goes into the failure trace, since six bare numbers would not tell which case broke.
struct NamedTransform {
    const char* name;
    GEAffineTransform t;
};

// Rotation by `degrees`, with positive angles turning clockwise as the node's rotation does.
GEAffineTransform rotation(float degrees) {
    // The factor is pi / 180. For 90 degrees the result is about (0, -1, 1, 0), which sends (1, 0)
    // to (0, -1).
    float r = degrees * 0.017453292f;
    return GEAffineTransformMake(std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0);
}

// Entries must be invertible, because the inversion test runs over the whole table: a * d - b * c
// may not be 0. For the skewed entry it is 0.866 * 1.2 + 0.5 * 0.7 = 1.389, and for the mirror it
// is -1.
const NamedTransform kTransforms[] = {
    {"identity", GEAffineTransformIdentity},
    {"translation", GEAffineTransformMake(1, 0, 0, 1, 30, -20)},
    {"scale", GEAffineTransformMake(2, 0, 0, 0.5f, 0, 0)},
    {"rotation 90", GEAffineTransformMake(0, -1, 1, 0, 200, 100)},
    {"rotation 30 with skew and move", GEAffineTransformMake(0.866f, -0.5f, 0.7f, 1.2f, -15, 40)},
    {"mirror", GEAffineTransformMake(-1, 0, 0, 1, 800, 0)},
};

// Built on demand: geometry values take object ids, and the id tests of the engine expect none to be
// taken before main().
std::vector<GEPoint> samplePoints() {
    // The origin shows the translation alone, the two unit points add one axis each, and the last
    // two bring in fractions, a negative coordinate and screen-sized values.
    return {GEPoint(0, 0), GEPoint(1, 0), GEPoint(0, 1), GEPoint(-35.5f, 12.25f), GEPoint(800, 480)};
}

void expectPointNear(const GEPoint& actual, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

} // namespace

TEST(GEAffineTransform, ApplyMapsPointsByTheSixNumbers) {
    struct Case {
        GEAffineTransform t;
        GEPoint in;
        float x, y;
    } cases[] = {
        {GEAffineTransformIdentity, GEPoint(3, 4), 3, 4},
        {GEAffineTransformMake(1, 0, 0, 1, 10, 20), GEPoint(3, 4), 13, 24},
        {GEAffineTransformMake(2, 0, 0, 3, 0, 0), GEPoint(3, 4), 6, 12},
        // The node's rotation of 90 degrees turns its x axis downwards.
        {GEAffineTransformMake(0, -1, 1, 0, 0, 0), GEPoint(1, 0), 0, -1},
        {GEAffineTransformMake(0, -1, 1, 0, 0, 0), GEPoint(0, 1), 1, 0},
        {GEAffineTransformMake(2, 0, 0, 2, 100, 50), GEPoint(0, 0), 100, 50},
        {GEAffineTransformMake(1, 2, 3, 4, 5, 6), GEPoint(1, 1), 9, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ") -> (" << c.x << ", " << c.y << ")");
        // A tolerance of 0 asks for exact results, which small whole numbers allow in float. The
        // last case has six different numbers, so a mixed-up pair shows: 1 + 3 + 5 = 9 and 2 + 4 +
        // 6 = 12.
        expectPointNear(GEPointApplyAffineTransform(c.in, c.t), c.x, c.y, 0);
    }
}

TEST(GEAffineTransform, ConcatAppliesTheFirstTransformFirst) {
    for (const NamedTransform& first : kTransforms) {
        // All 36 ordered pairs are tried, so both orders of two different transforms are covered.
        for (const NamedTransform& second : kTransforms) {
            SCOPED_TRACE(testing::Message() << first.name << " then " << second.name);
            GEAffineTransform both = GEAffineTransformConcat(first.t, second.t);
            for (const GEPoint& p : samplePoints()) {
                GEPoint stepwise = GEPointApplyAffineTransform(GEPointApplyAffineTransform(p, first.t), second.t);
                // The tolerance is wider here because coordinates run into the hundreds and the
                // two ways of computing them round differently.
                expectPointNear(GEPointApplyAffineTransform(p, both), stepwise.x, stepwise.y, 1e-2f);
            }
        }
    }
    // Order matters: scaling then moving is not moving then scaling.
    GEAffineTransform scale = GEAffineTransformMake(2, 0, 0, 2, 0, 0);
    GEAffineTransform move = GEAffineTransformMake(1, 0, 0, 1, 10, 0);
    // tx is where the origin lands. Scaling first leaves it at 0 and the move takes it to 10;
    // moving first takes it to 10 and the scale doubles that to 20.
    EXPECT_FLOAT_EQ(GEAffineTransformConcat(scale, move).tx, 10);
    EXPECT_FLOAT_EQ(GEAffineTransformConcat(move, scale).tx, 20);
}

TEST(GEAffineTransform, InvertUndoesTheTransform) {
    for (const NamedTransform& n : kTransforms) {
        SCOPED_TRACE(n.name);
        GEAffineTransform inverse = GEAffineTransformInvert(n.t);
        for (const GEPoint& p : samplePoints()) {
            GEPoint there = GEPointApplyAffineTransform(p, n.t);
            expectPointNear(GEPointApplyAffineTransform(there, inverse), p.x, p.y, 1e-2f);
        }
        // A transform followed by its inverse must be the identity, with a and d at 1 and the rest
        // at 0. The points here merely carry two numbers at a time into the comparison.
        GEAffineTransform none = GEAffineTransformConcat(n.t, inverse);
        expectPointNear(GEPoint(none.a, none.d), 1, 1);
        expectPointNear(GEPoint(none.b, none.c), 0, 0);
        expectPointNear(GEPoint(none.tx, none.ty), 0, 0, 1e-2f);
    }
}

TEST(GEAffineTransform, TranslateMovesThePointBeforeTheTransform) {
    for (const NamedTransform& n : kTransforms) {
        SCOPED_TRACE(n.name);
        GEAffineTransform moved = GEAffineTransformTranslate(n.t, -25, 40);
        for (const GEPoint& p : samplePoints()) {
            // The offset is added in the space before the transform, so it is scaled and turned
            // along with the point. Under the "scale" entry the origin goes to (-50, 20), not to
            // (-25, 40).
            GEPoint expected = GEPointApplyAffineTransform(GEPoint(p.x - 25, p.y + 40), n.t);
            expectPointNear(GEPointApplyAffineTransform(p, moved), expected.x, expected.y, 1e-2f);
        }
    }
}

TEST(GEAffineTransform, RectBecomesTheBoundsOfItsTransformedCorners) {
    struct Case {
        const char* name;
        GEAffineTransform t;
        GERect in;
        GERect expected;
    } cases[] = {
        {"identity", GEAffineTransformIdentity, GERect(10, 20, 100, 50), GERect(10, 20, 100, 50)},
        {"translation", GEAffineTransformMake(1, 0, 0, 1, 5, -5), GERect(10, 20, 100, 50), GERect(15, 15, 100, 50)},
        {"rotation 90 swaps width and height", rotation(90), GERect(0, 0, 100, 50), GERect(0, -100, 50, 100)},
        {"mirror keeps a positive width", GEAffineTransformMake(-1, 0, 0, 1, 0, 0), GERect(10, 0, 30, 5),
         GERect(-40, 0, 30, 5)},
        {"rotation 45 grows the bounds", rotation(45), GERect(-1, -1, 2, 2),
         GERect(-1.41421f, -1.41421f, 2.82843f, 2.82843f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result has to be rebuilt from the smallest and largest corner coordinates. Turning
        // by 90 degrees maps (x, y) to (y, -x), so the 100 x 50 rectangle covers x from 0 to 50
        // and y from -100 to 0. The mirror sends x from 10..40 to -40..-10, where mapping the
        // origin and width alone would give a negative width.
        GERect r = GERectApplyAffineTransform(c.in, c.t);
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3);
    }
}

TEST(GEAffineTransform, GLMatrixMapsPointsAsTheTransformDoes) {
    for (const NamedTransform& n : kTransforms) {
        SCOPED_TRACE(n.name);
        kmMat4 m;
        // Filled with 9 first, so an element the conversion leaves unwritten spoils the result
        // instead of passing as a lucky zero.
        std::fill(std::begin(m.mat), std::end(m.mat), 9.0f);
        CGAffineToGL(n.t, &m);
        for (const GEPoint& p : samplePoints()) {
            // A z other than 0 brings the third column into play: a stray 9 in m.mat[8] would move
            // x by 63.
            const float z = 7;
            // The matrix is stored column by column, so the translation sits in elements 12 and 13
            // and the factors for x are four elements apart.
            float x = m.mat[0] * p.x + m.mat[4] * p.y + m.mat[8] * z + m.mat[12];
            float y = m.mat[1] * p.x + m.mat[5] * p.y + m.mat[9] * z + m.mat[13];
            float outZ = m.mat[2] * p.x + m.mat[6] * p.y + m.mat[10] * z + m.mat[14];
            float w = m.mat[3] * p.x + m.mat[7] * p.y + m.mat[11] * z + m.mat[15];
            GEPoint expected = GEPointApplyAffineTransform(p, n.t);
            expectPointNear(GEPoint(x, y), expected.x, expected.y, 1e-2f);
            // Depth has to pass through unchanged and w has to stay 1, or the perspective divide
            // would alter the point. Both are compared exactly because they involve nothing but
            // zeros and ones.
            EXPECT_EQ(outZ, z);
            EXPECT_EQ(w, 1.0f);
        }
    }
}

TEST(GEAffineTransform, EqualityComparesAllSixNumbers) {
    GEAffineTransform t = GEAffineTransformMake(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(GEAffineTransformEqualToTransform(t, GEAffineTransformMake(1, 2, 3, 4, 5, 6)));
    for (float GEAffineTransform::*field : {&GEAffineTransform::a, &GEAffineTransform::b, &GEAffineTransform::c,
                                            &GEAffineTransform::d, &GEAffineTransform::tx, &GEAffineTransform::ty}) {
        // Starts again from t in each round, so exactly one field differs and a comparison that
        // skips that field is caught.
        GEAffineTransform changed = t;
        changed.*field += 1;
        EXPECT_FALSE(GEAffineTransformEqualToTransform(t, changed));
    }
}
