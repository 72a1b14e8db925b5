/*
 * Brings the engine up, starts the game and passes background and foreground changes on to the
 * engine, the sound and analytics. A launch sets the log filter, the view and the asset decoding
 * first, then takes one of two ways: a one-colour scene for which no Game is made, or a Game whose
 * current scene the director runs. Every failed launch returns false through launchFailed. The
 * background and foreground steps mirror each other and share one flag, which isInBackground reads
 * and the destructor reports.
 */
#include "AppDelegate.h"

#include "AssetCodec.h"
#include "LocalNotification.h"
#include "Log.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "app/Game.h"
#include "app/IGameScene.h"
#include "base/GEFileUtils.h"
#include "data/GameLib.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "platform/GEEGLView.h"
#include "platform/SoundEngine.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The daily reminder is due a day after the latest launch.
constexpr long kReminderDelaySeconds = 86400;

// Kept outside the class instance because isInBackground is static and has to read it without one.
bool s_enteredBackground = false;

bool isReadableFolder(const std::string& folder) {
    struct stat info;
    // On a folder, execute permission is the right to reach the files in it, so read permission
    // alone is not enough. An empty path is refused before stat is called.
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.c_str(), R_OK | X_OK) == 0;
}

bool isFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The design area in one colour, shown while the data folder holds no game content.
ge::GEScene* createPlaceholderScene() {
    ge::GEScene* scene = ge::GEScene::create();
    ge::GELayerColor* background = ge::GELayerColor::create(AppDelegate::kFirstSceneColor);
    if (!scene || !background) {
        return nullptr;
    }
    scene->addChild(background);
    return scene;
}

// The reasons a launch fails are logged without a tag, so that the filter the launch switches on
// lets them through.
bool launchFailed(const std::string& reason) {
    GK_LOG_ERROR("The game cannot start: " + reason, nullptr);
    return false;
}

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    const DataInterface::Attributes attributes{{"ExitGame", s_enteredBackground ? "True" : "False"}};
    // The application object outlives every run, also one that asked for help or failed to launch and
    // never started the analytics service: that exit is not reported, and not logged either.
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEventWithAttributes("AppState", "Exit", attributes);
    }
    m_game.reset();
}

bool AppDelegate::applicationDidFinishLaunching() {
    // Switched off before anything below can log, so the filter already holds while the engine is
    // being prepared.
    GK::logAllTags = false;
    GK::setRelativePathMode(1);

    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    ge::GEEGLView* view = ge::GEEGLView::sharedOpenGLView();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(800, 480, ge::kResolutionShowAll);

    // The substitution table and the decoding hook are both in place before Game::onInit runs.
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setFileDataHook(GK::decodeAssetData);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    const std::string& dataFolder = files->getResourceRoot();
    if (!isReadableFolder(dataFolder)) {
        return launchFailed("the data folder \"" + dataFolder + "\" cannot be read");
    }
    // The name is appended as it stands, so the folder path must end with a slash: "data/" becomes
    // "data/cfg/game.cfg".
    if (!isFile(dataFolder + "cfg/game.cfg")) {
        GK_LOG_WARNING("The data folder \"" + dataFolder +
                           "\" holds no game content (cfg/game.cfg): showing an empty scene",
                       nullptr);
        LocalNotification::getInstance()->clearBadge();
        ge::GEScene* placeholder = createPlaceholderScene();
        if (!placeholder) {
            return launchFailed("no scene");
        }
        director->runWithScene(placeholder);
        return true;
    }

    // Destroys the Game of an earlier launch first. With the assignment alone the new Game would
    // be constructed while the old one still existed.
    m_game.reset();
    m_game = std::make_unique<Game>();
    if (!m_game->onInit()) {
        return launchFailed(m_game->getInitFailure());
    }

    LocalNotification* notifications = LocalNotification::getInstance();
    // Reached only after onInit has succeeded, so a failed launch leaves earlier reminders as they
    // were. Cancelling before scheduling keeps reminders from piling up: a launch at 9:00 moves
    // the next one to 9:00 tomorrow.
    notifications->cancelAll();
    notifications->clearBadge();
    notifications->schedule(kReminderDelaySeconds, GameLib::getInstance()->randomNotifyTip(),
                            LocalNotification::kRepeatDay, "Go", 1);

    IGameScene* scene = m_game->getCurrentScene();
    if (!scene || !scene->getScene()) {
        GK_LOG_ERROR("Error!, no any game scene", "game.scene");
        return launchFailed("the scene of the start state cannot be built");
    }
    director->runWithScene(scene->getScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ge::GEDirector::sharedDirector()->stopAnimation();
    audio::SoundEngine::sharedEngine()->pauseBackgroundMusic();
    audio::SoundEngine::sharedEngine()->pauseAllEffects();
    // Set before analytics is told, so isInBackground already answers true inside those calls. The
    // foreground step clears the flag at the same point.
    s_enteredBackground = true;
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithLabel("AppState", "EnterBackground");
        analytics->onEnterBackground();
    }
}

void AppDelegate::applicationWillEnterForeground() {
    ge::GEDirector::sharedDirector()->startAnimation();
    audio::SoundEngine::sharedEngine()->resumeBackgroundMusic();
    audio::SoundEngine::sharedEngine()->resumeAllEffects();
    s_enteredBackground = false;
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithLabel("AppState", "EnterForeground");
        analytics->onEnterForeground();
    }
}

bool AppDelegate::isInBackground() {
    return s_enteredBackground;
}
