// The hero's revival on a battlefield without a level: the countdown in half-second steps, the hero that
// cannot come back (the level goes on without one), and the level start that forgets a pending revival.
#include "battle/HeroRevival.h"

#include "BattlefieldTestSupport.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "nodes/GEDirector.h"
#include "units/Hero.h"

#include <gtest/gtest.h>

namespace {

using battletest::HeldBattlefield;

class HeroRevivalTest : public testing::Test {
protected:
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

TEST_F(HeroRevivalTest, TheCountdownRunsInHalfSecondStepsAndAHeroThatCannotComeBackLeavesNone) {
    struct Case {
        float seconds;
        int steps; // half-second steps until the countdown has run out
    } cases[] = {{0.5f, 1}, {1.0f, 2}, {1.2f, 3}, {3.0f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        HeldBattlefield field;
        Hero body;
        field->setHeroId(body.getId());
        HeroRevival& revival = field->getRevival();
        gktest::LogCapture log;
        revival.showReliveDialog(c.seconds);
        EXPECT_EQ(revival.getGraveId(), body.getId()) << "the body is the grave";
        EXPECT_EQ(field->getHeroId(), -1) << "the level has no hero meanwhile";
        EXPECT_EQ(log.countContaining("ERR", "The revival dialog logo/hero_relive.TMD cannot be made"), 1u)
            << log.all();
        for (int step = 1; step < c.steps; ++step) {
            revival.update(Battlefield::kHalfSecond);
        }
        EXPECT_NEAR(revival.getReliveCountdown(), c.seconds - 0.5f * static_cast<float>(c.steps - 1), 1e-5f);
        EXPECT_EQ(revival.getGraveId(), body.getId()) << "still pending";

        // No level was loaded: the hero's description path is empty and does not load.
        revival.update(Battlefield::kHalfSecond);
        EXPECT_FLOAT_EQ(revival.getReliveCountdown(), 0.0f);
        EXPECT_EQ(revival.getGraveId(), -1);
        EXPECT_EQ(field->getHeroId(), -1);
        EXPECT_EQ(log.countContaining("ERR", "Load hero failed!"), 1u) << log.all();
        EXPECT_TRUE(field->getFieldIndex().getObjects().empty());
        revival.update(Battlefield::kHalfSecond);
        EXPECT_EQ(log.countContaining("ERR", "Load hero failed!"), 1u) << "once";
    }
}

TEST_F(HeroRevivalTest, ALevelStartForgetsAPendingRevival) {
    HeldBattlefield field;
    Hero body;
    field->setHeroId(body.getId());
    HeroRevival& revival = field->getRevival();
    revival.showReliveDialog(1.0f);
    ASSERT_GT(revival.getReliveCountdown(), 0.0f);
    revival.startLevel();
    EXPECT_FLOAT_EQ(revival.getReliveCountdown(), 0.0f);
    EXPECT_EQ(revival.getGraveId(), -1);
    gktest::LogCapture log;
    for (int step = 0; step < 4; ++step) {
        revival.update(Battlefield::kHalfSecond);
    }
    EXPECT_EQ(log.countContaining("ERR", "Load hero failed!"), 0u) << "no revival comes";
    EXPECT_EQ(field->getHeroId(), -1);
}

} // namespace
