/*
 * Exercises the CD text parser, the attribute reads on its trees, the path cache and the directory
 * rules, with the log checked alongside the results. Most tests turn a literal text into a
 * caller-owned tree through parse(); those about caching and directories write files below a
 * temporary resource root and load them by path. Parsing, language lookup and path handling lean
 * on process-wide state, so the fixture sets up the root, text table and window size first and
 * drops the cache and file utilities afterwards. The last test needs none of this, as it splits
 * single lines.
 */
#include "ObjectCD.h"

#include "Expression.h"
#include "LogCapture.h"
#include "LookupTables.h"
#include "MemFile.h"
#include "TestSupport.h"
#include "WindowSize.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

using Tree = GK::OwnedCD;

// Parses `text` as the CD text of `path`, without the cache.
Tree parse(const std::string& text, const char* path = "ui/test.gk") {
    // The in-memory file is given the path as well as the bytes, because errors and directories in
    // the tree are derived from it. EXPECT is used since gtest's ASSERT macros cannot sit in a
    // function that returns a value. The caller owns the result, which is null when the text holds
    // no object or an error.
    GK::MemFile file;
    EXPECT_TRUE(file.open(path, GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 512, text.data()));
    return Tree(GK::loadCD(file, path, 0));
}

class ObjectCDFile : public testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before a text is parsed, because @3 is replaced during parsing and
        // not when the attribute is read.
        m_texts.set(3, "Start Game");
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_root.path());
        // The width feeds CONST_SW: with 800, (CONST_SW/2) reads as 400 and (CONST_SW/3) as
        // 266.667.
        gktest::useWindowSize(800, 480);
    }
    void TearDown() override {
        GK::clearCDCache();
        ge::GEFileUtils::purgeFileUtils();
    }
    testsupport::TempDir m_root;
    gktest::TextTable m_texts;
};

