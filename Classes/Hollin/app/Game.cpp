/*
 * Starts the game, switches between its screens and offers helpers to their code. onInit loads the
 * language, then the configuration, runs the startup steps registered for each of the two stages
 * and builds the start screen. Later changeState builds the next screen completely before it gives
 * up the current one, so a failed build can leave the player where they are. The scene factories,
 * startup steps, share hooks and broadcasts belong to the program and not to the Game object, so
 * they can be registered before it exists.
 */
#include "app/Game.h"

#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RequiredValues.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "actions/GETransition.h"
#include "actions/GETransitionFlip.h"
#include "actions/GETransitionMotion.h"
#include "actions/GETransitionTiles.h"
#include "app/GameSettings.h"
#include "app/IGameScene.h"
#include "app/LanguageText.h"
#include "app/LibraryLookups.h"
#include "app/LineBreakWords.h"
#include "app/Sound.h"
#include "app/SoundEventSystem.h"
#include "app/SystemEvent.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEApplication.h"
#include "render/GETextureCache.h"
#include "ServiceSettings.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr const char* kConfigPath = "cfg/game.cfg";
// The effect of an event shows above everything the screens build.
constexpr int kEventEffectZOrder = 100000;

// The Game constructed last; null again once that one is destroyed.
Game* s_instance = nullptr;

// A static inside a function is built on first use, so code that registers a scene during static
// initialisation finds the map ready.
std::map<int, Game::SceneFactory>& sceneFactories() {
    static std::map<int, Game::SceneFactory> factories;
    return factories;
}

std::map<Game::StartupStage, std::vector<Game::StartupStep>>& startupSteps() {
    static std::map<Game::StartupStage, std::vector<Game::StartupStep>> steps;
    return steps;
}

struct ShareHooks {
    std::function<void()> takeScreenshot;
    std::function<std::string()> screenshotPath;
};

ShareHooks& shareHooks() {
    static ShareHooks hooks;
    return hooks;
}

// The language "auto" stands for: Chinese on a Chinese device, English on every other.
std::string deviceLanguage() {
    ge::GEApplication* application = ge::GEApplication::sharedApplication();
    // Without an application object the answer is English as well.
    return application && application->getCurrentLanguage() == ge::kLanguageChinese ? "Chinese" : "English";
}

} // namespace

Game::Game() {
    s_instance = this;
}

Game::~Game() {
    // Published first, while the current screen and the sound still exist for the subscribers.
    ending().publish();
    delete m_scene;
    m_scene = nullptr;
    Sound::shutdown();
    // A Game constructed after this one stays the current instance.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Game* Game::getInstance() {
    return s_instance;
}

bool Game::isValidState(int state) {
    // The start and main states are tested singly; the others must lie between kStateBattle and
    // kStateCard. A state added outside that range can neither be registered nor shown.
    return state == kStateStart || state == kStateMain || (state >= kStateBattle && state <= kStateCard);
}

bool Game::registerScene(int state, SceneFactory factory) {
    if (!isValidState(state)) {
        GK_LOG_ERROR(GK::stringFormat("Cannot register a scene for the invalid game state %d", state), "game.scene");
        return false;
    }
    // An empty factory withdraws the registration, and the state then has no screen until another
    // factory is registered.
    if (factory) {
        sceneFactories()[state] = factory;
    } else {
        sceneFactories().erase(state);
    }
    return true;
}

void Game::addStartupStep(StartupStage stage, StartupStep step) {
    startupSteps()[stage].push_back(std::move(step));
}

Broadcast<ge::GEScene*>& Game::screenFailed() {
    // Allocated once and never deleted, so an object destroyed late in the program's exit can
    // still unsubscribe. The other broadcasts below are made the same way.
    static auto* news = new Broadcast<ge::GEScene*>();
    return *news;
}

Broadcast<ge::GEScene*, ge::GEScene*>& Game::sceneSwitching() {
    static auto* news = new Broadcast<ge::GEScene*, ge::GEScene*>();
    return *news;
}

Broadcast<const std::string&>& Game::languageReloaded() {
    static auto* news = new Broadcast<const std::string&>();
    return *news;
}

Broadcast<>& Game::ending() {
    static auto* news = new Broadcast<>();
    return *news;
}

