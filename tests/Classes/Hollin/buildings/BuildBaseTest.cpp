/*
 * Drives building sites through a whole construction: an order puts a clock on the site, the clock
 * runs out under the scheduler, and the site then either raises a building or gives the money
 * back. The tests work on a real battlefield and the shared building manager, with sites made by
 * the fixture and time moved on by its run helper. They also follow what passes from site to
 * building, how a fallen building frees its site, and which touches find a site. Settings, caches
 * and the autorelease pool are shared by the process, so the fixture restores them after each
 * test.
 */
#include "buildings/BuildBase.h"

#include "DirectorFixture.h"
#include "BuildTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "base/GEAutoreleasePool.h"
#include "battle/FieldIndex.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildMgr.h"
#include "nodes/GEScheduler.h"
#include "script/Teach.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using battletest::HeldBattlefield;
using buildtest::buildText;
using buildtest::writeBuild;

class BuildBaseTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // The settings are global, so a copy is kept for TearDown; the clock offsets are then set
        // to 0 for these tests.
        m_saved = gameSettings();
        gameSettings().build_clock_offset_x = 0.0f;
        gameSettings().build_clock_offset_y = 0.0f;
        buildtest::writeBuildFiles(root);
        root.write("ui/under_green.png", imagefixtures::encodeSolidPng(4, 4, 0, 200, 0));
        for (const char* picture : {BuildCreateClock::kStencil, BuildCreateClock::kPicture}) {
            root.write(picture, imagefixtures::encodeSolidPng(24, 24, 255, 255, 255));
        }
        root.write("build/test/site.gk",
                   "<begin=Root>\nname=site\n" + buildtest::sprite("ground", "bar/slot.png") + "<end>\n");
        writeBuild(root, "barracks", buildText());
        // The factory_money keys and the build_gold type make this the gold building, which the
        // tutorial step and the site number treat differently from the barracks.
        gametest::CDText gold = buildText("build_gold");
        gold.set("factory_money", "5");
        gold.set("factory_money_second", "3");
        writeBuild(root, "mine", gold);
    }
    void TearDown() override {
        gameSettings() = m_saved;
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // A site numbered `number` at (100, 100), on the field and in the manager's list.
    BuildBase* site(Battlefield* field, int number, float x = 100.0f, float y = 100.0f) {
        auto* base = new BuildBase();
        // EXPECT and not ASSERT, because a fatal check can return only from a function without a
        // result.
        EXPECT_TRUE(base->loadDisplay("build/test/site.gk"));
        base->setPosition(x, y);
        base->setSiteNumber(number);
        // The put point and the rally point are given different offsets from the site, so a
        // building that mixed them up, or used its own position, would show it.
        base->setPutPoint(x + 10.0f, y - 20.0f);
        base->setRallyPoint(ge::GEPoint(x + 80.0f, y));
        field->addObject(base);
        BuildMgr::getInstance()->addSite(base);
        return base;
    }
    // Runs the scheduler (the clocks and every action) for `seconds` in steps of a quarter second.
    static void run(float seconds) {
        // The first step has no length, so clocks and actions just started get under way before
        // time is counted. The loop then rounds up to whole quarter seconds: 0.75 takes three
        // steps, 0.8 would take four. The small margin stops a rounding error in `seconds` from
        // adding one more.
        ge::GEDirector::sharedDirector()->getScheduler()->update(0.0f);
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.25f) {
            ge::GEDirector::sharedDirector()->getScheduler()->update(0.25f);
        }
    }
    // Finds the building through the site id it carries, and returns null while the site has none,
    // which the tests use to tell that construction is still going on.
    static Build* buildingOn(const BuildBase* base) {
        for (Build* building : BuildMgr::getInstance()->getBuilds()) {
            if (building->getSiteId() == base->getId()) {
                return building;
            }
        }
        return nullptr;
    }
    battletest::ResourceRoot root;
    GameSettings m_saved;
};

