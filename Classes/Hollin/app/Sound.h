#pragma once
// Sound: one effect file that can be played, and the game-wide switches that mute effects and music;
// SoundSlot: a list of effects of which one is picked at random. Both sit on the engine's audio
// wrapper. A Sound is a plain heap object owned by whoever asked for it (Sound::destroy); a SoundSlot
// owns its sounds. Deleting a Sound does not stop an effect it started.

#include <memory>
#include <string>
#include <vector>

class Sound {
public:
    virtual ~Sound() = default;

    // Preloads the effect file and makes the object that plays it.
    static Sound* create(const std::string& path);
    static void destroy(Sound* sound);

    // Nothing while effects are muted; otherwise starts the effect (looping when asked) and records
    // the engine's effect id.
    void play(bool loop);

    const std::string& getPath() const { return m_path; }
    unsigned int getEffectId() const { return m_effectId; }
    bool isPlaying() const { return m_playing; }

    static void pauseAllEffects();
    static void stopAllEffects();
    static void playMusic(const std::string& path, bool loop);
    static void pauseMusic();
    static void resumeMusic();
    // Stops the music without releasing its data.
    static void stopMusic();
    // Ends the audio engine; a second call does no harm.
    static void shutdown();

    // A change of the switch sets the engine's effects (music) volume to 0 when muted, 1 when not; the
    // same value again does nothing. The switches start false and are not saved.
    static void setEffectsMuted(bool muted);
    static bool isEffectsMuted();
    static void setMusicMuted(bool muted);
    static bool isMusicMuted();

private:
    explicit Sound(const std::string& path) : m_path(path) {}

    std::string m_path;
    unsigned int m_effectId = 0;
    bool m_playing = false;
};

class SoundSlot {
public:
    SoundSlot() = default;
    virtual ~SoundSlot() = default;
    SoundSlot(const SoundSlot&) = delete;
    SoundSlot& operator=(const SoundSlot&) = delete;

    // A path without ".slot" anywhere in it is one effect. A path with it is a CD list file (read
    // through the cache) whose root's children each name an effect in "sound"; a child without it
    // is logged and gives false, keeping the sounds appended before it. False for an unreadable file.
    bool init(const std::string& path);
    // One of the sounds at rand() % count; null when the slot is empty.
    Sound* randomSound() const;
    void clear();
    size_t getCount() const { return m_sounds.size(); }

private:
    struct Destroy {
        void operator()(Sound* sound) const { Sound::destroy(sound); }
    };

    std::vector<std::unique_ptr<Sound, Destroy>> m_sounds;
};
