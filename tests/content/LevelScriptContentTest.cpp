// Level 1-1 played in process from its load to the completion panel, headless, seeded and with a fixed
// time step: the game runs over the built data folder, the player's taps reach the opening dialog and
// the hero's skill button through SDL's event queue, and the level's script runs its waits, dialog,
// waves, events, tutorial steps and condition jump as the content writes them, until the hero's side
// has beaten every wave; the enemies cross the river at its fords.
#include "GameRunFixture.h"

#include "UILabel.h"
#include "app/IGameScene.h"
#include "app/SoundEventSystem.h"
#include "battle/FieldIndex.h"
#include "world/BlockGrid.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/PlayerInfo.h"
#include "hud/LayerMask.h"
#include "script/Campaign.h"
#include "script/Gate.h"
#include "script/PlotDialog.h"
#include "script/Teach.h"
#include "text/GELabelTTF.h"
#include "units/Hero.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace gamerun;

// The flag of the script's once-only event (the goblin chief's banner) in the player's record.
constexpr int kChiefBannerOnceId = 110;

// An enemy that entered the field: on which frame, its kind and where it stood then.
struct Arrival {
    int frame;
    std::string type;
    float x;
    float y;
};

class LevelScriptContentTest : public GameRunFixture {
protected:
    // The arrivals of the frame are noted.
    void onFrame() override {
        if (Battlefield* field = Battlefield::current()) {
            for (GameObj* object : field->getFieldIndex().getObjects()) {
                auto* unit = dynamic_cast<Farmer*>(object);
                if (unit != nullptr && unit->getCamp() == kCampEnemy && seen.insert(unit->getId()).second) {
                    arrivals.push_back({frames, unit->getTypeName(), unit->getPositionX(), unit->getPositionY()});
                }
                if (unit != nullptr && unit->getCamp() == kCampEnemy && !unit->isDead()) {
                    Walk& walk = walks[unit->getId()];
                    walk.type = unit->getTypeName();
                    walk.southFrames += unit->getPositionY() < kRiverSouthEdge ? 1 : 0;
                    walk.crossed = walk.crossed || (walk.southFrames > 0 && unit->getPositionY() > kRiverNorthEdge);
                    const BlockGrid* grid = field->getLevelLoader().getBlockGrid();
                    if (grid != nullptr && grid->cellAt(ge::GEPoint(unit->getPositionX(), unit->getPositionY())) != 0) {
                        ++walk.blockedFrames;
                    }
                }
                if (unit != nullptr && unit->getCamp() == kCampNeutral && neutralsSeen.insert(unit->getId()).second &&
                    unit->getPositionY() < kRiverSouthEdge) {
                    neutralsBornSouth.insert(unit->getId());
                }
            }
        }
    }
    static int livingEnemies(Battlefield* field) { return livingUnits(field, kCampEnemy); }
    std::vector<Arrival> arrivalsOf(const std::string& type) const {
        std::vector<Arrival> found;
        for (const Arrival& arrival : arrivals) {
            if (arrival.type == type) {
                found.push_back(arrival);
            }
        }
        return found;
    }

    // Opens level 1-1 and closes its opening dialog with two taps.
    Battlefield* openFirstLevel() {
        NextLevelInfo::instance().levelPath = "gate/campaign/1-1.level";
        game->changeState(Game::kStateBattle);
        Battlefield* field = nullptr;
        runUntil(
            [&] {
                field = Battlefield::current();
                return field != nullptr && field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount() > 0;
            },
            10 * kFramesPerSecond);
        if (field != nullptr) {
            tap(400, 240);
            tap(400, 240);
            runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2);
        }
        return field;
    }

    std::set<int> seen;
    std::set<int> neutralsSeen;
    std::set<int> neutralsBornSouth;
    // Where each enemy walked while it lived: how long south of the river (which runs across the middle
    // of the field, from y 240 to 288) and whether it went on to the north bank.
    static constexpr float kRiverSouthEdge = 240.0f;
    static constexpr float kRiverNorthEdge = 288.0f;
    struct Walk {
        std::string type;
        int southFrames = 0;
        bool crossed = false;
        // Frames it stood on blocked ground: in the river away from the fords, or on the rocks.
        int blockedFrames = 0;
    };
    std::map<int, Walk> walks;
    std::vector<Arrival> arrivals;
};

