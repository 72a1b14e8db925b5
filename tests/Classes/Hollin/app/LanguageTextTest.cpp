/*
 * Checks how texts are found by id, read from a language file and kept when a load fails, and how
 * colour roles are packed and unpacked. A load joins the directory and the language name to a
 * .lang file, and the block of that language fills the table that getText reads. LanguageText and
 * Color are single shared objects, so what one test sets stays for the next unless it is cleared
 * or loaded over.
 */
#include "app/LanguageText.h"

#include "GameTestData.h"
#include "LogCapture.h"
#include "app/Color.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageText, MissingIdsFallBackToTheTextOfIdZero) {
    LanguageText* texts = LanguageText::getInstance();
    EXPECT_EQ(texts, LanguageText::getInstance());
    // Neither id 7 nor id 0 is set yet, so the fallback itself is missing and the result is empty.
    EXPECT_EQ(texts->getText(7), "");
    texts->setText(7, "Seven");
    texts->setText(0, "?");
    EXPECT_EQ(texts->getText(7), "Seven");
    EXPECT_EQ(texts->getText(8), "?");
    texts->clear();
    // clear removes id 0 as well; otherwise this would read "?".
    EXPECT_EQ(texts->getText(7), "");
}

TEST(LanguageText, OnlyTheFirstChildOfTheLanguageIsRead) {
    gametest::GameDataFolder data;
    data.install();
    data.writeEncoded("texts/Chinese.lang", "<begin=InternalationText>\n"
                                            "<begin=English>\n@1=Start\n<end>\n"
                                            "<begin=Chinese>\n@1=开始\n@012=old\n@12=new\n@=none\n@x=zero\n<end>\n"
                                            "<begin=Chinese>\n@2=second child\n<end>\n"
                                            "@3=stray\n"
                                            "<end>\n");
    LanguageText* texts = LanguageText::getInstance();
    // The backslash is turned into a slash, so the language is read from texts/Chinese.lang.
    texts->setDirectory("texts\\");
    EXPECT_EQ(texts->getDirectory(), "texts/");
    gktest::LogCapture log;
    ASSERT_TRUE(texts->setLanguage("Chinese"));
    // The stray text is reported as an error, but the load above still succeeded.
    EXPECT_EQ(log.countContaining("ERR", "text @3 stands outside every language's block"), 1u) << log.all();
    EXPECT_EQ(texts->getText(3), "zero") << "a text outside the blocks is not read";
    EXPECT_EQ(texts->getLanguage(), "Chinese");
    EXPECT_EQ(texts->getText(1), "开始");
    EXPECT_EQ(texts->getText(12), "new") << "\"@12\" sorts after \"@012\"";
    // Both "@" and "@x" give id 0, and the later one, "zero", replaces "none". It is also the
    // fallback that ids 2 and 3 read here.
    EXPECT_EQ(texts->getText(0), "zero") << "a name without digits is id 0";
    EXPECT_EQ(texts->getText(2), "zero") << "only the first Chinese child counts";

    // load takes the name and the path separately, so Korean can be asked of a file that has no
    // block for it. That counts as success and also drops the old id 0, hence the empty text.
    ASSERT_TRUE(texts->load("Korean", data.path() + "texts/Chinese.lang"));
    EXPECT_EQ(texts->getText(1), "") << "a language without a child leaves no texts";
}

TEST(LanguageText, AFileThatFailsKeepsTheNameAndTheTexts) {
    gametest::GameDataFolder data;
    data.install();
    // The file can be read, but its root is Texts instead of InternalationText; "Missing" covers
    // the case of no file at all.
    data.writeEncoded("lang/Wrong.lang", "<begin=Texts>\n<begin=Wrong>\n@1=x\n<end>\n<end>\n");
    LanguageText* texts = LanguageText::getInstance();
    texts->setDirectory("lang");
    ASSERT_TRUE(texts->setLanguage("English"));
    for (const char* name : {"Wrong", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(texts->setLanguage(name));
        EXPECT_EQ(texts->getLanguage(), "English");
        EXPECT_EQ(texts->getText(1), "Start");
    }
}

TEST(Color, NamedRolesArePackedAndUnknownOnesRefused) {
    Color* colors = Color::getInstance();
    EXPECT_EQ(colors->getColor(Color::kCrystalsNormalColor).r, 255) << "white until set";
    // Each channel keeps its low 8 bits: 300 becomes 44 and -1 becomes 255. Red is the lowest
    // byte, then green, then blue, giving 44 + 1792 + 16711680 = 16713516.
    EXPECT_EQ(Color::pack(300, 7, -1), 44u | 7u << 8 | 255u << 16);
    colors->setColor("crystals_normal_color", Color::pack(1, 2, 3));
    const ge::geColor3B color = colors->getColor(Color::kCrystalsNormalColor);
    EXPECT_EQ(color.r, 1);
    EXPECT_EQ(color.g, 2);
    EXPECT_EQ(color.b, 3);

    gktest::LogCapture log;
    EXPECT_EQ(Color::getType("gold"), Color::kInvalidType);
    colors->setColor("gold", 0);
    // getType and setColor each look the name up and each log the failure, which makes two.
    EXPECT_EQ(log.countContaining("ERR", "invalid color type name gold"), 2u) << log.all();
    // The refused setColor stored nothing, and an invalid role reads as white.
    EXPECT_EQ(colors->getColor(Color::kInvalidType).g, 255);
}

} // namespace
