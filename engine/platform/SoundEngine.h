#pragma once
// audio::SoundEngine: the engine's sound interface, one background music track and any number of short
// effects. It holds no state: every call goes to the host's player (SoundPlayer), which opens sound
// files by path, outside the file access and its file-data hook. sharedEngine()/end() own the instance.

namespace audio {

// Names a class by a hash of its type name, for callers that tell classes apart at run time.
class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual unsigned int getClassTypeInfo() = 0;
};

// Starting from 0, for each character c: hash = (hash * 16777619) XOR upper-case(c), in 32 bits.
unsigned int typeNameHash(const char* typeName);

class SoundEngine : public TypeInfo {
public:
    // The wrapper, created on first use.
    static SoundEngine* sharedEngine();
    // Deletes the wrapper (the next sharedEngine makes a new one) and shuts the player down.
    static void end();

    // The hash of "N5audio11SoundEngineE".
    unsigned int getClassTypeInfo() override;

    void playBackgroundMusic(const char* path, bool loop = false);
    // `releaseData` is not passed on: the player keeps the track until the next one replaces it.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();

    // Passed on; the player clamps them to 0..1.
    void setBackgroundMusicVolume(float volume);
    void setEffectsVolume(float volume);

    // The sound id of the started effect; 0 when it could not be played.
    unsigned int playEffect(const char* path, bool loop = false);
    void preloadEffect(const char* path);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();

private:
    SoundEngine() = default;
};

} // namespace audio
