/*
 * Drives a battle from a list of script nodes and a queue of units. Loading turns plot files and
 * campaign tables into nodes placed behind the head; each update runs the head, retires it when it
 * is done, and then spawns at most one queued unit. Finished entries are nulled rather than
 * erased, which keeps list iterators valid until the next load sweeps them out. The counters
 * change only in countInserted and retire, so every node must enter and leave through that pair.
 */
#include "script/Gate.h"

#include "Csv.h"
#include "DescriptionReader.h"
#include "Log.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "world/BattleStage.h"
#include "world/Blood.h"
#include "script/EventNode.h"
#include "script/PlotDialog.h"
#include "script/PlotNode.h"
#include "units/AI.h"
#include "units/AVata.h"
#include "units/Farmer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

constexpr const char* kTag = "game.plot";
constexpr const char* kCampCSV = "CampCSV";

template <class Node> PlotNode* makeNode() {
    return new Node();
}

// Unit descriptions whose resources the current battle's level has loaded.
struct PreloadedFiles {
    std::set<std::string> files;
};

std::set<std::string>& preloadedFiles() {
    return BattleWorld::current().part<PreloadedFiles>().files;
}

// Both countInserted and retire use this test, so a wave that raised the counters on entry lowers
// the remaining one on exit. A null node counts as no wave.
bool isCountedWave(const PlotNode* node) {
    const auto* wave =
        node != nullptr && node->getKind() == PlotNode::kCampaign ? dynamic_cast<const Campaign*>(node) : nullptr;
    return wave != nullptr && wave->isCampNode();
}

bool noEnemyExists() {
    return Farmer::getCampCount(kCampEnemy) < 1;
}

// base - offset + r mod (2 x offset), with a fresh r; base itself (no number drawn) for offset 0. Worked
// in 64 bits: the numbers come from files, and an extreme offset must not overflow.
int jitter(int base, int offset) {
    // With base 100 and offset 20 the result runs from 80 to 119: the upper end, 120, is not
    // reached. Returning early also avoids a modulo by zero.
    if (offset == 0) {
        return base;
    }
    const long long point = static_cast<long long>(base) - offset + std::rand() % (2LL * offset);
    return static_cast<int>(std::clamp<long long>(point, INT32_MIN, INT32_MAX));
}

} // namespace

// The initialiser takes the end of m_nodes, so m_nodes has to stay declared before m_current.
Gate::Gate() : m_current(m_nodes.end()) {
    preloadedFiles().clear();
}

Gate::~Gate() {
    for (PlotNode* node : m_nodes) {
        delete node;
    }
}

GK::KindRegistry<Gate::NodeCreator>& Gate::nodeKinds() {
    static GK::KindRegistry<NodeCreator> kinds("plot node type", {{"Empty", &makeNode<PlotEmpty>},
                                                                  {"Campaign", &makeNode<Campaign>},
                                                                  {"Dialog", &makeNode<PlotDialog>},
                                                                  {"Event", &makeNode<EventNode>},
                                                                  {"Condition", &makeNode<ConditionNode>}});
    return kinds;
}

PlotNode* Gate::currentNode() const {
    return m_current == m_nodes.end() ? nullptr : *m_current;
}

void Gate::countInserted(const PlotNode* node) {
    if (isCountedWave(node)) {
        ++m_waveTotal;
        ++m_wavesRemaining;
    }
    ++m_nodeCount;
}

// The counter test reads the node, so it must come before the delete. The nulled entry stays in
// the list, which lets callers step on from it afterwards.
void Gate::retire(NodeList::iterator entry) {
    if (isCountedWave(*entry)) {
        --m_wavesRemaining;
    }
    delete *entry;
    *entry = nullptr;
    --m_nodeCount;
}

bool Gate::load(const std::string& path) {
    // An event that fires while its file loads can start another load, so m_loading works as a
    // stack. If A loads B and B names A again, the inner load is refused instead of recursing
    // without end.
    if (std::find(m_loading.begin(), m_loading.end(), path) != m_loading.end()) {
        GK_LOG_ERROR("a plot file cannot load itself: " + path, kTag);
        return false;
    }
    if (static_cast<int>(m_loading.size()) >= kMaxLoadDepth) {
        GK_LOG_ERROR(GK::stringFormat("plot files nest deeper than %d: %s", kMaxLoadDepth, path.c_str()), kTag);
        return false;
    }
    GK::TMD::Describe script;
    if (!script.loadFile(path.c_str(), 1) || script.getRoot() == nullptr) {
        GK_LOG_ERROR("level script cannot be read: " + path, kTag);
        return false;
    }
    m_loading.push_back(path);
    const bool loaded = loadNodes(*script.getRoot(), path);
    m_loading.pop_back();
    return loaded;
}

