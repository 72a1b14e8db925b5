#pragma once
// The whole game run in one process over the built data folder, headless, with a fixed time step and a
// seeded generator: the fixture launches the application from a fresh writable folder and drives it
// frame by frame, the player's taps reaching it only through SDL's event queue.

#include "AppDelegate.h"
#include "AssetCodec.h"
#include "ContentTestSupport.h"
#include "ScreenRect.h"
#include "GLTestFixture.h"
#include "EventReceiver.h"

#include "Object.h"
#include "Sprite.h"
#include "UIButton.h"
#include "app/Game.h"
#include "app/IGameScene.h"
#include "app/RandomHelper.h"
#include "app/SystemEventIds.h"
#include "base/GEArray.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/MissionEnd.h"
#include "world/GameObj.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "hud/PayDialog.h"
#include "units/HeroSkillButton.h"
#include "units/Weapon.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "base/GEFileUtils.h"
#include "platform/GEViewShell.h"
#include "scene/GameScenes.h"
#include "data/Achievement.h"
#include "scene/StoreScene.h"
#include "shell/GEHost.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "text/GEMenuItemSprite.h"
#include "units/Farmer.h"
#include "units/AI.h"
#include "units/Hero.h"

#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gamerun {

// The fixed step: large enough to keep a run short, small enough that units meet and fight as they do
// at the game's frame rate.
constexpr int kFramesPerSecond = 10;
// How long a level's opening dialog may take to open: the level's script waits while the battle's
// opening tip stands, and the battle may load first.
constexpr int kOpeningDialogFrames = 6 * kFramesPerSecond;
constexpr double kStep = 1.0 / kFramesPerSecond;
constexpr float kDesignHeight = 480.0f;
// Level 1-1's battering ram, and how far its body reaches past its place: the hero's first skill
// reaches it from its own reach (the shield bash's 44 points) and that much more.
constexpr const char* kRam = "goblin_ram.tmd";
constexpr float kRamBodyReach = 15.0f;
// The height of the ram's body centre over its feet, where a tap picks it.
constexpr float kRamBodyHeight = 30.0f;

using contenttest::collect;

inline GK::Object* findNamed(ge::GENode* root, const std::string& name) {
    for (GK::Object* object : collect<GK::Object>(root)) {
        if (object->getName() == name) {
            return object;
        }
    }
    return nullptr;
}

// Every engine label under `root` (itself included) with the string it shows: the TrueType labels
// first, then the bitmap-font and the atlas ones.
inline std::vector<std::pair<ge::GENode*, std::string>> labelsUnder(ge::GENode* root) {
    std::vector<std::pair<ge::GENode*, std::string>> labels;
    for (ge::GELabelTTF* label : collect<ge::GELabelTTF>(root)) {
        labels.emplace_back(label, label->getString());
    }
    for (ge::GELabelBMFont* label : collect<ge::GELabelBMFont>(root)) {
        labels.emplace_back(label, label->getString());
    }
    for (ge::GELabelAtlas* label : collect<ge::GELabelAtlas>(root)) {
        labels.emplace_back(label, label->getString());
    }
    return labels;
}

// The text a description's label shows: its first engine label's string; "(none)" without one.
inline std::string shownText(ge::GENode* label) {
    const std::vector<std::pair<ge::GENode*, std::string>> labels = labelsUnder(label);
    return labels.empty() ? std::string("(none)") : labels.front().second;
}

// Where a tap hits a description object: the centre of a button's picture, else of the object.
inline ge::GEPoint buttonCentre(GK::Object* object) {
    auto* button = dynamic_cast<GK::UIButton*>(object);
    if (button != nullptr && button->getMenuItem() != nullptr) {
        return worldCentre(button->getMenuItem());
    }
    return worldCentre(object);
}

// A slot file as it lies on disk, decoded (no upgrade, no clamping).
inline PlayerRecord readSlotFile(const std::string& path) {
    PlayerRecord record{};
    const std::string stored = testsupport::readFile(path);
    EXPECT_EQ(stored.size(), sizeof(PlayerRecord));
    if (stored.size() == sizeof(PlayerRecord)) {
        GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(stored.data()),
                             reinterpret_cast<unsigned char*>(&record), sizeof(record));
    }
    return record;
}

// Living units of a camp on the field (a corpse does not fight, though it counts for the script until
// it is gone).
inline int livingUnits(Battlefield* field, int camp) {
    int count = 0;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* unit = dynamic_cast<Farmer*>(object);
        count += unit != nullptr && unit->getCamp() == camp && !unit->isDead() ? 1 : 0;
    }
    return count;
}

