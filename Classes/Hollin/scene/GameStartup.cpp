#include "scene/GameStartup.h"

#include "Log.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/IGameLayer.h"
#include "app/LanguageText.h"
#include "battle/Battlefield.h"
#include "world/GameObj.h"
#include "buildings/BuildMgr.h"
#include "data/Experience.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/UnitUpgradeCost.h"
#include "dialogs/ArenaRegistDlg.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/DialogTapGuard.h"
#include "dialogs/ServerDialogs.h"
#include "hud/ArcMenu.h"
#include "hud/Notice.h"
#include "online/DataInterface.h"
#include "online/LoginServer.h"
#include "online/Network.h"
#include "online/ScreenShot.h"
#include "online/ShareManager.h"
#include "weapons/WeaponLauncher.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"

#include <vector>

namespace {

constexpr const char* kGameData = "cfg/game.data";
constexpr const char* kMapData = "cfg/map.data";
constexpr float kMessageTouchLock = 0.5f;

static_assert(Game::kShareSina == ShareManager::kSina && Game::kShareFacebook == ShareManager::kFacebook &&
                  Game::kShareTwitter == ShareManager::kTwitter,
              "the share types Game words are the share manager's");

bool chineseLoaded() {
    return LanguageText::getInstance()->getLanguage() == "Chinese";
}

// Before the first description is read, an "ArcMenu" node has its maker.
bool registerMakers(std::string&) {
    ArcMenu::registerMaker();
    return true;
}

bool startAnalytics(std::string&) {
    const int analyticsKind = chineseLoaded() ? 0 : 1;
    DataInterface* analytics = DataInterface::createInstance(analyticsKind);
    analytics->setLogEnabled(false);
    analytics->start(DataInterface::getApplicationKey(analyticsKind), "AppStore");
    return true;
}

// Prepared only; they connect when a screen needs them.
bool prepareServiceClients(std::string&) {
    Network::initServiceClient(Network::getServiceClient());
    LoginServer::getInstance()->init();
    return true;
}

bool loadTables(std::string& failure) {
    static const char* const kExperience = "farmer/experience.cfg";
    static const char* const kUpgradeCost = "build/build_uint_upgrade_cost.cfg";
    static const char* const kLevelup = "build/levelup.build";
    const char* failed = nullptr;
    if (!GameLib::getInstance()->init(kGameData)) {
        failed = kGameData;
    } else if (!GameLib::getInstance()->initMap(kMapData)) {
        failed = kMapData;
    } else if (!Experience::getInstance()->init(kExperience)) {
        failed = kExperience;
    } else if (!UnitUpgradeCost::getInstance()->init(kUpgradeCost)) {
        failed = kUpgradeCost;
    } else if (!BuildMgr::getInstance()->loadcfg(kLevelup)) {
        failed = kLevelup;
    }
    if (failed) {
        failure = GK::stringFormat("the table %s cannot be loaded", failed);
        return false;
    }
    return true;
}

// A game without its live server still starts: the connect is only begun here, the frames that follow
// finish it, so an unreachable server never holds the first frame.
bool connectLiveServer(std::string&) {
    Network::Holder* client = Network::getGameClient();
    if (Network::initGameClient(client)) {
        const GameSettings& settings = gameSettings();
        Network::connectGame(client, GK::stringFormat("%s:%d", settings.server_address.c_str(), settings.server_port));
    }
    return true;
}

// Progress that cannot be kept is told once, on screen; the game plays on.
bool tellFailedSaves(std::string&) {
    PlayerInfo::setSaveFailureHandler([](const std::string& folder) {
        std::string text = LanguageText::getInstance()->getText(Game::kSaveFailedText);
        const size_t slot = text.find("%s");
        if (slot != std::string::npos) {
            text.replace(slot, 2, folder);
        }
        Notice::show(text);
    });
    return true;
}

// A dialog that opens under the player's taps waits until it has been seen: the touches are watched from
// the start.
bool watchPlayerTouches(std::string&) {
    CM::DialogTapGuard::watchTouches();
    return true;
}

bool startSharing(std::string&) {
    ShareManager::getInstance()->init(chineseLoaded() ? std::vector<int>{1} : std::vector<int>{10, 11});
    return true;
}

void readTablesAgain(const std::string& language) {
    if (!GameLib::getInstance()->init(kGameData)) {
        GK_LOG_ERROR(GK::stringFormat("the table %s cannot be read again in %s", kGameData, language.c_str()), "Game");
    }
    if (!GameLib::getInstance()->initMap(kMapData)) {
        GK_LOG_ERROR(GK::stringFormat("the table %s cannot be read again in %s", kMapData, language.c_str()), "Game");
    }
}

void takeShareScreenshot() {
    constexpr int kWidth = 480;
    constexpr int kHeight = 320;
    // Each share shows the screen it is asked from (a battle without its share buttons), never a
    // picture left from an earlier screen.
    ScreenShot* shot = ScreenShot::getInstance();
    Battlefield* field = Battlefield::current();
    if (field != nullptr) {
        field->setShareButtonsVisible(false);
    }
    shot->captureRunningScene(kWidth, kHeight);
    if (field != nullptr) {
        field->setShareButtonsVisible(true);
    }
}

void pollServers() {
    Network::updateGame(Network::getGameClient());
    Network::updateService(Network::getServiceClient());
    LoginServer::getInstance()->update();
}

bool reportPageView(const char* page, bool begin) {
    DataInterface* analytics = DataInterface::getInstance();
    if (!analytics) {
        return false;
    }
    if (begin) {
        analytics->beginLogPageView(page);
    } else {
        analytics->endLogPageView(page);
    }
    return true;
}

} // namespace