bool Gate::loadNodes(GK::TMD::Node& root, const std::string& path) {
    // Finished entries go now; current is never one of them, so it stays valid.
    m_nodes.remove(nullptr);
    // The insertion point is fixed once, and inserting before it keeps file order: with A as head
    // and C behind it, loading X and Y gives A, X, Y, C. List insertion leaves this iterator
    // valid, even when a nested load adds nodes meanwhile.
    const NodeList::iterator where = m_current == m_nodes.end() ? m_nodes.end() : std::next(m_current);
    for (const auto& child : root.getChildren()) {
        const std::string& type = child->getType();
        if (type == kCampCSV) {
            if (!loadCampaignCSV(*child, where)) {
                return false;
            }
            continue;
        }
        const NodeCreator create = nodeKinds().find(type);
        if (create == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("unknown plot node type [%s] in %s", type.c_str(), path.c_str()), kTag);
            return false;
        }
        std::unique_ptr<PlotNode> node(create());
        node->setOwner(this);
        // A node that fails to load is freed by its unique_ptr; it has not been counted or
        // inserted yet.
        if (!node->loadTMD(*child)) {
            return false;
        }
        countInserted(node.get());
        m_nodes.insert(where, node.release());
    }
    // With no finished entries left, the first entry is the head: the one current before, or the first
    // node inserted when the script had run out.
    m_current = m_nodes.begin();
    return true;
}

bool Gate::loadCampaignCSV(GK::TMD::Node& node, NodeList::iterator where) {
    GK::DescriptionReader reader(node, "loadCampaignCSV");
    std::string file;
    if (!reader.requireString("CSVFile", file)) {
        return false;
    }
    GK::CSV table;
    if (!table.load(file.c_str())) {
        GK_LOG_ERROR("Load CSV failed!", "ERROR");
        return false;
    }
    const size_t rows = table.getRowCount();
    size_t row = 0;
    // Group rows before the first wave row belong to no wave.
    while (row < rows && table.getCell(0, row).empty()) {
        ++row;
    }
    // A filled column 0 starts a wave, and the rows below it with an empty column 0 are its
    // groups. With column 0 reading empty, "1", empty, empty, row 0 is skipped, row 1 makes the
    // wave and rows 2 and 3 become its two groups.
    while (row < rows) {
        auto wave = std::make_unique<Campaign>();
        wave->setUp(GK::toFloat(table.getCell(1, row)), GK::toBool(table.getCell(2, row)),
                    GK::toBool(table.getCell(3, row)));
        for (++row; row < rows && table.getCell(0, row).empty(); ++row) {
            if (table.getCell(4, row).empty()) {
                GK_LOG_ERROR(GK::stringFormat("farmer is null line:%d", static_cast<int>(row)), "ERROR");
                return false;
            }
            FarmerGroup group;
            group.loadCSVRow(table, row);
            preloadFarmer(group);
            wave->addGroup(group);
        }
        wave->setOwner(this);
        countInserted(wave.get());
        m_nodes.insert(where, wave.release());
    }
    return true;
}

void Gate::applyCondition() {
    // The search starts at the head, so a label already passed cannot be jumped back to. When no
    // label matches, nothing is dropped, yet the condition is still cleared and does not wait for
    // a label loaded later.
    for (auto label = m_current; label != m_nodes.end(); ++label) {
        const auto* condition = *label != nullptr && (*label)->getKind() == PlotNode::kCondition
                                    ? dynamic_cast<const ConditionNode*>(*label)
                                    : nullptr;
        if (condition == nullptr || condition->getCondition() != m_condition) {
            continue;
        }
        for (auto entry = m_current; entry != label; ++entry) {
            if (*entry != nullptr) {
                retire(entry);
            }
        }
        m_current = label;
        break;
    }
    m_condition.clear();
}

