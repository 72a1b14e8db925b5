/*
 * Pins the exact results of the text, path and file helpers, mostly through tables pairing an
 * input with its expected output. Helpers that edit in place get a fresh copy per row, and several
 * outputs start with stale content so that a helper leaving them untouched is caught. Two pieces
 * of state outlive a call: the alternating formatTemp buffers and the relative path mode, which
 * its test sets back to 0.
 */
#include "StringUtils.h"

#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(StringFormat, ReturnsTheWholeTextWhateverItsLength) {
    // A 512-byte buffer would hold 511 characters and the terminator, so 511 and 512 show that
    // nothing is cut at that size.
    for (size_t length : {0u, 1u, 511u, 512u, 600u, 1024u, 5000u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'q');
        EXPECT_EQ(GK::stringFormat("%s", text.c_str()), text);
    }
    EXPECT_EQ(GK::stringFormat("%d-%s", 7, "x"), "7-x");
}

// A returned pointer keeps its text through one further call and is overwritten by the second, so
// a text needed for longer has to be copied.
TEST(FormatTemp, TwoBuffersAlternateAndTheThirdCallOverwritesTheFirst) {
    const char* first = GK::formatTemp("first %d", 1);
    const char* second = GK::formatTemp("second %d", 2);
    EXPECT_STREQ(first, "first 1");
    EXPECT_STREQ(second, "second 2");
    const char* third = GK::formatTemp("third");
    EXPECT_EQ(third, first);
    EXPECT_STREQ(first, "third");
    EXPECT_STREQ(second, "second 2");
}

// 4095 characters and the terminator make 4096 bytes; the other 905 of the 5000 are dropped.
TEST(FormatTemp, CutsLongTextsAt4095Characters) {
    std::string text(5000, 'z');
    EXPECT_EQ(std::strlen(GK::formatTemp("%s", text.c_str())), 4095u);
}

TEST(Conversions, TextToNumbersAndBooleans) {
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"12abc", 12},
                {"abc", 0},
                {"  -7", -7},
                {"+5", 5},
                {"12.7", 12},
                {"", 0},
                {"99999999999", INT_MAX},
                {"-99999999999", INT_MIN}};
    // Reading skips leading blanks, takes a sign and stops at the first character that does not
    // fit, so 12.7 gives 12. Text without digits gives 0, the same as a real zero, and numbers out
    // of range are held at the int limits.
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GK::toInt(c.text), c.value);
    }
    EXPECT_FLOAT_EQ(GK::toFloat("2.5xyz"), 2.5f);
    EXPECT_FLOAT_EQ(GK::toFloat("nothing"), 0.0f);
    EXPECT_TRUE(std::isinf(GK::toFloat("1e300"))) << "beyond float range narrows to infinity";

    struct BoolCase {
        const char* text;
        bool value;
    } bools[] = {{"false", false}, {"0", false}, {"False", true}, {"FALSE", true}, {"no", true},
                 {"", true},       {"00", true}, {"1", true},     {"off", true}};
    // In this table just the exact lower-case false and the single 0 read as false; the empty text
    // and even off count as true.
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GK::toBool(c.text), c.value);
    }

    EXPECT_EQ(GK::toString(42), "42");
    EXPECT_EQ(GK::toString(1.5f), "1.500000");
    EXPECT_EQ(GK::toString(0.5f), "0.500000");
    EXPECT_EQ(GK::toString(true), "true");
    EXPECT_EQ(GK::toString(false), "false");
}

