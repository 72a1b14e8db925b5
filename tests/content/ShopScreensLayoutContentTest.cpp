// The main menu, the crystal store and its pay dialog, the tower shop, the hero shop and the upgrade
// screen read in both languages: the layout check finds nothing on each, as entered and in the states
// a player brings them to (the first purchase's bonus on offer, a touched tower that cannot be dragged,
// a locked hero, a level that waits for another, the reset question); the hero shop's and the upgrade
// screen's texts keep 8 points off the menus' frame for every hero and level.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "EventReceiver.h"
#include "app/SystemEventIds.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "hud/PayDialog.h"
#include "scene/GuardTowerScene.h"
#include "scene/HeroPayScene.h"
#include "scene/SkillDescDialog.h"
#include "scene/UpgradeScene.h"
#include "nodes/GESprite.h"
#include "UILabel.h"
#include "text/GELabelTTF.h"

#include <regex>
#include <string>

namespace {

using namespace gamerun;

// The menus' background draws a frame 6 points wide round the screen; a text keeps 8 points off it, so
// that no line of the right-hand column runs into the frame.
constexpr float kFrameAndGap = 6.0f + 8.0f;

::testing::AssertionResult clearOfTheFrame(ge::GENode* root) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool clear = true;
    for (const auto& [node, text] : labelsUnder(root)) {
        const Rect box = worldRect(node);
        if (!contenttest::shownOnScreen(node) || text.empty() || box.right <= box.left) {
            continue;
        }
        if (box.left < kFrameAndGap || box.right > 800.0f - kFrameAndGap) {
            clear = false;
            result << "\"" << text << "\" " << box << " runs into the frame\n";
        }
    }
    return clear ? result : (::testing::AssertionFailure() << result.message());
}

class ShopScreensLayoutContentTest : public GameRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        if (std::string(GetParam()) != "English") {
            ASSERT_TRUE(game->setLanguage(GetParam(), true));
            ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        }
    }
    // A new game in the first save slot (which starts the first battle), its map, then `state`, its
    // flashes and fades played.
    void enter(int state) {
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
        game->changeState(state);
        ASSERT_TRUE(runUntil([&] { return showing(state); }, 4 * kFramesPerSecond)) << state;
        runFor(kFramesPerSecond);
    }
    // A tap on the centre of a node's content.
    void tapOn(ge::GENode* node) {
        ASSERT_NE(node, nullptr);
        tap(worldCentre(node));
        runFor(kFramesPerSecond / 2);
    }
};

TEST_P(ShopScreensLayoutContentTest, TheMainMenuReads) {
    runFor(kFramesPerSecond);
    EXPECT_TRUE(screenlayout::readable(runningScene()));
}

TEST_P(ShopScreensLayoutContentTest, TheStoreAndThePayDialogRead) {
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateStore));
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "the store";
    game->changeState(Game::kStateMap);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 4 * kFramesPerSecond));
    // The pay dialog over the map, with the first purchase's bonus on offer.
    Rewards::enableFirstPurchaseBonus();
    ASSERT_TRUE(raiseSystem(SETID_SHOW_PAY_DIALOG));
    runFor(kFramesPerSecond);
    GK::Object* bonus = findNamed(runningScene(), "first_recharge_reward_flag");
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->isVisible());
    EXPECT_TRUE(screenlayout::readable(findNamed(runningScene(), "pay_dialog"))) << "the pay dialog";
    PayDialog::resetStore();
}

TEST_P(ShopScreensLayoutContentTest, TheStoresPricesReadAsAmountsOfDollars) {
    // Each pack's price as the language writes dollars: "$0.99", "0.99美元"; never a full-width sign
    // that stands apart from its number.
    const std::regex price(std::string(GetParam()) == "English" ? "\\$[0-9]+\\.[0-9][0-9]" : "[0-9]+\\.[0-9][0-9]美元");
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateStore));
    int prices = 0;
    for (int pack = 1; pack <= 8; ++pack) {
        auto* label = dynamic_cast<GK::UILabelTTF*>(findNamed(runningScene(), "price_" + std::to_string(pack)));
        if (label == nullptr || label->getCoreLabel() == nullptr || !contenttest::shownOnScreen(label)) {
            continue;
        }
        ++prices;
        const std::string text = label->getCoreLabel()->getString();
        EXPECT_TRUE(std::regex_match(text, price)) << "pack " << pack << ": \"" << text << "\"";
        EXPECT_EQ(text.find("\xEF\xBC\x84"), std::string::npos) << text;
    }
    EXPECT_EQ(prices, 5) << "the store's five packs";
}

TEST_P(ShopScreensLayoutContentTest, TheTowerShopReads) {
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateGuardTower));
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "as entered";
    GuardTowerLayer* shop = GuardTowerLayer::getLive();
    ASSERT_NE(shop, nullptr);
    // A locked tower (its hint says why it stays), then one for sale.
    for (int cell : {3, 2}) {
        ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(cell)));
        EXPECT_TRUE(findNamed(runningScene(), "drag_hint")->isVisible()) << cell;
        EXPECT_TRUE(screenlayout::readable(runningScene())) << "cell " << cell << " touched";
    }
}

