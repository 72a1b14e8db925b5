// The battle step: the seeded two-camp battle of the harness (sword warriors and bowmen) at 125,
// 250 and 500 units, with 0.4 arrows in flight per unit (200 at 500 units) kept up between steps.
// After a warm-up of 2 s in which the camps meet, 300 steps of 1/30 s are timed: the scheduler's
// update, which runs the battlefield's step (units, AI, weapons, grid, removals) and every action
// (walk and attack animations, arrow flights). Reported per size:
// - step_us: microseconds per step (the median step, which a busy machine disturbs less than the mean);
// - baseline_us: the median microseconds of a loop in the same run that only moves the same views
//   (every unit's view and every arrow) by a step and back;
// - time_x_baseline: step_us over baseline_us;
// - x_half: step_us over step_us at half the units (the 500-unit run against the 250-unit one), and
//   baseline_x_half the same for the baseline, which shows what the machine's caches and load make of
//   twice the views;
// - x_indexed: for the run with plain scans of the object list (argument 0), its step_us over the
//   indexed run's of the same size;
// - units, arrows: the living units and the arrows in flight, averaged over the timed steps.
// Units die during the run; the step's cost follows the living ones.
// BM_BattleStepGrowth plays 250 and 500 units in turn for a number of rounds and reports the medians of
// the rounds' x_half and baseline_x_half and of their quotient (goal_median, with goal_min and goal_max);
// the goal: that quotient at most 1.2.
//
// To profile the timed steps alone, name a perf control FIFO in VEXHOLD_PROFILE_CONTROL: the bench writes
// "enable" to it before each battle's timed steps and "disable" after them (warm-up, deployment and the
// other benchmarks stay out of the profile):
//   mkfifo /tmp/ctl
//   VEXHOLD_PROFILE_CONTROL=/tmp/ctl perf record -D -1 --control=fifo:/tmp/ctl -- BattleStepBench ...
#include "OffscreenContext.h"
#include "SeededBattle.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "nodes/GEDirector.h"
#include "platform/GEEGLView.h"
#include "units/Farmer.h"
#include "weapons/WeaponLauncher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTimedSteps = 300;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The GL context and the director's view of the window's size, made once for the process.
bool openStage() {
    std::string error;
    if (!harness::openOffscreenContext(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    static const bool viewSet = [] {
        ge::GEEGLView* view = ge::GEEGLView::sharedOpenGLView();
        view->setFrameSize(static_cast<float>(harness::kOffscreenWidth), static_cast<float>(harness::kOffscreenHeight));
        ge::GEDirector::sharedDirector()->setOpenGLView(view);
        return true;
    }();
    return viewSet;
}

// The views the baseline moves: every unit's and every arrow's node on the objects layer.
void collectViews(Battlefield* field, std::vector<ge::GENode*>& views) {
    views.clear();
    ge::GENode* layer = field->getLayer(Battlefield::kLayerObjects);
    ge::GEArray* children = layer != nullptr ? layer->getChildren() : nullptr;
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        views.push_back(static_cast<ge::GENode*>(children->objectAtIndex(i)));
    }
}

// The median step and baseline seconds of each size measured so far.
std::map<int, std::pair<double, double>>& secondsBySize() {
    static std::map<int, std::pair<double, double>> seconds;
    return seconds;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// What the timed steps measured.
struct Timings {
    std::vector<double> stepSeconds;
    std::vector<double> baselineSeconds;
    double livingSum = 0.0;
    double arrowSum = 0.0;
};

// Switches a profiler's recording through the control FIFO named in VEXHOLD_PROFILE_CONTROL (none: does
// nothing): on while it lives.
class ProfiledSpan {
public:
    ProfiledSpan() { tell("enable\n"); }
    ~ProfiledSpan() { tell("disable\n"); }
    ProfiledSpan(const ProfiledSpan&) = delete;
    ProfiledSpan& operator=(const ProfiledSpan&) = delete;

private:
    static void tell(const char* command) {
        const char* path = std::getenv("VEXHOLD_PROFILE_CONTROL");
        if (path == nullptr || *path == '\0') {
            return;
        }
        if (FILE* control = std::fopen(path, "w")) {
            std::fputs(command, control);
            std::fclose(control);
        }
    }
};

// The timed steps of a warmed-up battle, each followed by the baseline loop over the same views.
void timeSteps(seededbattle::ArrowBattle& battle, Timings& timings) {
    const ProfiledSpan profiled;
    std::vector<ge::GENode*> views;
    std::vector<ge::GEPoint> at;
    for (int step = 0; step < kTimedSteps; ++step) {
        battle.topUp();
        timings.arrowSum += battle.flying();
        for (GameObj* object : battle.field()->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            timings.livingSum += unit != nullptr && !unit->isDead() ? 1.0 : 0.0;
        }
        Clock::time_point start = Clock::now();
        battle.update();
        timings.stepSeconds.push_back(secondsSince(start));

        collectViews(battle.field(), views);
        at.resize(views.size());
        start = Clock::now();
        for (size_t i = 0; i < views.size(); ++i) {
            at[i] = views[i]->getPosition();
            views[i]->setPosition(at[i].x + 1.0f, at[i].y + 1.0f);
        }
        // Back to the very same bits, so that the baseline leaves the battle as it found it.
        for (size_t i = 0; i < views.size(); ++i) {
            views[i]->setPosition(at[i].x, at[i].y);
        }
        timings.baselineSeconds.push_back(secondsSince(start));
        ge::GEPoolManager::sharedPoolManager()->pop();
    }
}

// Plays the seeded battle of `units` units on a battlefield of its own from the harness's seed: the
// warm-up, then the timed steps; false when the unit kinds do not load. The battle and everything on its
// field are gone when it returns, so every battle of the process plays the same steps on the same work.
bool play(int units, Timings& timings) {
    seededbattle::applySettings();
    seededbattle::Random::seed(20261214u);
    bool ready = false;
    {
        seededbattle::ArrowBattle battle(units);
        ready = battle.isReady();
        if (ready) {
            battle.warmUp();
            timeSteps(battle, timings);
        }
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    Farmer::setRandomSource(nullptr);
    return ready;
}

void BM_BattleStep(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    const bool indexed = state.range(1) != 0;
    if (!openStage()) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    FieldIndex::setIndexedSearches(indexed);
    Timings timings;
    bool played = true;
    for (auto _ : state) {
        played = play(units, timings);
    }
    FieldIndex::setIndexedSearches(true);
    if (!played) {
        state.SkipWithError("the unit kinds do not load");
        return;
    }

    const double steps = static_cast<double>(timings.stepSeconds.size());
    const double step = median(timings.stepSeconds);
    const double baseline = median(timings.baselineSeconds);
    state.counters["step_us"] = step * 1e6;
    state.counters["baseline_us"] = baseline * 1e6;
    state.counters["time_x_baseline"] = step / baseline;
    auto same = secondsBySize().find(units);
    if (!indexed && same != secondsBySize().end()) {
        state.counters["x_indexed"] = step / same->second.first;
    }
    if (indexed) {
        secondsBySize()[units] = {step, baseline};
    }
    auto half = secondsBySize().find(units / 2);
    if (indexed && half != secondsBySize().end()) {
        state.counters["x_half"] = step / half->second.first;
        state.counters["baseline_x_half"] = baseline / half->second.second;
    }
    state.counters["units"] = timings.livingSum / steps;
    state.counters["arrows"] = timings.arrowSum / steps;
}

// The growth from 250 to 500 units measured in rounds that play the two sizes one after the other: a
// machine whose speed changes for seconds at a time changes both sizes of a round alike, which a single
// run of each size does not have. Per round: the step's growth, the baseline's, and the first over the
// second; the medians of the rounds are the figures, the last one the goal's.
struct Growth {
    double step = 0.0;
    double baseline = 0.0;
    double ratio = 0.0;
    double lowestRatio = 0.0;
    double highestRatio = 0.0;
    size_t rounds = 0;
};

// The figures of the growth benchmark once it has run.
Growth& measuredGrowth() {
    static Growth growth;
    return growth;
}

void BM_BattleStepGrowth(benchmark::State& state) {
    const int rounds = static_cast<int>(state.range(0));
    if (!openStage()) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    std::vector<double> steps;
    std::vector<double> baselines;
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Timings half;
            Timings full;
            if (!play(250, half) || !play(500, full)) {
                state.SkipWithError("the unit kinds do not load");
                return;
            }
            steps.push_back(median(full.stepSeconds) / median(half.stepSeconds));
            baselines.push_back(median(full.baselineSeconds) / median(half.baselineSeconds));
            ratios.push_back(steps.back() / baselines.back());
        }
    }
    Growth& growth = measuredGrowth();
    growth.step = median(steps);
    growth.baseline = median(baselines);
    growth.ratio = median(ratios);
    growth.lowestRatio = *std::min_element(ratios.begin(), ratios.end());
    growth.highestRatio = *std::max_element(ratios.begin(), ratios.end());
    growth.rounds = ratios.size();
    state.counters["x_half"] = growth.step;
    state.counters["baseline_x_half"] = growth.baseline;
    state.counters["goal_median"] = growth.ratio;
    state.counters["goal_min"] = growth.lowestRatio;
    state.counters["goal_max"] = growth.highestRatio;
}

// Arguments: units, indexed searches (1) or plain scans (0). In this order: each size finds the one of
// half its units measured before it, and the plain run the indexed one of its size.
BENCHMARK(BM_BattleStep)
    ->Args({125, 1})
    ->Args({250, 1})
    ->Args({500, 1})
    ->Args({500, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Argument: rounds.
BENCHMARK(BM_BattleStepGrowth)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// After the runs, the goal: from 250 to 500 units the step's time grows at most 1.2 times as fast as the
// baseline's.
int main(int argc, char** argv) {
    registerSlotWeapons();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    constexpr double kGoal = 1.2;
    const Growth& growth = measuredGrowth();
    if (growth.rounds == 0) {
        std::printf("goal: from 250 to 500 units the step grows <= %.1f x as fast as the baseline: not measured\n",
                    kGoal);
        return 0;
    }
    std::printf("goal: from 250 to 500 units the step grows <= %.1f x as fast as the baseline: step %.2f x, "
                "baseline %.2f x, %.2f (median of %zu rounds, %.2f to %.2f), %s\n",
                kGoal, growth.step, growth.baseline, growth.ratio, growth.rounds, growth.lowestRatio,
                growth.highestRatio, growth.ratio <= kGoal ? "holds" : "MISSED");
    return 0;
}
