/*
 * Registers a font name twice, each time with a font file and a display name, and checks that the
 * later pair replaces the earlier.
 */
#include "app/FontRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(FontRegistry, ALaterEntryReplacesAnEarlierOneAndUnknownNamesGiveTheEmptyText) {
    FontRegistry* fonts = FontRegistry::getInstance();
    EXPECT_EQ(fonts->getFontName("title"), "");
    // An unknown name gives null here, while getFontName gives an empty text for it.
    EXPECT_EQ(fonts->findFont("title"), nullptr);
    EXPECT_TRUE(fonts->registerFont("title", "DejaVuSans-Bold.ttf", "DejaVu Sans Bold"));
    EXPECT_TRUE(fonts->registerFont("title", "DejaVuSerif.ttf", "DejaVu Serif"));
    EXPECT_EQ(FontRegistry::getInstance()->getFontName("title"), "DejaVu Serif");
    ASSERT_NE(fonts->findFont("title"), nullptr);
    EXPECT_EQ(fonts->findFont("title")->fontTtf, "DejaVuSerif.ttf");
    EXPECT_EQ(fonts->getFontName("Title"), "");
}

} // namespace
