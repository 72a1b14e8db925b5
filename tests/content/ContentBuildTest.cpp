// The data folder as the build leaves it: exactly the outputs of the sources under content/, stored
// encoded or plain by kind, and generated the same way on every run.
#include "ContentTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using contenttest::endsWith;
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

// One run of a generator: the tool making one output of one source, and what the source asks of it.
struct GeneratorRun {
    std::string tool;
    std::string source;
    std::string output;
    std::set<std::string> asks;
    size_t bytes = 0; // of the output
};

// The form of a value, which decides how a tool reads it.
std::string valueForm(const std::string& value) {
    static const std::regex number("-?[0-9]*\\.?[0-9]+");
    static const std::regex numbers("-?[0-9]*\\.?[0-9]+( *, *-?[0-9]*\\.?[0-9]+)+");
    if (value.empty()) {
        return "empty";
    }
    if (std::regex_match(value, number)) {
        return "number";
    }
    if (std::regex_match(value, numbers)) {
        return "numbers";
    }
    if (value[0] == '(') {
        return "expression";
    }
    if (value[0] == '@') {
        return "text reference";
    }
    return "word";
}

// What each run asks of its tool, which is what its code does for it: the kind of output (by the
// source's outer object and the output's extension), every object type, every key within its type
// with the form of its value, and the word itself where a key takes few words that repeat over the
// tool's sources (a wave form, a font: the words that choose among a tool's paths, unlike names).
void readAsks(std::vector<GeneratorRun>& runs, const std::vector<std::string>& texts) {
    struct Use {
        std::string key;
        std::string word;
    };
    std::vector<std::vector<Use>> uses(runs.size());
    std::map<std::string, std::vector<std::string>> wordsOfKey; // tool + key -> every word it took
    for (size_t i = 0; i < runs.size(); ++i) {
        GeneratorRun& run = runs[i];
        std::istringstream lines(texts[i]);
        std::string line;
        std::vector<std::string> open;
        while (std::getline(lines, line)) {
            line.erase(0, line.find_first_not_of(" \t"));
            line.erase(line.find_last_not_of(" \t\r") + 1);
            if (line.empty() || line[0] == ';') {
                continue;
            }
            if (line.compare(0, 7, "<begin=") == 0 && line.back() == '>') {
                open.push_back(line.substr(7, line.size() - 8));
                run.asks.insert(open.back());
                if (open.size() == 1) {
                    run.asks.insert(open.back() + " -> " + std::filesystem::path(run.output).extension().string());
                }
            } else if (line == "<end>") {
                if (!open.empty()) {
                    open.pop_back();
                }
            } else if (const size_t equals = line.find('='); equals != std::string::npos) {
                const std::string key = (open.empty() ? "" : open.back()) + "/" + line.substr(0, equals);
                const std::string value = line.substr(equals + 1);
                const std::string form = valueForm(value);
                run.asks.insert(key + " " + form);
                if (form == "word") {
                    uses[i].push_back({key, value});
                    wordsOfKey[run.tool + key].push_back(value);
                }
            }
        }
        if (run.asks.empty()) {
            run.asks.insert("plain text");
        }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        for (const Use& use : uses[i]) {
            const std::vector<std::string>& words = wordsOfKey[runs[i].tool + use.key];
            const std::set<std::string> distinct(words.begin(), words.end());
            if (distinct.size() * 2 <= words.size()) {
                runs[i].asks.insert(use.key + "=" + use.word);
            }
        }
    }
}

// The runs that check the generators: of each tool's runs, smallest output first, every one that asks
// something no run kept before it asked. Every path the content takes through a tool is run again, on
// the fewest bytes that take it.
std::vector<GeneratorRun> coveringRuns(std::vector<GeneratorRun> runs) {
    std::sort(runs.begin(), runs.end(), [](const GeneratorRun& a, const GeneratorRun& b) {
        return std::tie(a.tool, a.bytes, a.output) < std::tie(b.tool, b.bytes, b.output);
    });
    std::vector<GeneratorRun> kept;
    std::map<std::string, std::set<std::string>> askedOfTool;
    for (GeneratorRun& run : runs) {
        std::set<std::string>& asked = askedOfTool[run.tool];
        const bool asksMore = std::any_of(run.asks.begin(), run.asks.end(),
                                          [&asked](const std::string& ask) { return asked.count(ask) == 0; });
        if (asksMore) {
            asked.insert(run.asks.begin(), run.asks.end());
            kept.push_back(std::move(run));
        }
    }
    return kept;
}

