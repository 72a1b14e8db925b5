#pragma once
// Game: the game between the engine and the screens. It starts the game (onInit: language,
// analytics, configuration, event receivers, tables, network, the first screen), keeps the current
// game state and the IGameScene that shows it, and switches screens with the transition of the screen
// being left. One instance, owned by the application; getInstance reaches it while it exists. The
// scene classes of the states plug in through registerScene before onInit runs, and the start-up of
// the folders above app (analytics, the network clients, the tables, sharing, the notices) through
// addStartupStep and the broadcasts below (scene/GameStartup brings them all).

#include "EventReceiver.h"
#include "app/Broadcast.h"
#include "nodes/GENode.h"

#include <functional>
#include <map>
#include <string>

namespace GK {
class Object;
} // namespace GK

namespace ge {
class GEScene;
} // namespace ge

class IGameScene;

class Game {
public:
    // The game states (screens). 2, 3, numbers above 17 and negative numbers are invalid.
    enum State {
        kStateStart = 0,
        kStateMain = 1,
        kStateBattle = 4,
        kStateMap = 5,
        kStateHeroPay = 6,
        kStateUpgrade = 7,
        kStateGallery = 8,
        kStateSelectGallery = 9,
        kStateGuardTower = 10,
        kStateLogin = 11,
        kStateLoading = 12,
        kStateCredits = 13,
        kStateStore = 14,
        kStateAchievement = 15,
        kStateEnd = 16,
        kStateCard = 17,
    };
    // Makes the (unbuilt) scene object of one state; IGameScene::init builds it.
    using SceneFactory = IGameScene* (*)();

    Game();
    // Deletes the current scene and shuts the audio engine down. The event receivers onInit registers
    // are process-wide statics that stay registered.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The live Game, or null when none exists.
    static Game* getInstance();

    // The scene class of a valid state, replacing an earlier one (null removes it); false (logged) for
    // an invalid state.
    static bool registerScene(int state, SceneFactory factory);
    static bool isValidState(int state);

    // The steps onInit runs for the folders above app, at two points of its order: once the language
    // is loaded, and once the settings are read and the event receivers registered. The steps of a
    // stage run in the order they were added; a false result stops onInit, `failure` telling why.
    enum class StartupStage { kLanguageLoaded, kSettingsRead };
    using StartupStep = std::function<bool(std::string& failure)>;
    static void addStartupStep(StartupStage stage, StartupStep step);
    // News for the folders above app: a screen that cannot be shown, with the scene to tell the player
    // on (null when there is none); a switch from one engine scene to the next, just before it; a
    // language loaded again with reload, before the game returns to state 0; the Game going.
    static Broadcast<ge::GEScene*>& screenFailed();
    static Broadcast<ge::GEScene*, ge::GEScene*>& sceneSwitching();
    static Broadcast<const std::string&>& languageReloaded();
    static Broadcast<>& ending();

    // Chooses the language, runs the steps of kLanguageLoaded (starting analytics), reads "cfg/game.cfg"
    // into the game settings, registers the "sound_event" and "system" receivers, runs the steps of
    // kSettingsRead (the network clients, the start-up tables, the live server's connect, sharing) and
    // builds the scene of state 0. False at the first failing step, with getInitFailure telling why;
    // true once every step ran, whether or not the scene could be built (getCurrentScene tells).
    bool onInit();
    const std::string& getInitFailure() const { return m_initFailure; }

    // Nothing for the current state. Otherwise builds the new state's scene first, replaces the
    // running engine scene with the outgoing scene's transition, tells the outgoing scene to exit and
    // deletes it. A scene that cannot be built is logged in one untagged line with the reason, and the
    // player is told by a notice: from the loading screen the game goes to the main menu, from any
    // other it keeps the current scene and state.
    void changeState(int state);
    // The built scene of a state; null (logged under "game.scene") for an invalid state, a state
    // without a registered class, or a scene whose init fails. With `failure`, a failure also writes
    // the reason there: the errors the scene's code reported while it was built.
    static IGameScene* createGameScene(int state);
    static IGameScene* createGameScene(int state, std::string* failure);
    // The notice of a screen that cannot be shown, from the language files.
    static constexpr unsigned kScreenFailedText = 10460;
    // The notice of a save that failed; "%s" stands for the writable folder.
    static constexpr unsigned kSaveFailedText = 10461;
    IGameScene* getCurrentScene() const { return m_scene; }
    int getCurrentState() const { return m_state; }

