// The game played end to end from a fresh writable folder, headless, seeded and with a fixed time step,
// driven only by taps pushed into SDL's event queue: the main menu's play button, the opening dialog, a
// crystal an enemy dropped, the heads-up display's hero skill button and the result panel. The first
// level is won when the hero's shield bash breaks the battering ram of its last wave and lost when
// nobody uses it; the slot file on disk then holds the reward, the stars and the progress (every crystal
// gained through Rewards), or only the counted deaths. The campaign's last level marks the game's end, so its victory
// leads through the end screen back to the main menu.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"
#include "ScriptedPlayer.h"

#include "app/LanguageText.h"
#include "app/Sound.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "RecordArrangement.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>

namespace {

using namespace gamerun;
using testsupport::arrange;

// Normal difficulty (a new game's) of gate 0, sub gate 0 in the star table.
constexpr int kFirstLevelStarByte = 0 * 15 + 0 * 3 + 1;
// The crystals of a new game and the normal reward of level 1-1 in the campaign table.
constexpr int kNewGameCrystals = 30;
constexpr int kFirstLevelReward = 3;
// The worth of the crystal the player leaves on the field.
constexpr int kLeftCrystals = 4;
constexpr int kDroppedCrystals = 2;

class MissionEndContentTest : public GameRunFixture {
protected:
    // From the start screen through the main menu's play button, the save slots (a new record in slot
    // 1) and the loading screen into the battle of the selected level.
    // `onEntered` runs once the slot is entered, before the loading screen starts the battle.
    void playFromMainMenu(const std::function<void()>& onEntered = nullptr) {
        ASSERT_NO_FATAL_FAILURE(playNewGame(field, onEntered));
        EXPECT_EQ(PlayerInfo::getInstance()->getSlot(), 1);
    }
    // Level 1-1's scouts' report: one tap shows the whole text, the second closes it.
    void closeOpeningDialog() {
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
        tap(400, 240);
        tap(400, 240);
        ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
    }
    // A plot dialog on show (the ram's lesson) is read and closed, as every player does.
    // The battle until either end. A player who plays does what the ram's lesson says (a tap on the ram,
    // then the hero's first skill button whenever it is ready and the hero stands at the ram), and picks
    // up the first crystal that lies on the field.
    void fight(bool play) {
        const bool ended = runUntil(
            [&] {
                closeShownDialog();
                if (play && !sendTheHeroAtTheRam() && !bashTheRamWhenReady() && pickedCrystals == 0) {
                    // Kills drop crystals by chance: when none has dropped by the last wave, one lies
                    // where a kill would leave it, so the pick-up is played whatever the rolls gave.
                    if (ramCame && field->getPurse().getCrystalDrops().empty()) {
                        field->getPurse().showCrystalDrop(kDroppedCrystals, 300.0f, 200.0f);
                    }
                    pickUpFirstCrystal();
                }
                // A crystal left lying where no tap of this player reaches, for the victory to pick up.
                if (play && pickedCrystals > 0 && !leftCrystal) {
                    leftCrystal = field->getPurse().showCrystalDrop(kLeftCrystals, 400.0f, 120.0f);
                }
                ramCame = ramCame || findUnit(field, kRam) != nullptr;
                if (field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed()) {
                    return true;
                }
                deathsBeforeTheEnd = deathsSeen;
                crystalsBeforeTheEnd = PlayerInfo::getInstance()->getCrystals();
                return false;
            },
            200 * kFramesPerSecond);
        ASSERT_TRUE(ended) << livingUnits(field, kCampEnemy) << " enemies stand";
    }
    // A tap on the first crystal lying on the field while the battle runs; the crystals it is worth go
    // to the player's record at once.
    void pickUpFirstCrystal() {
        if (field->getMissionEnd().isPaused() || field->getPurse().getCrystalDrops().empty()) {
            return;
        }
        const Purse::CrystalDrop drop = field->getPurse().getCrystalDrops().front();
        GK::Object* crystal = GK::Object::getObjectById(drop.objectId);
        ASSERT_NE(crystal, nullptr);
        ASSERT_NE(crystal->getParent(), nullptr);
        const int before = PlayerInfo::getInstance()->getCrystals();
        tap(crystal->getParent()->convertToWorldSpace(crystal->getPosition()));
        EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), before + drop.count) << "the crystal is picked up";
        EXPECT_TRUE(field->getPurse().getCrystalDrops().empty() ||
                    field->getPurse().getCrystalDrops().front().objectId != drop.objectId);
        pickedCrystals = drop.count;
    }
    // The result panel shows two seconds after the end.
    void expectPanel(GK::Object* panel) {
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 3 * kFramesPerSecond));
        EXPECT_TRUE(field->getMissionEnd().isPaused());
    }

    // Every death of a unit of the player's side is noted as it is seen: a unit alive in the last frame
    // that is dead in this one or gone from the field (a fallen militiaman leaves within the frame he
    // falls in; in this level a unit of the player's leaves the field no other way).
    void onFrame() override {
        Battlefield* current = Battlefield::current();
        if (current == nullptr) {
            return;
        }
        std::set<int> alive;
        for (GameObj* object : current->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            if (unit != nullptr && unit->getCamp() == kCampPlayer && !unit->isDead()) {
                alive.insert(unit->getId());
            }
        }
        for (int id : aliveLastFrame) {
            if (alive.count(id) == 0) {
                ++deathsSeen;
                fallen.insert(id);
            }
        }
        aliveLastFrame = alive;
    }
    // A militiaman posted alone, a blow from falling, where the first wave gathers: whatever the rest
    // of the battle does, one of the player's units falls in it.
    int postDoomedOutpost() {
        const int id = field->spawnUnit("farmer/militia_warrior.tmd", kCampPlayer, 620.0f, 350.0f, -1, 1);
        auto* outpost = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id));
        EXPECT_NE(outpost, nullptr);
        if (outpost != nullptr) {
            outpost->setLife(1);
        }
        return id;
    }

    Battlefield* field = nullptr;
    int pickedCrystals = 0;
    bool leftCrystal = false;
    // The player's crystals in the last frame before the battle ended.
    int crystalsBeforeTheEnd = 0;
    bool ramCame = false;
    std::set<int> aliveLastFrame;
    std::set<int> fallen;
    int deathsSeen = 0;
    // The deaths seen up to the frame before the battle ended: the slot is written in the frame it ends.
    int deathsBeforeTheEnd = 0;
};

