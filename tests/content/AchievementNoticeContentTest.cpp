// An achievement's notice shows over the screen it is granted on while the player reads it, and covers
// none of that screen's texts: the hero shop and the tower shop after a purchase that completes one, the
// store after a pack bought, the map built after a battle whose counts complete one; in both languages,
// from a new game, every purchase a tap on what the screen draws.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"

#include "Sprite.h"
#include "app/LanguageText.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/PayDialog.h"
#include "scene/GuardTowerScene.h"
#include "scene/HeroPayScene.h"
#include "scene/ScreenStage.h"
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

class AchievementNoticeContentTest : public GameRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        contenttest::openPlatformServices();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        if (LanguageText::getInstance()->getLanguage() != GetParam()) {
            ASSERT_TRUE(game->setLanguage(GetParam(), true));
            ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        }
    }
    void TearDown() override {
        StoreScene::closePushed();
        PayDialog::resetStore();
        contenttest::resetPlatformServices();
        GameRunFixture::TearDown();
    }

    // The notice on show on the running scene; null without one.
    GK::Object* shownNotice() {
        for (GK::Object* object : collect<GK::Object>(runningScene())) {
            if (object->getName() == ScreenStage::kNoticeName && contenttest::shownOnScreen(object)) {
                return object;
            }
        }
        return nullptr;
    }
    // The texts on show outside `notice` whose boxes meet `covered`.
    std::vector<std::string> textsUnder(GK::Object* notice, const Rect& covered) {
        std::vector<std::string> hidden;
        const auto check = [&](ge::GENode* label, const std::string& text) {
            for (ge::GENode* node = label; node != nullptr; node = node->getParent()) {
                if (node == notice) {
                    return;
                }
            }
            if (!text.empty() && contenttest::shownOnScreen(label) && worldRect(label).overlaps(covered, 0.0f)) {
                hidden.push_back(text);
            }
        };
        for (ge::GELabelTTF* label : collect<ge::GELabelTTF>(runningScene())) {
            check(label, label->getString());
        }
        for (ge::GELabelBMFont* label : collect<ge::GELabelBMFont>(runningScene())) {
            check(label, label->getString());
        }
        return hidden;
    }
};

TEST_P(AchievementNoticeContentTest, TheNoticeOfAnAchievementCoversNoTextOfTheScreenItIsGrantedOn) {
    const AchievementInfo* towers = contenttest::shippedLevel(kCounterTowersBought, 2);
    const AchievementInfo* kills = contenttest::shippedLevel(kCounterUnitKills, 100);
    ASSERT_TRUE(towers != nullptr && kills != nullptr);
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
        auto* board = dynamic_cast<GK::Sprite*>(notice->findObjectByName("info_board", 1));
        ASSERT_TRUE(board != nullptr && board->getCoreSprite() != nullptr);
        const Rect covered = worldRect(board->getCoreSprite());
        EXPECT_TRUE((Rect{0, 0, 800, 480}.contains(covered))) << covered;
        const std::vector<std::string> hidden = textsUnder(notice, covered);
        EXPECT_TRUE(hidden.empty()) << "the notice at " << covered << " covers " << testing::PrintToString(hidden);
        // The next screen starts without it.
        runFor(4 * kFramesPerSecond);
        ASSERT_EQ(shownNotice(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AchievementNoticeContentTest, ::testing::ValuesIn(contenttest::kLanguages));

} // namespace
