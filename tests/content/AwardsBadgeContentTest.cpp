// The map's Awards badge tells of achievements granted since the list was last seen, in both languages,
// over every tap through SDL's event queue: it shows for an achievement bought in the store, won at a
// victory, or granted while the map is built after a battle (with its notice on the map itself) or while
// the map shows (a pack bought in the pay dialog over it); the list clears it, and it stays clear on the
// next maps, in the other slot, after a restart of the game and in the other language. The notice of
// a granted achievement covers no text of the screen it shows on.
#include "GameRunFixture.h"

#include "ContentTestSupport.h"

#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/PayDialog.h"
#include "hud/ScreenStage.h"
#include "scene/GuardTowerScene.h"
#include "scene/HeroPayScene.h"
#include "scene/StoreScene.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <functional>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;

// The hero for sale once the first level is won (the fourth cell), and the tower for sale in a new game
// (the fifth cell).
constexpr int kHeroForSale = 3;
constexpr int kTowerForSale = 5;

class AwardsBadgeContentTest : public GameRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        contenttest::openPlatformServices();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        language(GetParam());
    }
    void TearDown() override {
        StoreScene::closePushed();
        PayDialog::resetStore();
        contenttest::resetPlatformServices();
        GameRunFixture::TearDown();
    }
    // The main menu in `name`.
    void language(const std::string& name) {
        if (LanguageText::getInstance()->getLanguage() != name) {
            ASSERT_TRUE(game->setLanguage(name, true));
            ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        }
    }
    // The names of the achievement notices shown on the running scene since the last call.
    void onFrame() override {
        ge::GEScene* scene = runningScene();
        for (auto* notice : collect<GK::Object>(scene)) {
            if (notice->getName() == "achievement_info" && notice->isVisible()) {
                auto* name = dynamic_cast<GK::UILabelTTF*>(notice->findObjectByName("name", 1));
                const std::string shown =
                    name != nullptr && name->getCoreLabel() != nullptr ? name->getCoreLabel()->getString() : "";
                if (std::find(notices.begin(), notices.end(), shown) == notices.end()) {
                    notices.push_back(shown);
                }
            }
        }
    }
    void closeMessages() {
        for (int i = 0; i < 5 && !collect<CommonTMDDlg>(runningScene()).empty(); ++i) {
            runFor(kFramesPerSecond);
            tap(20, 20);
            runFor(kFramesPerSecond / 2);
        }
    }
    // A tap on the picture of the running scene's button `name`, then `state` shown a second.
    void go(const std::string& name, int state) {
        auto* button = dynamic_cast<GK::UIButton*>(findNamed(runningScene(), name));
        ASSERT_NE(button, nullptr) << name;
        tap(buttonCentre(button));
        ASSERT_TRUE(runUntil([&] { return showing(state); }, 6 * kFramesPerSecond)) << name;
        runFor(kFramesPerSecond);
        closeMessages();
    }
    // Slot `slot` from the main menu: its map (a new game's first battle left for it).
    void mapOfSlot(int slot) {
        ASSERT_NO_FATAL_FAILURE(playSlot(slot));
        ASSERT_TRUE(
            runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 8 * kFramesPerSecond));
        if (showing(Game::kStateBattle)) {
            ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
        }
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
        runFor(kFramesPerSecond);
    }
    void toTheMainMenu() {
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 6 * kFramesPerSecond));
    }
    bool badgeShown() {
        GK::Object* badge = findNamed(runningScene(), "news_event_achievement");
        EXPECT_NE(badge, nullptr);
        return badge != nullptr && contenttest::shownOnScreen(badge);
    }
    // The list seen from the map's Awards button, then the map again: the badge has gone.
    void seeTheList() {
        ASSERT_NO_FATAL_FAILURE(go("btn_achievement", Game::kStateAchievement));
        ASSERT_NO_FATAL_FAILURE(go("btn_back", Game::kStateMap));
        EXPECT_FALSE(badgeShown()) << "the list was seen";
    }
    // The first level won at once from its battle, the victory's continue tapped: the map.
    void winTheFirstLevel() {
        ASSERT_TRUE(raiseSystem(SETID_START_GATE));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        Battlefield* field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        runFor(2 * kFramesPerSecond);
        closeShownDialog();
        ASSERT_TRUE(raiseSystem(SETID_COMPLETE_MISSION));
        ASSERT_NO_FATAL_FAILURE(continueToTheMap(field, kFramesPerSecond));
        runFor(2 * kFramesPerSecond);
    }
    // The shipped achievement level watching `counter` with target `request`; a failure when there is none.
    const AchievementInfo& level(int counter, int request) {
        if (const AchievementInfo* found = contenttest::shippedLevel(counter, request)) {
            return *found;
        }
        ADD_FAILURE() << "no achievement level counts " << counter << " to " << request;
        return GameLib::getInstance()->getAchievements().front();
    }

    std::vector<std::string> notices;
};

