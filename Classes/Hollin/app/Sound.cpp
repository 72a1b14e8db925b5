/*
 * Passes effect and music calls to the shared audio engine and keeps the two mute switches. Muting
 * effects works twice: play starts nothing new, and the volume drops to 0 for those already
 * running. Music is muted by volume alone, so playMusic still starts a file while muted. SoundSlot
 * makes its sounds through Sound::create and frees them through Sound::destroy.
 */
#include "app/Sound.h"

#include "ObjectCD.h"
#include "RequiredValues.h"
#include "platform/SoundEngine.h"

#include <cstdlib>

namespace {

bool s_effectsMuted = false;
bool s_musicMuted = false;

audio::SoundEngine* engine() {
    return audio::SoundEngine::sharedEngine();
}

} // namespace

Sound* Sound::create(const std::string& path) {
    engine()->preloadEffect(path.c_str());
    return new Sound(path);
}

void Sound::destroy(Sound* sound) {
    delete sound;
}

void Sound::play(bool loop) {
    // An effect asked for while muted is dropped, not postponed: unmuting does not start it, and
    // the id of the last started effect stays.
    if (s_effectsMuted) {
        return;
    }
    m_effectId = engine()->playEffect(m_path.c_str(), loop);
    m_playing = true;
}

void Sound::pauseAllEffects() {
    engine()->pauseAllEffects();
}

void Sound::stopAllEffects() {
    engine()->stopAllEffects();
}

void Sound::playMusic(const std::string& path, bool loop) {
    engine()->playBackgroundMusic(path.c_str(), loop);
}

void Sound::pauseMusic() {
    engine()->pauseBackgroundMusic();
}

void Sound::resumeMusic() {
    engine()->resumeBackgroundMusic();
}

void Sound::stopMusic() {
    engine()->stopBackgroundMusic(false);
}

void Sound::shutdown() {
    audio::SoundEngine::end();
}

void Sound::setEffectsMuted(bool muted) {
    if (muted == s_effectsMuted) {
        return;
    }
    s_effectsMuted = muted;
    engine()->setEffectsVolume(muted ? 0.0f : 1.0f);
}

bool Sound::isEffectsMuted() {
    return s_effectsMuted;
}

void Sound::setMusicMuted(bool muted) {
    if (muted == s_musicMuted) {
        return;
    }
    s_musicMuted = muted;
    engine()->setBackgroundMusicVolume(muted ? 0.0f : 1.0f);
}

bool Sound::isMusicMuted() {
    return s_musicMuted;
}

// Appends to what the slot already holds, so a second init without clear widens the choice.
bool SoundSlot::init(const std::string& path) {
    if (path.find(".slot") == std::string::npos) {
        Sound* sound = Sound::create(path);
        if (!sound) {
            return false;
        }
        m_sounds.emplace_back(sound);
        return true;
    }
    // Read through the cache, so the tree is not owned here and must not be deleted; a load with
    // 0, as for the language files, is held in an OwnedCD.
    const GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (!root) {
        return false;
    }
    for (const auto& child : root->children) {
        std::string file;
        if (!GK::RequiredValues(*child, "init").get("sound", file)) {
            return false;
        }
        if (Sound* sound = Sound::create(file)) {
            m_sounds.emplace_back(sound);
        }
    }
    return true;
}

Sound* SoundSlot::randomSound() const {
    if (m_sounds.empty()) {
        return nullptr;
    }
    // The slot keeps ownership: the pointer dangles after clear or once the slot is gone. With
    // three sounds a rand of 7 picks index 1.
    return m_sounds[static_cast<size_t>(std::rand()) % m_sounds.size()].get();
}

void SoundSlot::clear() {
    m_sounds.clear();
}