void Gate::update(float dt) {
    if (isStopped()) {
        return;
    }
    // The loop goes round again only after a finished dialog, so the node behind it runs in the
    // same frame. Other heads, finished or not, end the pass and let one unit spawn.
    for (;;) {
        if (m_current == m_nodes.end()) {
            // The level is won once no enemy lives and none waits in the spawn queue.
            if (noEnemyExists() && !isEnemyQueued()) {
                if (BattleStage* field = BattleStage::current()) {
                    field->missionCompleted();
                }
                return;
            }
            break;
        }
        if (!m_condition.empty()) {
            applyCondition();
        }
        PlotNode* head = *m_current;
        if (!head->update(dt)) {
            break;
        }
        // The kind is read now because retire deletes the head.
        const bool dialog = head->getKind() == PlotNode::kDialog;
        retire(m_current);
        // Nodes the head loaded during its own update sit directly behind it, so they come next.
        ++m_current;
        if (!dialog) {
            break;
        }
    }
    spawnNext();
}

void Gate::queueWave(const Campaign& wave) {
    for (const FarmerGroup& group : wave.getGroups()) {
        // Skipping empty groups means each queue entry starts with at least one unit, which
        // spawnNext relies on when it counts down.
        if (group.farmer_count > 0) {
            m_spawnQueue.push_back({group, group.farmer_count});
        }
    }
}

int Gate::getQueuedUnits() const {
    // The sum is 64-bit and capped: two groups of 2000000000 units report 2147483647 rather than a
    // negative number.
    long long units = 0;
    for (const QueuedGroup& queued : m_spawnQueue) {
        units += queued.remaining;
    }
    return static_cast<int>(std::min<long long>(units, INT32_MAX));
}

bool Gate::isEnemyQueued() const {
    return std::any_of(m_spawnQueue.begin(), m_spawnQueue.end(),
                       [](const QueuedGroup& queued) { return queued.group.camp == kCampEnemy; });
}

void Gate::spawnNext() {
    if (m_spawnQueue.empty()) {
        return;
    }
    // The unit leaves the queue whatever becomes of it.
    const FarmerGroup entry = m_spawnQueue.front().group;
    // The group was copied above because pop_front destroys the queue's record while its values
    // are still needed. A count of 3 gives units at 3, 2 and 1, and the entry goes with the last.
    if (--m_spawnQueue.front().remaining < 1) {
        m_spawnQueue.pop_front();
    }
    BattleStage* field = BattleStage::current();
    if (field == nullptr) {
        return;
    }
    auto* unit = new Farmer(entry.camp);
    if (!unit->loadFile(entry.farmer_file)) {
        // Deleted at once: kept, it would count as a living unit of its camp.
        delete unit;
        return;
    }
    // Each unit draws its own start and assembly points, both with the same offsets, so a group
    // spreads out instead of stacking on one spot.
    const int x = jitter(entry.pos_x, entry.offset_x);
    const int y = jitter(entry.pos_y, entry.offset_y);
    unit->setPosition(static_cast<float>(x), static_cast<float>(y));
    const int assembleX = jitter(entry.assemble_x, entry.offset_x);
    const int assembleY = jitter(entry.assemble_y, entry.offset_y);
    field->addObject(unit);
    if (Avata* view = unit->getAvata()) {
        view->currentAction = AVATA_IDLE;
        view->playAnim(0);
    }
    if (AI* ai = unit->getAI()) {
        if (!entry.attack_specify.empty()) {
            ai->attackRandomOfType(entry.attack_specify, entry.attack_enmity);
        } else {
            ai->thinkAttack(entry.attack_type, true);
        }
        // The march runs first: the attack waits behind it, and the unit ignores enemies on the way.
        ai->addJob(
            std::make_unique<MoveJobEx>(true, static_cast<float>(assembleX), static_cast<float>(assembleY), 0.0f, 0.0f),
            false, true);
    }
    if (entry.camp == kCampPlayer) {
        unit->setGuardPoint(static_cast<float>(assembleX), static_cast<float>(assembleY));
    }
}

void Gate::preloadFarmer(const FarmerGroup& group) {
    if (group.farmer_count < 1 || isPreloaded(group.farmer_file)) {
        return;
    }
    // A throwaway unit does the loading and is deleted afterwards. It is made in the player's
    // camp, so it does not raise the enemy count that decides the win.
    auto* unit = new Farmer(kCampPlayer);
    unit->loadFile(group.farmer_file);
    unit->getWeaponSlot().preloadAll();
    if (Blood* blood = unit->getDeadBlood()) {
        blood->preloadSplashes();
    }
    delete unit;
    preloadedFiles().insert(group.farmer_file);
}

bool Gate::isPreloaded(const std::string& farmerFile) {
    return preloadedFiles().count(farmerFile) != 0;
}
