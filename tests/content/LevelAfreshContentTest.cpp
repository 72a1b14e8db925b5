// Two levels played in one game, through SDL's event queue, with the pause panel's Restart between
// them and then a switch to another level: each level starts with nothing of the one before. Neither
// the game nor this test asks anything to forget: the player leaves a marked build-menu button, and the
// level a quake, a waiting tutorial step, a tip cooling down and the game's end marked, and the new
// level holds none of them, no object of the last level answers, and its menus are built anew.
#include "BattleTeardownSupport.h"
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "app/SystemEventIds.h"
#include "battle/BattleEvents.h"
#include "battle/GlobalEffect.h"
#include "battle/LevelLoader.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/GameTips.h"
#include "hud/WidgetSelection.h"
#include "script/Teach.h"

#include <string>
#include <vector>

namespace {

using namespace gamerun;

// Level 1-1's empty site on the north bank, and the menu a site opens.
const ge::GEPoint kSite(380.0f, 420.0f);
constexpr const char* kSiteMenu = "ui/arcmenu/build_site.gk";

// What a level was made of, to look for once it has gone.
struct LevelTrace {
    int generation = 0;
    std::vector<int> objectIds;
    int siteMenuId = -1;
    int markedButtonId = -1;
};

class LevelAfreshContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        // A new slot's first entry leads through the loading screen to the first level.
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_NO_FATAL_FAILURE(enterLevel("1-1"));
    }

    // Waits for the level named `name` to show on the battle screen, then reads and closes its opening
    // dialog: one tap shows the whole text, the second closes it.
    void enterLevel(const std::string& name) {
        ASSERT_TRUE(runUntil(
            [&] {
                field = Battlefield::current();
                return showing(Game::kStateBattle) && field != nullptr &&
                       field->getLevelLoader().getKeys().name == name;
            },
            10 * kFramesPerSecond))
            << "level " << name;
        ASSERT_NO_FATAL_FAILURE(readOpeningDialog(field, kFramesPerSecond));
    }

    // The player leaves what a level keeps: a site's menu open with a building's button marked by a
    // first tap, the gold to build it; and what a short play does not reach is set as the level's script
    // would: a quake and a tutorial step waiting.
    LevelTrace leaveTraces() {
        LevelTrace trace;
        trace.generation = field->getWorld().getGeneration();
        field->addMoney(500);
        // A tip on show (before the menu opens: tips wait while a build menu is open).
        GameTips::request(GameTips::kBuildAttacked);
        frame();
        EXPECT_FALSE(GameTips::request(GameTips::kBuildAttacked)) << "a tip shown cools down";
        tap(kSite);
        EXPECT_TRUE(BuildMenuState::instance().isMenuOpen()) << "a tap on the site opens its menu";
        ArcMenu* menu = ArcMenu::getMenu(kSiteMenu);
        GK::UIWidget* button = menu != nullptr ? menu->findButton("build_warrior") : nullptr;
        EXPECT_NE(button, nullptr);
        if (button != nullptr) {
            tap(worldCentre(button->getMenuItem()));
            EXPECT_EQ(getSelectedWidget(), button) << "the first tap marks the button";
            trace.siteMenuId = menu->getObjectId();
            trace.markedButtonId = button->getObjectId();
        }
        auto* quake = new QuakeEffect();
        quake->init(60.0f, 4.0f);
        GlobalEffect::add(quake);
        Teach* teach = Teach::getInstance();
        if (!teach->isTeaching()) {
            EXPECT_TRUE(teach->beginTeach(-1, {{"teach_type", "8"}}));
        }
        EXPECT_TRUE(raiseSystem(SETID_SET_GAME_END));
        EXPECT_TRUE(isGameEndMarked());
        frame();
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            trace.objectIds.push_back(object->getId());
        }
        EXPECT_FALSE(trace.objectIds.empty());
        return trace;
    }

    // The level that now runs holds nothing of the level `last` was taken of.
    void expectNothingOf(const LevelTrace& last) {
        EXPECT_NE(field->getWorld().getGeneration(), last.generation) << "a world of its own";
        for (int id : last.objectIds) {
            EXPECT_EQ(BattleWorld::ofId(id), nullptr) << "object " << id << ": its world has gone";
            EXPECT_EQ(GameObjManager::getInstance()->find(id), nullptr) << "object " << id;
        }
        contenttest::expectOnlyItsOwn(field);
        for (Build* building : BuildMgr::getInstance()->getBuilds()) {
            EXPECT_TRUE(field->getFieldIndex().contains(building)) << "a listed building of another level";
        }
        for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
            EXPECT_TRUE(field->getFieldIndex().contains(site)) << "a listed site of another level";
        }
        EXPECT_EQ(BuildMgr::getInstance()->getSelectedSiteId(), -1);
        EXPECT_EQ(BuildMgr::getInstance()->getSelectedBuildId(), -1);
        EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());
        EXPECT_TRUE(BuildMenuState::instance().pricedButtons().empty());
        EXPECT_EQ(getSelectedWidget(), nullptr) << "no button marked";
        EXPECT_EQ(GK::Object::getObjectById(last.markedButtonId), nullptr) << "the marked button went with its menu";
        EXPECT_EQ(GK::Object::getObjectById(last.siteMenuId), nullptr) << "the menu went with its level";
        EXPECT_NE(ArcMenu::lookupMenuId(kSiteMenu), last.siteMenuId);
        EXPECT_EQ(GlobalEffect::count(), 0) << "no quake";
        EXPECT_FLOAT_EQ(field->getPositionX(), 0.0f) << "the field stands still";
        EXPECT_FLOAT_EQ(field->getPositionY(), 0.0f);
        EXPECT_FALSE(Teach::getInstance()->isTeaching() && Teach::getInstance()->getType() == Teach::kTowerPlaced)
            << "the tutorial step of the last level";
        EXPECT_FALSE(isGameEndMarked()) << "the game's end the last level marked";
        EXPECT_TRUE(GameTips::request(GameTips::kBuildAttacked)) << "no tip cooling down";
        // The opening breath and the read dialog come to about 6 s; a clock that ran on from the level
        // before would stand at twice that.
        EXPECT_LT(field->getBattleTime(), 9.0f) << "the battle's clock starts anew";
        EXPECT_EQ(field->getNeutralCount(), 0);
    }

    Battlefield* field = nullptr;
};

