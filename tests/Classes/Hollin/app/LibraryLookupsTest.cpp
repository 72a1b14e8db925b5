// The game's look-ups in the scene-description library: once registered, language references in
// descriptions read LanguageText and logical font names FontRegistry; the game registers them when
// it starts.
#include "app/LibraryLookups.h"

#include "GameTestData.h"
#include "LibraryHooks.h"
#include "ObjectCD.h"
#include "app/FontRegistry.h"
#include "app/Game.h"
#include "app/LanguageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the value through the library's line parser as a description would hold it, so any
// registered look-up is applied to the part after "text=".
std::string fromCDLine(const std::string& value) {
    std::string key;
    std::string read;
    EXPECT_TRUE(GK::ObjectCD::parseLine("text=" + value, key, read));
    return read;
}

TEST(LibraryLookups, DescriptionsReadTheGamesTextsAndFontsOnceRegistered) {
    LanguageText* texts = LanguageText::getInstance();
    texts->setText(3, "Start Game");
    texts->setText(0, "?");
    FontRegistry::getInstance()->registerFont("title", "DejaVuSerif.ttf", "DejaVu Serif");
    // These two reads have to come before the registration below, after which the same inputs give
    // other results.
    EXPECT_EQ(fromCDLine("@3"), "@3") << "nothing registered yet";
    EXPECT_EQ(GK::resolveFontName("title"), "title");

    registerLibraryHooks();
    // "@9" has no text and falls back to id 0, giving "?". A reference counts only at the start of
    // the value, so "a@3" stays, and "@0" is passed through unchanged although id 0 has a text.
    struct Case {
        const char* value;
        const char* read;
    } cases[] = {{"@3", "Start Game"}, {"@9", "?"}, {"a@3", "a@3"}, {"@0", "@0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fromCDLine(c.value), c.read);
    }
    // The logical name resolves to the registered family name, not to the font file.
    EXPECT_EQ(GK::resolveFontName("title"), "DejaVu Serif");
    EXPECT_EQ(GK::resolveFontName("body"), "") << "a name the registry lacks gives the empty name (the fallback font)";

    // Both registries are shared objects, so their entries are removed for the tests that follow.
    texts->clear();
    FontRegistry::getInstance()->clear();
}

TEST(LibraryLookups, TheGameRegistersThemWhenItStarts) {
    gametest::GameDataFolder data;
    data.install();
    Game game;
    // Nothing is registered by hand here: onInit has to register the look-ups and also load the
    // texts and fonts they read.
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    EXPECT_EQ(fromCDLine("@1"), "Start");
    EXPECT_EQ(GK::resolveFontName("font1"), "DejaVu Sans");
}

} // namespace