TEST(Split, TokensBetweenDelimitersWithAndWithoutLimit) {
    struct Case {
        const char* text;
        const char* delimiters;
        // 0 means no limit. A limit of n gives at most n + 1 tokens and drops the rest: a-b-c-d
        // with 1 gives a and b. A leading delimiter uses up a split although its empty token is
        // not stored, so -a-b-c with 1 gives just a.
        unsigned maxSplits;
        std::vector<std::string> tokens;
    } cases[] = {
        {",a,,b,", ",", 0, {"a", "b"}},
        {"a-b-c-d", "-", 1, {"a", "b"}},
        {"a-b-c-d", "-", 3, {"a", "b", "c", "d"}},
        {"a b\tc", " \t", 0, {"a", "b", "c"}},
        {"2024-05-17", "-", 3, {"2024", "05", "17"}},
        {"-a-b-c", "-", 1, {"a"}},
        {"", ",", 0, {}},
        {",,,", ",", 0, {}},
        {"solo", ",", 0, {"solo"}},
        {"a-b", "-", UINT_MAX, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.maxSplits));
        std::vector<std::string> out{"stale"};
        GK::split(out, c.text, c.delimiters, c.maxSplits);
        EXPECT_EQ(out, c.tokens);
    }
}

TEST(Trim, RemovesBlanksTabsAndCarriageReturnsFromTheChosenEnds) {
    struct Case {
        const char* text;
        bool left;
        bool right;
        const char* result;
    } cases[] = {
        {" \t x y \r\t", true, true, "x y"}, {"  x  ", true, false, "x  "}, {"  x  ", false, true, "  x"},
        {" \t\r ", true, true, ""},          {"", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        GK::trim(text, c.left, c.right);
        EXPECT_EQ(text, c.result);
    }
    // Unlike trim, this helper stops at a carriage return.
    std::string text = " \t\rkey";
    GK::trimLeadingBlanks(text);
    EXPECT_EQ(text, "\rkey") << "only blanks and tabs go";
}

// A ";" opens a comment at the start of a line or after a blank or tab; inside a word or after other
// punctuation it is part of the text, so texts with a semicolon arrive whole.
TEST(Comment, SemicolonOpensACommentOnlyAtTheLineStartOrAfterABlank) {
    struct Case {
        const char* line;
        const char* kept;
    } cases[] = {
        {"; a comment line", ""},
        {"   ; an indented comment", "   "},
        {"a=b ; note", "a=b "},
        {"a=b\t;note", "a=b\t"},
        {"desc=The hills smoke; something old is waking.", "desc=The hills smoke; something old is waking."},
        {"tips=Keep moving: trolls hit hard;again", "tips=Keep moving: trolls hit hard;again"},
        {"x=1;2 ; then a note", "x=1;2 "},
        {"t=a.;b,;c!;d", "t=a.;b,;c!;d"},
        {"t=\xe5\x86\xb0;\xe7\x81\xab", "t=\xe5\x86\xb0;\xe7\x81\xab"},
        {"no comment", "no comment"},
        {"", ""},
    };
    // The blank before the semicolon stays in the result. A semicolon inside a word does not end
    // the search: "x=1;2 ; then a note" is cut at the second one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = c.line;
        GK::stripComment(text);
        EXPECT_EQ(text, c.kept);
    }
}

TEST(Paths, SplitPathExtensionAndForwardSlashes) {
    std::string file;
    std::string directory = "stale";
    // A backslash separates too, and the directory comes back with forward slashes and its final
    // slash. Without a separator the directory is emptied, and a null output is skipped.
    GK::splitPath("ui\\main.gk", &file, &directory);
    EXPECT_EQ(file, "main.gk");
    EXPECT_EQ(directory, "ui/");
    GK::splitPath("main.gk", &file, &directory);
    EXPECT_EQ(file, "main.gk");
    EXPECT_EQ(directory, "");
    GK::splitPath("a/b/", &file, nullptr);
    EXPECT_EQ(file, "");

    std::string base;
    std::string extension = "stale";
    // The dot is looked for in the whole text, directories included, and belongs to neither part.
    GK::splitExtension("dir.v2/file", &base, &extension);
    EXPECT_EQ(base, "dir");
    EXPECT_EQ(extension, "v2/file");
    GK::splitExtension("plain", &base, &extension);
    EXPECT_EQ(base, "plain");
    EXPECT_EQ(extension, "");

    std::string path = "a\\b";
    GK::toForwardSlashes(path, true);
    EXPECT_EQ(path, "a/b/");
    path.clear();
    GK::toForwardSlashes(path, true);
    EXPECT_EQ(path, "/");
}

