// The director's statistics labels, drawn headless and read back: where they sit, what they show, how
// they follow the window size, and that nothing is drawn while the statistics are off.
#include "nodes/GEDirector.h"

#include "DirectorFixture.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"
#include "text/GEDirectorText.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace ge;
using testsupport::RGBA;
using testsupport::TestView;

namespace {

const RGBA kStatsBlue{0, 0, 255, 255};

// A window-filling blue layer (one draw) plus `extra` small red layers (one draw each), away from the
// lower-left corner where the statistics are drawn.
GEScene* makeStatsScene(unsigned int extra) {
    GEScene* scene = GEScene::create();
    scene->addChild(GELayerColor::create(geColor4B{0, 0, 255, 255}));
    for (unsigned int i = 0; i < extra; ++i) {
        GELayerColor* square = GELayerColor::create(geColor4B{255, 0, 0, 255}, 20, 20);
        square->setPosition(GEPoint(500.0f + 30.0f * static_cast<float>(i), 400.0f));
        scene->addChild(square);
    }
    return scene;
}

// A rectangle of the window in pixels, (x, y) its lower-left corner.
struct StatsBox {
    int x, y, w, h;
};

class DirectorStatsTest : public testsupport::DirectorFixture {
protected:
    std::vector<RGBA> read(const StatsBox& box) { return readRect(box.x, box.y, box.w, box.h); }

    // Pixels of `box` that are not the blue background: the text drawn there.
    int textPixels(const StatsBox& box) {
        int count = 0;
        for (const RGBA& p : read(box)) {
            count += testsupport::pixelWithin(p, kStatsBlue, 8) ? 0 : 1;
        }
        return count;
    }

    // The horizontal band a label covers, from the left edge of the window to its right edge, shrunk
    // by a pixel so that rounding at the edges does not matter.
    static StatsBox band(GELabelTTF* label) {
        const GEPoint p = label->getPosition();
        const GESize s = label->getContentSize();
        const int top = static_cast<int>(p.y + s.height / 2.0f) - 1;
        const int bottom = static_cast<int>(p.y - s.height / 2.0f) + 1;
        return StatsBox{0, bottom, static_cast<int>(p.x + s.width / 2.0f), top - bottom};
    }

    // One frame 0.2 s after the last: long enough for the statistics to refresh.
    void nextFrame() {
        clock += 0.2;
        frameAt(clock);
    }

    double clock = 0.0;
};

TEST_F(DirectorStatsTest, ThreeLabelsStackUpFromTheLowerLeftCornerAt36PointsOn800By480) {
    GELabelTTF* labels[] = {director->getFPSLabel(), director->getSPFLabel(), director->getDrawsLabel()};
    const char* texts[] = {"00.0", "0.000", "000"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(labels[i], nullptr) << i;
        EXPECT_STREQ(labels[i]->getString(), texts[i]);
        EXPECT_EQ(labels[i]->getFontSize(), 36.0f);
        EXPECT_STREQ(labels[i]->getFontName(), "Arial");
        // Each label's lower-left corner: the left edge, one label height above the one below.
        const GESize s = labels[i]->getContentSize();
        EXPECT_GT(s.height, 30.0f);
        EXPECT_FLOAT_EQ(labels[i]->getPosition().x - s.width / 2.0f, 0.0f) << texts[i];
        EXPECT_FLOAT_EQ(labels[i]->getPosition().y - s.height / 2.0f, s.height * static_cast<float>(i)) << texts[i];
    }

    director->runWithScene(makeStatsScene(0));
    // Off: the frame is the scene's and nothing else.
    nextFrame();
    int widest = 0;
    for (GELabelTTF* label : labels) {
        widest = std::max(widest, band(label).w);
    }
    const int stackTop = static_cast<int>(labels[2]->getPosition().y + labels[2]->getContentSize().height / 2.0f);
    const StatsBox corner{0, 0, widest + 40, stackTop + 40};
    EXPECT_EQ(textPixels(corner), 0) << "statistics off draws nothing at the lower left";

    director->setDisplayStats(true);
    nextFrame();
    nextFrame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(textPixels(band(labels[i])), 20) << "label " << labels[i]->getString() << " is drawn in its band";
    }
    // Nothing above the stack, nothing to the right of it.
    EXPECT_EQ(textPixels(StatsBox{0, stackTop + 2, widest + 40, 40}), 0);
    int right = 0;
    for (GELabelTTF* label : labels) {
        right = std::max(right, band(label).w);
    }
    EXPECT_EQ(textPixels(StatsBox{right + 3, 0, 60, stackTop}), 0);

