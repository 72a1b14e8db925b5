/*
 * Drives the sound engine and checks what comes out at three places: the player behind it,
 * SDL_mixer's own global state and the log on standard output. The engine, the player and the
 * mixer are shared by the whole process, so the tests finish with SoundEngine::end() to keep
 * volumes, playing effects and the open device from reaching the next one. The device opens on use
 * rather than at start, which is why several tests ask isAvailable() before they look at the
 * mixer. The last tests work without a device: one names a driver that does not exist, the other
 * checks the hash of type names.
 */
#include "platform/SoundEngine.h"

#include "base/GEFileUtils.h"
#include "platform/SoundPlayer.h"

#include "TestSupport.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The accessors fetch the shared objects anew on each call, so no test holds a pointer across an
// end().
class SoundEngineTest : public ::testing::Test {
protected:
    void TearDown() override { audio::SoundEngine::end(); }

    audio::SoundEngine* engine() { return audio::SoundEngine::sharedEngine(); }
    audio::SoundPlayer* player() { return audio::SoundPlayer::sharedPlayer(); }
};

TEST_F(SoundEngineTest, VolumesAreClampedBeforeTheyReachThePlayer) {
    struct Case {
        float given;
        float passed;
    };
    // NaN needs a case of its own: it compares false with both limits, so a plain range check
    // would let it through. It has to come out as silence.
    const Case cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.given);
        engine()->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(player()->getEffectsVolume(), c.passed);
        engine()->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(player()->getBackgroundMusicVolume(), c.passed);
    }
}

TEST_F(SoundEngineTest, EffectsVolumeReachesTheMixerOnTheDummyDevice) {
    ASSERT_TRUE(player()->isAvailable()) << "the dummy audio driver should open a device";
    engine()->setEffectsVolume(1.5f);
    // A volume of -1 asks without setting, and channel -1 means all channels. 1.5 is clamped to
    // 1.0 and gives 128; 0.5 gives 64.
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
    engine()->setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME / 2);
    engine()->setBackgroundMusicVolume(-3.0f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
}

TEST_F(SoundEngineTest, MissingSoundFilesAreLoggedAndHarmless) {
    testsupport::TempDir dir;
    ASSERT_TRUE(player()->isAvailable());
    // The directory exists and is empty, so it is the file alone that is missing.
    std::string missing = dir.path() + "no-such-effect.wav";

    testing::internal::CaptureStdout();
    // 0 is the id for an effect that did not start, so callers can tell failure from a playing
    // effect.
    EXPECT_EQ(engine()->playEffect(missing.c_str(), false), 0u);
    engine()->preloadEffect(missing.c_str());
    engine()->playBackgroundMusic((dir.path() + "no-such-music.ogg").c_str(), true);
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("cannot load effect " + missing), std::string::npos) << log;
    EXPECT_NE(log.find("cannot play music"), std::string::npos) << log;
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());
    EXPECT_TRUE(player()->playingEffects().empty());
    EXPECT_EQ(engine()->playEffect(nullptr, false), 0u);
}

TEST_F(SoundEngineTest, EffectsPlayPauseResumeAndStopWithDistinctIds) {
    testsupport::TempDir dir;
    dir.write("sound/click.wav", testsupport::silentWav(8000));
    // Relative sound paths resolve against the resource root, as every other asset does.
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
    ASSERT_TRUE(player()->isAvailable());

    // Both effects loop, so neither can run out before the counts below are taken. The same file
    // is played twice to show that ids belong to a playback, not to a file.
    unsigned int first = engine()->playEffect("sound/click.wav", true);
    unsigned int second = engine()->playEffect("sound/click.wav", true);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(player()->playingEffects().size(), 2u);

    engine()->pauseAllEffects();
    // Given -1, Mix_Paused returns the number of paused channels, so 2 means that both effects
    // were reached.
    EXPECT_EQ(Mix_Paused(-1), 2);
    engine()->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    engine()->stopAllEffects();
    EXPECT_TRUE(player()->playingEffects().empty());
    // The resource root is shared too and points into the temporary directory, so it is dropped
    // before later tests resolve paths.
    ge::GEFileUtils::purgeFileUtils();
}

