// Level 1-1 played in process from its load to the completion panel, headless, seeded and with a fixed
// time step: the game runs over the built data folder, the player's taps reach the opening dialog
// through SDL's event queue, and the level's script runs its waits, dialog, waves, events, tutorial
// step and condition jump as the content writes them, until the hero's side has beaten every wave.
#include "AppDelegate.h"

#include "Battlefield.h"
#include "Campaign.h"
#include "Farmer.h"
#include "Game.h"
#include "GameObj.h"
#include "Gate.h"
#include "Hero.h"
#include "IGameScene.h"
#include "LayerMask.h"
#include "Object.h"
#include "PlayerInfo.h"
#include "PlotDialog.h"
#include "RandomHelper.h"
#include "SoundEventSystem.h"
#include "Teach.h"
#include "UILabel.h"
#include "base/GEArray.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"
#include "platform/GEFileUtils.h"
#include "platform/GEHost.h"
#include "scene/GameScenes.h"

#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The fixed step: large enough to keep the run short, small enough that units meet and fight as they
// do at the game's frame rate.
constexpr int kFramesPerSecond = 10;
constexpr double kStep = 1.0 / kFramesPerSecond;

// The flag of the script's once-only event (the goblin chief's banner) in the player's record.
constexpr int kChiefBannerOnceId = 110;

// An enemy that entered the field: on which frame, its kind and where it stood then.
struct Arrival {
    int frame;
    std::string type;
    float x;
    float y;
};

// Every descendant of `node` (itself included) that is a T, depth first.
template <class T> void collect(ge::GENode* node, std::vector<T*>& out) {
    if (node == nullptr) {
        return;
    }
    if (T* found = dynamic_cast<T*>(node)) {
        out.push_back(found);
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        collect(static_cast<ge::GENode*>(children->objectAtIndex(i)), out);
    }
}
template <class T> std::vector<T*> collect(ge::GENode* node) {
    std::vector<T*> out;
    collect(node, out);
    return out;
}

class LevelScriptContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        // The weather re-seeds the generator from this clock at the level's load, so every roll of the
        // battle is the same on every run.
        RandomHelper::setClock([] { return std::time_t(23); });
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(std::string(VEXHOLD_DATA_DIR) + "/");
        registerGameScenes();
        ASSERT_TRUE(host.launch(&application));
        game = application.getGame();
        ASSERT_NE(game, nullptr);
        ge::GEDirector::sharedDirector()->setClock([this] {
            ge::GETimeValue value;
            value.seconds = static_cast<long>(std::floor(now));
            value.microseconds = std::lround((now - std::floor(now)) * 1e6);
            return value;
        });
    }
    void TearDown() override { RandomHelper::setClock(nullptr); }

    // One frame: the events waiting in SDL's queue go to the host, then the main loop runs a step later
    // and the arrivals of the frame are noted.
    void frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            host.handleEvent(event);
        }
        now += kStep;
        ge::GEDirector::sharedDirector()->mainLoop();
        ++frames;
        if (Battlefield* field = Battlefield::current()) {
            for (GameObj* object : field->getObjects()) {
                auto* unit = dynamic_cast<Farmer*>(object);
                if (unit != nullptr && unit->getCamp() == kCampEnemy && seen.insert(unit->getId()).second) {
                    arrivals.push_back({frames, unit->getTypeName(), unit->getPositionX(), unit->getPositionY()});
                }
                if (unit != nullptr && unit->getCamp() == kCampNeutral) {
                    neutralsSeen.insert(unit->getId());
                }
            }
        }
    }
    // Frames until `done` holds, at most `limit`; false when it never held.
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            frame();
        }
        return done();
    }
    // A tap of the left mouse button at a design point through SDL's queue: the press and the release
    // each reach the game in a frame of their own.
    void tap(float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(x);
            event.button.y = static_cast<int>(480.0f - y);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            frame();
        }
    }
    // Living enemies on the field (a corpse does not fight, though it counts for the script until it
    // is gone).
    static int livingEnemies(Battlefield* field) {
        int count = 0;
        for (GameObj* object : field->getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            count += unit != nullptr && unit->getCamp() == kCampEnemy && !unit->isDead() ? 1 : 0;
        }
        return count;
    }
    static Farmer* findUnit(Battlefield* field, const std::string& type) {
        for (GameObj* object : field->getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            if (unit != nullptr && unit->getTypeName() == type) {
                return unit;
            }
        }
        return nullptr;
    }
    static GK::Object* findNamed(ge::GENode* layer, const std::string& name) {
        for (GK::Object* object : collect<GK::Object>(layer)) {
            if (object->getName() == name) {
                return object;
            }
        }
        return nullptr;
    }
    std::vector<Arrival> arrivalsOf(const std::string& type) const {
        std::vector<Arrival> found;
        for (const Arrival& arrival : arrivals) {
            if (arrival.type == type) {
                found.push_back(arrival);
            }
        }
        return found;
    }

    testsupport::TempDir home;
    ge::GEHost host;
    AppDelegate application;
    Game* game = nullptr;
    double now = 1000.0;
    int frames = 0;
    std::set<int> seen;
    std::set<int> neutralsSeen;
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
    ASSERT_EQ(field->getLevelName(), "1-1");
    Gate* gate = field->getGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getWaveCount(), 4) << "the four counted waves of the script";
    EXPECT_FALSE(PlayerInfo::getInstance()->onceEventFlags[kChiefBannerOnceId]) << "set when the event fires";
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ge::GENode* ground = field->getLayer(Battlefield::kLayerGround);
    ge::GENode* effects = field->getLayer(Battlefield::kLayerEffects);

    // A second's wait, then the scouts' report: the battle waits while its text is typed.
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, 3 * kFramesPerSecond));
    EXPECT_NEAR(field->getBattleTime(), 1.0f, 1.5f * kStep) << "the opening wait";
    EXPECT_TRUE(field->isPaused());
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
    EXPECT_TRUE(field->isPaused());
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->isPaused(); }, 2));
    EXPECT_EQ(dialogs->getChildrenCount(), 0u);
    frame();
    EXPECT_EQ(SoundEventSystem::getCurrentMusic(), "sound/battle_drums.wav");

    // The first wave counts down with a clock at each group's assembly point.
    std::vector<CampaignClock*> clocks = collect<CampaignClock>(ground);
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_FLOAT_EQ(clocks[0]->getPositionX(), 610.0f);
    EXPECT_FLOAT_EQ(clocks[0]->getPositionY(), 350.0f);
    EXPECT_FLOAT_EQ(clocks[1]->getPositionX(), 680.0f);
    EXPECT_FLOAT_EQ(clocks[1]->getPositionY(), 320.0f);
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
    EXPECT_TRUE(PlayerInfo::getInstance()->onceEventFlags[kChiefBannerOnceId]);
    ASSERT_TRUE(runUntil([&] { return findUnit(field, "goblin_chief.tmd") != nullptr; }, 10 * kFramesPerSecond));
    const int wavesBeforeDeath = gate->getWavesRemaining();
    EXPECT_EQ(wavesBeforeDeath, 3) << "the first wave is done";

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

    // The last wave, then the completion panel two seconds after the last enemy is gone.
    ASSERT_TRUE(runUntil([&] { return field->isMissionCompleted(); }, 120 * kFramesPerSecond))
        << livingEnemies(field) << " enemies stand, " << gate->getQueuedUnits() << " queued";
    EXPECT_LT(field->getBattleTime() - chiefDiedAt, 45.0f) << "the wait was skipped";
    EXPECT_FALSE(field->isMissionFailed());
    EXPECT_EQ(gate->getWavesRemaining(), 0);
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
    EXPECT_TRUE(arrivalsOf("troll_slinger.tmd").empty()) << "the trolls never came";
    EXPECT_EQ(arrivalsOf("goblin.tmd").size(), 3u + 2u + 3u);
    EXPECT_EQ(arrivalsOf("orc_archer.tmd").size(), 2u + 1u);
    EXPECT_FALSE(neutralsSeen.empty()) << "boars came out of the layout's thicket";
    const int completedAt = frames;
    ASSERT_NE(field->getCompletionPanel(), nullptr);
    ASSERT_TRUE(runUntil([&] { return field->getCompletionPanel()->isVisible(); }, 3 * kFramesPerSecond));
    EXPECT_NEAR(frames - completedAt, 2 * kFramesPerSecond, 1) << "the panel shows two seconds later";
    EXPECT_TRUE(gate->isStoppedForGood());
}

} // namespace
