#pragma once
// SystemEvent: the event receiver "system", through which buttons, actions and level scripts change
// screens, act on the running battle, grant rewards, teach, reach the platform services, leave the game
// and change the language. The ids are listed in app/SystemEventIds.h. The receiver keeps a table of
// handlers, one per id: it handles leaving the game and the language itself, and each area of the game
// registers the handlers of its own events at start-up (the screens,
// the battle, the rewards, the tutorial and the platform services; registerSystemEvents in
// scene/SystemEventAreas.h registers them all). Game::onInit registers the one instance, which lives
// until the process ends. The process exit of SETID_EXIT_GAME goes through a seam tests replace.

#include "EventReceiver.h"
#include "app/SystemEventIds.h"

#include <map>
#include <string>
#include <vector>

class SystemEvent : public GK::IEventReceiver {
public:
    using ExitFunction = void (*)(int status);
    // Handles one event: the sender's object id (-1 for none) and the event; its result is onEvent's.
    using Handler = bool (*)(int sender, const GK::EventData& event);

    // The receiver of the game, a function-local static.
    static SystemEvent* getInstance();

    // Hands the event to the handler registered for its id; false for an id without one (0 included).
    bool onEvent(int sender, const GK::EventData& event) override;

    // Registers the handler of `id`. An id has one handler: a second registration is refused (logged,
    // false) and the first stays.
    static bool registerHandler(int id, Handler handler);
    // The handler registered for `id`, null when none is.
    static Handler getHandler(int id);
    // The ids that have a handler, in increasing order.
    static std::vector<int> getRegisteredIds();

    // What SETID_EXIT_GAME calls to end the process; std::exit by default, null restores it.
    static void setExitFunction(ExitFunction exitFunction);

private:
    SystemEvent();

    std::map<int, Handler> m_handlers;
};
