// The vexhold binary as a user starts it: headless runs, a launch that fails, the screenshot and the
// letterbox of a window that is not 800 x 480, and the host's option errors.
#include "AppDelegate.h"

#include "GameTestData.h"

#include "ImageFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The outcome of one run of the program, filled in by runVexhold.
struct RunResult {
    // Stays -1 unless the run ended with a normal exit. Exit statuses lie in 0 to 255, so -1 can't
    // be mistaken for one.
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs vexhold with `arguments` (already quoted where needed), its output captured in `dir`.
RunResult runVexhold(const testsupport::TempDir& dir, const std::string& arguments) {
    // The file name is appended directly, so the path of a TempDir must end in a slash.
    const std::string log = dir.path() + "vexhold.log";
    // The single quotes keep paths with spaces whole. The log redirection has to come before 2>&1:
    // in the other order, standard error would go to the test's own output and be absent from the
    // log.
    const std::string command = std::string("'") + VEXHOLD_BINARY + "' " + arguments + " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only when
    // WIFEXITED is true.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = testsupport::readFile(log);
    // A sanitizer report also exits with 1: no run may carry one, whatever its exit code.
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
    return result;
}

using Image = imagefixtures::RgbaImage;

// Red, green, blue and alpha in the form Image::at returns them. The colour is taken from
// AppDelegate, so the pixel tests follow a change of it.
const std::vector<int> kScene = {AppDelegate::kFirstSceneColor.r, AppDelegate::kFirstSceneColor.g,
                                 AppDelegate::kFirstSceneColor.b, 255};
const std::vector<int> kBar = {0, 0, 0, 255};

// The data folder exists but is empty. That counts as a launch without content and exits with 0,
// unlike a folder that is absent, which exits with 1.
TEST(Vexhold, HeadlessLaunchRunsItsFramesAndExitsZero) {
    testsupport::TempDir dir;
    RunResult run = runVexhold(dir, "--headless --frames 20 --data '" + dir.path() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("holds no game content (cfg/game.cfg): showing an empty scene"), std::string::npos)
        << run.output;
}

// The game data lacks a single key, and the message must name both that key and the file it was
// looked up in.
TEST(Vexhold, AConfigurationWithoutARequiredKeyExitsNonZeroNamingTheKey) {
    gametest::GameDataFolder data;
    data.config().remove("min_damage");
    data.writeConfig();
    testsupport::TempDir logs;
    RunResult run = runVexhold(logs, "--headless --frames 20 --data '" + data.path() + "'");
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("The game cannot start: Cannot Find The Value:[min_damage] in cfg/game.cfg"),
              std::string::npos)
        << run.output;
}

// How often `part` occurs in `text`.
size_t occurrences(const std::string& text, const std::string& part) {
    // Counts matches that do not overlap, as each search resumes behind the last match: "aa"
    // occurs once in "aaa". The part must not be empty, or the search would never advance and the
    // loop would not end.
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(Vexhold, AFailedLaunchSaysWhyOnceAndHelpSaysNothingElse) {
    gametest::GameDataFolder data;
    data.config().remove("min_damage");
    data.writeConfig();
    testsupport::TempDir logs;
    RunResult run = runVexhold(logs, "--headless --frames 20 --data '" + data.path() + "'");
    EXPECT_EQ(occurrences(run.output, "The game cannot start"), 1u) << run.output;
    EXPECT_EQ(run.output.find("\n\n"), std::string::npos) << "no blank line:\n" << run.output;
    EXPECT_EQ(run.output.find("\".\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Datafactory"), std::string::npos) << run.output;

    // The second run overwrites the log of the first, so the checks below see the help text alone.
    run = runVexhold(logs, "--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("usage: vexhold"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Datafactory"), std::string::npos) << run.output;
}

// The start screen fades in over its first frames: a picture taken then is still opaque.
TEST(Vexhold, AScreenshotDuringAFadeIsOpaque) {
    // No data option is given, so this run reads the build's data folder and shows its start
    // screen; the temporary folder only takes the log and the picture.
    testsupport::TempDir dir;
    const std::string shot = dir.path() + "fade.png";
    RunResult run = runVexhold(dir, "--headless --frames 200 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image image;
    ASSERT_TRUE(imagefixtures::readRgbaPng(shot, image));
    size_t translucent = 0;
    // Pixels are four bytes in the order RGBA, so the alpha values are at 3, 7, 11 and so on.
    for (size_t alpha = 3; alpha < image.rgba.size(); alpha += 4) {
        translucent += image.rgba[alpha] != 255 ? 1 : 0;
    }
    EXPECT_EQ(translucent, 0u);
}

TEST(Vexhold, WithoutADataOptionItReadsTheDataFolderTheBuildWrote) {
    testsupport::TempDir dir;
    RunResult run = runVexhold(dir, "--headless --frames 3");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("cannot be read"), std::string::npos) << run.output;
}

