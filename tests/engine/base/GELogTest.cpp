/*
 * Captures the standard streams to check the exact text of the log and of the message box, which
 * writes to standard error.
 */
#include "base/GELog.h"

#include <gtest/gtest.h>

#include <string>

TEST(GELog, PrefixesEngineAndCutsOverlongMessages) {
    testing::internal::CaptureStdout();
    ge::GELog("value %d", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Engine: value 7\n");

    // The text is 100 characters over the limit, so the cut must happen.
    std::string longText(ge::kMaxLogLength + 100, 'x');
    testing::internal::CaptureStdout();
    ge::GELog("%s", longText.c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    // "Engine: " + at most kMaxLogLength - 1 characters + newline.
    EXPECT_EQ(printed.size(), 8 + static_cast<size_t>(ge::kMaxLogLength - 1) + 1);
}

TEST(GEMessageBox, PrintsTitleAndMessageWithoutBlocking) {
    testing::internal::CaptureStderr();
    ge::GEMessageBox("Get data from file(x) failed!", "Notification");
    // Null arguments print as empty text, leaving the brackets and the space.
    ge::GEMessageBox(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Notification] Get data from file(x) failed!\n[] \n");
}