// Start-up ------------------------------------------------------------------------------------

bool Game::fail(const std::string& reason) {
    // Gives false so that a failing start-up step can store its reason and leave in one statement.
    m_initFailure = reason;
    return false;
}

bool Game::runStartupSteps(StartupStage stage) {
    // Steps run in the order they were added, and the first failure ends the stage. A stage
    // without steps succeeds. A step must not add another to its own stage, because the growing
    // vector would invalidate this loop.
    for (const StartupStep& step : startupSteps()[stage]) {
        std::string failure;
        if (!step(failure)) {
            return fail(failure);
        }
    }
    return true;
}

bool Game::onInit() {
    m_initFailure.clear();
    // Before the first description is read: its language references and fonts are the game's.
    registerLibraryHooks();
    // The language comes first because the configuration may hold "@N" references, which are
    // replaced while it is read.
    if (!initLanguage() || !runStartupSteps(StartupStage::kLanguageLoaded)) {
        return false;
    }
    if (!readConfiguration() || !runStartupSteps(StartupStage::kSettingsRead)) {
        return false;
    }
    m_state = kStateStart;
    m_scene = createGameScene(kStateStart);
    return true;
}

bool Game::readConfiguration() {
    GK::OwnedCD root(GK::loadCDFile(kConfigPath, 0));
    if (!root) {
        return fail(GK::stringFormat("%s cannot be read", kConfigPath));
    }
    std::string failure;
    if (!gameSettings().load(*root, failure)) {
        return fail(failure);
    }
    root.reset();

    // The receivers are registered only after the settings have loaded, so a failed configuration
    // leaves both unregistered.
    SoundEventSystem::getInstance()->registerReceiver("sound_event");
    SystemEvent::getInstance()->registerReceiver("system");
    return true;
}

// Language ------------------------------------------------------------------------------------

bool Game::initLanguage() {
    // Read here for the two language keys alone; readConfiguration reads the same file again once
    // the texts are there. A language switch clears the description caches in between, so the
    // second read does not get a description cached without texts.
    GK::OwnedCD root(GK::loadCDFile(kConfigPath, 0));
    if (!root) {
        return fail(GK::stringFormat("%s cannot be read", kConfigPath));
    }
    GK::RequiredValues values(*root, "initLanguage");
    std::string language;
    std::string directory;
    if (!values.get("language", language) || !values.get("language_path", directory)) {
        return fail(values.describeFailure());
    }
    // Has to precede setLanguage, which hands this directory on to the line-break words.
    LanguageText::getInstance()->setDirectory(directory);
    // No reload at start-up: the start screen is not built yet and will be made with these texts
    // anyway.
    if (setLanguage(language, false)) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("Language %s cannot be loaded, falling back to English", language.c_str()), "Game");
    // When English itself was the language that failed, it is not tried a second time.
    if (language != "English" && setLanguage("English", false)) {
        return true;
    }
    return fail(GK::stringFormat("no language can be loaded from %s (asked for %s, then English)", directory.c_str(),
                                 language.c_str()));
}

bool Game::setLanguage(const std::string& name, bool reload) {
    LanguageText* texts = LanguageText::getInstance();
    // Compares the name as it was given, before "auto" is resolved to a language.
    if (name == texts->getLanguage()) {
        return true;
    }
    const std::string language = name == "auto" ? deviceLanguage() : name;
    // Every description is read again, with the texts of the new language.
    GK::TMD::clearCache(1);
    GK::clearCDCache();
    if (!texts->setLanguage(language)) {
        GK_LOG_ERROR(GK::stringFormat("Can't load language %s", language.c_str()), "ERROR");
        return false;
    }
    GK_LOG_INFO(GK::stringFormat("Set current language %s", language.c_str()), "Game");
    // Labels made from now on break their lines between the language's words.
    LineBreakWords::lend(texts->getDirectory(), language);
    if (reload) {
        // The tables' texts (the heroes' names, the gates' and levels' names, descriptions and tips) are
        // language references as well.
        languageReloaded().publish(language);
        ge::GETextureCache::sharedTextureCache()->removeAllTextures();
        changeState(kStateStart);
    }
    return true;
}

