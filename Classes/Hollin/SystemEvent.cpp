/*
 * Turns numbered system events into game actions. onEvent first looks the id up as a screen
 * change; an id that is none is then tried as exit, language dialog or language switch. The result
 * tells the caller whether the event was handled. The exit goes through a function pointer that
 * the whole program shares.
 */
#include "SystemEvent.h"

#include "Game.h"
#include "Log.h"
#include "Sound.h"

#include <cstdlib>

namespace {

constexpr const char* kLanguageSelect = "ui/language_select.TMD";

SystemEvent::ExitFunction s_exit = std::exit;

// The screen each screen event goes to; -1 for an id that is no screen event.
int stateOfScreenEvent(int id) {
    switch (id) {
    case 1:  // SETID_GOTO_MAIN
    case 21: // SETID_QUIT_BATTLE
        return Game::kStateMain;
    case 5: // SETID_GOTO_MAP
        return Game::kStateMap;
    case 6: // SETID_GOTO_HERO_PAY
        return Game::kStateHeroPay;
    case 9: // SETID_GOTO_LOADING
        return Game::kStateLoading;
    case 10: // SETID_GOTO_UPGRADE
        return Game::kStateUpgrade;
    case 11: // SETID_GOTO_GALLERY
        return Game::kStateGallery;
    case 12: // SETID_GOTO_SELECT_GALLERY
        return Game::kStateSelectGallery;
    case 13: // SETID_GOTO_GUARD_TOWER
        return Game::kStateGuardTower;
    case 14: // SETID_GOTO_STORE
        return Game::kStateStore;
    case 30: // SETID_GOTO_CREDITS
        return Game::kStateCredits;
    case 31: // SETID_GOTO_LOGIN
        return Game::kStateLogin;
    case 32: // SETID_GOTO_ACHIEVEMENT
        return Game::kStateAchievement;
    case 33: // SETID_GOTO_START
        return Game::kStateStart;
    case 201: // SETID_GOTO_CARD
        return Game::kStateCard;
    default:
        return -1;
    }
}

} // namespace

SystemEvent* SystemEvent::getInstance() {
    static SystemEvent instance;
    return &instance;
}

void SystemEvent::setExitFunction(ExitFunction exitFunction) {
    // Null restores std::exit, so s_exit can be called without a check.
    s_exit = exitFunction ? exitFunction : std::exit;
}

bool SystemEvent::changeState(int state) {
    Game* game = Game::getInstance();
    if (!game) {
        GK_LOG_ERROR("System event without a running game", "SystemEvent.Debug");
        return false;
    }
    // True means that the request reached the game, not that the screen changed: a screen that
    // cannot be built still counts as handled.
    game->changeState(state);
    return true;
}

bool SystemEvent::onEvent(int, const GK::EventData& event) {
    const int state = stateOfScreenEvent(event.eventId);
    if (state >= 0) {
        return changeState(state);
    }
    switch (event.eventId) {
    case 4: // SETID_EXIT_GAME
        // Sound goes down first, because std::exit does not return.
        Sound::shutdown();
        s_exit(0);
        // Reached only when a replacement exit function returns.
        return true;
    case 999998: // SETID_SHOW_LANGUAGE_SELECT
        Game::addToRunningScene(kLanguageSelect);
        return true;
    case 999999: { // SETID_SET_LANGUAGE
        Game* game = Game::getInstance();
        if (!game) {
            return false;
        }
        const std::string language = eventProperty(event, "language");
        // A missing or empty property means "auto", the device's language. The result of the load
        // is not passed on.
        game->setLanguage(language.empty() ? "auto" : language, true);
        return true;
    }
    // These ids cause no action here but count as handled.
    case 23:
    case 91:
    case 93:
    case 112:
        return true;
    default:
        return false;
    }
}
