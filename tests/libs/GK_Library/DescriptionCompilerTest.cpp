// compileDescription: CD text in, the binary description the game reads out; what it keeps for load
// time, and the texts it refuses with a logged error and no output.
#include "DescriptionCompiler.h"

#include "LogCapture.h"
#include "MemFile.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "WindowSize.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GK::TMD::Node;

// Two values here need a stage after parsing: title holds a reference that must come through
// unresolved, and half holds an expression that is both kept and evaluated. The Action comes
// before the Sprite, so the test can also see that reshaping the action leaves its sibling in
// second place.
const char* const kPanel = "<begin=Root>\n"
                           "name=panel\n"
                           "title=@5\n"
                           "half=(CONST_SW/2)\n"
                           "<begin=Action>\n"
                           "name=slide\n"
                           "action_type=move\n"
                           "duration=2\n"
                           "<end>\n"
                           "<begin=Sprite>\n"
                           "name=icon\n"
                           "image=a.png\n"
                           "<end>\n"
                           "<end>\n";

// Opens the compiled bytes as an in-memory file and hands them to the game's own loader, so the
// checks are made on what a reader gets and not on the byte layout. The caller owns the tree and
// uses it after the local MemFile is gone.
std::unique_ptr<GK::TMD::Describe> readBack(const std::string& bytes) {
    GK::MemFile file;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and can't
    // be used in a function that returns one.
    EXPECT_TRUE(file.open("ui/panel.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data()));
    return std::unique_ptr<GK::TMD::Describe>(GK::loadTMD(file, "ui/panel.TMD", 0));
}

class DescriptionCompilerTest : public testing::Test {
protected:
    // The width must be set before a description is read back: with 800, (CONST_SW/2) comes out as
    // 400.
    void SetUp() override { gktest::useWindowSize(800, 480); }
    // One test points the shared file utils at a TempDir that dies with the test body, so the
    // instance is purged and the next test doesn't start with that root.
    void TearDown() override { ge::GEFileUtils::purgeFileUtils(); }
};

TEST_F(DescriptionCompilerTest, ATextCompilesToTheTreeTheGameReads) {
    gktest::LogCapture log;
    // Starts out non-empty on purpose. If the compiler appended, the first four bytes would be
    // "earl" and the comparison with "TMD " below would fail.
    std::string bytes = "earlier bytes";
    ASSERT_TRUE(GK::compileDescription(kPanel, "ui/panel.cd", bytes)) << log.all();
    EXPECT_TRUE(log.entries().empty()) << log.all();
    ASSERT_GE(bytes.size(), 132u);
    EXPECT_EQ(bytes.compare(0, 4, "TMD "), 0) << "the output replaces what the string held";

    std::unique_ptr<GK::TMD::Describe> describe = readBack(bytes);
    // Must be an ASSERT, since the lines below dereference the tree.
    ASSERT_NE(describe, nullptr);
    Node* root = describe->getRoot();
    EXPECT_EQ(root->getType(), "Root");
    EXPECT_EQ(root->getName(), "panel");
    EXPECT_EQ(root->findAttribute("title")->value, "@5") << "a language reference is kept for load time";
    EXPECT_EQ(root->findAttribute("half")->expression, "(CONST_SW/2)") << "an expression is kept";
    EXPECT_EQ(root->findAttribute("half")->value, "400") << "and evaluated when the file is read";

    ASSERT_EQ(root->getChildren().size(), 2u);
    const Node& action = *root->getChildren()[0];
    EXPECT_EQ(action.getType(), "Action");
    // In the text, action_type=move is an attribute of the Action. In the tree it has become the
    // type of a single child, and duration=2 is found on that child.
    ASSERT_EQ(action.getChildren().size(), 1u) << "the action is reshaped: its typed child carries its keys";
    EXPECT_EQ(action.getChildren()[0]->getType(), "move");
    ASSERT_NE(action.getChildren()[0]->findAttribute("duration"), nullptr);
    EXPECT_EQ(action.getChildren()[0]->findAttribute("duration")->value, "2");
    EXPECT_EQ(root->getChildren()[1]->getType(), "Sprite");
}

TEST_F(DescriptionCompilerTest, AFileIsReadThroughTheFileAccess) {
    testsupport::TempDir root;
    root.write("ui/panel.cd", kPanel);
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(root.path());
    std::string fromFile;
    ASSERT_TRUE(GK::compileDescriptionFile("ui/panel.cd", fromFile));
    std::string fromText;
    // The same path is given to both calls, so the two outputs can differ only through how the
    // text was obtained.
    ASSERT_TRUE(GK::compileDescription(kPanel, "ui/panel.cd", fromText));
    EXPECT_EQ(fromFile, fromText);

    gktest::LogCapture log;
    std::string untouched = "kept";
    // The file is missing on purpose, so the notification is switched off for this one call. The
    // setting is static and outlives the test, hence the switch back right after; an ASSERT
    // between the two could skip it.
    ge::GEFileUtils::setPopupNotify(false);
    EXPECT_FALSE(GK::compileDescriptionFile("ui/absent.cd", untouched));
    ge::GEFileUtils::setPopupNotify(true);
    EXPECT_EQ(untouched, "kept");
    EXPECT_EQ(log.countContaining("ERR", "Cannot compile the description [ui/absent.cd]"), 1u) << log.all();
}

// Each case must fail with exactly one line from the compiler itself, and where a detail is given,
// with at least one error line containing it. The output string must keep its old content.
TEST_F(DescriptionCompilerTest, ABrokenTextIsRefusedLoggedAndLeavesTheOutputAlone) {
    std::string tooDeep;
    // Every one of the 250 begins gets its end below, so the text is balanced and depth is the
    // only thing wrong with it. The exact limit is not pinned here, only that 250 exceeds it.
    for (int i = 0; i < 250; ++i) {
        tooDeep += "<begin=Group>\n";
    }
    for (int i = 0; i < 250; ++i) {
        tooDeep += "<end>\n";
    }
    struct Case {
        const char* name;
        std::string text;
        const char* reason; // the compiler's own line
        const char* detail; // the line of the part that refused it; null when there is none
    } cases[] = {
        {"empty text", "", "no object could be read", nullptr},
        {"only a comment", "; nothing here\n", "no object could be read", nullptr},
        {"missing end", "<begin=Root>\nname=a\n", "no object could be read", "Lost The <end>"},
        {"line without a value", "<begin=Root>\nvalue\n<end>\n", "no object could be read", "value"},
        {"nested too deep", tooDeep, "no object could be read", "nest deeper"},
        {"action without a type", "<begin=Root>\n<begin=Action>\nname=a\n<end>\n<end>\n",
         "an action cannot be converted", "Can't found the value:[action_type]"},
        {"action typed Action", "<begin=Root>\n<begin=Action>\naction_type=Action\n<end>\n<end>\n",
         "an action cannot be converted", "Invalid action_type:[Action]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that the count of exactly one is not spoiled by the
        // errors of the cases before it.
        gktest::LogCapture log;
        std::string out = "kept";
        EXPECT_FALSE(GK::compileDescription(c.text, "ui/broken.cd", out));
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(log.countContaining("ERR", std::string("Cannot compile the description [ui/broken.cd]: ") + c.reason),
                  1u)
            << log.all();
        if (c.detail != nullptr) {
            EXPECT_GE(log.countContaining("ERR", c.detail), 1u) << log.all();
        }
    }
}

} // namespace