TEST_F(ObjectCDFile, AttributeLinesAndTheirReads) {
    // A semicolon opens a note only at the start of a line or after a blank. In the tip line
    // "heal;" therefore stays in the value, while " ; and a note" is cut off.
    Tree tree = parse("; a scene\n"
                      "<begin=Scene>\n"
                      "  size = 3 ; note\n"
                      "a=b=c\n"
                      "tip=Priests heal; mages burn ; and a note\n"
                      "\ttitle=@3\n"
                      "zero=@0\n"
                      "letter=@x\n"
                      "empty=\n"
                      "mixed=12abc\n"
                      "word=abc\n"
                      "f=2.5e1\n"
                      "off=0\n"
                      "no=no\n"
                      "yes=false\n"
                      "x=(CONST_SW/2)\n"
                      "third=(CONST_SW/3)\n"
                      "big=300\n"
                      "dup=1\n"
                      "dup=2\n"
                      "<end>\n");
    ASSERT_NE(tree, nullptr);
    const GK::ObjectCD& cd = *tree;
    EXPECT_TRUE(cd.isType("Scene"));
    std::string text;
    EXPECT_FALSE(cd.getString("size", text)) << "the key keeps its trailing blank";
    ASSERT_TRUE(cd.getString("size ", text));
    EXPECT_EQ(text, "3");

    // Of the three @ values only @3 names a text in the table; @0 and @x come back as written. For
    // a repeated key the last line wins, so dup reads 2.
    struct StringCase {
        const char* key;
        const char* value;
    } strings[] = {{"a", "b=c"},   {"title", "Start Game"},
                   {"zero", "@0"}, {"letter", "@x"},
                   {"empty", ""},  {"x", "400"},
                   {"dup", "2"},   {"tip", "Priests heal; mages burn"}};
    for (const StringCase& c : strings) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(cd.getString(c.key, text));
        EXPECT_EQ(text, c.value);
    }

    // Both start at -1 so that the failing reads can be seen to leave the caller's variable alone.
    int i = -1;
    float f = -1.0f;
    EXPECT_FALSE(cd.getInt("empty", &i));
    EXPECT_FALSE(cd.getFloat("empty", &f));
    EXPECT_FALSE(cd.getInt("missing", &i));
    EXPECT_EQ(i, -1);
    EXPECT_EQ(f, -1.0f);
    // Number reads take the leading digits and ignore the rest: 12abc gives 12. A word without
    // digits still counts as a successful read and gives 0; only an empty or missing value fails.
    ASSERT_TRUE(cd.getInt("mixed", &i));
    EXPECT_EQ(i, 12);
    ASSERT_TRUE(cd.getIntValue("word", &i));
    EXPECT_EQ(i, 0);
    ASSERT_TRUE(cd.getFloat("f", &f));
    EXPECT_FLOAT_EQ(f, 25.0f);
    ASSERT_TRUE(cd.getInt("x", &i));
    EXPECT_EQ(i, 400);
    // A char read keeps just the low byte: 300 is 256 + 44, so 44 is left.
    char ch = 0;
    ASSERT_TRUE(cd.getChar("big", &ch));
    EXPECT_EQ(static_cast<unsigned char>(ch), 300 & 0xff);

    // Here 0 and false read as false, while no, the empty value and 12abc read as true. Unlike
    // getInt, getBool succeeds on an empty value.
    struct BoolCase {
        const char* key;
        bool value;
    } bools[] = {{"off", false}, {"yes", false}, {"no", true}, {"empty", true}, {"mixed", true}};
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.key);
        // Starts at the opposite of the expected value, so a read that succeeds without writing is
        // noticed.
        bool b = !c.value;
        ASSERT_TRUE(cd.getBool(c.key, &b));
        EXPECT_EQ(b, c.value);
    }

    gktest::LogCapture capture;
    i = -1;
    EXPECT_FALSE(cd.getInt("third", &i)) << "a fraction read as an integer fails";
    EXPECT_EQ(i, -1);
    EXPECT_EQ(capture.countContaining("ERR", "[object.maker]"), 1u);
    ASSERT_TRUE(cd.getFloat("third", &f));
    EXPECT_NEAR(f, 266.667f, 1e-3f);
}

TEST_F(ObjectCDFile, ExpressionsAreEvaluatedOnEveryRead) {
    // The constant is defined only after parsing, so the tree has to keep the expression as text.
    // The same attribute then gives 10 * 2 = 20 and, once the constant is redefined, 30 * 2 = 60.
    Tree tree = parse("<begin=Label>\nw=(CABINET_SW*2)\n<end>\n");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(GK::defineExpressionConstant("CABINET_SW", 10.0));
    int w = 0;
    ASSERT_TRUE(tree->getInt("w", &w));
    EXPECT_EQ(w, 20);
    ASSERT_TRUE(GK::defineExpressionConstant("CABINET_SW", 30.0));
    ASSERT_TRUE(tree->getInt("w", &w));
    EXPECT_EQ(w, 60);
}

TEST_F(ObjectCDFile, ChildrenPlacesAndGeneratedNames) {
    // The root is the first begin line; what stands before it is skipped but still counted. The
    // lines run ignored=1, end, Scene as 3, name as 4, then the blank one uncounted, which puts
    // the first Sprite at 5.
    Tree tree = parse("ignored=1\n"
                      "<end>\n"
                      "<begin=Scene>\n"
                      "name=root\n"
                      "\n"
                      "  <begin=Sprite>\n"
                      "  <end>\n"
                      "  <begin=Sprite\n"
                      "  name=named\n"
                      "  <end>\n"
                      "<end>\n"
                      "<begin=Second>\n"
                      "<end>\n");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type, "Scene");
    EXPECT_EQ(tree->line, 3) << "blank lines are not counted";
    EXPECT_EQ(tree->file, "ui/test.gk");
    EXPECT_EQ(tree->directory, "/ui/");
    ASSERT_EQ(tree->children.size(), 2u);
    EXPECT_EQ(tree->children[0]->type, "Sprite");
    EXPECT_EQ(tree->children[0]->line, 5);
    // Expecting number 0 requires the shared counter to stand at zero when this test starts. Named
    // objects use up no number, and neither does Second behind the root's end, so the next unnamed
    // object gets 1.
    EXPECT_EQ(tree->children[0]->attributes.at("name"), "_Object_0");
    EXPECT_EQ(tree->children[1]->type, "Sprit") << "a begin line without '>' loses its last letter";
    EXPECT_EQ(tree->children[1]->attributes.at("name"), "named");
    EXPECT_EQ(tree->attributes.at("name"), "root");

    Tree next = parse("<begin=A>\n<end>\n");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->attributes.at("name"), "_Object_1") << "the counter runs across texts";
}

