// Progress timers: the fan and strip vertices for percentages, midpoints, rates and both directions,
// drawn over a sprite and read back.
#include "nodes/GEProgressTimer.h"

#include "SpriteTestSupport.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

using ProgressTimerTest = spritetest::SpriteSceneTest;

// These match the 64 x 32 texture of the vertex test. The sides differ, so mixing up width and
// height would put vertices in the wrong place.
constexpr float kSpriteWidth = 64;
constexpr float kSpriteHeight = 32;

// Prints positions as fractions of the sprite, the same terms as the expected tables, so that a
// failure can be compared by eye.
std::string describe(const std::vector<geV2F_C4B_T2F>& vertices) {
    std::ostringstream out;
    for (const geV2F_C4B_T2F& v : vertices) {
        out << " (" << v.vertices.x / kSpriteWidth << ", " << v.vertices.y / kSpriteHeight << ")";
    }
    return out.str();
}

// Every vertex sits at its point of the sprite's unit square, in position and in texture coordinates
// (the whole texture, v = 0 at the top).
::testing::AssertionResult verticesAt(const std::vector<geV2F_C4B_T2F>& vertices, const std::vector<GEPoint>& alpha) {
    // The sizes are compared first because the loop below indexes both lists with the same i.
    if (vertices.size() != alpha.size()) {
        return ::testing::AssertionFailure()
               << vertices.size() << " vertices instead of " << alpha.size() << ":" << describe(vertices);
    }
    const float tolerance = 1e-4f;
    for (size_t i = 0; i < alpha.size(); ++i) {
        const geV2F_C4B_T2F& v = vertices[i];
        const bool placed = std::abs(v.vertices.x / kSpriteWidth - alpha[i].x) < tolerance &&
                            std::abs(v.vertices.y / kSpriteHeight - alpha[i].y) < tolerance;
        // Position y grows upwards while v grows downwards: the lower-left corner (0, 0) has v = 1
        // and the upper-left corner (0, 1) has v = 0.
        const bool textured = std::abs(v.texCoords.u - alpha[i].x) < tolerance &&
                              std::abs(v.texCoords.v - (1.0f - alpha[i].y)) < tolerance;
        if (!placed || !textured) {
            return ::testing::AssertionFailure() << "vertex " << i << " is not at (" << alpha[i].x << ", " << alpha[i].y
                                                 << "):" << describe(vertices);
        }
    }
    return ::testing::AssertionSuccess();
}

GEProgressTimer* makeTimer(GETexture2D* texture) {
    GEProgressTimer* timer = GEProgressTimer::create(GESprite::createWithTexture(texture));
    // The check is not fatal because a fatal one is allowed only in functions that return void.
    // The pointer is still returned if it fails.
    EXPECT_NE(timer, nullptr);
    return timer;
}

} // namespace

