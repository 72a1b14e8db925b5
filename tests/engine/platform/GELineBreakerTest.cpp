/*
 * Tests how GELineBreaker splits a paragraph into lines for a box of a given width. The wrap()
 * helper turns UTF-8 text into code points, gives each a fixed advance, calls breakParagraph and
 * joins the resulting ranges with "|", so an expected layout can be read as one string. Words set
 * through setWords are kept whole where they fit; the last test looks separately at the two
 * questions behind a break, whether the characters allow it and whether it falls inside a word.
 */
#include "platform/GELineBreaker.h"

#include "TestSupport.h"
#include "base/GEString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ge::GELineBreaker;

namespace {

// Every character is 10 pixels wide and a space 4, so that a box of 40 holds four characters.
constexpr int kCharacter = 10;
constexpr int kSpace = 4;

std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> characters;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        uint32_t c = 0;
        // geDecodeUtf8 moves `at` past the character it read, which is why the loop has no step of
        // its own.
        EXPECT_TRUE(ge::geDecodeUtf8(bytes, text.size(), at, c)) << text;
        characters.push_back(c);
    }
    return characters;
}

// Takes a half-open range: `end` is the index after the last character, in code points and not in
// bytes.
std::string encode(const std::vector<uint32_t>& characters, size_t begin, size_t end) {
    std::string text;
    for (size_t i = begin; i < end; ++i) {
        text += testsupport::utf8(characters[i]);
    }
    return text;
}

// The lines of `text` in a box `boxWidth` wide, joined by "|".
std::string wrap(const GELineBreaker& breaker, const std::string& text, int boxWidth,
                 std::vector<GELineBreaker::Line>* out = nullptr) {
    const std::vector<uint32_t> characters = decode(text);
    std::vector<int> advances;
    for (uint32_t c : characters) {
        advances.push_back(c == ' ' ? kSpace : kCharacter);
    }
    const std::vector<GELineBreaker::Line> lines =
        breaker.breakParagraph(characters.data(), advances.data(), characters.size(), boxWidth);
    std::string joined;
    for (size_t n = 0; n < lines.size(); ++n) {
        // The text is rebuilt from the line's own range, so spaces the breaker leaves out at a
        // break are missing here too.
        joined += (n == 0 ? "" : "|") + encode(characters, lines[n].begin, lines[n].end);
    }
    if (out != nullptr) {
        *out = lines;
    }
    return joined;
}

} // namespace

TEST(GELineBreaker, BreaksAtSpacesPunctuationAndBetweenCharactersButNotInsideWordsKeptWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        const char* text;
        int boxWidth;
        const char* lines;
    };
    // Widths add up from the two constants: "hello" and a space take 54, so a "w" would reach 64
    // and miss a box of 60. A phrase break must not cost a line: 12 characters in a box of 8 need
    // two lines either way, so breaking after the fifth is fine, but in a box of 6 the remaining 7
    // would need a third line. A phrase that fills exactly half the box, 40 of 80, may still end
    // the line.
    const Case cases[] = {
        {"English wraps at spaces", {}, "hello world", 60, "hello|world"},
        {"spaces at a break vanish", {}, "hello   world", 50, "hello|world"},
        {"a word wider than the box is cut, not lost", {}, "abcdefghij", 30, "abc|def|ghi|j"},
        {"no box: one line, spaces kept", {}, "a b ", 0, "a b "},
        {"an empty paragraph is one empty line", {}, "", 40, ""},
        {"Chinese without words breaks between any characters", {}, "我们的水晶很多", 40, "我们的水|晶很多"},
        {"a word kept whole moves to the next line", {"水晶"}, "我们的水晶很多", 40, "我们的|水晶很多"},
        {"words that overlap are all kept whole", {"金币", "币值"}, "甲乙金币值", 40, "甲乙|金币值"},
        {"a word wider than the box is split as late as it fits", {"攻城槌"}, "攻城槌", 20, "攻城|槌"},
        {"a word that starts the line and overflows is split", {"攻城槌"}, "攻城槌来了", 20, "攻城|槌来|了"},
        {"a word is kept whole after an ASCII letter", {"视频"}, "Vexhold视频", 80, "Vexhold|视频"},
        {"closing punctuation never starts a line", {}, "你好世界，中文", 40, "你好世|界，中文"},
        {"closing punctuation never starts a line, with words", {"世界"}, "你好世界，中文", 40, "你好|世界，|中文"},
        {"opening punctuation never ends a line", {}, "他说「水晶」", 40, "他说「水|晶」"},
        {"opening punctuation goes with the word kept whole", {"水晶"}, "他说「水晶」", 40, "他说|「水晶」"},
        {"a cut carries the character before closing punctuation", {}, "abc,def", 30, "ab|c,d|ef"},
        {"a phrase ends the line when that costs no line",
         {},
         "点击卡牌，赢得背后的奖励",
         80,
         "点击卡牌，|赢得背后的奖励"},
        {"a phrase after a space ends the line when that costs no line",
         {},
         "敌人来了 快去建造防御工事",
         80,
         "敌人来了|快去建造防御工事"},
        {"no phrase break that adds a line", {}, "甲乙丙丁，戊己庚辛壬癸子", 60, "甲乙丙丁，戊|己庚辛壬癸子"},
        {"no phrase break that leaves less than half the box",
         {},
         "好，这是一个很长的句子",
         80,
         "好，这是一个很长|的句子"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": \"" << c.text << "\" in " << c.boxWidth);
        GELineBreaker breaker;
        breaker.setWords(c.words);
        std::vector<GELineBreaker::Line> lines;
        EXPECT_EQ(wrap(breaker, c.text, c.boxWidth, &lines), c.lines);
        for (const GELineBreaker::Line& line : lines) {
            EXPECT_LE(line.begin, line.end);
            if (c.boxWidth > 0 && line.end - line.begin > 1) {
                EXPECT_LE(line.width, c.boxWidth) << "only a single character may be wider than the box";
            }
        }
    }
}

