// Every path the built content names exists in the data folder; the check itself finds what is
// missing in every kind of file that can name one.
#include "ContentPathCheck.h"
#include "ContentTestSupport.h"

#include "TMDNode.h"
#include "TMDWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Puts every problem on a line of its own for the failure messages; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(ContentPaths, EveryPathTheContentNamesExists) {
    const std::string root = std::string(VEXHOLD_DATA_DIR) + "/";
    const contenttest::PathCheckResult result = contenttest::checkNamedPaths(root);
    // An empty problem list also comes from a check that found nothing to check, so this keeps a
    // wrong or empty data folder from passing.
    EXPECT_GT(result.namedPaths, 0);
    EXPECT_TRUE(result.problems.empty()) << joined(result.problems);
}

// The level script's nodes read their files from the resource root, whatever folder the script is in.
TEST(ContentPaths, EveryFileTheFirstLevelsScriptNamesExistsFromTheResourceRoot) {
    const std::string root = std::string(VEXHOLD_DATA_DIR) + "/";
    const std::vector<std::string> named = contenttest::pathsNamedBy(root, "gate/campaign/1-1.plot");
    for (const char* expected :
         {"ui/plot/plot_dialog.TMD", "sound/typing.wav", "sound/battle_drums.wav", "ui/clock/wave_clock_normal.png",
          "ui/clock/wave_clock_click.png", "ui/clock/wave_clock_stencil.png", "tutorial/teach_first_wave.TMD",
          "gate/campaign/1-1_chief.TMD", "farmer/goblin.tmd", "farmer/orc_archer.tmd", "farmer/goblin_chief.tmd"}) {
        EXPECT_NE(std::find(named.begin(), named.end(), expected), named.end()) << "the script names " << expected;
    }
    // Joins each path to the root alone. checkNamedPaths also accepts a path found beside the
    // naming file, so a file present only in gate/campaign/ would pass there and fail here.
    for (const std::string& path : named) {
        EXPECT_TRUE(std::filesystem::is_regular_file(root + path)) << path;
    }
}

TEST(ContentPaths, TheCheckReportsWhatIsMissingInEachKindOfFile) {
    testsupport::TempDir dir;
    // Writes a file the way the data folder stores it. The property list below goes through
    // dir.write directly, because storedPlain keeps that kind unencoded.
    auto encoded = [&](const std::string& name, const std::string& text) {
        dir.write(name, contenttest::encodeAsset(text));
    };
    encoded("ui/here.png", "picture");
    // Only ui/gone.png may be reported from this text: here.png lies beside the file, ui/here.png
    // is found from the root, and walk_01.png and walking.png are a frame and its alias in
    // ui/sheet.plist. The size has no file extension, and the title, with a space inside, must not
    // count as a path.
    encoded("ui/main.gk", "<begin=Root>\n"
                          "beside=here.png\n"
                          "from_root=ui/here.png\n"
                          "frame=walk_01.png\n"
                          "alias=walking.png\n"
                          "list=ui/here.png, ui/gone.png\n"
                          "size=(CONST_SW/2)\n"
                          "title=Hello world.png\n"
                          "<end>\n");
    // The header counts as row 1, so missing.jpg is reported at row 3.
    encoded("cfg/table.csv", "id,picture\n1,ui/here.png\n2,missing.jpg\n");
    encoded("fonts/a.fnt", "info face=\"x\" size=10\ncommon lineHeight=10\npage id=0 file=\"a.png\"\n");
    dir.write("ui/sheet.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                "<key>frames</key><dict><key>walk_01.png</key><dict>"
                                "<key>aliases</key><array><string>walking.png</string></array>"
                                "</dict></dict>"
                                "<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string>"
                                "</dict></dict></plist>");
    GK::TMD::Node root;
    root.setType("Root");
    root.setValue("next", "logo/none.TMD");
    // The quoted name ends in a bracket and not in an extension, so this expression must add no
    // problem.
    root.setAttr("computed", "(\"x.png\")", 0);
    std::string tmd;
    ASSERT_TRUE(GK::TMD::writeTMD(&root, tmd));
    encoded("logo/start.TMD", tmd);

    const contenttest::PathCheckResult result = contenttest::checkNamedPaths(dir.path());
    const std::vector<std::string> expected = {
        "ui/main.gk: line 1 list: ui/gone.png",
        "cfg/table.csv: row 3: missing.jpg",
        "fonts/a.fnt: page: a.png",
        "ui/sheet.plist: textureFileName: sheet.png",
        "logo/start.TMD: Root next: logo/none.TMD",
    };
    // Sorting both lists leaves the order in which the folder is read out of the comparison.
    // Comparing them whole makes a false report fail the test just as a missed one does.
    std::vector<std::string> problems = result.problems;
    std::sort(problems.begin(), problems.end());
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(problems, sortedExpected) << joined(result.problems);
}

} // namespace