TEST_P(AwardsBadgeContentTest, TheBadgeShowsForEachNewAchievementAndTheListClearsItForGood) {
    ASSERT_NO_FATAL_FAILURE(mapOfSlot(1));
    EXPECT_FALSE(badgeShown()) << "a new game has no news";
    PlayerInfo* player = PlayerInfo::getInstance();

    // A pack bought in the store: its achievement is news on the map.
    arrange(player)->crystals = 500;
    ASSERT_NO_FATAL_FAILURE(go("btn_store", Game::kStateStore));
    GK::Object* pack = findNamed(runningScene(), "pack_1");
    ASSERT_NE(pack, nullptr);
    tap(worldCentre(pack));
    runFor(2);
    closeMessages();
    ASSERT_TRUE(Achievement::isGranted(level(kCounterCrystalsBought, 100)));
    ASSERT_NO_FATAL_FAILURE(go("btn_back", Game::kStateMap));
    EXPECT_TRUE(badgeShown()) << "after the store";
    ASSERT_NO_FATAL_FAILURE(seeTheList());
    ASSERT_NO_FATAL_FAILURE(go("btn_hero", Game::kStateHeroPay));
    ASSERT_NO_FATAL_FAILURE(go("btn_back", Game::kStateMap));
    EXPECT_FALSE(badgeShown()) << "the next map";

    // A victory that reaches ten stars.
    arrange(player)->achievementCounters[kCounterStarsAllTime] = 9;
    ASSERT_NO_FATAL_FAILURE(winTheFirstLevel());
    ASSERT_TRUE(Achievement::isGranted(level(kCounterStarsAllTime, 10)));
    EXPECT_TRUE(badgeShown()) << "after the victory";
    ASSERT_NO_FATAL_FAILURE(seeTheList());

    // Units' kills counted in a battle without a grant pass there: the map built after it grants the
    // achievement, and the player reads its notice on the map and sees its badge there.
    const AchievementInfo& unitKills = level(kCounterUnitKills, 100);
    arrange(player)->achievementCounters[kCounterUnitKills] = 100;
    notices.clear();
    ASSERT_NO_FATAL_FAILURE(go("btn_guardtower", Game::kStateGuardTower));
    ASSERT_NO_FATAL_FAILURE(go("btn_back", Game::kStateMap));
    runFor(kFramesPerSecond);
    ASSERT_TRUE(Achievement::isGranted(unitKills));
    EXPECT_EQ(notices, std::vector<std::string>{unitKills.name}) << "the notice shows on the map";
    EXPECT_TRUE(badgeShown()) << "granted while the map was built";
    ASSERT_NO_FATAL_FAILURE(seeTheList());

    // A pack bought in the pay dialog over the map: the badge shows at once.
    arrange(player)->achievementCounters[kCounterCrystalsBought] = 0;
    arrange(player)->achievementReached[level(kCounterCrystalsBought, 100).index] = 0;
    ASSERT_TRUE(raiseSystem(SETID_SHOW_PAY_DIALOG));
    runFor(kFramesPerSecond);
    GK::Object* dialog = findNamed(runningScene(), "pay_dialog");
    ASSERT_NE(dialog, nullptr);
    GK::Object* dialogPack = findNamed(dialog, "pack_1");
    ASSERT_NE(dialogPack, nullptr);
    tap(worldCentre(dialogPack));
    runFor(2);
    closeMessages();
    ASSERT_TRUE(Achievement::isGranted(level(kCounterCrystalsBought, 100)));
    EXPECT_TRUE(badgeShown()) << "granted while the map shows";
    GK::Object* close = findNamed(runningScene(), "close_button");
    if (close != nullptr && contenttest::shownOnScreen(close)) {
        tap(worldCentre(close));
        runFor(kFramesPerSecond);
    }
    ASSERT_NO_FATAL_FAILURE(seeTheList());

    // The other slot has news of its own; the first stays clear after a restart of the game (its
    // record read from its file over an empty one) and in the other language.
    ASSERT_NO_FATAL_FAILURE(toTheMainMenu());
    ASSERT_NO_FATAL_FAILURE(mapOfSlot(2));
    EXPECT_FALSE(badgeShown()) << "slot 2";
    ASSERT_NO_FATAL_FAILURE(toTheMainMenu());
    testsupport::restoreRecord(PlayerRecord{}, player);
    ASSERT_NO_FATAL_FAILURE(mapOfSlot(1));
    EXPECT_FALSE(badgeShown()) << "after a restart";
    ASSERT_NO_FATAL_FAILURE(toTheMainMenu());
    ASSERT_NO_FATAL_FAILURE(language(std::string(GetParam()) == "English" ? "Chinese" : "English"));
    ASSERT_NO_FATAL_FAILURE(mapOfSlot(1));
    EXPECT_FALSE(badgeShown()) << "in the other language";
}

