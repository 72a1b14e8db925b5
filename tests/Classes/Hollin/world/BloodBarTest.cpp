/*
 * Checks how a life bar is built from a scene file and how its numbers turn into what is shown.
 * The fixture writes small pictures and scene files, some of them lacking a part, and each test
 * calls init on them before it uses the setters and reads back scale, visibility and child nodes.
 * One test reads the log for the timed steps of a load, one goes through life, pips, build
 * progress and hits, and one calls init again on a bar in use. Hits arrive as messages sent to an
 * object's id, so those objects are made while a battlefield is held.
 */
#include "world/BloodBar.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectCD.h"
#include "Sprite.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One block of the scene text. Joining such blocks between a Root begin and end gives a scene with
// exactly the sprites a test wants to have or to miss.
std::string spriteText(const std::string& name, const std::string& path) {
    return "<begin=Sprite>\nname=" + name + "\npath=" + path + "\n<end>\n";
}

class BloodBarTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("bar/slot.png", imagefixtures::encodeSolidPng(40, 6, 200, 200, 200, 200));
        root.write("bar/bar.png", imagefixtures::encodeSolidPng(38, 4, 200, 200, 200, 200));
        root.write("bar/pip.png", imagefixtures::encodeSolidPng(6, 6, 200, 200, 200, 200));
        root.write("bar/grey_pip.png", imagefixtures::encodeSolidPng(6, 6, 120, 120, 120, 200));
        // The smallest scene that init accepts: a slot and a bar. It has neither build_progress
        // nor the produce_farmer_cnt group, while bar/no_group.gk, which has the first without the
        // second, is refused.
        root.write("bar/unit.gk", "<begin=Root>\n" + spriteText("slot", "bar/slot.png") +
                                      spriteText("bar", "bar/bar.png") + "<end>\n");
        root.write("bar/build.gk", "<begin=Root>\n" + spriteText("slot", "bar/slot.png") +
                                       spriteText("bar", "bar/bar.png") + spriteText("build_progress", "bar/bar.png") +
                                       "<begin=Group>\nname=produce_farmer_cnt\n<end>\n<end>\n");
        root.write("bar/no_bar.gk", "<begin=Root>\n" + spriteText("slot", "bar/slot.png") + "<end>\n");
        root.write("bar/no_group.gk", "<begin=Root>\n" + spriteText("slot", "bar/slot.png") +
                                          spriteText("bar", "bar/bar.png") +
                                          spriteText("build_progress", "bar/bar.png") + "<end>\n");
        // The pips' pictures are named in the game settings and not in the scene file, so they are
        // set here, before a test asks a bar for farmers.
        gameSettings().image_paths[BUILD_PRODUCE_FARMER_POINT] = "bar/pip.png";
        gameSettings().image_paths[BUILD_PRODUCE_FARMER_GRAY_POINT] = "bar/grey_pip.png";
    }
    void TearDown() override {
        // Cached files and objects waiting in the autorelease pool are let go first, before the
        // base fixture takes down what it set up.
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

// The plist step is expected of the scene with build progress and pips, not of the plain unit bar.
// bar/none.gk is never written, so its load fails before a step is finished and none may be
// reported.
TEST_F(BloodBarTest, LoadingABarReportsTheTimeOfEachStep) {
    struct Case {
        const char* file;
        std::vector<std::string> steps;
    } cases[] = {
        {"bar/unit.gk", {"Load_BloadBar_load_file", "Load_BloadBar_3findname"}},
        {"bar/build.gk", {"Load_BloadBar_load_file", "Load_BloadBar_3findname", "Load_BloadBar_load_plist_sprite"}},
        {"bar/none.gk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        gktest::LogCapture log;
        BloodBar bar;
        bar.init(c.file, 10, 10);
        std::vector<std::string> steps;
        for (const gktest::LogCapture::Entry& entry : log.entries()) {
            char step[64] = {};
            float seconds = -1.0f;
            // A line counts when both the step name and the seconds were read. The limit of 63
            // characters leaves room for the closing zero in the 64 bytes of step.
            if (entry.level == "INF" &&
                std::sscanf(entry.line.c_str(), "Performance: %63s (%f)", step, &seconds) == 2) {
                steps.push_back(step);
                EXPECT_GE(seconds, 0.0f);
                EXPECT_LT(seconds, 5.0f);
            }
        }
        EXPECT_EQ(steps, c.steps) << log.all();
    }
}

TEST_F(BloodBarTest, BarsFollowLifePipsGrowAndIdleBarsHide) {
    battletest::HeldBattlefield field;
    {
        BloodBar bar;
        ASSERT_TRUE(bar.init("bar/unit.gk", 100, 80));
        EXPECT_FLOAT_EQ(bar.getBar()->getScaleX(), 0.8f);
        bar.setValue(0);
        EXPECT_FALSE(bar.isVisible());
        bar.setValue(5);
        EXPECT_TRUE(bar.isVisible());
        // Lowering the maximum cuts the value down with it: 80 of 100 becomes 50 of 50, a scale of
        // 1.0 and not 80 / 50 = 1.6.
        bar.setValue(80);
        bar.setMax(50);
        EXPECT_EQ(bar.getValue(), 50);
        EXPECT_FLOAT_EQ(bar.getBar()->getScaleX(), 1.0f);
        // Value and maximum are now both 0, where a plain division would be 0 / 0.
        bar.setMax(0);
        EXPECT_EQ(bar.getValue(), 0);
        EXPECT_FLOAT_EQ(bar.getBar()->getScaleX(), 0.0f) << "an empty maximum shows an empty bar, not NaN";
        EXPECT_FALSE(std::isnan(bar.getBar()->getScaleX()));
    }
    {
        BloodBar bar;
        ASSERT_TRUE(bar.init("bar/build.gk", 300, 300));
        ge::GENode* pips = bar.getPips();
        ASSERT_NE(pips, nullptr);
        bar.setFarmerMax(3);
        bar.setFarmerCount(1);
        // Lit pip i carries tag i and grey pip i carries tag 100 + i. A pip that was never made
        // counts as not visible, the same as a hidden one.
        auto visible = [&](int tag) {
            ge::GENode* pip = pips->getChildByTag(tag);
            return pip != nullptr && pip->isVisible();
        };
        EXPECT_TRUE(visible(0));
        EXPECT_FALSE(visible(100)) << "grey pip 0 is covered by the lit one";
        EXPECT_TRUE(visible(101));
        EXPECT_TRUE(visible(102));
        // Three grey pips for the maximum of 3 and one lit pip for the count of 1; lit pips 1 and
        // 2 do not exist yet.
        EXPECT_EQ(pips->getChildrenCount(), 4u);
        EXPECT_FLOAT_EQ(pips->getChildByTag(101)->getPositionX(), 1 * 5 - 20.0f) << "pips overlap by one point";
        bar.setFarmerMax(2);
        EXPECT_EQ(bar.getFarmerMax(), 3) << "a smaller maximum changes nothing";
        bar.setFarmerCount(0);
        EXPECT_FALSE(visible(0));
        EXPECT_TRUE(visible(100));

        bar.showBuildProgress();
        EXPECT_TRUE(bar.getBuildProgress()->isVisible());
        // Just short of full the progress still shows; reaching 1.0 is what hides it.
        bar.setBuildProgress(0.999f);
        EXPECT_FLOAT_EQ(bar.getBuildProgress()->getScaleX(), 0.999f);
        EXPECT_TRUE(bar.getBuildProgress()->isVisible());
        bar.setBuildProgress(1.0f);
        EXPECT_FALSE(bar.getBuildProgress()->isVisible());
    }
    struct Refusal {
        const char* file;
    } refusals[] = {{"bar/no_bar.gk"}, {"bar/no_group.gk"}, {"bar/none.gk"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.file);
        BloodBar bar;
        EXPECT_FALSE(bar.init(r.file, 10, 10));
        // After a refused init the bar lacks some or all of its parts, and the calls must still
        // return without reaching for them.
        bar.setValue(3);
        bar.setFarmerCount(2);
        bar.show();
    }

    battletest::FakeLife unit;
    ASSERT_TRUE(unit.getBloodBar().init("bar/unit.gk", 100, 100));
    battletest::FakeLife hero;
    hero.setBarHidesWhenIdle(false);
    ASSERT_TRUE(hero.getBloodBar().init("bar/unit.gk", 100, 100));
    for (battletest::FakeLife* object : {&unit, &hero}) {
        // Both bars start hidden, so a bar seen after the message was switched on by the hit.
        object->getBloodBar().hide();
        GameObj::sendMessageTo(object->getId(), -1, GOMSG_DAMAGE, 10, 0);
    }
    EXPECT_TRUE(unit.getBloodBar().isVisible()) << "a hit shows the bar";
    EXPECT_FALSE(hero.getBloodBar().isVisible()) << "a bar that never hides is not switched by hits either";
    hero.getBloodBar().show();
    auto play = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            unit.update(0.1f);
            hero.update(0.1f);
        }
    };
    // 25 frames of 0.1 s make 2.5 s and ten more make 3.5 s, so the wait before an idle bar hides
    // must end between the two. The hero's bar, shown by hand, outlasts both.
    play(25);
    EXPECT_TRUE(unit.getBloodBar().isVisible()) << "2.5 s after the hit";
    play(10);
    EXPECT_FALSE(unit.getBloodBar().isVisible()) << "3.5 s after the hit";
    EXPECT_TRUE(hero.getBloodBar().isVisible());
    unit.setLife(40);
    EXPECT_FLOAT_EQ(unit.getBloodBar().getBar()->getScaleX(), 0.4f) << "the bar follows life";
}

TEST_F(BloodBarTest, ABarMadeAgainFromAFileWithoutPipsHasNone) {
    BloodBar bar;
    ASSERT_TRUE(bar.init("bar/build.gk", 300, 300));
    bar.setFarmerMax(3);
    bar.setFarmerCount(2);
    // The old pips went with the old tree: none of them may be reached any more.
    ASSERT_TRUE(bar.init("bar/unit.gk", 100, 100));
    EXPECT_EQ(bar.getPips(), nullptr);
    EXPECT_EQ(bar.getFarmerCount(), 0);
    EXPECT_EQ(bar.getFarmerMax(), 0);
    // With no group to put pips in, the farmer setters leave the numbers at 0 instead of keeping
    // them for a later tree.
    bar.setFarmerMax(4);
    bar.setFarmerCount(1);
    EXPECT_EQ(bar.getFarmerMax(), 0);
    ASSERT_TRUE(bar.init("bar/build.gk", 300, 300));
    bar.setFarmerMax(2);
    // Two grey pips for the maximum of 2 and no lit one, as the count is back at 0; neither the
    // earlier 3 nor the ignored 4 carried over.
    EXPECT_EQ(bar.getPips()->getChildrenCount(), 2u) << "a new tree starts with no pips";
}

} // namespace
