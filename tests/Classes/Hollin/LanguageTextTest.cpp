/*
 * Checks how a text id is read from an @ reference and how the shared text table answers for ids
 * it lacks.
 */
#include "LanguageText.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageText, ParseTextId) {
    // Digits count up to the first other character, so "@12abc" gives 12; without a leading @ and
    // a digit right after it, the id is 0.
    struct Case {
        const char* text;
        unsigned id;
    } cases[] = {{"@3", 3}, {"@12abc", 12}, {"@0", 0}, {"@", 0}, {"@x", 0}, {"@-4", 0}, {"3", 0}, {"", 0}, {"a@3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LanguageText::parseTextId(c.text), c.id);
    }
}

TEST(LanguageText, MissingIdsFallBackToTheTextOfIdZero) {
    LanguageText* texts = LanguageText::getInstance();
    EXPECT_EQ(texts, LanguageText::getInstance());
    EXPECT_EQ(texts->getText(7), "");
    texts->setText(7, "Seven");
    texts->setText(0, "?");
    EXPECT_EQ(texts->getText(7), "Seven");
    EXPECT_EQ(texts->getText(8), "?");
    texts->clear();
    EXPECT_EQ(texts->getText(7), "");
}

} // namespace