    director->setDisplayStats(false);
    nextFrame();
    EXPECT_EQ(textPixels(corner), 0) << "switched off again: nothing is drawn there";
    EXPECT_TRUE(noGLError());
}

TEST_F(DirectorStatsTest, TheDrawCountIsTheDrawsOfTheSceneAndIsDrawnAsSuch) {
    GEScene* scene = makeStatsScene(0);
    director->runWithScene(scene);
    director->setDisplayStats(true);
    GELabelTTF* draws = director->getDrawsLabel();
    ASSERT_NE(draws, nullptr);
    GELabelTTF* reference = GELabelTTF::create("", "Arial", 36);
    ASSERT_NE(reference, nullptr);
    reference->retain(); // drawn by hand across frames, outside the scene

    unsigned int squares = 0;
    for (unsigned int sceneDraws : {1u, 3u, 7u}) {
        SCOPED_TRACE("draws " + std::to_string(sceneDraws));
        for (; squares + 1 < sceneDraws; ++squares) {
            GELayerColor* square = GELayerColor::create(geColor4B{255, 0, 0, 255}, 20, 20);
            square->setPosition(GEPoint(500.0f + 30.0f * static_cast<float>(squares), 400.0f));
            scene->addChild(square);
        }
        // The first frame may still count draws made since the last statistics; the second counts
        // only its own scene.
        nextFrame();
        nextFrame();
        char expected[16];
        std::snprintf(expected, sizeof expected, "%4u", sceneDraws);
        EXPECT_STREQ(draws->getString(), expected);
        EXPECT_STREQ(director->getFPSLabel()->getString(), "5.0") << "one frame in 0.2 s";
        EXPECT_STREQ(director->getSPFLabel()->getString(), "0.000") << "the test clock stands still while drawing";
        const StatsBox box = band(draws);
        const std::vector<RGBA> drawn = read(box);

        // The same text in a label of the same font at the same place, drawn over the same background.
        const unsigned long counted = g_numberOfDraws;
        for (unsigned int shown : {sceneDraws, sceneDraws + 1}) {
            char text[16];
            std::snprintf(text, sizeof text, "%4u", shown);
            reference->setString(text);
            reference->setPosition(draws->getPosition());
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            kmGLPushMatrix();
            reference->visit();
            kmGLPopMatrix();
            const std::vector<RGBA> expectedPixels = read(box);
            size_t differing = 0;
            for (size_t i = 0; i < drawn.size(); ++i) {
                differing += testsupport::pixelWithin(drawn[i], expectedPixels[i]) ? 0 : 1;
            }
            if (shown == sceneDraws) {
                EXPECT_EQ(differing, 0u) << "the label shows \"" << text << "\"";
            } else {
                EXPECT_GT(differing, 20u) << "the picture tells \"" << text << "\" from the count";
            }
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g_numberOfDraws = counted;
    }
    reference->release();
    EXPECT_TRUE(noGLError());
}

TEST_F(DirectorStatsTest, LabelsFollowTheWindowSizeAndTheVisibleOrigin) {
    struct Case {
        const char* name;
        float frameW, frameH;
        float designW, designH; // 0: no design resolution set, the frame size is used
        ResolutionPolicy policy;
        float fontSize;
        float originY;
    };
    const Case cases[] = {
        {"800 x 480", 800, 480, 0, 0, kResolutionShowAll, 36, 0},
        {"1136 x 640 frame", 1136, 640, 0, 0, kResolutionShowAll, 48, 0},
        {"480 x 320 frame", 480, 320, 0, 0, kResolutionShowAll, 24, 0},
        {"1136 x 640 showing 800 x 480", 1136, 640, 800, 480, kResolutionShowAll, 36, 0},
        // Scaled by 1.42 to fill the width: 450.7 of the 480 design points are visible, from 14.65 up.
        {"1136 x 640 filled by 800 x 480", 1136, 640, 800, 480, kResolutionNoBorder, 36, 14.6479f},
        {"tiny window", 10, 10, 0, 0, kResolutionShowAll, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestView other(c.frameW, c.frameH);
        director->setOpenGLView(&other);
        if (c.designW > 0) {
            other.setDesignResolutionSize(c.designW, c.designH, c.policy);
        }
        GELabelTTF* fps = director->getFPSLabel();
        GELabelTTF* draws = director->getDrawsLabel();
        if (c.fontSize == 0) {
            // Under 14 points a side the font size rounds to 0: no labels, and showing statistics
            // draws nothing and does not fail.
            EXPECT_EQ(fps, nullptr);
            EXPECT_EQ(draws, nullptr);
            director->setDisplayStats(true);
            nextFrame();
            director->setDisplayStats(false);
        } else if (fps && draws) {
            EXPECT_EQ(fps->getFontSize(), c.fontSize);
            const GESize s = fps->getContentSize();
            EXPECT_NEAR(fps->getPosition().x, s.width / 2.0f, 1e-3f);
            EXPECT_NEAR(fps->getPosition().y, s.height / 2.0f + c.originY, 1e-3f);
            EXPECT_NEAR(draws->getPosition().y, draws->getContentSize().height * 2.5f + c.originY, 1e-3f);
        } else {
            ADD_FAILURE() << "no statistics labels";
        }
        // The view goes with this case: the director must not keep it.
        director->setOpenGLView(view);
    }
}

TEST_F(DirectorStatsTest, RebuildsPurgeAndDestructionReleaseTheLabels) {
    // Held here, each label must come back to this one reference once the director lets go of it.
    auto hold = [](std::vector<GELabelTTF*>& held, GEDirector* d) {
        for (GELabelTTF* label : {d->getFPSLabel(), d->getSPFLabel(), d->getDrawsLabel()}) {
            ASSERT_NE(label, nullptr);
            label->retain();
            held.push_back(label);
        }
    };
    auto expectLetGo = [](std::vector<GELabelTTF*>& held, const char* by) {
        for (GELabelTTF* label : held) {
            EXPECT_EQ(label->retainCount(), 1u) << by;
            label->release();
        }
        held.clear();
    };
    std::vector<GELabelTTF*> held;

    hold(held, director);
    view->setDesignResolutionSize(800, 480, kResolutionExactFit);
    EXPECT_EQ(std::find(held.begin(), held.end(), director->getFPSLabel()), held.end()) << "new labels";
    nextFrame(); // empties the autorelease pool the labels were made in
    expectLetGo(held, "a new design resolution");

    hold(held, director);
    TestView other(800, 480);
    director->setOpenGLView(&other);
    nextFrame();
    expectLetGo(held, "a new view");
    director->setOpenGLView(view);

    hold(held, director);
    director->setDisplayStats(true);
    director->runWithScene(makeStatsScene(1));
    nextFrame();
    director->end();
    nextFrame();
    purged = true;
    expectLetGo(held, "the purge");

    // A new director starts with statistics off and labels for its own view.
    director = GEDirector::sharedDirector();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getFPSLabel(), nullptr) << "no view yet";
    director->setOpenGLView(view);
    purged = false;
    hold(held, director);
    director->release(); // destroyed without a purge
    director = nullptr;
    purged = true;
    expectLetGo(held, "the destructor");
}

TEST_F(DirectorStatsTest, WithoutTheTextLayerTheDirectorDrawsWithoutLabelsAndStillPurges) {
    director->purgeDirector(); // its labels go through the hooks that made them
    GEDirector::setTextHooks(GEDirectorTextHooks());
    director = GEDirector::sharedDirector();
    director->setOpenGLView(view);
    EXPECT_EQ(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getDrawsLabel(), nullptr);

    director->setDisplayStats(true);
    director->runWithScene(makeStatsScene(0));
    frameAt(0.2);
    frameAt(0.4);
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(textPixels(StatsBox{0, 0, 200, 150}), 0) << "the scene is drawn and no statistics over it";
    director->purgeCachedData();
    director->purgeDirector();
    purged = true;

    // Connected again, the next director has its labels.
    geConnectTextToDirector();
    director = GEDirector::sharedDirector();
    director->setOpenGLView(view);
    EXPECT_NE(director->getFPSLabel(), nullptr);
    purged = false;
}

} // namespace