// A ".." followed by a slash removes the directory before it, and null comes back when none is
// left: x/../../y uses up x and then has no parent. A final ".." stays as it is, and "./" is
// dropped even after a letter, so a./b becomes ab.
TEST(NormalizePath, EveryExampleAndTheRefusals) {
    struct Case {
        const char* path;
        const char* result; // null: refused
    } cases[] = {
        {"a/b/../c", "a/c"},
        {"a/../c", "c"},
        {"a/b/./../c", "a/c"},
        {"./a/./b", "a/b"},
        {"/a/b", "a/b"},
        {"a/b/..", "a/b/.."},
        {"../x", nullptr},
        {"x/../../y", nullptr},
        {"a\\b\\..\\c", "a/c"},
        {"a./b", "ab"},
        {"//a", "a"},
        {"x..//y", nullptr},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* result = GK::normalizePath(c.path);
        if (c.result == nullptr) {
            EXPECT_EQ(result, nullptr);
        } else {
            ASSERT_NE(result, nullptr);
            EXPECT_STREQ(result, c.result);
        }
    }
    EXPECT_EQ(GK::normalizePath(static_cast<const char*>(nullptr)), nullptr);
    // The longest accepted path has 1023 characters, which with a terminator makes 1024 bytes.
    EXPECT_EQ(GK::normalizePath(std::string(1024, 'a')), nullptr);
    EXPECT_NE(GK::normalizePath(std::string(1023, 'a')), nullptr);
}

TEST(ResolveRelativePath, ModeDecidesWhichPathsAreJoinedToTheBase) {
    std::string out;
    GK::setRelativePathMode(0);
    GK::resolveRelativePath(out, "picture/ui", "img/a.png");
    EXPECT_EQ(out, "img/a.png") << "mode off: only paths starting with '.' are relative";
    GK::resolveRelativePath(out, "picture/ui", "./img/a.png");
    EXPECT_EQ(out, "picture/ui/img/a.png");
    GK::resolveRelativePath(out, "picture/ui", "../bg.png");
    EXPECT_EQ(out, "picture/bg.png");

    // In mode 1 a path without a leading dot is joined too. The base loses its leading slash, and
    // its final one is not doubled.
    GK::setRelativePathMode(1);
    GK::resolveRelativePath(out, "/picture/ui/", "img/a.png");
    EXPECT_EQ(out, "picture/ui/img/a.png");
    // An empty path stays empty and does not turn into the base directory.
    GK::resolveRelativePath(out, "picture", "");
    EXPECT_EQ(out, "");

    gktest::LogCapture capture;
    out = "stale";
    GK::resolveRelativePath(out, "ui", "../../x.png");
    EXPECT_EQ(out, "") << "a path above the root resolves to nothing rather than to a wrong file";
    EXPECT_EQ(capture.countContaining("ERR", "../../x.png"), 1u);
    // The mode persists between calls, so it is set back for later tests. The checks above are all
    // EXPECT, so a failed one does not keep this line from running.
    GK::setRelativePathMode(0);
}

TEST(FileHelpers, WorkingDirectoryAndDeleteFile) {
    testsupport::TempDir dir;
    std::string path = dir.write("gone.txt", "x");
    EXPECT_TRUE(GK::deleteFile(path.c_str()));
    // The second delete reports false because the file is already gone.
    EXPECT_FALSE(GK::deleteFile(path.c_str()));
    EXPECT_FALSE(GK::deleteFile(nullptr));

    char expected[1024];
    ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
    ASSERT_NE(GK::getWorkingDirectory(), nullptr);
    EXPECT_STREQ(GK::getWorkingDirectory(), expected);
}

} // namespace