TEST(ContentBuild, TheGeneratorCheckKeepsTheSmallestRunOfEveryPathOfEveryTool) {
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"a.png", "<begin=Picture>\nwidth=4\n<begin=Rect>\ncolor=1,2,3\n<end>\n<end>\n"},
        {"b.png", "<begin=Picture>\nwidth=8\n<begin=Rect>\ncolor=4,5,6\n<end>\n<end>\n"},
        {"c.png", "<begin=Picture>\nwidth=(8)\n<begin=Rect>\ncolor=4,5,6\n<end>\n<end>\n"},
        {"d.png", "<begin=Picture>\nwidth=8\n<begin=Rect>\ncolor=4,5,6\n<end>\n<begin=Ellipse>\n<end>\n<end>\n"},
        {"e.plist", "<begin=Picture>\nwidth=4\n<begin=Rect>\ncolor=1,2,3\n<end>\n<end>\n"},
        {"f.wav", "<begin=Tone>\nwave=square\nname=first\n<end>\n"},
        {"g.wav", "<begin=Tone>\nwave=square\nname=second\n<end>\n"},
        {"h.wav", "<begin=Tone>\nwave=noise\nname=third\n<end>\n"},
        {"i.wav", "<begin=Tone>\nwave=noise\nname=fourth\n<end>\n"},
    };
    std::vector<GeneratorRun> runs;
    std::vector<std::string> texts;
    for (size_t i = 0; i < sources.size(); ++i) {
        const bool sound = endsWith(sources[i].first, ".wav");
        runs.push_back({sound ? "tonegen" : "artgen", sources[i].first, sources[i].first, {}, 100 + i});
        texts.push_back(sources[i].second);
    }
    readAsks(runs, texts);
    std::vector<std::string> kept;
    for (const GeneratorRun& run : coveringRuns(runs)) {
        kept.push_back(run.output);
    }
    // b: numbers other than a's; g, i: a name other than f's and h's, and the same wave form.
    EXPECT_EQ(kept, (std::vector<std::string>{"a.png", "c.png", "d.png", "e.plist", "f.wav", "h.wav"}));
}

// The build's plain copy is one run of each generator; a second run here must give the same bytes.
// Each tool runs again on the smallest outputs that take, between them, every path the content takes
// through it. The runs go four at a time.
TEST(ContentBuild, EveryGeneratorGivesTheSameBytesOnEveryRun) {
    std::vector<GeneratorRun> all;
    std::vector<std::string> texts;
    for (const contenttest::Source& source : contenttest::contentSources()) {
        for (const Output& output : source.outputs) {
            if (!output.tool.empty()) {
                const std::string plain = testsupport::readFile(contenttest::plainPath(output.path));
                all.push_back({output.tool, source.path, output.path, {}, plain.size()});
                texts.push_back(testsupport::readFile(contenttest::sourcePath(source.path)));
            }
        }
    }
    ASSERT_FALSE(all.empty());
    readAsks(all, texts);
    const std::vector<GeneratorRun> runs = coveringRuns(all);
    std::set<std::string> tools;
    for (const GeneratorRun& run : all) {
        tools.insert(run.tool);
    }
    for (const GeneratorRun& run : runs) {
        tools.erase(run.tool);
    }
    EXPECT_TRUE(tools.empty()) << "a generator is left out";

    struct Result {
        int status = -1;
        std::string log;
    };
    testsupport::TempDir dir;
    std::vector<Result> results(runs.size());
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < runs.size(); first += kAtOnce) {
        std::vector<std::future<void>> batch;
        for (size_t i = first; i < std::min(first + kAtOnce, runs.size()); ++i) {
            batch.push_back(std::async(std::launch::async, [&run = runs[i], &result = results[i], &dir] {
                result.status = contenttest::runTool(
                    run.tool, {contenttest::sourcePath(run.source), dir.path() + run.output}, &result.log);
            }));
        }
        for (std::future<void>& done : batch) {
            done.get();
        }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].output);
        ASSERT_EQ(results[i].status, 0) << results[i].log;
        const std::string bytes = testsupport::readFile(dir.path() + runs[i].output);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, testsupport::readFile(contenttest::plainPath(runs[i].output))) << "differs from the build's";
    }
}

} // namespace