// An achievement's notice shows over the screen it is granted on while the player reads it, and covers
// none of that screen's texts: the hero shop and the tower shop after a purchase that completes one, the
// store after a pack bought, the map built after a battle whose counts complete one, the achievement
// screen, which grants what is due as it opens, and the result panel of a victory that completes one;
// from a new game, every purchase a tap on what the screen draws.
TEST_P(AwardsBadgeContentTest, TheNoticeOfAnAchievementCoversNoTextOfTheScreenItIsGrantedOn) {
    const AchievementInfo* towers = contenttest::shippedLevel(kCounterTowersBought, 2);
    const AchievementInfo* kills = contenttest::shippedLevel(kCounterUnitKills, 100);
    const AchievementInfo* stars = contenttest::shippedLevel(kCounterStarsAllTime, 10);
    ASSERT_TRUE(towers != nullptr && kills != nullptr && stars != nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    const struct Case {
        const char* screen;
        int state;
        // The record the screen is entered with (a new game's, changed), and the player's taps there.
        std::function<void()> arrangeRecord;
        std::function<void()> act;
    } cases[] = {
        {"hero shop", Game::kStateHeroPay,
         [&] {
             arrange(player)->heroState[kHeroForSale] = HeroPayLayer::kStateForSale;
             arrange(player)->crystals = GameLib::getInstance()->findHero(kHeroForSale)->starNeed;
         },
         [&] {
             HeroPayLayer* shop = HeroPayLayer::getLive();
             ASSERT_NE(shop, nullptr);
             tap(worldCentre(shop->getCell(GameLib::getInstance()->getHeroIndex(kHeroForSale) + 1)));
             runFor(kFramesPerSecond);
             tapNamed("unlock_button");
             ASSERT_EQ(player->record().heroState[kHeroForSale], HeroPayLayer::kStateOwned);
         }},
        {"tower shop", Game::kStateGuardTower,
         [&] { arrange(player)->achievementCounters[kCounterTowersBought] = towers->request - 1; },
         [&] {
             GuardTowerLayer* shop = GuardTowerLayer::getLive();
             ASSERT_NE(shop, nullptr);
             tap(worldCentre(shop->getCellPicture(5)));
             runFor(kFramesPerSecond);
             tapNamed("buy_button");
             ASSERT_EQ(player->record().towerState[kTowerForSale], GuardTowerLayer::kStateBought);
         }},
        {"store", Game::kStateStore, [] {}, [&] { tapNamed("pack_1"); }},
        // The map's first frame grants what the battle before it counted.
        {"map", Game::kStateMap, [&] { arrange(player)->achievementCounters[kCounterUnitKills] = kills->request; },
         [] {}},
        // The achievement screen grants what is due as it opens.
        {"achievement screen", Game::kStateAchievement,
         [&] { arrange(player)->achievementCounters[kCounterUnitKills] = kills->request; }, [] {}},
        // A victory that completes one: its notice shows while the result panel comes up, whose title
        // and stars stand where notices show in play.
        {"victory panel", Game::kStateBattle,
         [&] { arrange(player)->achievementCounters[kCounterStarsAllTime] = stars->request - 1; },
         [&] {
             closeShownDialog();
             ASSERT_TRUE(raiseSystem(SETID_COMPLETE_MISSION));
             Battlefield* field = Battlefield::current();
             ASSERT_NE(field, nullptr);
             GK::Object* panel = field->getMissionEnd().getCompletionPanel();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 3 * kFramesPerSecond));
             ASSERT_TRUE(Achievement::isGranted(*stars));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        player->setSlot(1);
        ASSERT_TRUE(player->reset());
        c.arrangeRecord();
        ASSERT_TRUE(testsupport::writeRecord(player));
        game->changeState(c.state);
        ASSERT_TRUE(runUntil([&] { return showing(c.state); }, 6 * kFramesPerSecond));
        runFor(kFramesPerSecond);
        ASSERT_NO_FATAL_FAILURE(c.act());
        runFor(kFramesPerSecond / 2);

        GK::Object* notice = shownNotice();
        ASSERT_NE(notice, nullptr) << "an achievement is granted on the " << c.screen;
        ASSERT_NO_FATAL_FAILURE(expectNoticeCoversNoText(notice));
        // The next screen starts without it.
        runFor(4 * kFramesPerSecond);
        ASSERT_EQ(shownNotice(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, AwardsBadgeContentTest, ::testing::Values("English", "Chinese"));

} // namespace