inline Farmer* findUnit(Battlefield* field, const std::string& type) {
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* unit = dynamic_cast<Farmer*>(object);
        if (unit != nullptr && unit->getTypeName() == type) {
            return unit;
        }
    }
    return nullptr;
}

// The record's crystals held against what Rewards told it granted, frame by frame once opened: the crystals
// may rise in a frame only by the grants told in it, so a gain that went past Rewards shows as crystals
// that rose beyond them. What a test changes between frames (an arrangement, its own grants) is not
// the frame's.
class CrystalLedger {
public:
    CrystalLedger() = default;
    CrystalLedger(const CrystalLedger&) = delete;
    CrystalLedger& operator=(const CrystalLedger&) = delete;
    ~CrystalLedger() { Rewards::granted().unsubscribe(this); }

    // Counting starts from the record's crystals now.
    void open() {
        m_open = true;
        start = crystals();
        Rewards::granted().subscribe(this, [this](const Rewards::Grant& grant) {
            if (grant.gain == Rewards::Gain::kCrystals) {
                granted += grant.value;
                bySource[grant.source] += grant.value;
                m_inFrame += grant.value;
            }
        });
    }
    void frameBegins() {
        m_before = crystals();
        m_inFrame = 0;
    }
    void frameEnded() {
        const long long rise = static_cast<long long>(crystals()) - m_before;
        if (m_open && rise > m_inFrame) {
            beyondGrants += rise - m_inFrame;
        }
    }

    int start = 0;
    // Every crystal granted since open(), and by source.
    long long granted = 0;
    std::map<Rewards::Source, long long> bySource;
    // Crystals that came in frames beyond what was granted in them.
    long long beyondGrants = 0;

private:
    static int crystals() { return PlayerInfo::getInstance()->getCrystals(); }

    bool m_open = false;
    int m_before = 0;
    long long m_inFrame = 0;
};

class GameRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        // The weather re-seeds the generator from this clock at a level's load, so every roll of the
        // battle is the same on every run.
        RandomHelper::setClock([] { return std::time_t(23); });
        std::srand(23);
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dataFolder());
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
    // The data folder the game is launched on: the one the build wrote, unless a test gives its own.
    virtual std::string dataFolder() const { return std::string(VEXHOLD_DATA_DIR) + "/"; }

    // One frame: the events waiting in SDL's queue go to the host, then the main loop runs a step later,
    // drawn confined (shot() draws in full).
    void frame() {
        ledger.frameBegins();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            host.handleEvent(event);
        }
        now += kStep;
        testsupport::drawConfined([] { ge::GEDirector::sharedDirector()->mainLoop(); });
        ++frames;
        ledger.frameEnded();
        onFrame();
    }
    // What a test notes after each frame.
    virtual void onFrame() {}
    // Frames until `done` holds, at most `limit`; false when it never held.
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            frame();
        }
        return done();
    }
    void runFor(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // A tap of the left mouse button at a design point through SDL's queue: the press and the release
    // each reach the game in a frame of their own.
    void tap(float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(std::lround(x));
            event.button.y = static_cast<int>(std::lround(kDesignHeight - y));
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            frame();
        }
    }
    void tap(const ge::GEPoint& point) { tap(point.x, point.y); }
    // A finger put down at `from`, moved there in a few steps and lifted, each step a frame.
    void drag(const ge::GEPoint& from, const ge::GEPoint& to) {
        pushMouse(SDL_MOUSEBUTTONDOWN, from);
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4.0f;
            pushMouse(SDL_MOUSEMOTION, ge::GEPoint(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        }
        pushMouse(SDL_MOUSEBUTTONUP, to);
    }
    // One left-button press, move (with the button held) or release at a design point, and a frame.
    void pushMouse(Uint32 type, const ge::GEPoint& point) {
        SDL_Event event{};
        event.type = type;
        const int x = static_cast<int>(std::lround(point.x));
        const int y = static_cast<int>(std::lround(kDesignHeight - point.y));
        if (type == SDL_MOUSEMOTION) {
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        frame();
    }
    // The character `c` typed on the keyboard, put on SDL's queue (the next frame hands it on).
    static void pushTypedCharacter(char c) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.text[0] = c;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // The save slot screen the main menu's play button leads to: a tap on the panel of `slot` (1..3),
    // once the screen shows.
    void enterSlot(int slot) {
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateLogin); }, 3 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        GK::Object* panel = findNamed(runningScene(), "slot_" + std::to_string(slot));
        ASSERT_NE(panel, nullptr);
        tap(worldCentre(panel));
    }
    // The main menu's play button, then save slot `slot`.
    void playSlot(int slot) {
        GK::Object* play = findNamed(runningScene(), "btn_play");
        ASSERT_NE(play, nullptr);
        tap(worldCentre(play));
        enterSlot(slot);
    }
    // A new game in slot 1 from the main menu into the battle of the selected level, which `field` then
    // holds. `select` runs once the slot is entered and the loading screen shows (the save slots clear
    // the map's selection), before the battle loads.
    void playNewGame(Battlefield*& field, const std::function<void()>& select = nullptr) {
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateLoading; }, 2 * kFramesPerSecond));
        if (select) {
            select();
        }
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
    }
    // The map's selection as its gate dialog makes it: gate `gate` (its gate_index less 1), sub gate
    // `subGate`; for playNewGame.
    static std::function<void()> selecting(int gate, int subGate) {
        return [gate, subGate] {
            GameLib::getInstance()->currentGate = gate;
            GameLib::getInstance()->currentSubGate = subGate;
        };
    }

    // Raises "system" event `id` as a description's button would.
    static bool raiseSystem(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = "system";
        return GK::dispatchEvent(-1, event);
    }
    // The crystal store pushed as the crystal-shop prompt's button raises it, once it shows, and its
    // pay dialog.
    void pushStore(StoreScene*& store, PayDialog*& panel) {
        ASSERT_TRUE(raiseSystem(SETID_PUSH_STORE)) << "as the crystal-shop prompt's button raises it";
        store = StoreScene::getPushed();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(runUntil([&] { return runningScene() == store->getScene(); }, 3 * kFramesPerSecond));
        panel = store->getLayer()->getPayDialog();
        ASSERT_NE(panel, nullptr);
    }
    // The crystals the achievements reached since `before` (a copy of the record taken then) paid.
    static int achievementRewardsSince(const PlayerRecord& before) {
        int paid = 0;
        const PlayerInfo* player = PlayerInfo::getInstance();
        for (const AchievementInfo& record : GameLib::getInstance()->getAchievements()) {
            if (player->record().achievementReached[record.index] != 0 && before.achievementReached[record.index] == 0)
                paid += record.reward;
        }
        return paid;
    }

    // The game shows `state` and the director runs its scene (a transition has ended).
    bool showing(int state) const {
        return game->getCurrentState() == state && game->getCurrentScene() != nullptr &&
               ge::GEDirector::sharedDirector()->getRunningScene() == game->getCurrentScene()->getScene();
    }
    // The player's answer to the ram: a tap on the heads-up display's first hero skill button whenever
    // it is ready and the living ram is within the skill's reach of the hero. True when it tapped.
    bool bashTheRamWhenReady() {
        Battlefield* field = Battlefield::current();
        HeroSkillButton* button = field != nullptr ? field->getHeroSkillButton(0) : nullptr;
        Hero* hero = field != nullptr ? field->getHero() : nullptr;
        Farmer* ram = field != nullptr ? findUnit(field, kRam) : nullptr;
        if (button == nullptr || button->getItem() == nullptr || hero == nullptr || hero->isDead() || ram == nullptr ||
            ram->isDead() || button->isCoolingDown() || button->isLocked()) {
            return false;
        }
        const Weapon* skill = hero->getWeaponSlot().getWeapon(button->getSkillNumber());
        const float reach = (skill != nullptr ? skill->getAttackRadius() : 0.0f) + kRamBodyReach;
        const float dx = hero->getPositionX() - ram->getPositionX();
        const float dy = hero->getPositionY() - ram->getPositionY();
        if (dx * dx + dy * dy > reach * reach) {
            return false;
        }
        tap(worldCentre(button->getItem()));
        ++bashes;
        return true;
    }

    // The lesson's order before the bash: a tap on the ram's body, which sends the hero at it, whenever
    // the hero lives and is not at the ram already, at most once in three seconds. True when it tapped.
    bool sendTheHeroAtTheRam() {
        Battlefield* field = Battlefield::current();
        Hero* hero = field != nullptr ? field->getHero() : nullptr;
        Farmer* ram = field != nullptr ? findUnit(field, kRam) : nullptr;
        if (hero == nullptr || hero->isDead() || hero->getAI() == nullptr || ram == nullptr || ram->isDead() ||
            field->getMissionEnd().isPaused() || now - lastRamTap < 3.0) {
            return false;
        }
        const auto& jobs = hero->getAI()->getJobs();
        const auto* attack = jobs.empty() ? nullptr : dynamic_cast<const AttackJob*>(jobs.front().get());
        if (attack != nullptr && attack->getTargetId() == ram->getId()) {
            return false;
        }
        tap(ram->getPositionX(), ram->getPositionY() + kRamBodyHeight);
        lastRamTap = now;
        return true;
    }

    // A dialog that pauses the battle (a lesson's, a script's) is read and closed: the first tap shows
    // its whole text, the second closes it.
    void closeShownDialog() {
        Battlefield* field = Battlefield::current();
        if (field != nullptr && field->getMissionEnd().isPaused() &&
            field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount() > 0) {
            tap(400, 240);
            tap(400, 240);
        }
    }

    ge::GEScene* runningScene() const { return ge::GEDirector::sharedDirector()->getRunningScene(); }

    // The opening dialog of `field`'s level, when one opens in time, read as a player reads it:
    // a second on show, one tap shows its whole text, a second later the next closes it. The battle
    // must then run within `frames` frames.
    void readOpeningDialog(Battlefield* field, int frames) {
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames);
        if (dialogs->getChildrenCount() > 0) {
            runFor(kFramesPerSecond);
            tap(400, 240);
            runFor(kFramesPerSecond);
            tap(400, 240);
        }
        ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, frames));
    }

    // The completion panel of `field`'s victory, once it shows and `readFrames` more frames have run, left
    // through its continue: then the map.
    void continueToTheMap(Battlefield* field, int readFrames = 0) {
        GK::Object* panel = field->getMissionEnd().getCompletionPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 3 * kFramesPerSecond));
        runFor(readFrames);
        GK::Object* proceed = findNamed(panel, "completed_continue");
        ASSERT_NE(proceed, nullptr);
        tap(worldCentre(proceed));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond))
            << "state " << game->getCurrentState();
    }

    // The heads-up display's pause button of `field` tapped, then a second for the panel's own
    // animation: the pause panel on the running scene, or null (a failure noted).
    GK::Object* openPausePanel(Battlefield* field) {
        GK::Object* button = findNamed(field->getLayer(Battlefield::kLayerHud), "pause_button");
        EXPECT_NE(button, nullptr) << "the pause button";
        if (button == nullptr) {
            return nullptr;
        }
        tap(worldCentre(button));
        runFor(kFramesPerSecond);
        GK::Object* panel = findNamed(runningScene(), "pause_panel");
        EXPECT_NE(panel, nullptr) << "the pause panel shows";
        return panel;
    }
    // Draws a frame without moving the clock (timed screens stay where they are) and reads it back; the
    // case keeps the last frame (its SetUp sets the shell to).
    contenttest::Picture shot() {
        ge::GEDirector::sharedDirector()->mainLoop();
        const std::string path = home.path() + "frame.png";
        contenttest::Picture picture;
        EXPECT_TRUE(host.getShell()->writeLastFrame(path));
        EXPECT_TRUE(contenttest::readPicture(path, picture));
        return picture;
    }

    // A tap on the centre of the running scene's object `name`, which must be on show.
    void tapNamed(const std::string& name) {
        GK::Object* object = findNamed(runningScene(), name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->isVisible()) << name;
        tap(worldCentre(object));
    }
    // The achievement notice on show on the running scene; null without one.
    GK::Object* shownNotice() {
        for (GK::Object* object : collect<GK::Object>(runningScene())) {
            if (Achievement::isNotice(object) && contenttest::shownOnScreen(object)) {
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
    // The notice's board (its sprite named `boardName`) lies on the screen and over none of the screen's
    // texts (outside the notice).
    void expectNoticeCoversNoText(GK::Object* notice, const char* boardName = "info_board") {
        ASSERT_NE(notice, nullptr);
        auto* board = dynamic_cast<GK::Sprite*>(notice->findObjectByName(boardName, 1));
        ASSERT_TRUE(board != nullptr && board->getCoreSprite() != nullptr);
        const Rect covered = worldRect(board->getCoreSprite());
        EXPECT_TRUE((Rect{0, 0, 800, 480}.contains(covered))) << covered;
        const std::vector<std::string> hidden = textsUnder(notice, covered);
        EXPECT_TRUE(hidden.empty()) << "the notice at " << covered << " covers " << testing::PrintToString(hidden);
    }
    // The slot file of the current slot as it lies on disk, decoded (no upgrade, no clamping).
    PlayerRecord readSlotFile() const { return gamerun::readSlotFile(PlayerInfo::getInstance()->getSavePath()); }

    testsupport::TempDir home;
    ge::GEHost host;
    AppDelegate application;
    Game* game = nullptr;
    double now = 1000.0;
    int frames = 0;
    int bashes = 0;
    double lastRamTap = 0.0;
    // Opened by a test that holds the crystals against the grants.
    CrystalLedger ledger;
};

} // namespace gamerun
