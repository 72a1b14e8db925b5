// The data folder as the build leaves it: exactly the outputs of the sources under content/, stored
// encoded or plain by kind, and generated the same way on every run.
#include "ContentTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using contenttest::Output;

std::vector<std::string> pathsOf(const std::vector<Output>& outputs) {
    std::vector<std::string> paths;
    for (const Output& output : outputs) {
        paths.push_back(output.path);
    }
    return paths;
}

TEST(ContentBuild, TheDataFolderHoldsExactlyTheOutputsOfTheSources) {
    const std::vector<std::string> expected = pathsOf(contenttest::contentOutputs());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(contenttest::filesUnder(std::string(VEXHOLD_DATA_DIR) + "/"), expected);
    EXPECT_EQ(contenttest::filesUnder(std::string(VEXHOLD_CONTENT_PLAIN_DIR) + "/"), expected);
}

TEST(ContentBuild, EncodedOutputsDecodeToThePlainBytesAndTheOthersArePlainCopies) {
    for (const contenttest::Source& source : contenttest::contentSources()) {
        for (const Output& output : source.outputs) {
            SCOPED_TRACE(output.path);
            const std::string stored = testsupport::readFile(contenttest::dataPath(output.path));
            const std::string plain = testsupport::readFile(contenttest::plainPath(output.path));
            ASSERT_FALSE(plain.empty());
            EXPECT_EQ(output.encoded, !contenttest::storedPlain(output.path));
            if (output.encoded) {
                EXPECT_NE(stored, plain) << "stored without encoding";
                EXPECT_EQ(contenttest::decodeAsset(stored), plain);
            } else {
                EXPECT_EQ(stored, plain);
            }
            if (output.tool.empty()) {
                EXPECT_EQ(plain, testsupport::readFile(contenttest::sourcePath(source.path)));
            }
        }
    }
}

TEST(ContentBuild, EveryGeneratorGivesTheSameBytesOnEveryRun) {
    testsupport::TempDir dir;
    int generated = 0;
    for (const contenttest::Source& source : contenttest::contentSources()) {
        for (const Output& output : source.outputs) {
            if (output.tool.empty()) {
                continue;
            }
            SCOPED_TRACE(output.path);
            std::string runs[2];
            for (int run = 0; run < 2; ++run) {
                const std::string path = dir.path() + "run" + std::to_string(run) + "/" + output.path;
                std::string log;
                ASSERT_EQ(contenttest::runTool(output.tool, {contenttest::sourcePath(source.path), path}, &log), 0)
                    << log;
                runs[run] = testsupport::readFile(path);
            }
            EXPECT_FALSE(runs[0].empty());
            EXPECT_EQ(runs[0], runs[1]);
            EXPECT_EQ(runs[0], testsupport::readFile(contenttest::plainPath(output.path)))
                << "differs from the build's";
            ++generated;
        }
    }
    EXPECT_GT(generated, 0);
}

} // namespace
