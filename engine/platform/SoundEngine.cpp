/*
 * Forwards each sound call to the shared SoundPlayer and keeps nothing itself. The player is
 * looked up anew at each call instead of being stored, so a call made after end() gets a fresh
 * player. Apart from forwarding, the code manages the single wrapper instance and computes the
 * type-name hash that identifies the class at run time.
 */
#include "platform/SoundEngine.h"

#include "platform/SoundPlayer.h"

#include <cctype>

namespace audio {

namespace {

SoundEngine* s_sharedEngine = nullptr;

} // namespace

unsigned int typeNameHash(const char* typeName) {
    unsigned int hash = 0;
    // A null name gives 0, like an empty one. Example: "ab" and "AB" both start with 'A' (0x41),
    // then 0x41 * 16777619 = 0x41006653, XOR 'B' (0x42) gives 0x41006611.
    for (const char* c = typeName; c && *c; ++c) {
        hash = (hash * 16777619u) ^ static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return hash;
}

SoundEngine* SoundEngine::sharedEngine() {
    if (!s_sharedEngine) {
        s_sharedEngine = new SoundEngine();
    }
    return s_sharedEngine;
}

void SoundEngine::end() {
    // Pointers from earlier sharedEngine calls dangle after this. Volumes are held by the player,
    // so they are lost with it and must be set again.
    delete s_sharedEngine;
    s_sharedEngine = nullptr;
    SoundPlayer::shutdown();
}

unsigned int SoundEngine::getClassTypeInfo() {
    static const unsigned int id = typeNameHash("N5audio11SoundEngineE");
    return id;
}

void SoundEngine::playBackgroundMusic(const char* path, bool loop) {
    SoundPlayer::sharedPlayer()->playBackgroundMusic(path, loop);
}

void SoundEngine::stopBackgroundMusic(bool) {
    SoundPlayer::sharedPlayer()->stopBackgroundMusic();
}

void SoundEngine::pauseBackgroundMusic() {
    SoundPlayer::sharedPlayer()->pauseBackgroundMusic();
}

void SoundEngine::resumeBackgroundMusic() {
    SoundPlayer::sharedPlayer()->resumeBackgroundMusic();
}

void SoundEngine::setBackgroundMusicVolume(float volume) {
    SoundPlayer::sharedPlayer()->setBackgroundMusicVolume(volume);
}

void SoundEngine::setEffectsVolume(float volume) {
    SoundPlayer::sharedPlayer()->setEffectsVolume(volume);
}

unsigned int SoundEngine::playEffect(const char* path, bool loop) {
    return SoundPlayer::sharedPlayer()->playEffect(path, loop);
}

void SoundEngine::preloadEffect(const char* path) {
    SoundPlayer::sharedPlayer()->preloadEffect(path);
}

void SoundEngine::pauseAllEffects() {
    SoundPlayer::sharedPlayer()->pauseAllEffects();
}

void SoundEngine::resumeAllEffects() {
    SoundPlayer::sharedPlayer()->resumeAllEffects();
}

void SoundEngine::stopAllEffects() {
    SoundPlayer::sharedPlayer()->stopAllEffects();
}

} // namespace audio