TEST_F(MissionEndContentTest, TheShieldBashBreaksTheRamAndTheVictoryIsSavedWithItsReward) {
    playFromMainMenu();
    ledger.open();
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    closeOpeningDialog();
    fight(true);
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    EXPECT_GE(bashes, 1);
    EXPECT_TRUE(ramCame);
    EXPECT_GT(pickedCrystals, 0) << "a crystal was picked up in the fight";
    expectPanel(field->getMissionEnd().getCompletionPanel());

    const PlayerRecord record = readSlotFile();
    const int stars = record.achievementCounters[kCounterLevelStars];
    ASSERT_GE(stars, 1);
    ASSERT_LE(stars, 5);
    const int reward = std::max(1, int(float(kFirstLevelReward) * (float(stars) / 5.0f)));
    EXPECT_EQ(field->getMissionEnd().getCompletionReward(), reward);
    // The crystals still lying on the field at the victory are the player's too, and the panel counts
    // them with the reward: it shows all the victory gave.
    ASSERT_TRUE(leftCrystal);
    EXPECT_GE(field->getMissionEnd().getCrystalsCollectedAtEnd(), kLeftCrystals);
    EXPECT_EQ(record.crystals,
              kNewGameCrystals + pickedCrystals + field->getMissionEnd().getCrystalsCollectedAtEnd() + reward);
    GK::Object* earned =
        field->getMissionEnd().getCompletionPanel()->findObjectByName(MissionEnd::kCompletionRewardLabel, 1);
    ASSERT_NE(earned, nullptr);
    EXPECT_EQ(shownText(earned), "+" + std::to_string(record.crystals - crystalsBeforeTheEnd))
        << "the crystals the victory gave";
    // Those picked up in the fight are not among them, so the caption calls them the victory's.
    GK::Object* caption =
        field->getMissionEnd().getCompletionPanel()->findObjectByName(MissionEnd::kCompletionRewardCaption, 1);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(shownText(caption), LanguageText::getInstance()->getText(MissionEnd::kCompletionRewardCaptionText));
    EXPECT_EQ(record.stars[kFirstLevelStarByte], stars);
    EXPECT_EQ(record.newProgressPending, 1);
    EXPECT_EQ(record.newProgressGate, 0);
    EXPECT_EQ(record.newProgressSubGate, 0);
    EXPECT_EQ(record.firstEntryDone, 1);
    // Every crystal of the battle came through Rewards, frame by frame: the picked up ones, those the
    // victory collected and its reward.
    EXPECT_EQ(ledger.beyondGrants, 0) << "crystals that came past Rewards";
    EXPECT_EQ(ledger.bySource[Rewards::Source::kPickUp],
              pickedCrystals + field->getMissionEnd().getCrystalsCollectedAtEnd());
    EXPECT_EQ(ledger.bySource[Rewards::Source::kVictory], reward);
    EXPECT_EQ(record.crystals, ledger.start + ledger.granted);
}

