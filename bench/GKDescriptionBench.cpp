// Description parsing throughput: a generated CD text of about 5 MB (thousands of nested nodes with
// attributes) and the same tree as a binary TMD file. Each parser is reported in MB/s next to a
// plain pass over the same bytes measured in the same run: splitting the CD text into lines, and
// copying the TMD bytes. The counter "time_x_baseline" is the parser's time per pass divided by its
// baseline's time over the same bytes.
#include "DescriptionCompiler.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Scene > 50 layers > 25 panels > 20 sprites with typical attributes; a few values are expressions.
std::string generateCD() {
    // The nesting yields 1 scene, 50 layers, 1,250 panels and 25,000 sprites, 26,301 nodes in all.
    // Nothing is random, so every run parses the same bytes.
    std::string text;
    // 6 MiB is more than the finished text needs, so the appends do not reallocate it.
    text.reserve(6 << 20);
    // The sprite template is the longest, at under 200 characters once filled in. snprintf would
    // cut a longer one short without a word, losing its closing tag, so a grown template needs a
    // larger buffer.
    char line[256];
    text += "; generated scene\n<begin=Scene>\nname=bench_scene\nsize=800,480\n";
    for (int l = 0; l < 50; ++l) {
        std::snprintf(line, sizeof(line), "  <begin=Layer>\n  name=layer_%d\n  z_order=%d\n", l, l);
        text += line;
        for (int p = 0; p < 25; ++p) {
            std::snprintf(line, sizeof(line),
                          "    <begin=Panel>\n    name=panel_%d_%d\n    position=%d,%d ; top left\n"
                          "    visible=true\n",
                          l, p, p * 30, l * 9);
            text += line;
            for (int s = 0; s < 20; ++s) {
                // s runs 0..19, so only the first sprite of each panel gets the expression for x:
                // 1,250 of 25,000. The scale cycles through 0.5, 1.5 and 2.5, and flip_x
                // alternates between 0 and false.
                std::snprintf(line, sizeof(line),
                              "      <begin=Sprite>\n      name=sprite_%d_%d_%d\n      image=picture/ui/icon_%02d.png\n"
                              "      x=%s\n      y=%d\n      scale=%d.5\n      opacity=%d\n      flip_x=%s\n"
                              "      <end>\n",
                              l, p, s, s, s % 20 == 0 ? "(CONST_SW/2)" : "120", s * 12, s % 3, 128 + s,
                              s % 2 ? "false" : "0");
                text += line;
            }
            text += "    <end>\n";
        }
        text += "  <end>\n";
    }
    text += "<end>\n";
    return text;
}

struct Inputs {
    std::string cd;
    std::string tmd;
};

const Inputs& inputs() {
    // Built on the first call and kept for the process. The benchmarks fetch their input before
    // starting their clocks, so generating and compiling stay out of the timings.
    static Inputs data = [] {
        Inputs made;
        made.cd = generateCD();
        // Compiled from the very text the CD parser reads, so both parsers work on the same tree.
        GK::compileDescription(made.cd, "bench.gk", made.tmd);
        return made;
    }();
    return data;
}

// Seconds per iteration of each baseline, measured before the parsers run (registration order).
double g_lineSplitSeconds = 0.0;
// Stays 0 when a filter leaves the baseline out of the run; the parser is then reported without a
// ratio.
double g_copySeconds = 0.0;

using Clock = std::chrono::steady_clock;

// Takes the total seconds of all iterations but a baseline already divided per iteration. For
// example, 2 s over 100 iterations is 0.02 s a pass; 5,000,000 bytes then give 250 MB/s, and a
// baseline of 0.004 s gives a ratio of 5.
void report(benchmark::State& state, size_t bytes, double seconds, double baselineSeconds) {
    double perIteration = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["MB/s"] = static_cast<double>(bytes) / perIteration / 1e6;
    // Guards the division, and lets the baselines pass 0 to report no ratio for themselves.
    if (baselineSeconds > 0.0) {
        state.counters["time_x_baseline"] = perIteration / baselineSeconds;
    }
}

void BM_CDLineSplitBaseline(benchmark::State& state) {
    const std::string& text = inputs().cd;
    std::string line;
    // A clock of its own, because the seconds per pass must be stored for the parser's report.
    auto start = Clock::now();
    for (auto _ : state) {
        size_t lines = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            // Without a further newline the piece runs to the end of the text, and the step past
            // it ends the loop.
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = newline ? newline : end;
            // The one string is reused, so once it has grown to the longest line the loop only
            // searches and copies.
            line.assign(p, static_cast<size_t>(stop - p));
            benchmark::DoNotOptimize(line.data());
            ++lines;
            p = stop + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_lineSplitSeconds = seconds / static_cast<double>(state.iterations());
    report(state, text.size(), seconds, 0.0);
}
// Has to be registered ahead of BM_CDParse, which reads the seconds stored here.
BENCHMARK(BM_CDLineSplitBaseline)->Unit(benchmark::kMillisecond);

void BM_CDParse(benchmark::State& state) {
    // The shared input is const while attach is handed a writable pointer, so the parser works on
    // a private copy, made before the clock starts.
    std::string text = inputs().cd;
    auto start = Clock::now();
    for (auto _ : state) {
        GK::MemFile file;
        file.attach("bench.gk", GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 0, &text[0]);
        GK::ObjectCD* tree = GK::loadCD(file, "bench.gk", 0);
        if (tree == nullptr) {
            state.SkipWithError("the generated CD text did not parse");
            return;
        }
        // Freed within the timed loop, so a pass covers building and releasing the tree, and
        // memory does not pile up over the iterations.
        GK::freeCD(tree);
    }
    report(state, text.size(), std::chrono::duration<double>(Clock::now() - start).count(), g_lineSplitSeconds);
}
BENCHMARK(BM_CDParse)->Unit(benchmark::kMillisecond);

void BM_TMDCopyBaseline(benchmark::State& state) {
    const std::string& bytes = inputs().tmd;
    // Allocated ahead of the clock, so the passes time the copy alone.
    std::vector<char> copy(bytes.size());
    auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_copySeconds = seconds / static_cast<double>(state.iterations());
    report(state, bytes.size(), seconds, 0.0);
}
BENCHMARK(BM_TMDCopyBaseline)->Unit(benchmark::kMillisecond);

void BM_TMDParse(benchmark::State& state) {
    std::string bytes = inputs().tmd;
    auto start = Clock::now();
    for (auto _ : state) {
        // A new MemFile for each pass, so no state carries over from the previous parse.
        GK::MemFile file;
        file.attach("bench.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, &bytes[0]);
        GK::TMD::Describe* describe = GK::loadTMD(file, "bench.TMD", 0);
        if (describe == nullptr) {
            state.SkipWithError("the generated TMD file did not load");
            return;
        }
        // As in the CD benchmark, releasing the result counts towards the pass.
        delete describe;
    }
    report(state, bytes.size(), std::chrono::duration<double>(Clock::now() - start).count(), g_copySeconds);
}
BENCHMARK(BM_TMDParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
