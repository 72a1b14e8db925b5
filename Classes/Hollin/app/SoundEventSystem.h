#pragma once
// SoundEventSystem: the event receiver "sound_event" through which descriptions start effects and
// music. Game::onInit registers the one instance, which lives until the process ends.
//
//   1  "sound_file", "loop": one effect, unless the raising object is hidden
//   2, 5: pause every effect      3, 4: stop every effect
//   10 "sound_file", "loop", "replay": background music (the same file again only with replay)
//   11: pause the music           12: stop the music
//   13: flip both mute switches (reported as unhandled)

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
