#pragma once
// SystemEvent: the event receiver "system", through which buttons, actions and level scripts change
// screens, act on the running battle, leave the game and change the language; the events of the
// platform services (sharing, game centre, links, mail) go on to ServiceEvents. The ids it handles, and
// what each does, are listed in app/SystemEventIds.h. Game::onInit registers the one instance, which
// lives until the process ends. The process exit of SETID_EXIT_GAME goes through a seam tests replace.

#include "EventReceiver.h"
#include "app/SystemEventIds.h"

#include <string>

class SystemEvent : public GK::IEventReceiver {
public:
    using ExitFunction = void (*)(int status);

    // The receiver of the game, a function-local static.
    static SystemEvent* getInstance();

    // True for the ids of SystemEventIds.h; false for every other id (0 included), and while no Game
    // exists for the events that need one.
    bool onEvent(int sender, const GK::EventData& event) override;

    // What SETID_EXIT_GAME calls to end the process; std::exit by default, null restores it.
    static void setExitFunction(ExitFunction exitFunction);

    // The level SETID_SELECT_LEVEL asked for: true once, with its path, then the request is gone. The
    // battle layer takes it on its next frame.
    static bool takeRequestedLevel(std::string& level);
    static bool isLevelRequested();
    // The game's end, marked by SETID_SET_GAME_END and taken by SETID_GATE_END.
    static bool isGameEndSet();
    static void setGameEnd(bool end);

private:
    bool changeState(int state);
    // SETID_SELECT_SLOT and the two after it: loads the slot's record, or starts a new game there; the
    // first entry of a slot goes to the loading screen, later ones to the map.
    bool selectSlot(int slot);
    // The level of the map's selection becomes the next level, then the battle starts; logged, and no
    // battle, when the selection names no level.
    bool startGate();
    // SETID_SHOW_LAYER_MASK: the mask, then the pause, then the level script's stop, each when its key
    // is given.
    void showLayerMask(const GK::EventData& event);
    // SETID_REMOVE_LAYER_MASK: the running scene's mask goes, when it has one.
    void removeLayerMask();
    // SETID_START_TEACH: the step's owner is the object whose action group held the raising action,
    // else -1.
    bool startTeach(int sender, const GK::EventData& event);
    // SETID_SHOW_ACHIEVEMENT_INFO: false (logged) when the sender has no description object, its tag
    // names no achievement record, the notice cannot be made or no scene runs.
    bool showAchievementInfo(int sender);
    // SETID_SHOW_REWARD_DIALOG: false when the sender has no description object or the dialog cannot be
    // made or shown.
    bool showRewardDialog(int sender, const GK::EventData& event);
};
