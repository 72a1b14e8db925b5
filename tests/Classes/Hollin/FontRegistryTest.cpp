/*
 * Registers one font name twice and looks it up through the shared registry: the later entry wins,
 * and names are matched case-sensitively.
 */
#include "FontRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(FontRegistry, UnknownNamesGiveTheEmptyText) {
    FontRegistry* fonts = FontRegistry::getInstance();
    EXPECT_EQ(fonts->getFontName("title"), "");
    fonts->registerFont("title", "DejaVu Sans Bold");
    fonts->registerFont("title", "DejaVu Serif");
    EXPECT_EQ(FontRegistry::getInstance()->getFontName("title"), "DejaVu Serif");
    EXPECT_EQ(fonts->getFontName("Title"), "");
}

} // namespace