TEST_F(BuildBaseTest, AnOrderRunsTheClockForItsTimeAndAFailedBuildingIsRefunded) {
    // An ordered time of 0 or below falls back to 10 seconds; a positive one is used as it is.
    struct Case {
        float ordered;
        float seconds;
    } cases[] = {{0.0f, 10.0f}, {-3.0f, 10.0f}, {4.0f, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ordered " << c.ordered);
        HeldBattlefield field;
        BuildBase* base = site(field.get(), 1);
        EXPECT_TRUE(base->isFree());
        const BuildOrder order{"build/test/barracks.cfg", 40};
        ASSERT_EQ(BuildBase::orderBuild(base->getId(), c.ordered, order), 1);
        ASSERT_NE(base->getClock(), nullptr);
        EXPECT_FLOAT_EQ(base->getClock()->getCooldown(), c.seconds);
        EXPECT_EQ(base->getClock()->getParent(), field->getLayer(Battlefield::kLayerObjects));
        EXPECT_FALSE(base->isFree());
        const BuildOrder second{"build/test/mine.cfg", 10};
        EXPECT_EQ(BuildBase::orderBuild(base->getId(), 4.0f, second), 0) << "one construction at a time";
        EXPECT_EQ(base->getClock()->getBuildFile(), "build/test/barracks.cfg");
        // Stops half a second short of the end. The next 0.75 seconds go a quarter second past it,
        // for example 3.5 and then 4.25 for an order of 4.
        run(c.seconds - 0.5f);
        EXPECT_EQ(buildingOn(base), nullptr);
        run(0.75f);
        ASSERT_NE(buildingOn(base), nullptr);
        EXPECT_EQ(base->getClock(), nullptr);
    }

    // A building that does not load: the money comes back and the site is free for the next order.
    HeldBattlefield field;
    BuildBase* base = site(field.get(), 1);
    // Brings the purse to exactly 100 whatever it held at the start. The order itself takes
    // nothing from it, so the refund of 30 ends at 130.
    field->addMoney(100 - field->getPurse().getMoney());
    const BuildOrder broken{"build/test/none.cfg", 30};
    ASSERT_EQ(BuildBase::orderBuild(base->getId(), 1.0f, broken), 1);
    {
        gktest::LogCapture log;
        run(1.25f);
        EXPECT_EQ(log.countContaining("ERR", "Create build failed! build/test/none.cfg"), 1u) << log.all();
    }
    EXPECT_EQ(field->getPurse().getMoney(), 130);
    EXPECT_TRUE(base->isFree());
    EXPECT_TRUE(BuildMgr::getInstance()->getBuilds().empty());

    // Messages out of turn change nothing: a done without a clock, a start without an order.
    EXPECT_EQ(GameObj::sendMessageTo(base->getId(), -1, GOMSG_BUILD_DONE, 50, 0), 0);
    EXPECT_EQ(GameObj::sendMessageTo(base->getId(), -1, GOMSG_BUILD_START, 0, 0), 0);
    // The stray done message carried 50, and none of it reaches the purse.
    EXPECT_EQ(field->getPurse().getMoney(), 130);
    EXPECT_TRUE(base->isFree());

    // Touches find a free site within 45 of its point raised by 15, on its picture (40 x 6 around the
    // point): beside the picture, inside that circle, is not the site.
    struct Touch {
        float x;
        float y;
        bool found;
    } touches[] = {{100.0f, 101.0f, true},  {119.5f, 99.0f, true},   {100.0f, 115.0f, false},
                   {130.0f, 140.0f, false}, {100.0f, 160.0f, false}, {100.0f, 70.0f, false}};
    // A touch must pass both tests. The circle has its centre at (100, 115) and the picture covers
    // x 80 to 120 and y 97 to 103. So (119.5, 99) is found, (100, 115) is the very centre of the
    // circle but above the picture, and (130, 140) is about 39 from the centre yet beside the
    // picture.
    for (const Touch& t : touches) {
        EXPECT_EQ(field->findBuildBaseIdAt(t.x, t.y), t.found ? base->getId() : -1) << t.x << "," << t.y;
    }
    EXPECT_EQ(field->findBuildBaseAt(100.0f, 101.0f), base);
    ASSERT_EQ(BuildBase::orderBuild(base->getId(), 1.0f, broken), 1);
    EXPECT_EQ(field->findBuildBaseIdAt(100.0f, 101.0f), -1) << "a site under construction is not free";
}

TEST_F(BuildBaseTest, ARaisedBuildingTakesTheSitesPlaceAndNumberAndItsFallShowsTheSiteAgain) {
    HeldBattlefield field;
    BuildBase* barracksSite = site(field.get(), 7);
    BuildBase* mineSite = site(field.get(), 8, 300.0f, 100.0f);
    // A tutorial step waits for a gold building: the barracks does not end it, the mine does.
    Teach::getInstance()->beginTeach(-1, {{"teach_type", "4"}});
    ASSERT_EQ(BuildBase::orderBuild(barracksSite->getId(), 2.0f, BuildOrder{"build/test/barracks.cfg", 40}), 1);
    ASSERT_EQ(BuildBase::orderBuild(mineSite->getId(), 3.0f, BuildOrder{"build/test/mine.cfg", 25}), 1);
    // At 2.25 seconds the barracks, ordered for 2, stands and the mine, ordered for 3, does not.
    // One more second brings the mine and ends the tutorial step.
    run(2.25f);
    EXPECT_NE(buildingOn(barracksSite), nullptr);
    EXPECT_TRUE(Teach::getInstance()->isTeaching());
    run(1.0f);
    EXPECT_FALSE(Teach::getInstance()->isTeaching());

    Build* barracks = buildingOn(barracksSite);
    Build* mine = buildingOn(mineSite);
    ASSERT_NE(barracks, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(field->getFieldIndex().contains(barracks));
    EXPECT_FALSE(barracksSite->getDisplay()->isVisible());
    // The clock is gone by now, so it is the standing building that keeps the site taken.
    EXPECT_FALSE(barracksSite->isFree());
    EXPECT_FLOAT_EQ(barracks->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(barracks->getPutPointX(), 110.0f);
    EXPECT_FLOAT_EQ(barracks->getPutPointY(), 80.0f);
    EXPECT_FLOAT_EQ(barracks->getRallyPoint().x, 180.0f);
    // The value is the money given in the order, not a figure from the building's file.
    EXPECT_EQ(barracks->getValue(), 40);
    EXPECT_EQ(barracks->getPopulation(), barracks->getDefaultPopulation());
    EXPECT_EQ(barracks->getProduceLevel(), 7);
    EXPECT_EQ(mine->getProduceLevel(), -1) << "a gold building keeps no site number";
    EXPECT_EQ(mine->getValue(), 25);

    // Its first unit comes one production interval (2 s) after it was raised, with the site's number.
    barracks->update(1.5f);
    EXPECT_TRUE(barracks->getProducedUnits().empty());
    // Production moves by the building's own update. The barracks stood for about a second during
    // the run above, yet 1.5 seconds here are still too few and exactly 2.0 are enough.
    barracks->update(0.5f);
    ASSERT_EQ(barracks->getProducedUnits().size(), 1u);
    auto* unit = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(barracks->getProducedUnits().front()));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getProduceLevel(), 7);

    // The building falls: the site shows again and takes a new order at once. A tutorial step waiting
    // for a unit-producing building ends when the new barracks stands.
    barracks->setLife(0);
    EXPECT_TRUE(barracksSite->getDisplay()->isVisible());
    EXPECT_TRUE(barracksSite->isFree());
    // Begun only after the first barracks has fallen, so it takes the second one, due 2 seconds
    // after its order, to end this step.
    Teach::getInstance()->beginTeach(-1, {{"teach_type", "5"}});
    EXPECT_EQ(BuildBase::orderBuild(barracksSite->getId(), 2.0f, BuildOrder{"build/test/barracks.cfg", 40}), 1);
    run(1.75f);
    EXPECT_TRUE(Teach::getInstance()->isTeaching());
    run(0.5f);
    EXPECT_FALSE(Teach::getInstance()->isTeaching());
}

} // namespace