TEST_F(MissionEndContentTest, WithoutTheBashTheRamBreaksTheKeepAndOnlyTheDeathsAreSaved) {
    playFromMainMenu();
    closeOpeningDialog();
    const int outpost = postDoomedOutpost();
    fight(false);
    EXPECT_TRUE(field->getMissionEnd().isMissionFailed());
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());
    Farmer* ram = findUnit(field, kRam);
    ASSERT_NE(ram, nullptr);
    EXPECT_FALSE(ram->isDead()) << "the ram broke the keep";
    expectPanel(field->getMissionEnd().getFailurePanel());
    // Under its title the panel says why: the keep fell.
    GK::Object* cause = field->getMissionEnd().getFailurePanel()->findObjectByName(MissionEnd::kDefeatCauseLabel, 1);
    ASSERT_NE(cause, nullptr);
    EXPECT_TRUE(contenttest::shownOnScreen(cause));
    EXPECT_EQ(shownText(cause), LanguageText::getInstance()->getText(MissionEnd::kKeepFellText));
    EXPECT_TRUE(screenlayout::readable(field->getMissionEnd().getFailurePanel()));

    const PlayerRecord record = readSlotFile();
    EXPECT_EQ(record.crystals, kNewGameCrystals);
    EXPECT_EQ(record.stars[kFirstLevelStarByte], 0);
    EXPECT_EQ(record.newProgressPending, 0);
    EXPECT_EQ(fallen.count(outpost), 1u) << "the outpost fell";
    EXPECT_GE(record.achievementCounters[kCounterUnitDeaths], 1) << "the keep's defenders fell";
    EXPECT_GE(record.achievementCounters[kCounterUnitDeaths], deathsBeforeTheEnd) << "every death is counted";
    EXPECT_LE(record.achievementCounters[kCounterUnitDeaths], deathsSeen) << "and only deaths";
}