// Scenes --------------------------------------------------------------------------------------

void Game::changeState(int state) {
    // Asking for the screen already shown changes nothing, so a repeated event does not rebuild
    // it.
    if (state == m_state) {
        return;
    }
    std::string failure;
    // Both screens exist side by side from here on, so the new one's init must not count on the
    // old one's exit having run.
    IGameScene* next = createGameScene(state, &failure);
    bool tellPlayer = false;
    if (!next) {
        // Untagged, so that the launch's tag filter lets it through: the one line that says which
        // screen failed and what the code below gave as the reason (the file, mostly).
        GK_LOG_ERROR(GK::stringFormat("The screen of game state %d cannot be shown: %s", state, failure.c_str()),
                     nullptr);
        tellPlayer = true;
        // The loading screen only passes the player on: from there the main menu takes over. Every
        // other screen stays and keeps answering taps.
        if (m_state == kStateLoading && state != kStateMain) {
            // Suppose the loading screen asks for the battle and the battle cannot be built: the
            // main menu is built instead, and state follows so that m_state will name the screen
            // really shown. If the menu fails too, the loading screen stays.
            next = createGameScene(kStateMain, &failure);
            state = kStateMain;
        }
        if (!next) {
            // The news carries the scene that stays. m_state is unchanged, so the same screen can
            // be asked for again.
            screenFailed().publish(m_scene ? m_scene->getScene() : nullptr);
            return;
        }
    }
    if (m_scene) {
        // Published while both scenes are alive and before the director is told of the switch.
        sceneSwitching().publish(m_scene->getScene(), next->getScene());
        // The leaving screen decides the transition, so its kind and duration are read before it
        // is deleted.
        replaceSceneWithTransition(next->getScene(), m_scene->getTransitionKind(), m_scene->getTransitionDuration());
        m_scene->exit();
        delete m_scene;
    }
    m_scene = next;
    m_state = state;
    // Told only now, so that the news carries the main menu's scene and not that of the loading
    // screen just deleted.
    if (tellPlayer) {
        screenFailed().publish(m_scene->getScene());
    }
}

IGameScene* Game::createGameScene(int state) {
    return createGameScene(state, nullptr);
}

// Checks the state, calls its factory and runs the scene's init, gathering the errors logged
// meanwhile for the failure text. The caller owns the returned scene. Null means that one of these
// steps failed; the reason is written only when failure is not null.
IGameScene* Game::createGameScene(int state, std::string* failure) {
    if (!isValidState(state)) {
        GK_LOG_ERROR("Invalid game state!", "game.scene");
        if (failure) {
            *failure = "there is no such state";
        }
        return nullptr;
    }
    auto found = sceneFactories().find(state);
    // A factory that returns null is treated like a missing one.
    IGameScene* scene = found == sceneFactories().end() ? nullptr : found->second();
    if (!scene) {
        GK_LOG_ERROR(GK::stringFormat("No scene class for game state %d", state), "game.scene");
        if (failure) {
            *failure = "no scene class is registered for it";
        }
        return nullptr;
    }
    // The errors the scene's code reports while it builds, tagged or not: the first says what broke
    // (a file and a key, mostly), the last what could not be built for it.
    std::vector<std::string> errors;
    // The previous watch is kept in outer, so that a watch set by surrounding code can be put back
    // afterwards.
    GK::LogErrorWatch outer = GK::setLogErrorWatch([&errors](const std::string& message, const char*) {
        // Kept for a one-line report: the line breaks of a parser's message become blanks.
        std::string flat;
        // "a\r\nb" becomes "a b": the first break adds a blank, the second finds one already
        // there. Breaks at the start are dropped.
        for (char c : message) {
            if (c != '\n' && c != '\r') {
                flat += c;
            } else if (!flat.empty() && flat.back() != ' ') {
                flat += ' ';
            }
        }
        errors.push_back(flat);
    });
    const bool built = scene->init();
    // Must happen before the method returns, because the watch refers to the local errors. It also
    // keeps the general message below out of the list, where it would take the place of the last
    // error.
    GK::setLogErrorWatch(std::move(outer));
    if (!built) {
        GK_LOG_ERROR("game scene create failed!", "game.scene");
        // With "key missing" logged first and "panel not built" last, the reason reads "panel not
        // built (key missing)". A single error stands alone.
        if (failure) {
            *failure = errors.empty()
                           ? std::string("its scene could not be built")
                           : (errors.size() == 1 ? errors.front() : errors.back() + " (" + errors.front() + ")");
        }
        // A scene whose init failed is deleted without a call of exit.
        delete scene;
        return nullptr;
    }
    return scene;
}