TEST_F(ProgressTimerTest, VerticesFollowPercentageMidpointRateAndDirection) {
    GETexture2D* texture = spritetest::solidTexture(64, 32, 255, 255, 255);

    // tan(36°) / 2 (and tan(18°) / 2): how far from top-mid a ray 10 % (5 %) round the circle meets the
    // top edge.
    const float tenPercent = 0.5f * std::tan(0.2f * 3.14159265f);
    // The ray is measured in the unit square and not in the pixels of the 64 x 32 sprite. 10 %
    // gives 0.5 * tan(36°), about 0.363, and 5 % gives 0.5 * tan(18°), about 0.162, both as
    // fractions of the width.
    const float fivePercent = 0.5f * std::tan(0.1f * 3.14159265f);
    // A fan has three points plus one for each corner the sweep has passed, so 10 % has three, 25
    // % has four and 100 % has seven.
    struct RadialCase {
        const char* name;
        float percentage;
        bool reversed;
        GEPoint midpoint;
        std::vector<GEPoint> fan; // center, top-mid, corners swept past, the hit
    };
    // For reversed 95 % the sweep goes left all the way round and stops 5 % short of the start. It
    // has passed all four corners by then, so the hit is back on the top edge to the right of the
    // midpoint, at 0.8 + 0.162 = 0.962. With 10 % from the same midpoint it is at 0.8 - 0.363 =
    // 0.437.
    const RadialCase radial[] = {
        {"0 % collapses to the line center-top",
         0,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(0.5f, 1)}},
        {"10 % ends on the top edge",
         10,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(0.5f + tenPercent, 1)}},
        {"25 % ends on the right edge",
         25,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(1, 1), GEPoint(1, 0.5f)}},
        {"50 %",
         50,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(1, 1), GEPoint(1, 0), GEPoint(0.5f, 0)}},
        {"75 %",
         75,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(1, 1), GEPoint(1, 0), GEPoint(0, 0), GEPoint(0, 0.5f)}},
        {"100 % closes the circle at top-mid",
         100,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(1, 1), GEPoint(1, 0), GEPoint(0, 0), GEPoint(0, 1),
          GEPoint(0.5f, 1)}},
        {"150 % is 100 %",
         150,
         false,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(1, 1), GEPoint(1, 0), GEPoint(0, 0), GEPoint(0, 1),
          GEPoint(0.5f, 1)}},
        {"reversed 25 % turns left",
         25,
         true,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(0, 1), GEPoint(0, 0.5f)}},
        {"reversed 75 %",
         75,
         true,
         GEPoint(0.5f, 0.5f),
         {GEPoint(0.5f, 0.5f), GEPoint(0.5f, 1), GEPoint(0, 1), GEPoint(0, 0), GEPoint(1, 0), GEPoint(1, 0.5f)}},
        {"off-center midpoint, 50 %",
         50,
         false,
         GEPoint(0.25f, 0.75f),
         {GEPoint(0.25f, 0.75f), GEPoint(0.25f, 1), GEPoint(1, 1), GEPoint(1, 0), GEPoint(0.25f, 0)}},
        // The sweep starts at top-mid, not at the mirror of the midpoint.
        {"reversed, off-center midpoint, 10 %",
         10,
         true,
         GEPoint(0.8f, 0.5f),
         {GEPoint(0.8f, 0.5f), GEPoint(0.8f, 1), GEPoint(0.8f - tenPercent, 1)}},
        {"reversed, off-center midpoint, 95 %",
         95,
         true,
         GEPoint(0.8f, 0.5f),
         {GEPoint(0.8f, 0.5f), GEPoint(0.8f, 1), GEPoint(0, 1), GEPoint(0, 0), GEPoint(1, 0), GEPoint(1, 1),
          GEPoint(0.8f + fivePercent, 1)}},
    };
    for (const RadialCase& c : radial) {
        SCOPED_TRACE(c.name);
        GEProgressTimer* timer = makeTimer(texture);
        // Shape settings come before the percentage because a change of direction drops the
        // vertices, and it is the change of percentage that builds them again.
        timer->setReverseProgress(c.reversed);
        timer->setMidpoint(c.midpoint);
        timer->setPercentage(1); // a change, so that 0 % is built too
        timer->setPercentage(c.percentage);
        EXPECT_TRUE(verticesAt(timer->getVertexData(), c.fan));
    }

    // `min` and `max` are opposite corners of the bar in the unit square. For a reversed timer
    // they are the corners of the gap instead.
    struct BarCase {
        const char* name;
        float percentage;
        bool reversed;
        GEPoint midpoint;
        GEPoint rate;
        GEPoint min, max; // the bar's corners
    };
    // On an axis with rate 1 the bar is as long as the percentage and centred on the midpoint,
    // then shifted back into the square. 40 % around 0.9 would be 0.7 to 1.1 and becomes 0.6 to 1;
    // 50 % around 0 would be -0.25 to 0.25 and becomes 0 to 0.5. An axis with rate 0 keeps its
    // full length whatever the percentage.
    const BarCase bars[] = {
        {"from the left, half", 50, false, GEPoint(0, 0.5f), GEPoint(1, 0), GEPoint(0, 0), GEPoint(0.5f, 1)},
        {"pushed back inside", 40, false, GEPoint(0.9f, 0.5f), GEPoint(1, 0), GEPoint(0.6f, 0), GEPoint(1, 1)},
        {"from the bottom", 30, false, GEPoint(0.5f, 0), GEPoint(0, 1), GEPoint(0, 0), GEPoint(1, 0.3f)},
        {"both axes from the center", 50, false, GEPoint(0.5f, 0.5f), GEPoint(1, 1), GEPoint(0.25f, 0.25f),
         GEPoint(0.75f, 0.75f)},
        {"rate 0 stays full", 0, false, GEPoint(0.5f, 0.5f), GEPoint(0, 0), GEPoint(0, 0), GEPoint(1, 1)},
        {"empty", 0, false, GEPoint(0, 0.5f), GEPoint(1, 0), GEPoint(0, 0), GEPoint(0, 1)},
        {"reversed shows the sides", 50, true, GEPoint(0.5f, 0.5f), GEPoint(1, 0), GEPoint(0.25f, 0),
         GEPoint(0.75f, 1)},
    };
    for (const BarCase& c : bars) {
        SCOPED_TRACE(c.name);
        GEProgressTimer* timer = makeTimer(texture);
        timer->setType(kGEProgressTimerTypeBar);
        timer->setReverseProgress(c.reversed);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(1); // a change, so that 0 % is built too
        timer->setPercentage(c.percentage);
        // The corners go top, bottom, top, bottom from left to right, the order in which a
        // triangle strip fills a rectangle. The empty bar still has four vertices, only without
        // area.
        std::vector<GEPoint> strip = {GEPoint(c.min.x, c.max.y), GEPoint(c.min.x, c.min.y), GEPoint(c.max.x, c.max.y),
                                      GEPoint(c.max.x, c.min.y)};
        // A reversed bar shows what lies outside the gap. The sprite's left edge goes in front and
        // its right edge behind, which makes eight vertices: the first four cover 0 to 0.25 and
        // the last four 0.75 to 1.
        if (c.reversed) {
            strip.insert(strip.begin(), {GEPoint(0, 1), GEPoint(0, 0)});
            strip.insert(strip.end(), {GEPoint(1, 1), GEPoint(1, 0)});
        }
        EXPECT_TRUE(verticesAt(timer->getVertexData(), strip));
    }

    // Clamping, defaults and colour.
    GEProgressTimer* timer = makeTimer(texture);
    EXPECT_EQ(timer->getType(), kGEProgressTimerTypeRadial);
    EXPECT_TRUE(timer->getAnchorPoint().equals(GEPoint(0.5f, 0.5f)));
    EXPECT_TRUE(timer->getContentSize().equals(GESize(kSpriteWidth, kSpriteHeight)));
    EXPECT_TRUE(timer->getVertexData().empty()) << "nothing is built before the first change";
    // Each axis is clamped by itself: -1 becomes 0 and 2 becomes 1.
    timer->setMidpoint(GEPoint(-1, 2));
    EXPECT_TRUE(timer->getMidpoint().equals(GEPoint(0, 1)));
    timer->setBarChangeRate(GEPoint(2, -1));
    EXPECT_TRUE(timer->getBarChangeRate().equals(GEPoint(2, -1))) << "the rate is not clamped";
    timer->setPercentage(-5);
    EXPECT_EQ(timer->getPercentage(), 0);
    // Builds vertices before the colour is set, so that the setters have to reach vertices that
    // already exist. Without any, the loop below would check nothing.
    timer->setPercentage(30);
    timer->setColor(geColor3B{10, 20, 30});
    timer->setOpacity(40);
    EXPECT_EQ(timer->getColor(), (geColor3B{10, 20, 30}));
    EXPECT_EQ(timer->getOpacity(), 40);
    EXPECT_FALSE(timer->isOpacityModifyRGB());
    // The colour arrives unscaled: red stays 10 although the opacity is only 40, in line with
    // isOpacityModifyRGB being false.
    for (const geV2F_C4B_T2F& v : timer->getVertexData()) {
        EXPECT_EQ(v.colors.r, 10);
        EXPECT_EQ(v.colors.g, 20);
        EXPECT_EQ(v.colors.b, 30);
        EXPECT_EQ(v.colors.a, 40);
    }

    // The refusals are reported on standard output, so it is captured around both calls and
    // searched afterwards.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GEProgressTimer::create(nullptr), nullptr);
    // A value outside the enum must be refused and leave the type as it was.
    timer->setType(static_cast<GEProgressTimerType>(7));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(timer->getType(), kGEProgressTimerTypeRadial);
    EXPECT_NE(log.find("GEProgressTimer: no sprite to show"), std::string::npos) << log;
    EXPECT_NE(log.find("unknown type 7"), std::string::npos) << log;
}