TEST_F(LevelScriptContentTest, TheFirstLevelPlaysFromItsLoadToTheCompletionPanel) {
    NextLevelInfo::instance().levelPath = "gate/campaign/1-1.level";
    game->changeState(Game::kStateBattle);
    ASSERT_TRUE(runUntil(
        [&] {
            return game->getCurrentScene() != nullptr &&
                   ge::GEDirector::sharedDirector()->getRunningScene() == game->getCurrentScene()->getScene();
        },
        10 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    Gate* gate = field->getLevelLoader().getGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getWaveCount(), 4) << "the four counted waves of the script";
    EXPECT_FALSE(PlayerInfo::getInstance()->record().onceEventFlags[kChiefBannerOnceId]) << "set when the event fires";
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ge::GENode* ground = field->getLayer(Battlefield::kLayerGround);
    ge::GENode* effects = field->getLayer(Battlefield::kLayerEffects);

    // Three seconds' wait (the battle's opening tip stands meanwhile), then the scouts' report: the
    // battle waits while its text is typed.
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    EXPECT_NEAR(field->getBattleTime(), 3.0f, 2.5f * kStep) << "the opening wait";
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    const float pausedAt = field->getBattleTime();
    ASSERT_NE(findNamed(dialogs, "plot_dialog"), nullptr);
    ASSERT_NE(findNamed(dialogs, "dialog_txt"), nullptr);
    for (int i = 0; i < kFramesPerSecond; ++i) {
        frame();
    }
    // The label belongs to the dialog, which stays until the second tap.
    GK::UILabelTTF* label = PlotDialogText::getLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getCoreLabel(), nullptr);
    const std::string typed = label->getCoreLabel()->getString();
    EXPECT_FALSE(typed.empty()) << "a second of typing";
    EXPECT_FALSE(PlotDialogText::isIdle()) << "three seconds to type the whole text";
    EXPECT_EQ(field->getBattleTime(), pausedAt) << "the battle waits";
    EXPECT_EQ(SoundEventSystem::getCurrentMusic(), "") << "the drums come after the dialog";

    // The first tap shows the whole text; the second closes the dialog and the battle goes on, the
    // drums starting in the same frame.
    tap(400, 240);
    EXPECT_TRUE(PlotDialogText::isIdle());
    const std::string whole = label->getCoreLabel()->getString();
    EXPECT_GT(whole.size(), typed.size());
    EXPECT_EQ(whole.find("\\n"), std::string::npos) << "the line break is typed as one";
    EXPECT_NE(whole.find('\n'), std::string::npos);
    EXPECT_EQ(dialogs->getChildrenCount(), 1u);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
    EXPECT_EQ(dialogs->getChildrenCount(), 0u);
    frame();
    EXPECT_EQ(SoundEventSystem::getCurrentMusic(), "sound/battle_drums.wav");

    // The first wave counts down with a clock at each group's assembly point.
    std::vector<CampaignClock*> clocks = collect<CampaignClock>(ground);
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_FLOAT_EQ(clocks[0]->getPositionX(), 610.0f);
    EXPECT_FLOAT_EQ(clocks[0]->getPositionY(), 350.0f);
    EXPECT_FLOAT_EQ(clocks[1]->getPositionX(), 680.0f);
    EXPECT_FLOAT_EQ(clocks[1]->getPositionY(), 170.0f);
    EXPECT_TRUE(arrivals.empty());

    // Its five units march in one per frame, swordsmen first, and the tutorial step then holds the
    // script behind the layer mask until the wave is beaten.
    ASSERT_TRUE(runUntil([&] { return arrivals.size() >= 5; }, 10 * kFramesPerSecond));
    EXPECT_GE(field->getBattleTime() - pausedAt, 7.5f) << "the wave's eight-second countdown";
    ASSERT_EQ(arrivals.size(), 5u);
    for (size_t i = 0; i < arrivals.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrivals[i].frame, arrivals[0].frame + int(i)) << "one unit per frame";
        EXPECT_EQ(arrivals[i].type, i < 3 ? "goblin.tmd" : "orc_archer.tmd");
        EXPECT_NEAR(arrivals[i].x, 790.0f, 10.0f);
    }
    EXPECT_TRUE(collect<CampaignClock>(ground).empty()) << "the clocks end with the countdown";
    ASSERT_TRUE(runUntil([&] { return Teach::getInstance()->isTeaching(); }, 2 * kFramesPerSecond));
    EXPECT_TRUE(Teach::getInstance()->isType9());
    EXPECT_TRUE(gate->isStopped());
    EXPECT_EQ(collect<LayerMask>(ge::GEDirector::sharedDirector()->getRunningScene()).size(), 1u);
    const int enemiesAtLesson = livingEnemies(field);
    EXPECT_EQ(enemiesAtLesson, 5);
    ASSERT_TRUE(runUntil([&] { return !Teach::getInstance()->isTeaching(); }, 90 * kFramesPerSecond))
        << livingEnemies(field) << " enemies of the first wave still stand";
    EXPECT_EQ(livingEnemies(field), 0) << "the step ends with the wave";
    EXPECT_FALSE(gate->isStopped());
    frame();
    EXPECT_TRUE(collect<LayerMask>(ge::GEDirector::sharedDirector()->getRunningScene()).empty());

    // The chief's banner shows once (its flag is set as it fires), then his wave comes.
    ASSERT_TRUE(runUntil([&] { return findNamed(effects, "chief_banner") != nullptr; }, 2 * kFramesPerSecond));
    EXPECT_TRUE(PlayerInfo::getInstance()->record().onceEventFlags[kChiefBannerOnceId]);
    // Its band covers none of the screen's other texts (the level's name beside the wave bar).
    runFor(1);
    ASSERT_NO_FATAL_FAILURE(expectNoticeCoversNoText(findNamed(effects, "chief_banner"), "chief_banner_band"));
    ASSERT_TRUE(runUntil([&] { return findUnit(field, "goblin_chief.tmd") != nullptr; }, 10 * kFramesPerSecond));
    const int wavesBeforeDeath = gate->getWavesRemaining();
    EXPECT_EQ(wavesBeforeDeath, 3) << "the first wave is done";
    const int chiefsBefore = Achievement::getCounter(kCounterScripted);

    // The chief's death jumps over the long wait and the trolls' wave: it is dropped uncounted.
    ASSERT_TRUE(runUntil(
        [&] {
            Farmer* chief = findUnit(field, "goblin_chief.tmd");
            return chief == nullptr || chief->isDead();
        },
        60 * kFramesPerSecond));
    const float chiefDiedAt = field->getBattleTime();
    frame();
    EXPECT_EQ(gate->getWavesRemaining(), wavesBeforeDeath - 2) << "his wave is done, the trolls' dropped";
    EXPECT_EQ(gate->getWaveCount(), 4) << "the total keeps the dropped wave";
    EXPECT_EQ(Achievement::getCounter(kCounterScripted), chiefsBefore + 1) << "the chiefs' achievement counts him";

    // The last wave, its ram broken by the hero's shield bash once its lesson is read, then the completion
    // panel two seconds after the last enemy is gone.
    ASSERT_TRUE(runUntil(
        [&] {
            if (field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0) {
                tap(400, 240);
                tap(400, 240);
            }
            // As the lesson says: a tap on the ram sends the hero at it, the skill button breaks it.
            if (!sendTheHeroAtTheRam()) {
                bashTheRamWhenReady();
            }
            return field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed();
        },
        120 * kFramesPerSecond))
        << livingEnemies(field) << " enemies stand, " << gate->getQueuedUnits() << " queued";
    EXPECT_GE(bashes, 1);
    EXPECT_LT(field->getBattleTime() - chiefDiedAt, 45.0f) << "the wait was skipped";
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    EXPECT_EQ(gate->getWavesRemaining(), 0);
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
    EXPECT_TRUE(arrivalsOf("troll_slinger.tmd").empty()) << "the trolls never came";
    EXPECT_EQ(arrivalsOf("goblin.tmd").size(), 3u + 2u + 3u);
    EXPECT_EQ(arrivalsOf("orc_archer.tmd").size(), 2u + 1u);
    EXPECT_EQ(arrivalsOf(kRam).size(), 1u);
    EXPECT_FALSE(neutralsSeen.empty()) << "boars came out of the layout's thicket";
    const int completedAt = frames;
    ASSERT_NE(field->getMissionEnd().getCompletionPanel(), nullptr);
    ASSERT_TRUE(
        runUntil([&] { return field->getMissionEnd().getCompletionPanel()->isVisible(); }, 3 * kFramesPerSecond));
    EXPECT_NEAR(frames - completedAt, 2 * kFramesPerSecond, 1) << "the panel shows two seconds later";
    EXPECT_TRUE(gate->isStoppedForGood());
}

