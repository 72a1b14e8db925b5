// The data folder as the build leaves it: exactly the outputs of the sources under content/, stored
// encoded or plain by kind, and generated the same way on every run.
#include "ContentTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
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

// The build's plain copy is one run of each generator; a second run here must give the same bytes.
// The runs go four at a time, so that the check keeps pace as content grows.
TEST(ContentBuild, EveryGeneratorGivesTheSameBytesOnEveryRun) {
    struct Run {
        std::string source;
        std::string output;
        std::string tool;
        int status = -1;
        std::string log;
    };
    testsupport::TempDir dir;
    std::vector<Run> runs;
    for (const contenttest::Source& source : contenttest::contentSources()) {
        for (const Output& output : source.outputs) {
            if (!output.tool.empty()) {
                runs.push_back({source.path, output.path, output.tool, -1, ""});
            }
        }
    }
    ASSERT_FALSE(runs.empty());
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < runs.size(); first += kAtOnce) {
        std::vector<std::future<void>> batch;
        for (size_t i = first; i < std::min(first + kAtOnce, runs.size()); ++i) {
            Run& run = runs[i];
            batch.push_back(std::async(std::launch::async, [&run, &dir] {
                run.status = contenttest::runTool(
                    run.tool, {contenttest::sourcePath(run.source), dir.path() + run.output}, &run.log);
            }));
        }
        for (std::future<void>& done : batch) {
            done.get();
        }
    }
    for (const Run& run : runs) {
        SCOPED_TRACE(run.output);
        ASSERT_EQ(run.status, 0) << run.log;
        const std::string bytes = testsupport::readFile(dir.path() + run.output);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, testsupport::readFile(contenttest::plainPath(run.output))) << "differs from the build's";
    }
}

} // namespace
