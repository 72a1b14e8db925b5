#pragma once
// SoundEventSystem: the event receiver "sound_event" through which descriptions start effects and
// music, by the ids of SoundEventIds.h. Game::onInit registers the one instance, which lives until the
// process ends.

#include "EventReceiver.h"

#include <string>

class SoundEventSystem : public GK::IEventReceiver {
public:
    // The receiver of the game, a function-local static.
    static SoundEventSystem* getInstance();

    // True for ids 1 to 5 and 10 to 12; false for 13 and every other id.
    bool onEvent(int sender, const GK::EventData& event) override;

    // The file the last event 10 started; empty before one did.
    static const std::string& getCurrentMusic();

private:
    void playEffect(int sender, const GK::EventData& event);
    void playMusic(const GK::EventData& event);
};
