// The save slots and the achievements as the built game shows them, from a fresh writable folder,
// driven by taps through SDL's event queue: the main menu's play button opens three empty slots; the
// second begins a new game there and nowhere else; back on the slot screen it shows its summary, and
// its delete button, once confirmed, removes its file and empties it again; a win the map has not yet
// taken in (the game left on the victory panel) counts in the summary. The achievement screen
// shows each category's count and bar and opens a category on a tap.
#include "GameRunFixture.h"

#include "UIButton.h"
#include "battle/MissionEnd.h"
#include "UILabel.h"
#include "app/SystemEventIds.h"
#include "data/Achievement.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "scene/AchievementScene.h"
#include "scene/LoginScene.h"
#include "text/GELabelTTF.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using namespace gamerun;

std::string textOf(GK::Object* object) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(object);
    return label != nullptr ? label->getCoreLabel()->getString() : "<none>";
}

class SaveSlotsContentTest : public GameRunFixture {
protected:
    LoginLayer* loginLayer() {
        auto* scene = dynamic_cast<LoginScene*>(game->getCurrentScene());
        return scene != nullptr ? scene->getLayer() : nullptr;
    }
    // The main menu's play button, until the save slot screen shows.
    void openSlots() {
        GK::Object* play = findNamed(runningScene(), "btn_play");
        ASSERT_NE(play, nullptr);
        tap(worldCentre(play));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateLogin); }, 3 * kFramesPerSecond));
    }
    bool slotFile(int slot) const { return std::filesystem::exists(PlayerInfo::savePathOfSlot(slot)); }
    void systemEvent(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = "system";
        ASSERT_TRUE(GK::dispatchEvent(-1, event));
    }
};

TEST_F(SaveSlotsContentTest, ASlotIsBegunShownWithItsSummaryAndDeletedAfterConfirmation) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(openSlots());
    LoginLayer* layer = loginLayer();
    ASSERT_NE(layer, nullptr);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_TRUE(layer->getNewGameMark(slot)->isVisible()) << slot;
        EXPECT_FALSE(layer->getDeleteButton(slot)->isVisible()) << slot;
        EXPECT_EQ(layer->getSummary(slot), nullptr) << slot;
    }

    ASSERT_NO_FATAL_FAILURE(enterSlot(2));
    ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateLoading; }, 2 * kFramesPerSecond));
    EXPECT_EQ(PlayerInfo::getInstance()->getSlot(), 2);
    EXPECT_TRUE(slotFile(2));
    EXPECT_FALSE(slotFile(1));
    EXPECT_FALSE(slotFile(3));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(systemEvent(SETID_QUIT_BATTLE));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));

    ASSERT_NO_FATAL_FAILURE(openSlots());
    layer = loginLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getSummary(2), nullptr);
    EXPECT_EQ(textOf(findNamed(layer->getSummary(2), "label_gate")), "1");
    EXPECT_EQ(textOf(findNamed(layer->getSummary(2), "label_sub_gate")), "1");
    EXPECT_EQ(textOf(findNamed(layer->getSummary(2), "label_crystals")),
              std::to_string(PlayerInfo::getInstance()->getCrystals()));
    EXPECT_TRUE(layer->getDeleteButton(2)->isVisible());
    EXPECT_FALSE(layer->getNewGameMark(2)->isVisible());

    tap(worldCentre(layer->getDeleteButton(2)));
    ASSERT_NE(CommonDialog::getOpen(), nullptr) << "the confirmation";
    runFor(2);
    GK::Object* confirm = findNamed(CommonDialog::getOpen(), "confirm_delete");
    ASSERT_NE(confirm, nullptr);
    tap(worldCentre(confirm));
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_FALSE(slotFile(2));
    EXPECT_TRUE(layer->getNewGameMark(2)->isVisible());
    EXPECT_FALSE(layer->getDeleteButton(2)->isVisible());
    EXPECT_EQ(layer->getSummary(2), nullptr);
    // The record that was slot 2's belongs to no slot now: no change writes it back.
    Rewards::grantCrystals(1, Rewards::Source::kEvent);
    EXPECT_FALSE(slotFile(2));

    GK::Object* back = findNamed(runningScene(), "btn_back");
    ASSERT_NE(back, nullptr);
    tap(worldCentre(back));
    EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));
}

