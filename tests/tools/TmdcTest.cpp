// tmdc: what it keeps for load time, and the sources it refuses.
#include "../content/ContentTestSupport.h"

#include "../libs/GK_Library/WindowSize.h"
#include "MemFile.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Reads the whole compiled file and parses it from memory, passing ownership of the parsed tree to
// the caller. The bytes are declared before the MemFile opened on them, so they are destroyed
// after it.
std::unique_ptr<GK::TMD::Describe> loadCompiled(const std::string& path) {
    const std::string bytes = testsupport::readFile(path);
    GK::MemFile file;
    // An ASSERT cannot be used in a function that returns a value, so a failed open is only
    // recorded here and the load still runs; the caller checks the result for null.
    EXPECT_TRUE(file.open(path.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data()));
    return std::unique_ptr<GK::TMD::Describe>(GK::loadTMD(file, path.c_str(), 0));
}

TEST(Tmdc, KeepsLanguageReferencesAndExpressionsForLoadTime) {
    // Must come before the load: the value of "half" is worked out from the window width while
    // loading, and 800 / 2 gives the 400 expected below.
    gktest::useWindowSize(800, 480);
    testsupport::TempDir dir;
    const std::string source = dir.write("ui/panel.TMD.cd", "<begin=Root>\n"
                                                            "reference=@5\n"
                                                            "padded=@7   ; a comment\n"
                                                            "zero=@0\n"
                                                            "bare=@\n"
                                                            "word=@abc\n"
                                                            "suffix=@12abc\n"
                                                            "mail=a@5\n"
                                                            "half=(CONST_SW/2)\n"
                                                            "<end>\n");
    const std::string output = dir.path() + "ui/panel.TMD";
    std::string log;
    // A failed run ends the test here with the tool's own output, rather than going on to load a
    // file that was not made.
    ASSERT_EQ(contenttest::runTool(VEXHOLD_TMDC, {source, output}, &log), 0) << log;
    std::unique_ptr<GK::TMD::Describe> compiled = loadCompiled(output);
    ASSERT_NE(compiled, nullptr);
    GK::TMD::Node* root = compiled->getRoot();

    struct Case {
        const char* key;
        const char* expression;
        const char* value; // as loaded, before any read
    };
    // An "@" value must still be its text after loading, with no expression recorded. The spaces
    // and the comment after "@7" are gone, "@12abc" is cut to its digits, and "a@5" stays whole
    // because its "@" is not at the start. Only "half" has both an expression and a computed
    // value.
    const Case cases[] = {
        {"reference", "", "@5"}, {"padded", "", "@7"},
        {"zero", "", "@0"},      {"bare", "", "@"},
        {"word", "", "@abc"},    {"suffix", "", "@12"}, // read by the game as reference 12 either way
        {"mail", "", "a@5"},     {"half", "(CONST_SW/2)", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GK::TMD::Attribute* attribute = root->findAttribute(c.key);
        // Ends the whole test, not just this case, because the next lines dereference the pointer.
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->expression, c.expression);
        EXPECT_EQ(attribute->value, c.value);
    }
}

TEST(Tmdc, RefusesBrokenSourcesAndLeavesNoOutput) {
    struct Case {
        const char* name;
        const char* text; // null: the source does not exist
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"missing end", "<begin=Root>\nname=a\n", 1, "Lost The <end>"},
        {"line without a value", "<begin=Root>\nvalue\n<end>\n", 1, "value"},
        {"action without a type", "<begin=Root>\n<begin=Action>\nname=a\n<end>\n<end>\n", 1, "action_type"},
        {"no object", "; nothing but a comment\n", 1, "no object"},
        {"missing source", nullptr, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the file count below sees nothing left by an earlier one.
        testsupport::TempDir dir;
        // With null text the path is built but never written, which is what makes the source
        // absent.
        const std::string source = c.text ? dir.write("a.TMD.cd", c.text) : dir.path() + "absent.cd";
        const std::string output = dir.path() + "a.TMD";
        std::string log;
        EXPECT_EQ(contenttest::runTool(VEXHOLD_TMDC, {source, output}, &log), c.status);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        // The one file allowed is the source itself; where no source was written the folder must
        // stay empty.
        EXPECT_TRUE(contenttest::filesUnder(dir.path()).size() == (c.text ? 1u : 0u)) << "an output was left";
    }
    std::string usage;
    // Wrong usage has its own status, 2, apart from the 1 that a refused source gives.
    EXPECT_EQ(contenttest::runTool(VEXHOLD_TMDC, {"only-one"}, &usage), 2);
    EXPECT_NE(usage.find("usage"), std::string::npos) << usage;
}

} // namespace
