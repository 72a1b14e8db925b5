// The level-frame benchmark's recorded plays (bench/plays/), played as the benchmark plays them: the whole
// game headless from a new save slot, the taps through SDL's event queue. Each play reaches its level's
// last wave with the level held and many units on the field, so that the benchmark times the frames it
// names; a change of the level, its menus or its sites that breaks a play shows here.
#include "ScriptedGame.h"

#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

struct RecordedPlay {
    const char* file;
    const char* level;
    // Living units on the field in the last wave, at the most, at least (the benchmark's survey found 15
    // and 16).
    int mostUnits;
};

std::ostream& operator<<(std::ostream& out, const RecordedPlay& play) {
    return out << play.file;
}

class RecordedPlayContentTest : public ::testing::TestWithParam<RecordedPlay> {};

TEST_P(RecordedPlayContentTest, ReachesItsLevelsLastWaveWithTheLevelHeld) {
    const RecordedPlay& play = GetParam();
    std::error_code ignored;
    const std::string home =
        (std::filesystem::temp_directory_path(ignored) / ("recordedplay-" + std::to_string(::getpid()))).string();
    harness::ScriptedGame game;
    ASSERT_TRUE(game.open(std::string(VEXHOLD_DATA_DIR) + "/", home, 23));
    int lastWaveFrames = 0;
    int mostUnits = 0;
    std::string level;
    game.setAfterFrame([&] {
        if (harness::playsLastWave()) {
            ++lastWaveFrames;
            mostUnits = std::max(mostUnits, harness::livingUnitsOnField());
            level = Battlefield::current()->getLevelLoader().getKeys().name;
        }
    });
    std::ifstream script(std::string(VEXHOLD_BENCH_PLAYS_DIR) + "/" + play.file);
    ASSERT_TRUE(script.good());
    const bool played = game.run(script);
    std::filesystem::remove_all(home, ignored);
    ASSERT_TRUE(played) << "every line of the play ran";
    EXPECT_EQ(level, play.level);
    EXPECT_GT(lastWaveFrames, 30 * 30) << "frames of the last wave the benchmark times";
    ASSERT_NE(Battlefield::current(), nullptr);
    EXPECT_FALSE(Battlefield::current()->getMissionEnd().isMissionFailed()) << "the player held the level";
    EXPECT_GE(mostUnits, play.mostUnits) << "units on the field in the last wave";
}

INSTANTIATE_TEST_SUITE_P(Plays, RecordedPlayContentTest,
                         ::testing::Values(RecordedPlay{"1-3.play", "1-3", 15}, RecordedPlay{"2-1.play", "2-1", 14}));

} // namespace