void registerGameStartup() {
    static const bool registered = [] {
        // Units load their slots' weapons from the first description on, tests and tools included.
        registerSlotWeapons();

        using Stage = Game::StartupStage;
        Game::addStartupStep(Stage::kLanguageLoaded, registerMakers);
        Game::addStartupStep(Stage::kLanguageLoaded, startAnalytics);
        Game::addStartupStep(Stage::kSettingsRead, prepareServiceClients);
        Game::addStartupStep(Stage::kSettingsRead, loadTables);
        Game::addStartupStep(Stage::kSettingsRead, connectLiveServer);
        Game::addStartupStep(Stage::kSettingsRead, tellFailedSaves);
        Game::addStartupStep(Stage::kSettingsRead, startSharing);
        Game::addStartupStep(Stage::kSettingsRead, watchPlayerTouches);

        static const char kKey = 0;
        Game::ending().subscribe(&kKey, [] { PlayerInfo::setSaveFailureHandler(nullptr); });
        Game::screenFailed().subscribe(&kKey, [](ge::GEScene* scene) {
            Notice::show(LanguageText::getInstance()->getText(Game::kScreenFailedText), scene);
        });
        Game::sceneSwitching().subscribe(&kKey, Notice::carryOver);
        Game::languageReloaded().subscribe(&kKey, readTablesAgain);
        Game::setShareHooks(takeShareScreenshot, [] { return ScreenShot::getInstance()->getScreenshotPath(); });

        // A dialog that opens on its own over the battle closes the build menu under it: its buttons, hidden
        // behind the dialog, would wait for taps the dialog takes. A dialog the player asked for with a tap
        // (a help page of the menu) opens over the menu, which stays for the next choice.
        CM::DialogLayer::opened().subscribe(&kKey, [](CM::DialogLayer*) {
            if (Battlefield::current() != nullptr && !CM::DialogTapGuard::answeringTap()) {
                clearBuildSelection();
            }
        });

        IServerBase::waitBegun().subscribe(&kKey, showWaitingDialog);
        IServerBase::waitEnded().subscribe(&kKey, hideWaitingDialog);
        IServerBase::requestFailed().subscribe(&kKey, [] { showRetryDialog(); });

        // The registration dialog hears an accepted nickname before the screens do: it stores the account
        // they read.
        LoginServer::registrationAccepted().subscribe(&kKey, ArenaRegistDlg::onRegistrationAccepted);
        LoginServer::registrationRefused().subscribe(&kKey, [](const std::string& text) {
            CommonTMDDlg::showInformation(ge::GEDirector::sharedDirector()->getRunningScene(), 0,
                                          CommonTMDDlg::kDescriptionFile, text, kMessageTouchLock,
                                          CommonTMDDlg::kEffectNone);
        });

        Network::setLiveBattle({[](unsigned& id) {
                                    Battlefield* field = Battlefield::current();
                                    id = field != nullptr ? field->getID() : 0;
                                    return field != nullptr;
                                },
                                Battlefield::isPeerUnitPath,
                                [](const std::string& file, float x, float y) {
                                    if (Battlefield* field = Battlefield::current()) {
                                        field->spawnUnit(file, kCampEnemy, x, y, -1, -1);
                                    }
                                }});

        IGameLayer::eachFrame().subscribe(&kKey, pollServers);
        IGameLayer::setPageViewReporter(reportPageView);
        return true;
    }();
    (void)registered;
}
