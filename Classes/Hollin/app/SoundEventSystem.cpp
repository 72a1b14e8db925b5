/*
 * Turns numbered events into calls on Sound. Whether an effect is heard depends on the object that
 * raised it, and a short-lived Sound starts it. Music ignores the sender and is compared with the
 * remembered file name, which playMusic alone changes.
 */
#include "app/SoundEventSystem.h"

#include "Object.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/Sound.h"
#include "app/SoundEventIds.h"

namespace {

// Pausing or stopping the music leaves this name in place, so the same file asked for after a stop
// still needs "replay" to start.
std::string& currentMusic() {
    static std::string music;
    return music;
}

} // namespace

SoundEventSystem* SoundEventSystem::getInstance() {
    static SoundEventSystem instance;
    return &instance;
}

const std::string& SoundEventSystem::getCurrentMusic() {
    return currentMusic();
}

bool SoundEventSystem::onEvent(int sender, const GK::EventData& event) {
    switch (event.eventId) {
    case SOUNDEVENT_PLAY_EFFECT:
        playEffect(sender, event);
        return true;
    case SOUNDEVENT_PAUSE_EFFECTS:
    case SOUNDEVENT_PAUSE_EFFECTS_2:
        Sound::pauseAllEffects();
        return true;
    case SOUNDEVENT_STOP_EFFECTS:
    case SOUNDEVENT_STOP_EFFECTS_2:
        Sound::stopAllEffects();
        return true;
    case SOUNDEVENT_PLAY_MUSIC:
        playMusic(event);
        return true;
    case SOUNDEVENT_PAUSE_MUSIC:
        Sound::pauseMusic();
        return true;
    case SOUNDEVENT_STOP_MUSIC:
        Sound::stopMusic();
        return true;
    case SOUNDEVENT_FLIP_MUTE:
        // Each switch flips by itself: with effects muted and music on, the event leaves effects
        // on and music muted.
        Sound::setEffectsMuted(!Sound::isEffectsMuted());
        Sound::setMusicMuted(!Sound::isMusicMuted());
        return false;
    default:
        return false;
    }
}

void SoundEventSystem::playEffect(int sender, const GK::EventData& event) {
    GK::Object* owner = GK::Object::getObjectById(sender);
    // For an event raised by an Action, the visibility of the object that Game::findActionOwner
    // gives is what counts.
    if (owner && std::string(owner->getTypeName()) == "Action") {
        owner = Game::findActionOwner(owner);
    }
    // Effects of hidden objects stay silent.
    if (!owner || !owner->isVisible()) {
        return;
    }
    Sound* sound = Sound::create(eventProperty(event, "sound_file"));
    sound->play(GK::toInt(eventProperty(event, "loop")) != 0);
    // The effect's id goes with the object, so a looping effect started here cannot be stopped
    // singly later, just with all the others.
    Sound::destroy(sound);
}

void SoundEventSystem::playMusic(const GK::EventData& event) {
    const bool loop = GK::toBool(eventProperty(event, "loop"));
    const bool replay = GK::toBool(eventProperty(event, "replay"));
    const std::string file = eventProperty(event, "sound_file");
    // The same file without "replay" plays on undisturbed, even when the event carries another
    // "loop" value.
    if (replay || file != currentMusic()) {
        Sound::stopMusic();
        Sound::playMusic(file, loop);
        currentMusic() = file;
    }
}
