/*
 * Plays one music track and many overlapping effects through SDL_mixer. The audio device is opened
 * by the first call that needs sound, and m_state then decides whether the remaining calls touch
 * the mixer at all. Effects are loaded once into a cache keyed by full path, started on a free
 * channel and given a sound id that is noted per channel. Volumes are remembered even while the
 * device is closed and applied when it opens. The destructor stops playback, then frees the
 * sounds, then closes the device.
 */
#include "platform/SoundPlayer.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

SoundPlayer* s_sharedPlayer = nullptr;

// The pool doubles when it is full: 16, 32, 64, 128, 256.
constexpr int kInitialChannels = 16;
// A runaway caller starting effects in a loop must not grow the mixer without bound.
constexpr int kMaxChannels = 256;

int mixerVolume(float volume) {
    // The mixer's scale runs from 0 to 128, so 0.5 becomes 64. Callers pass a value already
    // clamped to 0..1.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

std::string fullPath(const char* path) {
    return ge::GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(path);
}

// `volume` limited to 0..1 (NaN gives 0).
float clampVolume(float volume) {
    if (!(volume > 0.0f)) { // also catches NaN
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

} // namespace

SoundPlayer* SoundPlayer::sharedPlayer() {
    if (!s_sharedPlayer) {
        s_sharedPlayer = new SoundPlayer();
    }
    return s_sharedPlayer;
}

void SoundPlayer::shutdown() {
    delete s_sharedPlayer;
    s_sharedPlayer = nullptr;
}

SoundPlayer::~SoundPlayer() {
    // Without an open device there is nothing to release: sounds are loaded only after opening,
    // and a failed openDevice has already undone its own steps.
    if (m_state != DeviceState::Open) {
        return;
    }
    // Playback stops first so that the mixer no longer reads the chunks and music freed below;
    // they in turn must be freed before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : m_effects) {
        Mix_FreeChunk(entry.second);
    }
    if (m_music) {
        Mix_FreeMusic(m_music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::isAvailable() {
    return openDevice();
}

bool SoundPlayer::openDevice() {
    if (m_state != DeviceState::Closed) {
        return m_state == DeviceState::Open;
    }
    // Assumed until every step has succeeded. A failure is thus remembered: later calls return
    // false at once instead of retrying and logging each time, until shutdown discards this
    // player.
    m_state = DeviceState::Unavailable;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ge::GELog("Sound: no audio (%s); music and effects are silent", SDL_GetError());
        return false;
    }
    // Decoders that are missing only make their formats unreadable; WAV always works.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        ge::GELog("Sound: no audio device (%s); music and effects are silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_state = DeviceState::Open;
    // One slot per channel the mixer really allocated; 0 means that no sound has been started on
    // it.
    m_channelSound.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    // Applies volumes that were set before the device was open.
    applyEffectsVolume();
    Mix_VolumeMusic(mixerVolume(m_musicVolume));
    return true;
}

void SoundPlayer::playBackgroundMusic(const char* path, bool loop) {
    if (!path || !openDevice()) {
        return;
    }
    std::string file = fullPath(path);
    // The new track is loaded before the old one is touched, so a missing or unreadable file
    // leaves the current music playing.
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music) {
        ge::GELog("Sound: cannot play music %s (%s)", file.c_str(), Mix_GetError());
        return;
    }
    Mix_HaltMusic();
    if (m_music) {
        Mix_FreeMusic(m_music);
    }
    m_music = music;
    // Music counts plays, so 1 is once; effect channels count repeats, so there 0 is once. For
    // both, -1 loops forever. If starting fails, m_music still owns the track and it is freed
    // later.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        ge::GELog("Sound: cannot play music %s (%s)", file.c_str(), Mix_GetError());
    }
}

void SoundPlayer::stopBackgroundMusic() {
    if (m_state == DeviceState::Open) {
        // The track stays loaded in m_music; the next playBackgroundMusic or the destructor frees
        // it.
        Mix_HaltMusic();
    }
}

void SoundPlayer::pauseBackgroundMusic() {
    if (m_state == DeviceState::Open) {
        Mix_PauseMusic();
    }
}

void SoundPlayer::resumeBackgroundMusic() {
    if (m_state == DeviceState::Open) {
        Mix_ResumeMusic();
    }
}

bool SoundPlayer::isBackgroundMusicPlaying() {
    // The mixer counts paused music as playing, so the pause has to be tested separately.
    return m_state == DeviceState::Open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void SoundPlayer::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    if (m_state == DeviceState::Open) {
        Mix_VolumeMusic(mixerVolume(m_musicVolume));
    }
}

void SoundPlayer::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    if (m_state == DeviceState::Open) {
        applyEffectsVolume();
    }
}

