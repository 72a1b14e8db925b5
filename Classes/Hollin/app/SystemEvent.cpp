/*
 * Routes system events by number to plain functions held in one map. The constructor enters the
 * built-in ones when the instance is first used, so they are in place before registerHandler can
 * add more, and none can be displaced. onEvent returns the answer of the function it finds, or
 * false for a number without one.
 */
#include "app/SystemEvent.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/LanguageText.h"
#include "app/Sound.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kLanguageSelect = "ui/language_select.TMD";

SystemEvent::ExitFunction s_exit = std::exit;

bool exitGame(int, const GK::EventData&) {
    // Audio has to end first, because std::exit does not return. The lines after the exit call run
    // just when a replacement function comes back.
    Sound::shutdown();
    s_exit(0);
    return true;
}

bool showLanguageSelect(int, const GK::EventData&) {
    // The language the game speaks now is ticked on its button ("current_English", "current_Chinese").
    if (GK::Object* chooser = Game::addToRunningScene(kLanguageSelect)) {
        if (GK::Object* tick = chooser->findObjectByName("current_" + LanguageText::getInstance()->getLanguage(), 1)) {
            tick->setVisible(true);
        }
    }
    // Handled even when the chooser could not be added or has no tick for the language.
    return true;
}

bool setLanguage(int, const GK::EventData& event) {
    Game* game = Game::getInstance();
    if (!game) {
        return false;
    }
    const std::string language = eventProperty(event, "language");
    // An empty language is passed on as "auto". The event is refused just when there is no Game.
    game->setLanguage(language.empty() ? "auto" : language, true);
    return true;
}

// Does nothing but answer true, so the ids mapped to it count as handled.
bool accept(int, const GK::EventData&) {
    return true;
}

} // namespace

SystemEvent::SystemEvent() {
    m_handlers = {{SETID_EXIT_GAME, exitGame},       {SETID_SHOW_LANGUAGE_SELECT, showLanguageSelect},
                  {SETID_SET_LANGUAGE, setLanguage}, {SETID_ACCEPTED_23, accept},
                  {SETID_ACCEPTED_91, accept},       {SETID_ACCEPTED_93, accept},
                  {SETID_ACCEPTED_112, accept}};
}

bool SystemEvent::registerHandler(int id, Handler handler) {
    if (handler == nullptr) {
        return false;
    }
    // emplace leaves an existing entry alone and tells so in `second`, so the first handler of an
    // id wins.
    if (!getInstance()->m_handlers.emplace(id, handler).second) {
        GK_LOG_ERROR(GK::stringFormat("System event %d has a handler already; the second is refused", id),
                     "SystemEvent.Debug");
        return false;
    }
    return true;
}

SystemEvent::Handler SystemEvent::getHandler(int id) {
    const std::map<int, Handler>& handlers = getInstance()->m_handlers;
    // find adds no entry for an unknown id; an inserted null handler would later be called by
    // onEvent.
    auto found = handlers.find(id);
    return found != handlers.end() ? found->second : nullptr;
}

std::vector<int> SystemEvent::getRegisteredIds() {
    std::vector<int> ids;
    // The map is ordered by key, so the ids come out ascending.
    for (const auto& entry : getInstance()->m_handlers) {
        ids.push_back(entry.first);
    }
    return ids;
}

SystemEvent* SystemEvent::getInstance() {
    static SystemEvent instance;
    return &instance;
}

void SystemEvent::setExitFunction(ExitFunction exitFunction) {
    // Null brings back std::exit, so exitGame has a function to call in either case.
    s_exit = exitFunction ? exitFunction : std::exit;
}

bool SystemEvent::onEvent(int sender, const GK::EventData& event) {
    auto found = m_handlers.find(event.eventId);
    if (found == m_handlers.end()) {
        return false;
    }
    // No null check is needed: the constructor enters real functions and registerHandler refuses
    // null.
    return found->second(sender, event);
}