TEST_F(ObjectCDFile, WarningsForTextBeforeTheFirstObject) {
    gktest::LogCapture capture;
    // One skipped line has an equals sign and the other has none; each gives a warning and neither
    // stops the parse.
    Tree tree = parse("a=1\nstray\n<begin=A>\n<end>\n");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(capture.countContaining("WAR", ">>WAR:Some attribute will be pass! ([object.maker]"), 2u)
        << capture.all();
    EXPECT_EQ(capture.count("ERR"), 0u);
}

TEST_F(ObjectCDFile, ErrorsDeleteTheTreeWithOneErrorPerLevel) {
    struct Case {
        const char* text;
        std::vector<std::string> messages; // in order; each "Line:[n]\nMsg:\"m\""
    } cases[] = {
        {"<begin=Scene>\n  <begin=Layer>\n\n    <begin=Sprite>\n    x=1\n",
         {"Line:[4]\nMsg:\" Lost The <end> \"", "Line:[4]\nMsg:\"Sprite\"", "Line:[4]\nMsg:\"Layer\""}},
        {"<begin=Scene>\n  <begin=Layer>\n    broken line ; c\n  <end>\n<end>\n",
         {"Line:[3]\nMsg:\"broken line \"", "Line:[3]\nMsg:\"Layer\""}},
        {"<begin=Scene>\nx=1\n", {"Line:[2]\nMsg:\" Lost The <end> \""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gktest::LogCapture capture;
        EXPECT_EQ(parse(c.text), nullptr);
        ASSERT_EQ(capture.count("ERR"), c.messages.size()) << capture.all();
        for (size_t i = 0; i < c.messages.size(); ++i) {
            const std::string& line = capture.entries()[i].line;
            // Only the start of the entry is compared, since the source position after the maker
            // tag changes with the parser's code.
            EXPECT_EQ(line.find(">>ERR:\nFile:[ui/test.gk]\n" + c.messages[i] + "\n\n\n ([object.maker]"), 0u) << line;
            EXPECT_NE(line.find("<_loadCD>)"), std::string::npos) << line;
        }
    }
    // Null alone does not tell a caller that parsing failed: a text without objects gives it too,
    // but logs nothing.
    gktest::LogCapture quiet;
    EXPECT_EQ(parse(""), nullptr);
    EXPECT_EQ(parse("\n\n; only comments\n"), nullptr);
    EXPECT_EQ(quiet.count("ERR"), 0u) << "an empty text is no error";
}

TEST_F(ObjectCDFile, DeepNestingFailsInsteadOfExhaustingTheStack) {
    // One hundred thousand begin lines and no end. The parser must give up at some depth, and the
    // test demands only two errors so that it does not depend on where that limit lies.
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "<begin=N>\n";
    }
    gktest::LogCapture capture;
    EXPECT_EQ(parse(text), nullptr);
    EXPECT_GE(capture.count("ERR"), 2u);
}

TEST_F(ObjectCDFile, CacheSharesTreesPerPathAndFreesThemOnClear) {
    m_root.write("cfg/game.cfg", "<begin=Config>\nlanguage=en\n<end>\n");
    // With 1 the cache keeps ownership, so the pointer stays raw and must not be freed here. With
    // 0, as below, each call builds a new tree for the caller to free, even while the path is
    // cached.
    GK::ObjectCD* first = GK::loadCDFile("cfg/game.cfg", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GK::loadCDFile("cfg/game.cfg", 1), first);
    EXPECT_EQ(GK::getCDFromCache("cfg/game.cfg"), first);

    Tree own1(GK::loadCDFile("cfg/game.cfg", 0));
    Tree own2(GK::loadCDFile("cfg/game.cfg", 0));
    ASSERT_NE(own1, nullptr);
    ASSERT_NE(own2, nullptr);
    EXPECT_NE(own1.get(), own2.get());
    EXPECT_NE(own1.get(), first);

    gktest::LogCapture capture;
    // A path already in the cache is refused and the cache does not take the object, so the caller
    // still has to free it.
    GK::ObjectCD* duplicate = new GK::ObjectCD;
    EXPECT_FALSE(GK::addCDToCache("cfg/game.cfg", duplicate));
    GK::freeCD(duplicate);
    EXPECT_EQ(capture.countContaining("ERR", "Object CD already in Cache! cfg/game.cfg"), 1u);
    EXPECT_EQ(GK::getCDFromCache("cfg/game.cfg"), first);

    // This frees the tree behind first, which must not be used from here on.
    GK::clearCDCache();
    EXPECT_EQ(GK::getCDFromCache("cfg/game.cfg"), nullptr);

    // The setting is static and not part of the fixture, so it is put back by hand below. A failed
    // load must leave no entry under its path.
    ge::GEFileUtils::setPopupNotify(false);
    EXPECT_EQ(GK::loadCDFile("cfg/missing.cfg", 1), nullptr);
    EXPECT_EQ(GK::getCDFromCache("cfg/missing.cfg"), nullptr);
    ge::GEFileUtils::setPopupNotify(true);
}

TEST_F(ObjectCDFile, LanguageTextIsSubstitutedOnceWhileParsing) {
    m_root.write("ui/menu.gk", "<begin=Label>\ntext=@3\n<end>\n");
    GK::ObjectCD* cached = GK::loadCDFile("ui/menu.gk", 1);
    ASSERT_NE(cached, nullptr);
    // Changing the table does not touch trees that are already parsed, in contrast to expression
    // constants. A language switch shows only after the cache is cleared and the file parsed
    // again.
    m_texts.set(3, "Commencer");
    std::string text;
    ASSERT_TRUE(cached->getString("text", text));
    EXPECT_EQ(text, "Start Game") << "a parsed tree keeps the texts of its language";
    GK::clearCDCache();
    cached = GK::loadCDFile("ui/menu.gk", 1);
    ASSERT_NE(cached, nullptr);
    ASSERT_TRUE(cached->getString("text", text));
    EXPECT_EQ(text, "Commencer");
}

TEST_F(ObjectCDFile, DirectoriesComeFromTheResourceRootNotTheWorkingDirectory) {
    char old[1024];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    testsupport::TempDir elsewhere;
    // The working directory belongs to the whole process, so it is moved away from the root for
    // the checks and restored before the temporary directory goes out of scope.
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);

    m_root.write("ui/hud/main.gk", "<begin=Scene>\n<begin=Sprite>\nimage=../img/a.png\n<end>\n<end>\n");
    Tree tree(GK::loadCDFile("ui/hud/main.gk", 0));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->directory, "/ui/hud/");
    EXPECT_EQ(tree->children[0]->directory, "/ui/hud/");
    std::string image;
    ASSERT_TRUE(tree->children[0]->getString("image", image));
    std::string resolved;
    // The image path is joined to the directory of its object: /ui/hud/ with ../img/a.png becomes
    // ui/img/a.png, without the leading slash.
    GK::ObjectCD::resolvePath(resolved, tree->children[0].get(), image);
    EXPECT_EQ(resolved, "ui/img/a.png");

    // Directories start and end with a slash and are relative to the root. A leading ./ is
    // dropped, backslashes become slashes and the root's own prefix is removed, while an absolute
    // path elsewhere keeps its full directory.
    struct Case {
        std::string path;
        std::string directory;
    } cases[] = {
        {"main.gk", "/"},
        {"./ui/a.gk", "/ui/"},
        {"/ui/a.gk", "/ui/"},
        {"ui\\win\\a.gk", "/ui/win/"},
        {m_root.path() + "cfg/game.cfg", "/cfg/"},
        {"/outside/of/root/a.gk", "/outside/of/root/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GK::_getRealPath(c.path.c_str()), c.directory);
    }
    ASSERT_EQ(chdir(old), 0);

    gktest::LogCapture capture;
    EXPECT_EQ(GK::_getRealPath(""), "");
    EXPECT_EQ(GK::_getRealPath(std::string(1024, 'p').c_str()), "");
    EXPECT_EQ(capture.countContaining("ERR", "The FilePath Is Too Long OR Empty!!!"), 2u);

    // The variable still holds the earlier image path, so the empty result shows that a failure
    // clears it.
    GK::ObjectCD::resolvePath(resolved, tree.get(), std::string(1100, 'a'));
    EXPECT_EQ(resolved, "") << "a path that cannot be normalised resolves to nothing";
    EXPECT_EQ(capture.countContaining("ERR", "Cannot resolve the path"), 1u);
}

