/*
 * Checks formatChecked, which fills a printf-style format only when its conversions match the
 * arguments in number and kind, and otherwise returns the format unchanged. One table of cases
 * covers each outcome; the last test goes through formatText, which first fetches the format by id
 * from the shared LanguageText table.
 */
#include "app/LanguageText.h"
#include "app/TextFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFormat, ConversionsThatFitTheArgumentsAreFormatted) {
    struct Case {
        const char* format;
        std::initializer_list<TextArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"You got %d crystals", {500}, "You got 500 crystals"},
        {"%d crystals and %d more", {500, 250}, "500 crystals and 250 more"},
        {"Bonus x%.1f", {3.0}, "Bonus x3.0"},
        {"%5.2f%%", {1.5}, " 1.50%"},
        {"100%% sure, %s", {"yes"}, "100% sure, yes"},
        {"%s keeps %% as it is", {"50%%"}, "50%% keeps % as it is"},
        {"%ld long", {7}, "7 long"},
        {"no conversion", {}, "no conversion"},
        {"%-4d|", {12}, "12  |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatChecked(c.format, c.args), c.expected);
    }
}

TEST(TextFormat, ATextThatDoesNotTakeTheArgumentsIsShownAsItStands) {
    struct Case {
        const char* format;
        std::initializer_list<TextArg> args;
    };
    const Case cases[] = {
        {"%d and %d", {1}},  {"%d", {}},  {"%d", {1, 2}},  {"%s crystals", {5}}, {"%d crystals", {"five"}},
        {"%f", {3}},         {"%n", {1}}, {"%*d", {3, 4}}, {"%1$d", {3}},        {"ends in %", {}},
        {"ends in %5", {1}}, {"%p", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatChecked(c.format, c.args), c.format);
    }
}

TEST(TextFormat, LanguageTextsAreLookedUpByIdThenChecked) {
    LanguageText* texts = LanguageText::getInstance();
    texts->setText(990001, "Thanks! %d crystals");
    EXPECT_EQ(formatText(990001, {15}), "Thanks! 15 crystals");
    // 1.5 is a double and does not fit %d, so the stored text comes back with its conversion still
    // in it.
    EXPECT_EQ(formatText(990001, {1.5}), "Thanks! %d crystals");
    // The table is a singleton, so the entry would otherwise outlive this test.
    texts->clear();
}

} // namespace