TEST_F(ProgressTimerTest, DrawsThePieAndTheBarAndSurvivesSwitchingDirectionAndType) {
    // Rows from the top: red, green / blue, white.
    GETexture2D* corners =
        spritetest::makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, false);
    GEProgressTimer* timer = makeTimer(corners);
    timer->setScale(50); // 100 x 100 pixels around (200, 240)
    timer->setPosition(200, 240);
    scene->addChild(timer);

    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        black{0, 0, 0, 255};
    // The centers of the four quarters.
    auto quarters = [this]() {
        // The timer covers x 150 to 250 and y 190 to 290, with y growing upwards. Each point lies
        // 25 pixels in from two outer edges, far from the borders between the quarters.
        return std::vector<RGBA>{readPixel(175, 265), readPixel(225, 265), readPixel(175, 215), readPixel(225, 215)};
    };
    // `draws` is the number of draw calls one frame may add. It tells the single strip of a plain
    // bar from the two strips of a reversed one.
    struct Case {
        const char* name;
        GEProgressTimerType type;
        bool reversed;
        float percentage;
        std::vector<RGBA> expected; // top left, top right, bottom left, bottom right
        unsigned long draws;
    };
    // The sweep starts at the top, so a plain 25 % fills only the top right quarter and a reversed
    // 25 % only the top left. The reversed half bar has its gap from 0 to 0.5 and shows the right
    // half. It still costs two draws, although its left strip has no width.
    const Case cases[] = {
        {"radial 25 %", kGEProgressTimerTypeRadial, false, 25, {black, green, black, black}, 1},
        {"radial 75 %", kGEProgressTimerTypeRadial, false, 75, {black, green, blue, white}, 1},
        {"reversed radial 25 %", kGEProgressTimerTypeRadial, true, 25, {red, black, black, black}, 1},
        {"bar from the left, half", kGEProgressTimerTypeBar, false, 50, {red, black, blue, black}, 1},
        {"reversed bar from the left, half", kGEProgressTimerTypeBar, true, 50, {black, green, black, white}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timer->setType(c.type);
        timer->setMidpoint(c.type == kGEProgressTimerTypeBar ? GEPoint(0, 0.5f) : GEPoint(0.5f, 0.5f));
        timer->setBarChangeRate(GEPoint(1, 0));
        timer->setReverseProgress(c.reversed);
        // The last two cases both use 50 %. Going through 0 first makes the second 50 a real
        // change; without it the vertices dropped by the new direction would not be built by this
        // setter.
        timer->setPercentage(0);
        timer->setPercentage(c.percentage);
        // The counter keeps running across frames, so only the difference over this one frame
        // counts.
        const unsigned long before = g_numberOfDraws;
        drawFrame();
        EXPECT_EQ(g_numberOfDraws - before, c.draws);
        const std::vector<RGBA> seen = quarters();
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(pixelNear(seen[i], c.expected[i])) << "quarter " << i;
        }
    }
    // The reversed half bar from the left edge leaves the middle out.
    timer->setMidpoint(GEPoint(0.5f, 0.5f));
    timer->setPercentage(60);
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(200, 265), black));
    EXPECT_TRUE(pixelNear(readPixel(155, 265), red));
    EXPECT_TRUE(pixelNear(readPixel(245, 265), green));

    // Switching direction or type drops the vertices; the next change builds the right number for the new
    // shape, which the sanitizers watch while every frame draws.
    srand(7);
    // The fixed seed makes the mix of switches and changes repeatable, so the step number in a
    // failure message can be reached again with the same random generator.
    for (int step = 0; step < 200; ++step) {
        switch (rand() % 3) {
        case 0:
            // The flag is flipped and not set to a random value, so each call is a real change and
            // has to drop the vertices.
            timer->setReverseProgress(!timer->isReverseDirection());
            EXPECT_TRUE(timer->getVertexData().empty());
            break;
        case 1:
            timer->setType(timer->getType() == kGEProgressTimerTypeBar ? kGEProgressTimerTypeRadial
                                                                       : kGEProgressTimerTypeBar);
            EXPECT_TRUE(timer->getVertexData().empty());
            break;
        default:
            // Covers both ends, 0 and 100. The value may equal the current one, in which case
            // nothing changes.
            timer->setPercentage(static_cast<float>(rand() % 101));
            break;
        }
        // After a switch the vertices are empty, so they are rebuilt here before they are counted.
        // The count then has to fit the current type and direction, not those of the step before.
        timer->updateProgress();
        const size_t count = timer->getVertexData().size();
        if (timer->getType() == kGEProgressTimerTypeBar) {
            EXPECT_EQ(count, timer->isReverseDirection() ? 8u : 4u) << "step " << step;
        } else {
            // Three points are the center, top-mid and the hit with no corner passed; seven are
            // the same with all four corners.
            EXPECT_TRUE(count >= 3 && count <= 7) << "step " << step << ": " << count;
        }
        // A frame is drawn at steps 0, 20 and so on up to 180, so drawing meets vertex lists left
        // by different sequences of switches.
        if (step % 20 == 0) {
            drawFrame();
        }
    }
    EXPECT_TRUE(noGLError());
}