TEST_F(ObjectCDFile, AssignCopiesDeeply) {
    Tree tree = parse("<begin=Action>\nk=v\n<begin=Child>\n<begin=Grandchild>\n<end>\n<end>\n<end>\n");
    ASSERT_NE(tree, nullptr);
    GK::ObjectCD copy;
    copy.assign(*tree);
    // The source is destroyed before the copy is read, so children shared between the two would
    // show up as use of freed memory.
    tree.reset();
    EXPECT_EQ(copy.type, "Action");
    EXPECT_EQ(copy.attributes.at("k"), "v");
    EXPECT_EQ(copy.file, "ui/test.gk");
    ASSERT_EQ(copy.children.size(), 1u);
    ASSERT_EQ(copy.children[0]->children.size(), 1u);
    EXPECT_EQ(copy.children[0]->children[0]->type, "Grandchild");
}

// The value is trimmed at both ends, but the key keeps its trailing blank. Notes are cut before
// the equals sign is sought, so "a ;b=c" has none left and fails, whereas "x=1;y=2" keeps its
// semicolon because no blank precedes it. A failing line leaves both outputs at "old".
TEST(ObjectCDParseLine, SplitsAtTheFirstEqualsSign) {
    struct Case {
        const char* line;
        bool ok;
        const char* key;
        const char* value;
    } cases[] = {
        {"size = 3", true, "size ", "3"},
        {"a=b=c", true, "a", "b=c"},
        {"k=\tv \r", true, "k", "v"},
        {"key=", true, "key", ""},
        {"no equals", false, "", ""},
        {"; a=b", false, "", ""},
        {"a ;b=c", false, "", ""},
        {"", false, "", ""},
        {"x=1 ;y=2", true, "x", "1"},
        {"x=1;y=2", true, "x", "1;y=2"},
        {"desc=The hills smoke; something old is waking.", true, "desc", "The hills smoke; something old is waking."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string key = "old";
        std::string value = "old";
        EXPECT_EQ(GK::ObjectCD::parseLine(c.line, key, value), c.ok);
        EXPECT_EQ(key, c.ok ? c.key : "old");
        EXPECT_EQ(value, c.ok ? c.value : "old");
    }
}

} // namespace
