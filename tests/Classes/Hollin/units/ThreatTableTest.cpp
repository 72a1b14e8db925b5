// The threat table against a plain model (append a new id with 0, add, sort stably by threat, highest
// first) over long seeded runs of additions, removals and clears: enough ids that the index grows and
// its deletions shift probe runs, ids that collide in the index, ids that all share one home slot,
// small threats for many ties and negative ones, and tables whose ticks run out every few dozen changes
// so that their keys are numbered anew again and again. After every operation the whole order, the
// first entry and every id's threat must match.
#include "units/ThreatTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ThreatRun {
    const char* name;
    uint32_t seed;
    int ids;         // how many different ids the run draws from
    int idStride;    // ids are firstId + k * stride
    int removeEvery; // one in that many operations removes an id (0: none)
    int clearEvery;  // one in that many operations clears the table (0: none)
    int threatSpan;  // threats from -2 to threatSpan - 3
    int tickLimit;   // the table's last tick before its keys are numbered anew (0: the real one)
};

std::string listedThreats(const std::vector<ThreatTable::Enmity>& list) {
    std::string out;
    for (const ThreatTable::Enmity& e : list) {
        out += std::to_string(e.id) + ":" + std::to_string(e.threat) + " ";
    }
    return out;
}

TEST(ThreatTableTest, OrderAndThreatsMatchAStableSortAfterEveryOperation) {
    const ThreatRun runs[] = {
        {"few ids, many ties", 7u, 6, 1, 0, 0, 5, 0},
        {"many ids with removals", 11u, 300, 1, 4, 0, 9, 0},
        {"ids far apart, removals and clears", 23u, 90, 1024, 3, 250, 7, 0},
        {"wide threats, rare removals", 5u, 60, 7, 17, 0, 2000, 0},
        // 732539 times the hash's multiplier is 227 short of a multiple of 2^32: every id of this run
        // has the same home slot, so the entries form one probe run that each removal shifts.
        {"ids sharing one home, removals", 13u, 40, 732539, 3, 0, 5, 0},
        // Renumbered every few changes, with rises and falls among many ties.
        {"few ids, ticks run out often", 17u, 8, 1, 0, 0, 5, 12},
        {"many ids, ticks run out at every change", 19u, 120, 1, 5, 0, 6, 1},
        {"removals and clears, ticks run out", 29u, 50, 3, 4, 400, 5, 64},
    };
    for (const ThreatRun& run : runs) {
        SCOPED_TRACE(run.name);
        const int32_t limit = run.tickLimit > 0 ? run.tickLimit : ThreatTable::kTickLimit;
        ThreatTable table(limit);
        // Takes the same operations but is asked for its first entry only every fourth one, so that
        // several changes pile up between two answers.
        ThreatTable seldom(limit);
        std::vector<ThreatTable::Enmity> model;
        uint32_t state = run.seed;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int op = 0; op < 3000; ++op) {
            const int id = 1000 + static_cast<int>(next() % static_cast<uint32_t>(run.ids)) * run.idStride;
            auto it =
                std::find_if(model.begin(), model.end(), [id](const ThreatTable::Enmity& e) { return e.id == id; });
            if (run.clearEvery != 0 && op % run.clearEvery == run.clearEvery - 1) {
                table.clear();
                seldom.clear();
                model.clear();
            } else if (run.removeEvery != 0 && next() % static_cast<uint32_t>(run.removeEvery) == 0) {
                table.remove(id);
                seldom.remove(id);
                if (it != model.end()) {
                    model.erase(it);
                }
            } else {
                const int threat = static_cast<int>(next() % static_cast<uint32_t>(run.threatSpan)) - 2;
                table.add(id, threat);
                seldom.add(id, threat);
                if (it == model.end()) {
                    model.push_back({id, 0});
                    it = model.end() - 1;
                }
                it->threat += threat;
                std::stable_sort(
                    model.begin(), model.end(),
                    [](const ThreatTable::Enmity& a, const ThreatTable::Enmity& b) { return a.threat > b.threat; });
            }
            // The first entry is asked before the whole list, which would otherwise settle it.
            ASSERT_EQ(table.topId(), model.empty() ? -1 : model.front().id) << "operation " << op;
            ASSERT_EQ(table.topThreat(), model.empty() ? 0 : model.front().threat) << "operation " << op;
            if (op % 4 == 3) {
                ASSERT_EQ(seldom.topId(), table.topId()) << "operation " << op;
                ASSERT_EQ(seldom.topThreat(), table.topThreat()) << "operation " << op;
            }
            ASSERT_EQ(table.size(), model.size()) << "operation " << op;
            const std::vector<ThreatTable::Enmity>& list = table.sorted();
            bool same = list.size() == model.size();
            for (size_t k = 0; same && k < model.size(); ++k) {
                same = list[k].id == model[k].id && list[k].threat == model[k].threat;
            }
            ASSERT_TRUE(same) << "operation " << op << "\ntable " << listedThreats(list) << "\nmodel "
                              << listedThreats(model);
            for (int k = 0; k < run.ids; ++k) {
                const int probe = 1000 + k * run.idStride;
                auto found = std::find_if(model.begin(), model.end(),
                                          [probe](const ThreatTable::Enmity& e) { return e.id == probe; });
                int threat = 0;
                const bool known = table.find(probe, &threat);
                ASSERT_EQ(known, found != model.end()) << "operation " << op << " id " << probe;
                if (known) {
                    ASSERT_EQ(threat, found->threat) << "operation " << op << " id " << probe;
                }
            }
        }
    }
}

} // namespace