    // The director replaces (pushes) its running scene with `scene`, wrapped in the transition of
    // `kind` lasting `duration` seconds; kind 0 switches directly, as does any kind outside 1..26 (with
    // one logged warning) and a transition that cannot be made.
    static void replaceSceneWithTransition(ge::GEScene* scene, int kind, float duration);
    static void pushSceneWithTransition(ge::GEScene* scene, int kind, float duration);
    // The engine transition of a kind around `scene` (1 rotate and zoom, 2 jump and zoom, 3-6 move in
    // from the left, right, top, bottom, 7-10 slide in likewise, 11 shrink and grow, 12-14 flip on x,
    // y, both, 15-17 the same with a zoom, 18 fade through black, 19 cross-fade, 20 tiles turning off,
    // 21 columns, 22 rows, 23-26 tiles fading towards the top right, bottom left, up, down), autoreleased;
    // null for kind 0, for a kind outside 1..26 (logged) and when the transition's init fails.
    static ge::GEScene* createTransition(int kind, float duration, ge::GEScene* scene);

    // Nothing when `name` is the loaded language. Otherwise ("auto": the device's language, English
    // or Chinese) empties the description caches and loads the language with the words its lines keep
    // whole (app/LineBreakWords.h); on success, with reload,
    // reads the game table again (its texts are the language's), empties the texture cache and returns
    // to state 0. A language that fails to load is logged and keeps the previous texts: false.
    bool setLanguage(const std::string& name, bool reload);
    // Reads "language" and "language_path" from "cfg/game.cfg" and loads that language; a language
    // that fails to load falls back to "English". False when the file or a key is missing or no
    // language loads.
    bool initLanguage();

    // The screen the game is laid out for, in points.
    static constexpr float kDesignWidth = 800.0f;
    static constexpr float kDesignHeight = 480.0f;

    // The window size in points divided by the design size, worked out on first use.
    static void getDesignScale(float* scaleX, float* scaleY);
    // (x, kDesignHeight - y): a design point with its origin at the top left to one at the bottom left.
    static ge::GEPoint toGLPoint(const ge::GEPoint& point);
    // The object whose action group holds `node` (the node's parent is a group, the group's parent an
    // object); null otherwise.
    static GK::Object* findActionOwner(ge::GENode* node);
    // Climbs from `node` while the parent is a description object; the last node reached.
    static ge::GENode* findRootObject(ge::GENode* node);
    // Adds the description named by the event's "effect" to the running scene, above everything;
    // nothing when the event has no effect or no scene runs.
    static void showEventEffect(const GK::EventData& event);
    // Creates the description object at `path` (through the cache), starts its actions, collects its
    // triggers and adds it to the running engine scene at its own z order. Null when no scene runs
    // or the object cannot be made.
    static GK::Object* addToRunningScene(const std::string& path);

    // The share screenshot, 480 x 320: in a battle captured with the share buttons hidden; elsewhere
    // only when no screenshot file exists yet. The screenshot service and the battle stand above app:
    // the capture is handed over at start (setShareHooks).
    static void takeShareScreenshot();
    // Fills `content` for a post on share type `type` (1 Sina Weibo, 10 Facebook, 11 Twitter): text
    // 10043, which tells of this game in the player's language, followed by the store's short link
    // when one is set (Twitter's without its scheme), the game's page as "url", text 10040 as "title"
    // and the share screenshot as "local_img". Any other type gets an empty text.
    static void buildShareContent(int type, std::map<std::string, std::string>& content);
    // The capture takeShareScreenshot makes and the file it writes; nothing is captured and the path is
    // empty until they are set.
    static void setShareHooks(std::function<void()> takeScreenshot, std::function<std::string()> screenshotPath);
    // The share types with a text: Sina Weibo, Facebook, Twitter.
    static constexpr int kShareSina = 1;
    static constexpr int kShareFacebook = 10;
    static constexpr int kShareTwitter = 11;
    // The deployment settings of the share links: the game's page on the social network, and the
    // store page's short link.
    static constexpr const char* kFanPageSetting = "share_fan_page_url";
    static constexpr const char* kStoreShortLinkSetting = "share_store_short_link";
    static constexpr unsigned kShareTitleText = 10040;
    static constexpr unsigned kShareText = 10043;

private:
    bool fail(const std::string& reason);
    // The settings of "cfg/game.cfg" and the two event receivers.
    bool readConfiguration();
    bool runStartupSteps(StartupStage stage);

    IGameScene* m_scene = nullptr;
    int m_state = kStateStart;
    std::string m_initFailure;
};

// The text of an event property; the empty text when the event has none.
std::string eventProperty(const GK::EventData& event, const char* key);