void SoundPlayer::applyEffectsVolume() {
    // Channel -1 addresses the channels that exist now, which is why this is repeated after the
    // pool grows.
    Mix_Volume(-1, mixerVolume(m_effectsVolume));
}

Mix_Chunk* SoundPlayer::effectFor(const char* path) {
    // Keyed by the resolved path, so different relative paths to one file share one chunk. The
    // cache owns the chunk and callers must not free it. A failed load is not cached, so the next
    // call tries the file again.
    std::string file = fullPath(path);
    auto found = m_effects.find(file);
    if (found != m_effects.end()) {
        return found->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        ge::GELog("Sound: cannot load effect %s (%s)", file.c_str(), Mix_GetError());
        return nullptr;
    }
    m_effects.emplace(file, chunk);
    return chunk;
}

int SoundPlayer::playOnFreeChannel(Mix_Chunk* chunk, int loops) {
    // Channel -1 lets the mixer pick the first free channel; a negative result means that none
    // could be used.
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel >= 0) {
        return channel;
    }
    // Every channel is busy: add channels (new ones start at full volume, so apply ours again).
    int count = static_cast<int>(m_channelSound.size());
    if (count >= kMaxChannels) {
        ge::GELog("Sound: all %d effect channels are busy", count);
        return -1;
    }
    int grown = Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
    // m_channelSound grows with the pool, because playEffect and playingEffects index it by
    // channel. Existing entries keep their ids.
    m_channelSound.resize(static_cast<size_t>(grown), 0);
    applyEffectsVolume();
    return Mix_PlayChannel(-1, chunk, loops);
}

unsigned int SoundPlayer::playEffect(const char* path, bool loop) {
    if (!path || !openDevice()) {
        return 0;
    }
    Mix_Chunk* chunk = effectFor(path);
    if (!chunk) {
        return 0;
    }
    int channel = playOnFreeChannel(chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= m_channelSound.size()) {
        return 0;
    }
    unsigned int id = m_nextSoundId++;
    // 0 is the failure result of playEffect, so the counter skips it when it wraps: after
    // 4294967295 comes 1.
    if (m_nextSoundId == 0) {
        m_nextSoundId = 1;
    }
    // Overwrites the id of the sound that used this channel before.
    m_channelSound[static_cast<size_t>(channel)] = id;
    return id;
}

bool SoundPlayer::preloadEffect(const char* path) {
    return path && openDevice() && effectFor(path) != nullptr;
}

void SoundPlayer::pauseAllEffects() {
    if (m_state == DeviceState::Open) {
        Mix_Pause(-1);
    }
}

void SoundPlayer::resumeAllEffects() {
    if (m_state == DeviceState::Open) {
        Mix_Resume(-1);
    }
}

void SoundPlayer::stopAllEffects() {
    if (m_state == DeviceState::Open) {
        Mix_HaltChannel(-1);
    }
}

std::vector<unsigned int> SoundPlayer::playingEffects() {
    std::vector<unsigned int> ids;
    if (m_state != DeviceState::Open) {
        return ids;
    }
    for (size_t channel = 0; channel < m_channelSound.size(); ++channel) {
        // Ids are not cleared when a sound ends, so the mixer must be asked whether the channel is
        // still active. Paused effects count as playing and are listed too.
        if (Mix_Playing(static_cast<int>(channel)) && m_channelSound[channel] != 0) {
            ids.push_back(m_channelSound[channel]);
        }
    }
    return ids;
}

} // namespace audio