TEST_F(SaveSlotsContentTest, ASummaryCountsAWinThatTheMapHasNotSeenAfterTheGameWasLeftOnTheVictoryPanel) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    runFor(kFramesPerSecond);
    field->missionCompleted();
    GK::Object* panel = field->getMissionEnd().getCompletionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runUntil([&] { return contenttest::shownOnScreen(panel); }, 5 * kFramesPerSecond));

    // The game ends on the panel; the next start reads the slot as it was saved and shows the slots.
    game->changeState(Game::kStateMain);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));
    PlayerInfo* player = PlayerInfo::getInstance();
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->record().progressSubGate, 0) << "the map has not moved the frontier";
    EXPECT_EQ(player->record().newProgressPending, 1);
    ASSERT_NO_FATAL_FAILURE(openSlots());
    LoginLayer* layer = loginLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getSummary(1), nullptr);
    EXPECT_EQ(textOf(findNamed(layer->getSummary(1), "label_gate")), "1");
    EXPECT_EQ(textOf(findNamed(layer->getSummary(1), "label_sub_gate")), "2") << "1-1 is won: 1-2 is next";

    // The map, once opened, moves the frontier there, and the summary says the same.
    ASSERT_NO_FATAL_FAILURE(enterSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 8 * kFramesPerSecond));
    EXPECT_EQ(player->record().progressSubGate, 1);
    ASSERT_NO_FATAL_FAILURE(systemEvent(SETID_GOTO_LOGIN));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateLogin); }, 3 * kFramesPerSecond));
    layer = loginLayer();
    ASSERT_TRUE(layer != nullptr && layer->getSummary(1) != nullptr);
    EXPECT_EQ(textOf(findNamed(layer->getSummary(1), "label_sub_gate")), "2");
}

TEST_F(SaveSlotsContentTest, TheAchievementScreenShowsTheCategoriesAndOpensOneOnATap) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    // The screen opens from the map, which this test does without: from the main menu, once the slot
    // was entered.
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(systemEvent(SETID_QUIT_BATTLE));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(systemEvent(SETID_GOTO_ACHIEVEMENT));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateAchievement); }, 3 * kFramesPerSecond));
    auto* scene = dynamic_cast<AchievementScene*>(game->getCurrentScene());
    ASSERT_NE(scene, nullptr);
    AchievementLayer* layer = scene->getLayer();
    for (int category = 1; category <= AchievementLayer::kCategories; ++category) {
        const std::string key = std::to_string(category);
        // A new game's bar goes towards each category's first level: that level's counter over its target.
        const AchievementInfo* next = layer->getNextAchievement(key);
        ASSERT_NE(next, nullptr) << key;
        EXPECT_EQ(next->level, 1) << key;
        EXPECT_EQ(textOf(findNamed(runningScene(), "level_" + key)),
                  std::to_string(std::min(Achievement::getCounter(next->varId), next->request)))
            << key;
        EXPECT_EQ(textOf(findNamed(runningScene(), "level_" + key + "_of")), "/" + std::to_string(next->request))
            << key;
        GK::Object* holder = findNamed(runningScene(), "next_level_" + key);
        ASSERT_NE(holder, nullptr) << key;
        EXPECT_EQ(holder->getChildrenCount() > 0, !layer->getCategory(key).empty()) << key << ": a bar";
    }
    EXPECT_EQ(layer->getCurrentCategory(), 1);
    GK::Object* stars = findNamed(runningScene(), "2");
    ASSERT_NE(stars, nullptr);
    tap(worldCentre(stars));
    EXPECT_EQ(layer->getCurrentCategory(), 2);
    ASSERT_FALSE(layer->getCategory("2").empty());
    EXPECT_EQ(textOf(layer->getHeaderLabel()), layer->getCategory("2").front()->name);
}

TEST_F(SaveSlotsContentTest, TheSlotAndAchievementScreensSpeakTheChosenLanguage) {
    const struct Case {
        const char* language;
        const char* slotTitle;
        const char* newGame;
        const char* achievementTitle;
        const char* kills;
        int slot;               // a new one: it opens on the first battle
        const char* firstLevel; // the first level's name in the gate table, read again with the language
    } cases[] = {
        {"Chinese", "选择存档", "新游戏", "成就", "战斗", 1, "泥泞古道"},
        {"English", "Choose a save slot", "New game", "Achievements", "Combat", 2, "Muddy Road"},
    };
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(game->setLanguage(c.language, true));
        ASSERT_NE(GameLib::getInstance()->getSubGate(0, 0), nullptr);
        EXPECT_EQ(GameLib::getInstance()->getSubGate(0, 0)->name, c.firstLevel);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(openSlots());
        EXPECT_EQ(textOf(findNamed(runningScene(), "title")), c.slotTitle);
        EXPECT_EQ(textOf(findNamed(runningScene(), "new_game_slot_3_text")), c.newGame);

        ASSERT_NO_FATAL_FAILURE(enterSlot(c.slot));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(systemEvent(SETID_QUIT_BATTLE));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(systemEvent(SETID_GOTO_ACHIEVEMENT));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateAchievement); }, 3 * kFramesPerSecond));
        EXPECT_EQ(textOf(findNamed(runningScene(), "title")), c.achievementTitle);
        EXPECT_EQ(textOf(findNamed(runningScene(), "category_1_name")), c.kills);
    }
}

} // namespace
