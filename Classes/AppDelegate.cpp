#include "AppDelegate.h"

#include "AssetCodec.h"
#include "LocalNotification.h"
#include "Log.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "platform/GEEGLView.h"
#include "platform/GEFileUtils.h"
#include "platform/SoundEngine.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool s_enteredBackground = false;

// The game reads everything from its data folder: without a readable one it cannot start.
bool dataFolderReadable(const std::string& folder) {
    struct stat info;
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.c_str(), R_OK | X_OK) == 0;
}

// The first scene: the design area in one colour.
ge::GEScene* createFirstScene() {
    ge::GEScene* scene = ge::GEScene::create();
    ge::GELayerColor* background = ge::GELayerColor::create(AppDelegate::kFirstSceneColor);
    if (!scene || !background) {
        return nullptr;
    }
    scene->addChild(background);
    return scene;
}

} // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    // Tagged log lines are dropped from here on; the reasons a launch fails are logged without a tag.
    GK::logAllTags = false;
    GK::setRelativePathMode(1);

    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    ge::GEEGLView* view = ge::GEEGLView::sharedOpenGLView();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(800, 480, ge::kResolutionShowAll);

    GK::initSubstitutionTable(getAssetSubstitutionTable());
    ge::GEFileUtils::sharedFileUtils()->setFileDataHook(decodeAssetData);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    const std::string& dataFolder = ge::GEFileUtils::sharedFileUtils()->getResourceRoot();
    if (!dataFolderReadable(dataFolder)) {
        GK::logError("The game's data folder \"" + dataFolder + "\" cannot be read", nullptr, __FILE__, __func__,
                     __LINE__);
        return false;
    }
    LocalNotification::getInstance()->clearBadge();

    ge::GEScene* scene = createFirstScene();
    if (!scene) {
        GK::logError("Error!, no any game scene", nullptr, __FILE__, __func__, __LINE__);
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ge::GEDirector::sharedDirector()->stopAnimation();
    audio::SoundEngine::sharedEngine()->pauseBackgroundMusic();
    audio::SoundEngine::sharedEngine()->pauseAllEffects();
    s_enteredBackground = true;
}

void AppDelegate::applicationWillEnterForeground() {
    ge::GEDirector::sharedDirector()->startAnimation();
    audio::SoundEngine::sharedEngine()->resumeBackgroundMusic();
    audio::SoundEngine::sharedEngine()->resumeAllEffects();
    s_enteredBackground = false;
}

bool AppDelegate::isInBackground() {
    return s_enteredBackground;
}
