// The tools' batch run, as the content build calls it: one run makes every source of a list as its
// single-source run would, stores each output encoded or as it is, and a failing source is named and
// leaves nothing behind while the rest are still made.
#include "../../content/ContentTestSupport.h"

#include "AssetCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kGrid = "#.\n.x\n";
const char* const kOtherGrid = "..3\n";
const char* const kPicture = "<begin=Picture>\nwidth=3\nheight=2\n<begin=Rect>\ncolor=10,200,30\n<end>\n<end>\n";
const char* const kUnnamed = "<begin=Root>\n<begin=Child>\nkey=1\n<end>\n<end>\n";
const char* const kSheet = "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nwidth=4\nheight=4\n<begin=Rect>\n"
                           "color=1,2,3\n<end>\n<end>\n<end>\n";

// The tool that makes the content build's copies, beside the generators.
std::string assetcodecPath() {
    const std::string tmdc = VEXHOLD_TMDC;
    return tmdc.substr(0, tmdc.rfind('/') + 1) + "assetcodec";
}

std::string encoded(std::string bytes) {
    auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
    GK::encodeAssetBytes(raw, raw, bytes.size());
    return bytes;
}

// One output of a list line: the name of its plain file and data file under the folder, and its storing.
struct BatchOutput {
    std::string name;
    bool encoded;
};

std::string listLine(const testsupport::TempDir& dir, const std::string& source,
                     const std::vector<BatchOutput>& outputs) {
    std::string line = source;
    for (const BatchOutput& output : outputs) {
        line += "\t" + dir.path() + "plain/" + output.name + "\t" + dir.path() + "data/" + output.name + "\t" +
                (output.encoded ? "encoded" : "plain");
    }
    return line + "\n";
}

TEST(ContentBatch, OneRunMakesEverySourceAsItsSingleRunAndStoresEachOutput) {
    struct Case {
        const char* name;
        std::string tool;
        std::vector<std::pair<std::string, std::string>> sources; // file name, text
        std::vector<std::vector<BatchOutput>> outputs;            // per source
        bool singleRun;                                           // the tool has a single-source run to compare
    } cases[] = {
        {"artgen, a picture and a sheet of a plain list and an encoded texture",
         VEXHOLD_ARTGEN,
         {{"p.png.art", kPicture}, {"s.plist.sheet", kSheet}},
         {{{"ui/deep/p.png", true}}, {{"ui/s.plist", false}, {"ui/s.png", true}}},
         true},
        {"tmdc, each source's unnamed objects named as in a fresh process",
         VEXHOLD_TMDC,
         {{"a.TMD.cd", kUnnamed}, {"b.TMD.cd", kUnnamed}},
         {{{"a.TMD", true}}, {{"b.TMD", true}}},
         true},
        {"assetcodec copies",
         assetcodecPath(),
         {{"a.cfg", "key=1\n"}, {"b.plist", "<plist/>\n"}},
         {{{"cfg/a.cfg", true}}, {{"b.plist", false}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string list;
        for (size_t i = 0; i < c.sources.size(); ++i) {
            list += listLine(dir, dir.write("src/" + c.sources[i].first, c.sources[i].second), c.outputs[i]);
        }
        std::string log;
        ASSERT_EQ(contenttest::runTool(c.tool, {"--batch", dir.write("batch.list", list)}, &log), 0) << log;
        for (size_t i = 0; i < c.sources.size(); ++i) {
            std::vector<std::string> single{dir.path() + "src/" + c.sources[i].first};
            for (const BatchOutput& output : c.outputs[i]) {
                single.push_back(dir.path() + "single/" + output.name);
            }
            if (c.singleRun) {
                ASSERT_EQ(contenttest::runTool(c.tool, single, &log), 0) << log;
            }
            for (size_t o = 0; o < c.outputs[i].size(); ++o) {
                const BatchOutput& output = c.outputs[i][o];
                SCOPED_TRACE(output.name);
                const std::string plain = testsupport::readFile(dir.path() + "plain/" + output.name);
                ASSERT_FALSE(plain.empty());
                const std::string expected = c.singleRun ? testsupport::readFile(single[o + 1]) : c.sources[i].second;
                EXPECT_EQ(plain, expected) << "the batch gives the bytes of the single run";
                EXPECT_EQ(testsupport::readFile(dir.path() + "data/" + output.name),
                          output.encoded ? encoded(plain) : plain);
            }
        }
    }
}

TEST(ContentBatch, AFailingSourceIsNamedAndLeavesNoOutputWhileTheOthersAreMade) {
    testsupport::TempDir dir;
    const std::string bad = dir.write("b.block.grid", "..\n...\n");
    std::string list = listLine(dir, dir.write("a.block.grid", kGrid), {{"a.block", true}});
    list += listLine(dir, bad, {{"b.block", true}});
    list += listLine(dir, dir.path() + "absent.block.grid", {{"absent.block", true}});
    list += listLine(dir, dir.write("c.block.grid", kOtherGrid), {{"c.block", true}});
    // What an earlier build made of the bad source goes: the build must not keep an output of an old source.
    dir.write("plain/b.block", "old");
    dir.write("data/b.block", "old");
    std::string log;
    EXPECT_EQ(contenttest::runTool(VEXHOLD_BLOCKC, {"--batch", dir.write("batch.list", list)}, &log), 1);
    EXPECT_NE(log.find("blockc: " + bad + " not made"), std::string::npos) << log;
    EXPECT_NE(log.find("row of 3 cells"), std::string::npos) << log;
    EXPECT_NE(log.find("2 of the sources"), std::string::npos) << log;
    for (const char* gone : {"plain/b.block", "data/b.block", "plain/absent.block", "data/absent.block"}) {
        EXPECT_TRUE(testsupport::readFile(dir.path() + gone).empty()) << gone;
    }
    for (const char* made : {"data/a.block", "data/c.block"}) {
        EXPECT_FALSE(testsupport::readFile(dir.path() + made).empty()) << made;
    }
}

TEST(ContentBatch, AMalformedListLineIsRefusedWithItsPlaceAndDeletesNothing) {
    testsupport::TempDir dir;
    const std::string source = dir.write("a.block.grid", kGrid);
    const std::string kept = dir.write("kept", "x");
    // One list, one malformed line after another from line 2 on; each is named by its place.
    const std::vector<std::pair<const char*, std::string>> lines = {
        {"a source alone", source},
        {"an output without its storing", source + "\t" + kept + "\t" + kept},
        {"an unknown storing", source + "\t" + kept + "\t" + kept + "\tzipped"},
        {"an empty data path", source + "\t" + kept + "\t\tplain"},
    };
    std::string text = "\n";
    for (const auto& line : lines) {
        text += line.second + "\n";
    }
    const std::string list = dir.write("batch.list", text);
    std::string log;
    EXPECT_EQ(contenttest::runTool(VEXHOLD_BLOCKC, {"--batch", list}, &log), 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(log.find(list + ":" + std::to_string(i + 2) + ": expected"), std::string::npos)
            << lines[i].first << "\n"
            << log;
    }
    EXPECT_EQ(testsupport::readFile(kept), "x");
    EXPECT_EQ(contenttest::runTool(VEXHOLD_TMDC, {"--batch", "/nonexistent/batch.list"}, &log), 1);
    EXPECT_NE(log.find("cannot read /nonexistent/batch.list"), std::string::npos) << log;
}

} // namespace