TEST(GELineBreaker, KeepsWholeOnlyWordsOfTwoToSixteenPrintableCharacters) {
    GELineBreaker breaker;
    // The skipped entries are the repeated word, the single character, the empty string, those
    // with a space or a tab, the two that are not valid UTF-8, the 17 letters and the one holding
    // U+3000, the wide ideographic space.
    breaker.setWords({"水晶", "水晶", "页面", "水", "", "a b", "tab\tbed", "\xE6\xB0", "\xFF\xFE", std::string(16, 'x'),
                      std::string(17, 'y'), "视\xE3\x80\x80频"});
    EXPECT_EQ(breaker.wordCount(), 3u) << "水晶 once, 页面 and sixteen x";
    EXPECT_EQ(wrap(breaker, "看水晶页面", 20), "看|水晶|页面");
    EXPECT_EQ(wrap(breaker, "视频视频", 30), "视频视|频") << "a word with a space in it was skipped";

    // Words are replaced, not added to.
    breaker.setWords({"视频"});
    EXPECT_EQ(breaker.wordCount(), 1u);
    // Once the old words are gone, the same text in the same box fills two characters to a line
    // and cuts through 水晶.
    EXPECT_EQ(wrap(breaker, "看水晶页面", 20), "看水|晶页|面");
    breaker.setWords({});
    EXPECT_EQ(breaker.wordCount(), 0u);
}

TEST(GELineBreaker, TellsWhereALineMayBreakAndWhichPlacesLieInsideWords) {
    GELineBreaker breaker;
    breaker.setWords({"水晶", "成就"});
    const std::vector<uint32_t> text = decode("看水晶，成就 ok");
    // Entry i stands for the gap before character i, with one more for the end of the text, so 9
    // characters give 10 entries. Only the gaps within 水晶 and 成就, at 2 and 5, are true.
    const std::vector<bool> inside = breaker.placesInsideWords(text.data(), text.size());
    ASSERT_EQ(inside.size(), text.size() + 1);
    const std::vector<bool> expectedInside = {false, false, true, false, false, true, false, false, false, false};
    EXPECT_EQ(inside, expectedInside);
    struct Case {
        size_t place;
        bool mayBreak;
    };
    // 看|水 yes, 水|晶 and 成|就 yes (words aside), 晶|， no, ，|成 yes, 就|space no, space|o yes, o|k no;
    // never at either end.
    const Case cases[] = {{0, false}, {1, true},  {2, true}, {3, false}, {4, true},
                          {5, true},  {6, false}, {7, true}, {8, false}, {9, false}};
    for (const Case& c : cases) {
        // This static call knows no word list, so it allows places 2 and 5, which
        // placesInsideWords marks. Keeping words whole takes both answers together.
        EXPECT_EQ(GELineBreaker::mayBreakBefore(text.data(), text.size(), c.place), c.mayBreak) << "place " << c.place;
    }
}
