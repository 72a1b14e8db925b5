/*
 * Checks which tags pass the log filter, how lines of the three levels are laid out, the optional
 * time and date prefixes, and where a line ends up. While a LogCapture exists it receives the
 * lines and the console stays quiet; without one, info goes to standard output, and warnings and
 * errors go to standard error. The filter and prefix settings are shared by the whole process, so
 * the fixture puts them back after each test.
 */
#include "Log.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Restores the process-wide filter state that a test changes.
class LogFilter : public testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a narrowed filter cannot swallow lines that
    // later tests expect.
    void TearDown() override {
        GK::logAllTags = true;
        GK::logEnabledModules().clear();
        GK::logEnabledTags().clear();
        GK::logShowTime = false;
        GK::logShowDate = false;
    }
};

TEST_F(LogFilter, TagPassesByModuleBeforeItsLastDotOrByWholeTag) {
    GK::logAllTags = false;
    EXPECT_FALSE(GK::isLogTagEnabled("object.maker")) << "no module or tag enabled drops every tag";
    EXPECT_TRUE(GK::isLogTagEnabled(nullptr)) << "a null tag always passes";

    GK::logEnabledModules().insert("object");
    GK::logEnabledModules().insert("net.client");
    GK::logEnabledTags().insert("main");
    struct Case {
        const char* tag;
        bool passes;
    } cases[] = {
        {"object.maker", true}, {"object.generic", true}, {"game.farmer", false}, {"main", true},  {"mainx", false},
        {"object", true},       {"net.client.tcp", true}, {"net.other", false},   {nullptr, true},
    };
    // "net.client.tcp" is cut at its last dot to "net.client", which is enabled, while "net.other"
    // becomes "net", which is not. A tag without a dot is compared whole, so "object" passes
    // through the modules, "main" through the tags, and "mainx" fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag ? c.tag : "(null)");
        EXPECT_EQ(GK::isLogTagEnabled(c.tag), c.passes);
    }

    // This switch overrides both sets, neither of which mentions "game".
    GK::logAllTags = true;
    EXPECT_TRUE(GK::isLogTagEnabled("game.farmer"));
}

TEST_F(LogFilter, DroppedLineReachesNeitherSinkNorConsole) {
    GK::logAllTags = false;
    gktest::LogCapture capture;
    GK::logError("hidden", "object.maker", "a.cpp", "f", 1);
    EXPECT_TRUE(capture.entries().empty());

    // A null tag passes even with the filter on, and leaves the brackets in the line empty.
    GK::logError("shown", nullptr, "a.cpp", "f", 2);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].line, ">>ERR:shown ([]a.cpp:2<f>)\n");
}

TEST_F(LogFilter, LinesHaveTheFormatsOfTheirLevel) {
    gktest::LogCapture capture;
    // An info line carries only tag and message; warnings and errors add the level, file, line
    // number and function.
    GK::logInfo("hello", "main", "x.cpp", "fn", 7);
    GK::logWarning("careful", "object.maker", "y.cpp", "load", 12);
    GK::logError("broken", "CSV", "z.cpp", "parseToken", 99);
    ASSERT_EQ(capture.entries().size(), 3u);
    EXPECT_EQ(capture.entries()[0].level, "INF");
    EXPECT_EQ(capture.entries()[0].line, "main: hello\n");
    EXPECT_EQ(capture.entries()[1].level, "WAR");
    EXPECT_EQ(capture.entries()[1].line, ">>WAR:careful ([object.maker]y.cpp:12<load>)\n");
    EXPECT_EQ(capture.entries()[2].level, "ERR");
    EXPECT_EQ(capture.entries()[2].line, ">>ERR:broken ([CSV]z.cpp:99<parseToken>)\n");
}

TEST_F(LogFilter, WithoutSinkInfoPrintsWarningsAndErrorsAlertOnce) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GK::logInfo("hello", "main", "x.cpp", "fn", 7);
    GK::logWarning("careful", "main", "y.cpp", "load", 12);
    // Reading a captured stream also ends its capture, so both captures are started again before
    // the error is logged.
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "main: hello\n") << "a warning is never printed to standard output";
    EXPECT_EQ(err, "[Warning] >>WAR:careful ([main]y.cpp:12<load>)\n");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GK::logError("broken", "CSV", "z.cpp", "parseToken", 99);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "[Error] >>ERR:broken ([CSV]z.cpp:99<parseToken>)\n") << "one line, once";
}

TEST_F(LogFilter, TimeAndDatePrefixTheLine) {
    gktest::LogCapture capture;
    GK::logShowTime = true;
    GK::logInfo("t", "main", "f.cpp", "fn", 1);
    GK::logShowDate = true;
    GK::logInfo("dt", "main", "f.cpp", "fn", 1);
    // Turning the time off while the date stays on covers the third combination, the date alone.
    GK::logShowTime = false;
    GK::logInfo("d", "main", "f.cpp", "fn", 1);
    ASSERT_EQ(capture.entries().size(), 3u);
    // The hour may be padded with a space, as in " 9:05:00", and the seconds pattern admits a leap
    // second of 60. The whole line must match, so the prefix runs straight into the tag without a
    // space.
    EXPECT_TRUE(std::regex_match(capture.entries()[0].line, std::regex("[ 12][0-9]:[0-5][0-9]:[0-6][0-9]main: t\n")))
        << capture.entries()[0].line;
    EXPECT_TRUE(
        std::regex_match(capture.entries()[1].line,
                         std::regex("[0-9]{4}-[01][0-9]-[0-3][0-9] [ 12][0-9]:[0-5][0-9]:[0-6][0-9]main: dt\n")))
        << capture.entries()[1].line;
    EXPECT_TRUE(std::regex_match(capture.entries()[2].line, std::regex("[0-9]{4}-[01][0-9]-[0-3][0-9]main: d\n")))
        << capture.entries()[2].line;
}

TEST_F(LogFilter, RemovingTheSinkRestoresConsoleOutput) {
    {
        // The sink lasts only as long as this object, so the closing brace is what brings console
        // output back.
        gktest::LogCapture capture;
        testing::internal::CaptureStdout();
        GK::logInfo("captured", "main", "f.cpp", "fn", 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(capture.entries().size(), 1u);
    }
    testing::internal::CaptureStdout();
    GK::logInfo("printed", "main", "f.cpp", "fn", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "main: printed\n");
}

} // namespace
