// Chinese lines break between words: the shipped word list holds the names of the game's tables and the
// words the issue found split (水晶 crystal, 页面 page, 视频 video, 成就 achievement), and every Chinese text
// of the language file, laid out in the labels' font at the sizes the screens use and wrapped at every
// width from three characters up to its own, splits no listed word where its line could break elsewhere
// and starts no line with closing punctuation. Without the words the same texts split them.
#include "ContentTestSupport.h"
#include "ScreenLayoutCheck.h"

#include "ObjectCD.h"
#include "app/LanguageText.h"
#include "app/LineBreakWords.h"
#include "platform/GETextRasterizer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The font sizes of the screens' wrapped texts: descriptions, hints and notices.
const int kFontSizes[] = {12, 14, 16, 18, 20};

bool isChinese(const std::string& text) {
    // Every CJK ideograph is three bytes of UTF-8 starting with 0xE4 to 0xE9.
    for (unsigned char c : text) {
        if (c >= 0xE4 && c <= 0xE9) {
            return true;
        }
    }
    return false;
}

// A text as a label shows it: "\n" a line break, the numbers and names the code puts in filled.
std::string shown(std::string text) {
    const std::pair<const char*, const char*> fills[] = {
        {"\\n", "\n"}, {"%s", "守望者布拉姆"}, {"%d", "12"}, {"%.1f", "1.5"}, {"%%", "%"}};
    for (const auto& [from, to] : fills) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::string(to).size())) {
            text.replace(at, std::string(from).size(), to);
        }
    }
    return text;
}

// Whether `name` is a run of listed words.
bool madeOfWords(const std::string& name, const std::set<std::string>& words) {
    std::vector<bool> reached(name.size() + 1, false);
    reached[0] = true;
    for (size_t from = 0; from < name.size(); ++from) {
        if (!reached[from]) {
            continue;
        }
        for (const std::string& word : words) {
            if (name.compare(from, word.size(), word) == 0) {
                reached[from + word.size()] = true;
            }
        }
    }
    return reached[name.size()];
}

class ChineseLineBreaksContentTest : public contenttest::BuiltTextsTest {
protected:
    void SetUp() override {
        BuiltTextsTest::SetUp();
        ASSERT_TRUE(LanguageText::getInstance()->setLanguage("Chinese"));
        rasterizer = ge::GETextRasterizer::sharedTextRasterizer();
        ASSERT_NE(rasterizer, nullptr);
        GK::OwnedCD config(GK::loadCDFile("cfg/game.cfg", 0));
        ASSERT_NE(config, nullptr);
        for (const auto& child : config->children) {
            if (child->type == "TTFont") {
                child->getString("font_name", font);
            }
        }
        ASSERT_FALSE(font.empty()) << "cfg/game.cfg names the labels' font";
        for (const auto& [id, text] : contenttest::languageTextsById("Chinese")) {
            if (isChinese(text)) {
                texts.push_back(shown(text));
            }
        }
        ASSERT_GT(texts.size(), 300u);
    }
    void TearDown() override {
        rasterizer->setWordsKeptWhole({});
        BuiltTextsTest::TearDown();
    }

    // The bad breaks of `text` at `size` wrapped at every width from three characters to its own.
    std::vector<std::string> badBreaksAtEveryWidth(const std::string& text, int size) const {
        std::vector<std::string> faults;
        ge::GETextLayout oneLine;
        if (!rasterizer->layoutText(text.c_str(), font.c_str(), size, 0, 0, 0x11, &oneLine)) {
            ADD_FAILURE() << text;
            return faults;
        }
        for (int width = 3 * size; width < oneLine.textWidth; width += size / 2) {
            for (const std::string& fault : screenlayout::badLineBreaks(text, font, size, width)) {
                faults.push_back(fault + " (" + std::to_string(size) + " px in " + std::to_string(width) + ")");
            }
        }
        return faults;
    }

    ge::GETextRasterizer* rasterizer = nullptr;
    std::string font;
    std::vector<std::string> texts;
};

TEST_F(ChineseLineBreaksContentTest, TheWordListHoldsTheNamesOfTheGamesTablesAndItsCommonWords) {
    std::vector<std::string> list;
    ASSERT_TRUE(LineBreakWords::read(LineBreakWords::pathFor("lang/", "Chinese"), list));
    const std::set<std::string> words(list.begin(), list.end());
    EXPECT_EQ(words.size(), list.size()) << "a word is listed twice";
    for (const char* word : {"水晶", "页面", "视频", "成就", "金币", "红石", "技能", "英雄", "要塞", "攻城槌"}) {
        EXPECT_EQ(words.count(word), 1u) << word;
    }
    // A name of the tables is kept whole, or breaks only between the words it is made of.
    const std::vector<std::string> names = contenttest::tableNames();
    ASSERT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        if (isChinese(name)) {
            EXPECT_TRUE(madeOfWords(name, words)) << name << " is not made of listed words";
        }
    }
}

TEST_F(ChineseLineBreaksContentTest, EveryChineseTextKeepsTheListedWordsWholeAtEveryWidth) {
    ASSERT_GT(LineBreakWords::lend("lang/", "Chinese"), 500u);
    size_t layouts = 0;
    for (const std::string& text : texts) {
        for (int size : kFontSizes) {
            const std::vector<std::string> faults = badBreaksAtEveryWidth(text, size);
            EXPECT_TRUE(faults.empty()) << faults.size() << " bad breaks, the first " << faults.front();
            ++layouts;
        }
    }
    EXPECT_EQ(layouts, texts.size() * std::size(kFontSizes));
}

TEST_F(ChineseLineBreaksContentTest, WithoutTheWordsTheTextsSplitTheWordsTheIssueFound) {
    rasterizer->setWordsKeptWhole({});
    std::set<std::string> split;
    for (const std::string& text : texts) {
        for (const char* word : {"水晶", "页面", "视频", "成就"}) {
            if (text.find(word) == std::string::npos) {
                continue;
            }
            for (const std::string& fault : badBreaksAtEveryWidth(text, 16)) {
                const std::string halves = std::string(word).insert(3, "|");
                if (fault.find(halves + " is split") != std::string::npos) {
                    split.insert(word);
                }
            }
        }
    }
    EXPECT_EQ(split, (std::set<std::string>{"水晶", "页面", "视频", "成就"}));
}

} // namespace
