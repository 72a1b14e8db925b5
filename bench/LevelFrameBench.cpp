// The frame of the heaviest shipped levels: the whole game played headless from a recorded play (a script
// of taps and waits through SDL's event queue, seeded, under bench/plays/), and every frame of the level's
// last wave timed: the main loop's update and draw, and glFinish, so that the renderer has drawn the
// frame before the clock is read. The heaviest levels are those with the most units on the field in their
// last wave; two campaign levels trade that place with the play (bench/plays/README.md), so both are
// played, each in a process of its own. Reported per level: the frames timed, the units on the field
// (living units of every camp, mean and most), milliseconds per frame (median, mean, 95th percentile)
// and the median as a ratio to the 1/60 s budget of a frame; the goal, a quarter of it, is checked on
// the heavier of the levels' frames.
//
//   LevelFrameBench [--data DIR] [PLAY...]      (by default bench/plays/1-3.play and 2-1.play)
#include "ScriptedGame.h"

#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kGoal = 0.25;
constexpr unsigned kSeed = 23;

double percentile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(at * static_cast<double>(values.size())))];
}

// Plays one recorded play and prints its level's frame; the median's ratio to the budget, or -1 when the
// play did not run or never reached its level's last wave.
double playAndTime(const std::string& data, const std::string& play) {
    std::ifstream script(play);
    if (!script) {
        std::fprintf(stderr, "LevelFrameBench: cannot read %s\n", play.c_str());
        return -1.0;
    }
    std::error_code ignored;
    const std::string home =
        (std::filesystem::temp_directory_path(ignored) / ("levelframe-" + std::to_string(::getpid()))).string();
    // Held apart so that the game, which saves its record into the home folder as it closes, is gone
    // before that folder is removed.
    auto game = std::make_unique<harness::ScriptedGame>();
    if (!game->open(data, home, kSeed)) {
        std::fprintf(stderr, "LevelFrameBench: the game did not start\n");
        return -1.0;
    }
    std::vector<double> frameMs;
    double unitSum = 0.0;
    int unitMost = 0;
    std::string level;
    Clock::time_point last = Clock::now();
    game->setAfterFrame([&] {
        glFinish();
        const Clock::time_point now = Clock::now();
        if (harness::playsLastWave()) {
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            const int units = harness::livingUnitsOnField();
            unitSum += units;
            unitMost = std::max(unitMost, units);
            level = Battlefield::current()->getLevelLoader().getKeys().name;
        }
        last = Clock::now();
    });
    const bool played = game->run(script);
    game.reset();
    std::filesystem::remove_all(home, ignored);
    if (!played) {
        std::fprintf(stderr, "LevelFrameBench: the play %s did not run\n", play.c_str());
        return -1.0;
    }
    if (frameMs.empty()) {
        std::fprintf(stderr, "LevelFrameBench: the play %s never reached its level's last wave\n", play.c_str());
        return -1.0;
    }
    const double median = percentile(frameMs, 0.5);
    double sum = 0.0;
    for (double ms : frameMs) {
        sum += ms;
    }
    const double mean = sum / static_cast<double>(frameMs.size());
    std::printf("level %s, last wave: %zu frames, units on the field %.1f (at most %d)\n", level.c_str(),
                frameMs.size(), unitSum / static_cast<double>(frameMs.size()), unitMost);
    std::printf("  ms per frame (update + draw + glFinish): median %.3f, mean %.3f, 95th percentile %.3f; "
                "x budget %.3f (mean %.3f)\n",
                median, mean, percentile(frameMs, 0.95), median / kBudgetMs, mean / kBudgetMs);
    std::fflush(stdout);
    return median / kBudgetMs;
}

} // namespace

int main(int argc, char** argv) {
    std::string data = VEXHOLD_DATA_DIR;
    std::vector<std::string> plays;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fputs("usage: LevelFrameBench [--data DIR] [PLAY...]\n", stderr);
            return 2;
        } else {
            plays.push_back(arg);
        }
    }
    if (plays.empty()) {
        for (const char* name : {"1-3.play", "2-1.play"}) {
            plays.push_back(std::string(VEXHOLD_BENCH_DIR) + "/plays/" + name);
        }
    }
    std::error_code ignored;
    data = std::filesystem::absolute(data, ignored).string() + "/";
    // The game is one per process: each play runs in a child, which hands its ratio back through a pipe.
    double worst = 0.0;
    for (const std::string& play : plays) {
        std::fflush(stdout);
        int channel[2];
        if (::pipe(channel) != 0) {
            std::perror("LevelFrameBench: pipe");
            return 1;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("LevelFrameBench: fork");
            return 1;
        }
        if (child == 0) {
            ::close(channel[0]);
            const double ratio = playAndTime(data, play);
            std::fflush(stdout);
            const bool sent = ::write(channel[1], &ratio, sizeof(ratio)) == static_cast<ssize_t>(sizeof(ratio));
            std::_Exit(sent && ratio >= 0.0 ? 0 : 1);
        }
        ::close(channel[1]);
        double ratio = -1.0;
        const bool received = ::read(channel[0], &ratio, sizeof(ratio)) == static_cast<ssize_t>(sizeof(ratio));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || ratio < 0.0) {
            std::fprintf(stderr, "LevelFrameBench: the play %s failed\n", play.c_str());
            return 1;
        }
        worst = std::max(worst, ratio);
    }
    std::printf("goal: the heaviest level's frame <= %.2f of the 1/60 s budget: %.3f, %s\n", kGoal, worst,
                worst <= kGoal ? "holds" : "MISSED");
    return 0;
}
