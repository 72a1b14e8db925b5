/*
 * Checks that settings text is split into trimmed names and values, and that setting names map to
 * environment variable names.
 */
#include "ServiceSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceSettings, LinesOfNameAndValue) {
    const std::map<std::string, std::string> settings =
        services::parseSettings("# comment\r\n  key = value with = sign \r\n\nnoequals\n=empty name\nkey=later\n"
                                "\tsecret=s\t\n#hidden=1\n");
    // A repeated name keeps its last value, so "key" ends as "later"; lines without "=" add
    // nothing.
    EXPECT_EQ(settings, (std::map<std::string, std::string>{{"", "empty name"}, {"key", "later"}, {"secret", "s"}}));
    EXPECT_TRUE(services::parseSettings("").empty());
}

TEST(ServiceSettings, EnvironmentNames) {
    EXPECT_EQ(services::environmentName("analytics_first_key"), "VEXHOLD_ANALYTICS_FIRST_KEY");
    EXPECT_EQ(services::environmentName("a.b-c9"), "VEXHOLD_A_B_C9");
}

} // namespace
