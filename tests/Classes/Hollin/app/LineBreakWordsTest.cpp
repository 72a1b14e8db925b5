// The word lists of the languages: what a list file may hold, and the words the game lends the text
// rasteriser when it loads a language.
#include "app/LineBreakWords.h"

#include "GameTestData.h"
#include "LogCapture.h"
#include "app/Game.h"
#include "app/LanguageText.h"
#include "platform/GETextRasterizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LineBreakWords, ReadsEveryGroupOfWordsAndRefusesAListWithABadWord) {
    gametest::GameDataFolder data;
    data.install();
    // An empty word list marks a case that must be refused, and logged is then part of the
    // expected error; accepted cases leave logged unused.
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> words; // empty: refused
        const char* logged;
    };
    // In the first case "common" sorts before "names", so its three words come first although the
    // file lists them last, and the double blank makes no empty word. One bad word refuses the
    // whole list, as 水 does beside the valid 水晶. The UTF-8 case ends in a lead byte without its
    // continuation bytes.
    const Case cases[] = {
        {"groups in key order, blanks and tabs between words",
         "<begin=LineBreakWords>\nnames=布拉姆  伊尔丝\ncommon=水晶\t页面 视频\n<end>\n",
         {"水晶", "页面", "视频", "布拉姆", "伊尔丝"},
         ""},
        {"the name of the object is no group", "<begin=LineBreakWords>\nname=list\nwords=成就\n<end>\n", {"成就"}, ""},
        {"a word of one character", "<begin=LineBreakWords>\nwords=水晶 水\n<end>\n", {}, "\"水\""},
        {"a word of seventeen characters",
         "<begin=LineBreakWords>\nwords=abcdefghijklmnopq\n<end>\n",
         {},
         "abcdefghijklmnopq"},
        {"a word that is not UTF-8",
         "<begin=LineBreakWords>\nwords=\xE6\xB0\xB4\xE6\n<end>\n",
         {},
         "cannot be kept whole"},
        {"no word at all", "<begin=LineBreakWords>\nwords=\n<end>\n", {}, "holds no word"},
        {"another root", "<begin=InternalationText>\nwords=水晶\n<end>\n", {}, "no LineBreakWords root"},
        {"not a description", "水晶 页面", {}, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.writeEncoded("lang/Test.words", c.text);
        gktest::LogCapture log;
        // The entry "kept" shows both outcomes: an accepted list replaces it instead of adding to
        // it, and a refused one leaves it alone.
        std::vector<std::string> words{"kept"};
        const bool read = LineBreakWords::read("lang/Test.words", words);
        EXPECT_EQ(read, !c.words.empty()) << log.all();
        EXPECT_EQ(words, c.words.empty() ? std::vector<std::string>{"kept"} : c.words)
            << "a refused list changes nothing";
        if (!c.words.empty()) {
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        } else {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        }
    }

    // More words than a list may hold.
    std::string many = "<begin=LineBreakWords>\nwords=";
    // The loop includes the limit itself, so it writes w0 to w4096, which is 4097 words and one
    // too many. Each has two to five characters, so only their number can be the reason for the
    // refusal.
    for (size_t n = 0; n <= LineBreakWords::kMaxWords; ++n) {
        many += "w" + std::to_string(n) + " ";
    }
    data.writeEncoded("lang/Test.words", many + "\n<end>\n");
    gktest::LogCapture log;
    std::vector<std::string> words;
    EXPECT_FALSE(LineBreakWords::read("lang/Test.words", words));
    EXPECT_EQ(log.countContaining("ERR", "more than 4096 words"), 1u) << log.all();
}

TEST(LineBreakWords, TheGameLendsTheRasteriserTheWordsOfTheLanguageItLoads) {
    gametest::GameDataFolder data;
    data.install();
    // Without onInit the folder has to be set here; the word list of a language lies beside its
    // texts under the same name.
    LanguageText::getInstance()->setDirectory("lang/");
    ge::GETextRasterizer* rasterizer = ge::GETextRasterizer::sharedTextRasterizer();
    ASSERT_NE(rasterizer, nullptr);
    Game game;

    data.writeEncoded("lang/Chinese.words", "<begin=LineBreakWords>\nwords=水晶 页面 视频\n<end>\n");
    ASSERT_TRUE(game.setLanguage("Chinese", false));
    // Loading the language also hands over its word list, here the three words just written.
    EXPECT_EQ(rasterizer->wordsKeptWhole(), 3u);
    {
        gktest::LogCapture log;
        ASSERT_TRUE(game.setLanguage("English", false));
        // The three Chinese words are taken back and do not stay for the next language. A missing
        // list is normal and logs no error.
        EXPECT_EQ(rasterizer->wordsKeptWhole(), 0u) << "English has no word list";
        EXPECT_EQ(log.count("ERR"), 0u) << log.all();
    }

    // A bad list is logged and lends nothing; the language itself loads.
    data.writeEncoded("lang/Chinese.words", "<begin=LineBreakWords>\nwords=水晶 水\n<end>\n");
    gktest::LogCapture log;
    // The language loads although its list holds the one-character word 水: the texts do not depend
    // on the word list.
    ASSERT_TRUE(game.setLanguage("Chinese", false));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "Chinese");
    // The valid word 水晶 is not lent either, since a list is taken whole or not at all.
    EXPECT_EQ(rasterizer->wordsKeptWhole(), 0u);
    EXPECT_EQ(log.countContaining("ERR", "The word list of Chinese is ignored"), 1u) << log.all();
}

} // namespace
