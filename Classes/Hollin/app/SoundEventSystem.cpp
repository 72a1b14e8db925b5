#include "app/SoundEventSystem.h"

#include "Object.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/Sound.h"

namespace {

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
    case 1:
        playEffect(sender, event);
        return true;
    case 2:
    case 5:
        Sound::pauseAllEffects();
        return true;
    case 3:
    case 4:
        Sound::stopAllEffects();
        return true;
    case 10:
        playMusic(event);
        return true;
    case 11:
        Sound::pauseMusic();
        return true;
    case 12:
        Sound::stopMusic();
        return true;
    case 13:
        Sound::setEffectsMuted(!Sound::isEffectsMuted());
        Sound::setMusicMuted(!Sound::isMusicMuted());
        return false;
    default:
        return false;
    }
}

void SoundEventSystem::playEffect(int sender, const GK::EventData& event) {
    GK::Object* owner = GK::Object::getObjectById(sender);
    if (owner && std::string(owner->getTypeName()) == "Action") {
        owner = Game::findActionOwner(owner);
    }
    // Effects of hidden objects stay silent.
    if (!owner || !owner->isVisible()) {
        return;
    }
    Sound* sound = Sound::create(eventProperty(event, "sound_file"));
    sound->play(GK::toInt(eventProperty(event, "loop")) != 0);
    Sound::destroy(sound);
}

void SoundEventSystem::playMusic(const GK::EventData& event) {
    const bool loop = GK::toBool(eventProperty(event, "loop"));
    const bool replay = GK::toBool(eventProperty(event, "replay"));
    const std::string file = eventProperty(event, "sound_file");
    if (replay || file != currentMusic()) {
        Sound::stopMusic();
        Sound::playMusic(file, loop);
        currentMusic() = file;
    }
}