TEST_F(LevelScriptContentTest, EnemiesComeAlongTheSouthBankBeforeTheLastWave) {
    Battlefield* field = openFirstLevel();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    ASSERT_FALSE(field->getMissionEnd().isPaused()) << "the opening dialog is closed";

    // Up to the chief's death, which starts the last wave's countdown; nobody presses a skill button.
    ASSERT_TRUE(runUntil(
        [&] {
            Farmer* chief = findUnit(field, "goblin_chief.tmd");
            return (!arrivalsOf("goblin_chief.tmd").empty() && (chief == nullptr || chief->isDead())) ||
                   field->getMissionEnd().isMissionFailed();
        },
        200 * kFramesPerSecond));
    ASSERT_FALSE(field->getMissionEnd().isMissionFailed());

    // The first wave's archers and two of the chief's guard enter on the south bank, march along it
    // for seconds and some cross a ford towards the keep.
    std::map<std::string, int> enteredSouth;
    for (const Arrival& arrival : arrivals) {
        enteredSouth[arrival.type] += arrival.y < kRiverSouthEdge ? 1 : 0;
    }
    EXPECT_EQ(enteredSouth["orc_archer.tmd"], 2) << "the first wave's archers";
    EXPECT_EQ(enteredSouth["goblin.tmd"], 2) << "two of the chief's guard";
    EXPECT_TRUE(arrivalsOf(kRam).empty()) << "the last wave has not come";
    int southWalkers = 0;
    int crossed = 0;
    for (const auto& entry : walks) {
        southWalkers += entry.second.southFrames >= 2 * kFramesPerSecond ? 1 : 0;
        crossed += entry.second.crossed ? 1 : 0;
        EXPECT_EQ(entry.second.blockedFrames, 0)
            << entry.second.type << " " << entry.first << " walked through the river away from the fords";
    }
    EXPECT_GE(southWalkers, 4) << "enemies on the south bank for seconds, not a frame";
    EXPECT_GE(crossed, 1) << "the south bank leads across a ford to the keep";
    EXPECT_FALSE(neutralsSeen.empty()) << "boars came out of the thicket";
    EXPECT_EQ(neutralsBornSouth, neutralsSeen) << "the thicket lies on the south bank";
}

} // namespace
