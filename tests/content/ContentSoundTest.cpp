// Every sound of the data folder loads on the audio device the tests get (SDL's dummy driver), both
// as an effect and as the music track.
#include "ContentTestSupport.h"

#include "platform/SoundPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ContentSounds, EveryWavLoadsAsAnEffectAndPlaysAsMusic) {
    audio::SoundPlayer* player = audio::SoundPlayer::sharedPlayer();
    ASSERT_TRUE(player->isAvailable()) << "the dummy audio driver should open a device";
    int sounds = 0;
    for (const contenttest::Output& output : contenttest::contentOutputs()) {
        if (!contenttest::endsWith(output.path, ".wav")) {
            continue;
        }
        SCOPED_TRACE(output.path);
        const std::string path = contenttest::dataPath(output.path);
        EXPECT_TRUE(player->preloadEffect(path.c_str()));
        player->playBackgroundMusic(path.c_str(), true);
        EXPECT_TRUE(player->isBackgroundMusicPlaying());
        player->stopBackgroundMusic();
        ++sounds;
    }
    audio::SoundPlayer::shutdown();
    EXPECT_GT(sounds, 0);
}

} // namespace
