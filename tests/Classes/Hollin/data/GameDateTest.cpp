// The date value: only a text that is a date and nothing else is read as one; a date inside other text
// (dashes or words around it, a dash doubled) is none, and a refused text leaves the value as it was.
#include "data/GameDate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameDate, OnlyTheWholeTextIsADate) {
    const struct Case {
        std::string text;
        bool parsed;
        int year;
        int month;
        int day;
    } cases[] = {
        {"2013-9-25", true, 2013, 9, 25},
        {"2026-12-17", true, 2026, 12, 17},
        {"0-0-0", true, 0, 0, 0},
        {"0001-02-03", true, 1, 2, 3},
        {"9999-9999-9999", true, 9999, 9999, 9999},
        // Text around the date.
        {"--2026-12-17--", false, 0, 0, 0},
        {"-2026-12-17", false, 0, 0, 0},
        {"2026-12-17-", false, 0, 0, 0},
        {"2026--12-17", false, 0, 0, 0},
        {"2026-12--17", false, 0, 0, 0},
        {"date 2026-12-17", false, 0, 0, 0},
        {"2026-12-17 ", false, 0, 0, 0},
        {" 2026-12-17", false, 0, 0, 0},
        {"2026-12-17\n", false, 0, 0, 0},
        {"2026-12-17x", false, 0, 0, 0},
        {"+2026-12-17", false, 0, 0, 0},
        {"2026-+12-17", false, 0, 0, 0},
        {std::string("2026-12-17\0", 11), false, 0, 0, 0},
        // Not three numbers of at most four digits.
        {"", false, 0, 0, 0},
        {"-", false, 0, 0, 0},
        {"--", false, 0, 0, 0},
        {"2026-12", false, 0, 0, 0},
        {"2026-12-17-1", false, 0, 0, 0},
        {"20266-12-17", false, 0, 0, 0},
        {"2026-12-0017x", false, 0, 0, 0},
        {"2026/12/17", false, 0, 0, 0},
        {"2026-1a-17", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GameDate date;
        EXPECT_EQ(date.parse(c.text), c.parsed) << testing::PrintToString(c.text);
        EXPECT_EQ(date.year, c.year) << testing::PrintToString(c.text);
        EXPECT_EQ(date.month, c.month) << testing::PrintToString(c.text);
        EXPECT_EQ(date.day, c.day) << testing::PrintToString(c.text);
        const GameDate built(c.text);
        EXPECT_EQ(built.str(), c.parsed ? date.str() : "0-0-0") << testing::PrintToString(c.text);
    }
}

TEST(GameDate, ARefusedTextLeavesTheDateAsItWas) {
    GameDate date("2013-9-25");
    for (const char* text : {"--2026-12-17--", "2026--12-17", "2026-12"}) {
        EXPECT_FALSE(date.parse(text)) << text;
        EXPECT_EQ(date.str(), "2013-9-25") << text;
    }
    EXPECT_TRUE(date.parse("2026-12-17"));
    EXPECT_EQ(date.str(), "2026-12-17");
}

} // namespace
