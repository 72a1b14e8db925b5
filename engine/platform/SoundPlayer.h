#pragma once
// SoundPlayer: the host's sound-effect and background-music player, on SDL2_mixer. It opens the audio
// device on first use; when no device opens, every call does nothing and the game goes on. The player
// owns the loaded effects and the current music track; sharedPlayer()/shutdown() own the instance.

#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace audio {

class SoundPlayer {
public:
    // The single player, created on first use (the device is opened by the first call that needs it).
    static SoundPlayer* sharedPlayer();
    // Stops everything, frees the loaded sounds, closes the device and deletes the player; the next
    // sharedPlayer starts afresh.
    static void shutdown();

    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Opens the device when it is not yet open; false (logged once) when no device can be opened.
    bool isAvailable();

    // Plays `path` (relative paths resolve against the resource root) as the one music track,
    // replacing the current one; repeats for ever when `loop`. An unreadable file is logged.
    void playBackgroundMusic(const char* path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();

    // Volumes in 0..1; values outside are clamped. Kept even while no device is open and applied once
    // one opens.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }

    // Starts an effect (loaded and kept on first use) and returns its sound id, never 0; 0 when the
    // effect cannot be played (no device, unreadable file).
    unsigned int playEffect(const char* path, bool loop);
    // Loads an effect ahead of use; false when it cannot be loaded.
    bool preloadEffect(const char* path);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // The sound ids of the effects playing now (paused ones included).
    std::vector<unsigned int> playingEffects();

private:
    SoundPlayer() = default;
    ~SoundPlayer();

    enum class DeviceState { Closed, Open, Unavailable };

    bool openDevice();
    Mix_Chunk* effectFor(const char* path);
    int playOnFreeChannel(Mix_Chunk* chunk, int loops);
    void applyEffectsVolume();

    DeviceState m_state = DeviceState::Closed;
    std::unordered_map<std::string, Mix_Chunk*> m_effects; // keyed by full path
    Mix_Music* m_music = nullptr;
    std::vector<unsigned int> m_channelSound; // sound id last started on each channel
    unsigned int m_nextSoundId = 1;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

} // namespace audio