TEST_F(LevelAfreshContentTest, TwoLevelsWithARestartBetweenThemEachStartWithNothingOfTheOneBefore) {
    const LevelTrace first = leaveTraces();

    // The pause panel's Restart: the same level loads again on the same battlefield.
    Battlefield* const battlefield = field;
    GK::Object* panel = openPausePanel(field);
    ASSERT_NE(panel, nullptr);
    GK::Object* restart = findNamed(panel, "restart");
    ASSERT_NE(restart, nullptr);
    tap(worldCentre(restart));
    ASSERT_NO_FATAL_FAILURE(enterLevel("1-1"));
    EXPECT_EQ(field, battlefield) << "a restart keeps the battlefield";
    {
        SCOPED_TRACE("after the restart");
        expectNothingOf(first);
    }

    // The restarted level is played as the first was; then the script's level request switches to 1-2.
    const LevelTrace second = leaveTraces();
    GK::EventData select;
    select.eventId = SETID_SELECT_LEVEL;
    select.eventTarget = "system";
    select.properties["level"] = "gate/campaign/1-2.level";
    ASSERT_TRUE(GK::dispatchEvent(-1, select));
    ASSERT_NO_FATAL_FAILURE(enterLevel("1-2"));
    SCOPED_TRACE("after the switch to 1-2");
    expectNothingOf(second);
}

} // namespace