TEST_P(ShopScreensLayoutContentTest, TheHeroShopReads) {
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateHeroPay));
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "as entered";
    HeroPayLayer* shop = HeroPayLayer::getLive();
    ASSERT_NE(shop, nullptr);
    // Every hero's name, description and numbers in the right-hand column keep off the frame.
    for (int cell = 1; cell <= 10; ++cell) {
        if (shop->getCellPicture(cell) != nullptr) {
            ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(cell)));
            EXPECT_TRUE(clearOfTheFrame(runningScene())) << "hero " << cell;
            EXPECT_TRUE(screenlayout::readable(runningScene())) << "hero " << cell;
            // Each skill's description, opened from its icon, reads too: a long one pushes the rows
            // under it down. A tap beside it closes it.
            for (int skill = 1; skill <= 3; ++skill) {
                GK::Object* icon = findNamed(runningScene(), "skill_" + std::to_string(skill));
                if (icon == nullptr || !contenttest::shownOnScreen(icon)) {
                    continue;
                }
                ASSERT_NO_FATAL_FAILURE(tapOn(icon));
                ASSERT_NE(SkillDescDialog::getOpen(), nullptr) << "hero " << cell << ", skill " << skill;
                EXPECT_TRUE(screenlayout::readable(runningScene())) << "hero " << cell << ", skill " << skill;
                tap(20, 20);
                runFor(kFramesPerSecond / 2);
                ASSERT_EQ(SkillDescDialog::getOpen(), nullptr);
            }
        }
    }
    // A locked hero, with what unlocks it.
    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(2)));
    EXPECT_TRUE(findNamed(runningScene(), "unlock_tips")->isVisible());
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "a locked hero shown";
}

TEST_P(ShopScreensLayoutContentTest, TheHeroCellsStandInTheMiddleOfTheirFrames) {
    // Drawn and read back: across the rows of a portrait above its stand, what a cell draws leaves
    // as much of its width free on the left as on the right, for an owned hero (with the fighting
    // mark) and a locked one (with the lock).
    host.getShell()->setKeepLastFrame(true);
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateHeroPay));
    HeroPayLayer* shop = HeroPayLayer::getLive();
    ASSERT_NE(shop, nullptr);
    const contenttest::Picture frame = shot();
    ASSERT_GT(frame.width, 0);
    for (int cell = 1; cell <= 2; ++cell) {
        SCOPED_TRACE(cell);
        ge::GESprite* picture = shop->getCellPicture(cell);
        ASSERT_NE(picture, nullptr);
        const Rect box = worldRect(picture);
        // Two points in from either side: the chosen cell's frame touches its picture's edge.
        const int left = static_cast<int>(box.left + 0.5f) + 2;
        const int right = static_cast<int>(box.right + 0.5f) - 3;
        // Rows 41 to 44 points above the cell's foot: above the stand, under the lock.
        for (int up = 41; up <= 44; ++up) {
            const int y = static_cast<int>(kDesignHeight - box.bottom) - up;
            // The screen's own colour on that row, left of every cell and of the chosen one's frame (the
            // background only changes from top to bottom).
            const std::vector<int> ground = frame.at(10, y);
            auto drawn = [&](int x) {
                const std::vector<int> pixel = frame.at(x, y);
                return std::abs(pixel[0] - ground[0]) + std::abs(pixel[1] - ground[1]) +
                           std::abs(pixel[2] - ground[2]) >
                       40;
            };
            int first = left;
            while (first <= right && !drawn(first)) {
                ++first;
            }
            int last = right;
            while (last >= first && !drawn(last)) {
                --last;
            }
            ASSERT_LE(first, last) << "row " << up << ": the portrait is drawn";
            EXPECT_LE(std::abs((first - left) - (right - last)), 3)
                << "row " << up << ": " << first - left << " free on the left, " << right - last << " on the right";
        }
    }
}

TEST_P(ShopScreensLayoutContentTest, TheUpgradeScreenReads) {
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateUpgrade));
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "as entered";
    // Every level's description in the right-hand column keeps off the frame.
    for (const char* kind : {"hero", "warrior", "arrow", "magic", "priest"}) {
        for (int level = 2; level <= 10; ++level) {
            GK::Object* item = findNamed(runningScene(), std::string(kind) + "_level_" + std::to_string(level));
            if (item != nullptr) {
                ASSERT_NO_FATAL_FAILURE(tapOn(item));
                EXPECT_TRUE(clearOfTheFrame(runningScene())) << kind << " " << level;
                EXPECT_TRUE(screenlayout::readable(runningScene())) << kind << " " << level;
            }
        }
    }
    // A level that waits for the one before it.
    ASSERT_NO_FATAL_FAILURE(tapOn(findNamed(runningScene(), "warrior_level_3")));
    EXPECT_TRUE(findNamed(runningScene(), "upgrade_order_tips")->isVisible());
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "a waiting level";
    ASSERT_NO_FATAL_FAILURE(tapOn(findNamed(runningScene(), "button_reset")));
    ASSERT_NE(findNamed(runningScene(), "upgrade_accept_dlg"), nullptr);
    EXPECT_TRUE(screenlayout::readable(runningScene())) << "the reset question";
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopScreensLayoutContentTest, ::testing::Values("English", "Chinese"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