TEST_F(SoundEngineTest, MoreEffectsThanChannelsGrowTheMixerAndKeepTheVolume) {
    testsupport::TempDir dir;
    std::string path = dir.write("loop.wav", testsupport::silentWav(800));
    ASSERT_TRUE(player()->isAvailable());
    engine()->setEffectsVolume(0.5f);
    // SDL_mixer starts with 8 channels by default, so 40 looping effects cannot all play unless
    // the player asks for more.
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(engine()->playEffect(path.c_str(), true), 0u) << "effect " << i;
    }
    EXPECT_EQ(player()->playingEffects().size(), 40u);
    EXPECT_GE(Mix_AllocateChannels(-1), 40);
    // The mixer answers with the average over all channels, so new ones left at full volume would
    // show: 8 at 64 and 32 at 128 average 115, not 64.
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME / 2) << "channels added later must get the effects volume";
}

TEST_F(SoundEngineTest, EndClosesTheDeviceAndTheNextUseOpensItAgain) {
    ASSERT_TRUE(player()->isAvailable());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    audio::SoundEngine::end();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // Set while the device is closed, the volume has to be remembered by the player and applied
    // when isAvailable() opens the device: 0.25 * 128 = 32.
    engine()->setEffectsVolume(0.25f);
    EXPECT_TRUE(player()->isAvailable());
    EXPECT_EQ(Mix_Volume(-1, -1), 32) << "a volume set before the device opened applies once it opens";
}

TEST(SoundEngineWithoutDevice, EveryCallIsHarmless) {
    // An audio driver that does not exist: no device opens, and the game goes on silently.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::SoundEngine* engine = audio::SoundEngine::sharedEngine();
    // Capturing starts before the first call that tries to open the device, because the message
    // about staying silent is logged then.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(audio::SoundPlayer::sharedPlayer()->isAvailable());
    engine->playBackgroundMusic("music.ogg", true);
    engine->pauseBackgroundMusic();
    engine->resumeBackgroundMusic();
    engine->stopBackgroundMusic(true);
    engine->preloadEffect("click.wav");
    EXPECT_EQ(engine->playEffect("click.wav", false), 0u);
    engine->pauseAllEffects();
    engine->resumeAllEffects();
    engine->stopAllEffects();
    engine->setEffectsVolume(2.0f);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("silent"), std::string::npos) << log;
    // Volumes are clamped and remembered even with no mixer to receive them: 2.0 is kept as 1.0.
    EXPECT_FLOAT_EQ(audio::SoundPlayer::sharedPlayer()->getEffectsVolume(), 1.0f);
    audio::SoundEngine::end();
}

TEST(SoundEngineTypeInfo, HashesTheUpperCasedTypeName) {
    // Worked by hand: "ab" -> ((0 * p) ^ 'A') * p ^ 'B' with p = 16777619, in 32 bits.
    const unsigned int p = 16777619u;
    // The multiplication comes before the XOR in each round: 'A' * p is 0x41006653, and XOR with
    // 'B' (0x42) gives 0x41006611.
    EXPECT_EQ(audio::typeNameHash("ab"), ((0u ^ 'A') * p) ^ 'B');
    EXPECT_EQ(audio::typeNameHash(""), 0u);
    // This is the mangled form of audio::SoundEngine with each name preceded by its length, 5 and
    // 11. The hash upper-cases its input, so the upper-case spelling gives the same value.
    EXPECT_EQ(audio::SoundEngine::sharedEngine()->getClassTypeInfo(), audio::typeNameHash("N5AUDIO11SOUNDENGINEE"));
    audio::SoundEngine::end();
}

} // namespace