TEST_F(MissionEndContentTest, TheLastLevelsVictoryPlaysTheEndScreenAndReturnsToTheMainMenu) {
    // The map is not built: the selection is put on the last gate as the map would (after the save slots,
    // which clear it).
    playFromMainMenu(selecting(1, 0));
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "2-1");
    // The last gate is won by building: a player who builds on every site.
    scriptedplayer::ScriptedPlayer player(scriptedplayer::strongPlay());
    ASSERT_TRUE(runUntil(
        [&] {
            player.act(*field);
            return field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed();
        },
        240 * kFramesPerSecond));
    ASSERT_TRUE(field->getMissionEnd().isMissionCompleted());
    expectPanel(field->getMissionEnd().getCompletionPanel());
    GK::Object* proceed = findNamed(field->getMissionEnd().getCompletionPanel(), "completed_continue");
    ASSERT_NE(proceed, nullptr);
    tap(worldCentre(proceed));

    // The end screen: its closing level without hero, heads-up display or sound effects.
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateEnd); }, 5 * kFramesPerSecond))
        << "state " << game->getCurrentState();
    EXPECT_TRUE(Sound::isEffectsMuted());
    ASSERT_TRUE(runUntil(
        [&] {
            Battlefield* closing = Battlefield::current();
            return closing != nullptr && closing->getLevelLoader().getLevelFileName() == "the_end.level";
        },
        2 * kFramesPerSecond));
    Battlefield* closing = Battlefield::current();
    EXPECT_FALSE(closing->getLayer(Battlefield::kLayerHud)->isVisible());
    ASSERT_NE(closing->getHero(), nullptr);
    ASSERT_NE(closing->getHero()->getNode(), nullptr);
    EXPECT_FALSE(closing->getHero()->getNode()->isVisible());

    // Its script returns to the main menu, the sound effects with it.
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 60 * kFramesPerSecond))
        << "state " << game->getCurrentState();
    EXPECT_FALSE(Sound::isEffectsMuted());
}

// Level 1-1 as its ram's lesson tells it, played with each hero a player may take into it (the heroes
// are unlocked by winning it, and it is played again for its stars, its lesson each time): the lesson
// says the hero's first skill breaks the ram, and every hero's does, so that every hero wins the level.
// Only Bram's bash used to hit the ram's shield hard enough; with another hero the ram broke the keep
// while the player did what the lesson said.
class RamLessonHeroContentTest : public MissionEndContentTest,
                                 public ::testing::WithParamInterface<std::tuple<int, std::string>> {
protected:
    // The lesson's board and words, read as they first show.
    void onFrame() override {
        MissionEndContentTest::onFrame();
        GK::Object* lesson = lessonRead ? nullptr : findNamed(runningScene(), "ram_lesson");
        if (lesson != nullptr && contenttest::shownOnScreen(lesson)) {
            lessonRead = true;
            EXPECT_TRUE(screenlayout::readable(lesson)) << "the ram's lesson";
        }
    }
    bool lessonRead = false;
};

TEST_P(RamLessonHeroContentTest, EveryHeroWinsTheFirstLevelByDoingWhatTheRamsLessonSays) {
    // Not a structured binding: a lambda below takes the hero, which C++17 allows only of a variable.
    const int heroId = std::get<0>(GetParam());
    const std::string& language = std::get<1>(GetParam());
    ASSERT_NE(GameLib::getInstance()->findHero(heroId), nullptr);
    ASSERT_TRUE(game->setLanguage(language, true));
    playFromMainMenu([&] {
        arrange(PlayerInfo::getInstance())->heroState[heroId] = 1;
        arrange(PlayerInfo::getInstance())->selectedHero = heroId;
    });
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_EQ(field->getHero()->getTypeName(), GameLib::getInstance()->findHero(heroId)->farmer.substr(7))
        << "the hero taken into the battle";
    closeOpeningDialog();
    fight(true);
    EXPECT_TRUE(ramCame);
    EXPECT_TRUE(lessonRead) << "the ram's lesson showed";
    EXPECT_GE(bashes, 1) << "the first skill struck the ram";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted()) << "the ram broke the keep";
}

INSTANTIATE_TEST_SUITE_P(Heroes, RamLessonHeroContentTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5),
                                            ::testing::Values(std::string("English"), std::string("Chinese"))));

} // namespace