// Wraps the scene in the transition of the given number. Screens hand these numbers over through
// getTransitionKind, so a number must keep its effect. Null asks the caller to switch directly.
ge::GEScene* Game::createTransition(int kind, float duration, ge::GEScene* scene) {
    using namespace ge;
    switch (kind) {
    case 1:
        return GETransitionRotoZoom::create(duration, scene);
    case 2:
        return GETransitionJumpZoom::create(duration, scene);
    case 3:
        return GETransitionMoveInL::create(duration, scene);
    case 4:
        return GETransitionMoveInR::create(duration, scene);
    case 5:
        return GETransitionMoveInT::create(duration, scene);
    case 6:
        return GETransitionMoveInB::create(duration, scene);
    case 7:
        return GETransitionSlideInL::create(duration, scene);
    case 8:
        return GETransitionSlideInR::create(duration, scene);
    case 9:
        return GETransitionSlideInT::create(duration, scene);
    case 10:
        return GETransitionSlideInB::create(duration, scene);
    case 11:
        return GETransitionShrinkGrow::create(duration, scene);
    case 12:
        return GETransitionFlipX::create(duration, scene);
    case 13:
        return GETransitionFlipY::create(duration, scene);
    case 14:
        return GETransitionFlipAngular::create(duration, scene);
    case 15:
        return GETransitionZoomFlipX::create(duration, scene);
    case 16:
        return GETransitionZoomFlipY::create(duration, scene);
    case 17:
        return GETransitionZoomFlipAngular::create(duration, scene);
    case 18:
        return GETransitionFade::create(duration, scene);
    case 19:
        return GETransitionCrossFade::create(duration, scene);
    case 20:
        return GETransitionTurnOffTiles::create(duration, scene);
    case 21:
        return GETransitionSplitCols::create(duration, scene);
    case 22:
        return GETransitionSplitRows::create(duration, scene);
    case 23:
        return GETransitionFadeTR::create(duration, scene);
    case 24:
        return GETransitionFadeBL::create(duration, scene);
    case 25:
        return GETransitionFadeUp::create(duration, scene);
    case 26:
        return GETransitionFadeDown::create(duration, scene);
    default:
        // 0 is the direct switch every scene starts with; anything else is a mistake in a scene's setup.
        if (kind != 0) {
            GK_LOG_WARNING(GK::stringFormat("Scene transition kind %d does not exist, switching directly", kind),
                           "game.scene");
        }
        return nullptr;
    }
}

void Game::replaceSceneWithTransition(ge::GEScene* scene, int kind, float duration) {
    if (!scene) {
        return;
    }
    ge::GEScene* transition = createTransition(kind, duration, scene);
    // Without a transition the director gets the scene itself, so kind 0 and unknown kinds still
    // switch.
    ge::GEDirector::sharedDirector()->replaceScene(transition ? transition : scene);
}

// Differs from replaceSceneWithTransition only in calling pushScene. Neither touches m_scene or
// m_state, which are changeState's business.
void Game::pushSceneWithTransition(ge::GEScene* scene, int kind, float duration) {
    if (!scene) {
        return;
    }
    ge::GEScene* transition = createTransition(kind, duration, scene);
    ge::GEDirector::sharedDirector()->pushScene(transition ? transition : scene);
}

// Helpers -------------------------------------------------------------------------------------