TEST(Vexhold, ALaunchWithoutItsDataFolderExitsNonZeroWithTheReason) {
    testsupport::TempDir dir;
    // Only the name is made up here; the folder is never created.
    const std::string missing = dir.path() + "no-such-data";
    RunResult run =
        runVexhold(dir, "--headless --frames 20 --screenshot '" + dir.path() + "never.png' --data '" + missing + "'");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The message shows the folder with a slash at its end, though the option was given without
    // one.
    EXPECT_NE(run.output.find("data folder \"" + missing + "/\" cannot be read"), std::string::npos) << run.output;
    EXPECT_TRUE(testsupport::readFile(dir.path() + "never.png").empty()) << "no frame is drawn for a failed launch";
}

TEST(Vexhold, TheScreenshotShowsTheFirstSceneOverTheWholeDesignArea) {
    testsupport::TempDir dir;
    const std::string shot = dir.path() + "shot.png";
    RunResult run = runVexhold(dir, "--headless --frames 3 --screenshot '" + shot + "' --data '" + dir.path() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image image;
    ASSERT_TRUE(imagefixtures::readRgbaPng(shot, image));
    // These sizes are asserted, not just expected, so that pixel (799, 479) is known to exist
    // before it is read. They are also the window size used when no option gives one.
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 480);
    for (auto corner : {std::pair<int, int>{0, 0}, {799, 0}, {0, 479}, {799, 479}, {400, 240}}) {
        SCOPED_TRACE(testing::Message() << "pixel " << corner.first << "," << corner.second);
        EXPECT_EQ(image.at(corner.first, corner.second), kScene);
    }
}

// The height decides the scale: 640 / 480 is 1.33 and 1136 / 800 is 1.42, and the smaller one
// keeps the whole design area visible. The bars are therefore at the left and right only.
TEST(Vexhold, AWiderWindowShowsTheDesignAreaCentredBetweenBars) {
    testsupport::TempDir dir;
    const std::string shot = dir.path() + "wide.png";
    RunResult run = runVexhold(dir, "--headless --window 1136x640 --frames 3 --screenshot '" + shot + "' --data '" +
                                        dir.path() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image image;
    ASSERT_TRUE(imagefixtures::readRgbaPng(shot, image));
    ASSERT_EQ(image.width, 1136);
    ASSERT_EQ(image.height, 640);
    // Scale 640 / 480: the picture is 1066.67 pixels wide at x = 34.67, drawn from pixel 34 to 1099.
    struct Case {
        int x;
        int y;
        std::vector<int> expected;
    };
    // The pairs 33/34 and 1099/1100 lie on both sides of each edge, so a shift by one pixel fails.
    // The points at y = 0 and y = 639 show that there is no bar above or below.
    const Case cases[] = {{0, 320, kBar},      {33, 0, kBar},     {34, 0, kScene},   {568, 320, kScene},
                          {1099, 639, kScene}, {1100, 639, kBar}, {1135, 320, kBar}, {600, 0, kScene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        EXPECT_EQ(image.at(c.x, c.y), c.expected);
    }
}

// The launch itself works with an empty data folder, so the exit code 1 comes from the picture,
// whose parent folder does not exist.
TEST(Vexhold, AScreenshotThatCannotBeWrittenFailsTheRun) {
    testsupport::TempDir dir;
    RunResult run = runVexhold(dir, "--headless --frames 2 --screenshot '" + dir.path() +
                                        "missing-folder/shot.png' --data '" + dir.path() + "'");
    EXPECT_EQ(run.exitCode, 1) << run.output;
}

TEST(Vexhold, OptionErrorsExitWithTheUsage) {
    testsupport::TempDir dir;
    // A size without its height, an option without its value and an unknown option. Exit code 2
    // keeps these apart from a launch that fails, which gives 1.
    for (const char* arguments : {"--window 800", "--frames", "--colour red"}) {
        SCOPED_TRACE(arguments);
        RunResult run = runVexhold(dir, arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("usage: vexhold"), std::string::npos) << run.output;
    }
}

} // namespace