void Game::getDesignScale(float* scaleX, float* scaleY) {
    // Computed from the first usable window size and kept for the process; a later change of the
    // window does not alter the scales. A window twice as wide as the design gives a scaleX of 2.
    static float s_scaleX = 0.0f;
    static float s_scaleY = 0.0f;
    if (s_scaleX <= 0.0f || s_scaleY <= 0.0f) {
        const ge::GESize& size = ge::GEDirector::sharedDirector()->getWinSize();
        // Before the view has a size there is nothing to scale by.
        if (size.width <= 0.0f || size.height <= 0.0f) {
            *scaleX = 1.0f;
            *scaleY = 1.0f;
            // The scale of 1 is not stored, so the next call measures again.
            return;
        }
        s_scaleX = size.width / kDesignWidth;
        s_scaleY = size.height / kDesignHeight;
    }
    *scaleX = s_scaleX;
    *scaleY = s_scaleY;
}

ge::GEPoint Game::toGLPoint(const ge::GEPoint& point) {
    // Turns the y axis over within the design height: y 0 becomes kDesignHeight and the reverse.
    // Applying it twice gives the first point back.
    return ge::GEPoint(point.x, kDesignHeight - point.y);
}

GK::Object* Game::findActionOwner(ge::GENode* node) {
    // The owner sits two levels above the node: the node's parent must be an "ActionGroup", and
    // the group's parent is the object looked for. Under another kind of parent the result is
    // null.
    auto* group = node ? GK::Object::fromNode(node->getParent()) : nullptr;
    if (!group || std::strcmp(group->getTypeName(), "ActionGroup") != 0) {
        return nullptr;
    }
    return GK::Object::fromNode(group->getParent());
}

ge::GENode* Game::findRootObject(ge::GENode* node) {
    // Climbs as long as the parent is a description object and so ends at the topmost one. A node
    // whose parent is none is returned itself, and null gives null.
    while (node && GK::Object::fromNode(node->getParent())) {
        node = node->getParent();
    }
    return node;
}

GK::Object* Game::addToRunningScene(const std::string& path) {
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    // Tested before the file is loaded, so that no object is built without a scene to hold it.
    if (!running) {
        return nullptr;
    }
    GK::Object* object = GK::createObjectFromFile(path.c_str(), 1);
    if (!object) {
        return nullptr;
    }
    object->applyAction();
    object->collectTriggers();
    // Added last, when its action has been applied and its triggers collected.
    running->addChild(object);
    return object;
}

void Game::takeShareScreenshot() {
    if (shareHooks().takeScreenshot) {
        shareHooks().takeScreenshot();
    }
}

void Game::setShareHooks(std::function<void()> takeScreenshot, std::function<std::string()> screenshotPath) {
    // Both hooks are replaced together. An empty first one makes takeShareScreenshot do nothing;
    // an empty second one leaves "local_img" empty.
    shareHooks() = {std::move(takeScreenshot), std::move(screenshotPath)};
}

// Sets four keys and leaves other entries of the map alone. The "content" text stays empty for
// types other than the three tested here.
void Game::buildShareContent(int type, std::map<std::string, std::string>& content) {
    std::string link = services::getSetting(kStoreShortLinkSetting);
    LanguageText* texts = LanguageText::getInstance();
    std::string text;
    if (type == kShareSina || type == kShareFacebook || type == kShareTwitter) {
        const size_t scheme = link.find("://");
        if (type == kShareTwitter && scheme != std::string::npos) {
            // Drops the scheme and the three characters after it: with "http" in front, the
            // separator is found at 4 and the link is kept from position 7.
            link = link.substr(scheme + 3);
        }
        text = texts->getText(kShareText);
        // Without a link the text ends without a trailing blank.
        if (!link.empty()) {
            text += " " + link;
        }
    }
    content["url"] = services::getSetting(kFanPageSetting);
    content["title"] = texts->getText(kShareTitleText);
    content["content"] = text;
    content["local_img"] = shareHooks().screenshotPath ? shareHooks().screenshotPath() : std::string();
}

void Game::showEventEffect(const GK::EventData& event) {
    const std::string effect = eventProperty(event, "effect");
    if (effect.empty()) {
        return;
    }
    // A successful addToRunningScene has made the running scene the parent, so getParent is not
    // null here.
    if (GK::Object* object = addToRunningScene(effect)) {
        object->getParent()->reorderChild(object, kEventEffectZOrder);
    }
}

std::string eventProperty(const GK::EventData& event, const char* key) {
    // A missing property and an empty one look the same to the caller.
    auto found = event.properties.find(key);
    return found == event.properties.end() ? std::string() : found->second;
}
