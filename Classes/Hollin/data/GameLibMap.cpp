// GameLib's campaign half: the gate table of "cfg/map.data", the selection, the progress rules over
// the save record's frontier (progressGate, progressSubGate), the star table and the unlock tests.
#include "data/GameLib.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "data/PlayerInfo.h"
#include "data/RecordReader.h"
#include "data/Rewards.h"

namespace {

// A sub gate: its level file and reward for each difficulty (easy, normal, hard) go to those places.
bool readSubGate(const GK::ObjectCD& node, SubGateInfo& sub) {
    // Built on the first call and shared by later ones. The third value of an entry is the array
    // slot it fills, so "hard" lands in levelFiles[2] and "hard_reward_crystals" in
    // rewardCrystals[2], the same 0, 1, 2 that difficulty uses as an index.
    static const RecordFields<SubGateInfo> fields = {
        {"name", &SubGateInfo::name},
        {"easy", &SubGateInfo::levelFiles, 0},
        {"normal", &SubGateInfo::levelFiles, 1},
        {"hard", &SubGateInfo::levelFiles, 2},
        {"desc", &SubGateInfo::description},
        {"tips", &SubGateInfo::tips},
        {"screenshot", &SubGateInfo::screenshot},
        {"easy_reward_crystals", &SubGateInfo::rewardCrystals, 0},
        {"normal_reward_crystals", &SubGateInfo::rewardCrystals, 1},
        {"hard_reward_crystals", &SubGateInfo::rewardCrystals, 2},
    };
    RecordReader reader(node, "initMap");
    return reader.read(fields, sub);
}

} // namespace

// Both tables are emptied before the file is opened, so pointers handed out earlier are dead even
// when the load fails. A failure part way through keeps the gates stored up to that point; a
// caller must go by the result, not by getGateCount().
bool GameLib::initMap(const std::string& path) {
    m_gates.clear();
    m_optionalGates.clear();
    const GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("load map cfg %s failed!", path.c_str()), "GameLib");
        return false;
    }
    for (const auto& gateNode : root->children) {
        static const RecordFields<GateInfo> fields = {
            {"gate_name", &GateInfo::gateName},
            {"unlock_need_level", &GateInfo::unlockNeedLevel},
            {"is_optional_gate", &GateInfo::isOptionalGate},
        };
        RecordReader reader(*gateNode, "initMap");
        GateInfo gate;
        int gateIndex = 0;
        int subGateCount = 0;
        // The place and the count are checked against the file, not kept in the gate.
        if (!reader.require("gate_index", gateIndex) || !reader.require("sub_gate_cnt", subGateCount) ||
            !reader.read(fields, gate)) {
            return false;
        }
        // File order matters here: a sub gate's position among the children becomes the index that
        // the selection, the frontier and the star table use for it.
        for (const auto& subNode : gateNode->children) {
            SubGateInfo sub;
            if (!readSubGate(*subNode, sub)) {
                return false;
            }
            gate.subGates.push_back(std::move(sub));
        }
        if (gate.isOptionalGate) {
            // The file counts gates from 1 and the table from 0, so gate_index 71 is stored under
            // 70, the lowest index isOptionalGate accepts. Optional gates skip the order and count
            // checks below and may stand anywhere in the file; a repeated number replaces the
            // earlier gate.
            m_optionalGates[gateIndex - 1] = std::move(gate);
            continue;
        }
        // A regular gate's index is its position in m_gates, so each must carry the next number:
        // with 3 gates stored, only gate_index 4 passes. The second test stops at 70 gates,
        // keeping indexes from 70 up free for optional ones.
        if (gateIndex - 1 != getGateCount() || getGateCount() > kMaxRegularGateIndex) {
            GK_LOG_ERROR(GK::stringFormat("Gate index [%d] failed", gateIndex), "GameLib");
            return false;
        }
        if (subGateCount != static_cast<int>(gate.subGates.size())) {
            GK_LOG_ERROR(GK::stringFormat("Gate index [%d] sub gate cnt error!", gateIndex), "GameLib");
            return false;
        }
        m_gates.push_back(std::move(gate));
    }
    return true;
}

bool GameLib::isOptionalGate(int index) const {
    if (index <= kMaxRegularGateIndex) {
        return false;
    }
    if (m_optionalGates.count(index)) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("isOptionalGate function has invalid gate index [%d]", index), "GameLib");
    return false;
}

// An index above 69 without an optional gate falls through to the range test and fails there too,
// since m_gates holds at most 70 entries; it is then logged twice. The pointer leads into the
// table itself and dies with the next initMap.
const GateInfo* GameLib::getSubGateList(int index) const {
    if (isOptionalGate(index)) {
        return &m_optionalGates.at(index);
    }
    if (index < 0 || index >= getGateCount()) {
        GK_LOG_ERROR(GK::stringFormat("getSubGate function has error gate index [%d]", index), "GameLib");
        return nullptr;
    }
    return &m_gates[static_cast<size_t>(index)];
}

const SubGateInfo* GameLib::getSubGate(int index, int sub) const {
    const GateInfo* gate = getSubGateList(index);
    if (!gate) {
        return nullptr;
    }
    if (sub < 0 || sub >= static_cast<int>(gate->subGates.size())) {
        GK_LOG_ERROR(GK::stringFormat("getSubGate function has error sub gate index [%d]", sub), "GameLib");
        return nullptr;
    }
    return &gate->subGates[static_cast<size_t>(sub)];
}

void GameLib::resetSelection() {
    currentGate = 0;
    difficulty = 1;
    currentSubGate = 0;
    newGateOpened = 0;
}

std::string GameLib::getCurrentLevelFile() const {
    const SubGateInfo* sub = getSubGate(currentGate, currentSubGate);
    // The null test comes first, and the difficulty range is tested before it indexes the three
    // level files.
    if (!sub || difficulty < 0 || difficulty > 2) {
        GK_LOG_ERROR(GK::stringFormat("No level for gate %d, sub gate %d, difficulty %d", currentGate, currentSubGate,
                                      difficulty),
                     "GameLib");
        return std::string();
    }
    return sub->levelFiles[difficulty];
}

std::string GameLib::getGateName(int index) const {
    const GateInfo* gate = getSubGateList(index);
    return gate ? gate->gateName : std::string();
}

bool GameLib::selectLevel(const std::string& path) {
    // An out-of-range difficulty is matched against the normal level files; the member itself
    // stays as it is.
    const int slot = difficulty >= 0 && difficulty <= 2 ? difficulty : 1;
    // The sub gate is range-checked here because currentSubGate is a public field and may not fit
    // the gate it is tried with.
    const auto plays = [&](const GateInfo& gate, int sub) {
        return sub >= 0 && sub < static_cast<int>(gate.subGates.size()) &&
               gate.subGates[static_cast<size_t>(sub)].levelFiles[slot] == path;
    };
    // Looks gates up without getSubGateList, whose misses are logged as errors; here a miss is an
    // ordinary outcome.
    const auto gateAt = [&](int index) -> const GateInfo* {
        if (index > kMaxRegularGateIndex) {
            const auto found = m_optionalGates.find(index);
            return found != m_optionalGates.end() ? &found->second : nullptr;
        }
        return index >= 0 && index < getGateCount() ? &m_gates[static_cast<size_t>(index)] : nullptr;
    };
    // The current selection is tried first because several sub gates may play the same file, and
    // the scan below would move the player to the first of them.
    if (const GateInfo* selected = gateAt(currentGate); selected != nullptr && plays(*selected, currentSubGate)) {
        return true;
    }
    const auto select = [&](int gate, int sub) {
        currentGate = gate;
        currentSubGate = sub;
        return true;
    };
    for (int gate = 0; gate < getGateCount(); ++gate) {
        for (int sub = 0; sub < static_cast<int>(m_gates[static_cast<size_t>(gate)].subGates.size()); ++sub) {
            if (plays(m_gates[static_cast<size_t>(gate)], sub)) {
                return select(gate, sub);
            }
        }
    }
    // The map is walked in ascending index order, so the lowest optional gate playing the file
    // wins.
    for (const auto& [index, gate] : m_optionalGates) {
        for (int sub = 0; sub < static_cast<int>(gate.subGates.size()); ++sub) {
            if (plays(gate, sub)) {
                return select(index, sub);
            }
        }
    }
    return false;
}

// Gate 2, sub gate 0 reads "3-1". An index above 69 with no optional gate also gets the numeric
// form.
std::string GameLib::getSelectionLabel() const {
    if (currentGate > kMaxRegularGateIndex) {
        const auto found = m_optionalGates.find(currentGate);
        if (found != m_optionalGates.end()) {
            return found->second.gateName;
        }
    }
    return GK::stringFormat("%d-%d", currentGate + 1, currentSubGate + 1);
}

// Rules of progress. The frontier (progressGate, progressSubGate) is the first level not yet won; a
// win on it is flagged at the mission end and turned into progress when the map screen opens next.
void GameLib::flagNewProgress() {
    PlayerInfo* player = PlayerInfo::getInstance();
    if (isOptionalGate(currentGate) || currentGate != player->record().progressGate ||
        currentSubGate != player->record().progressSubGate) {
        return;
    }
    // Every regular gate won already: nothing is left to open.
    if (player->record().progressGate >= getGateCount()) {
        return;
    }
    // Only the won level is stored and the frontier stays put. frontierOf later compares this pair
    // with the frontier to decide whether the win still counts.
    player->setNewProgress(currentGate, currentSubGate);
}

// Three cases in the frontier gate. With the frontier at 2/3 (gate/sub gate), a selection of 2/1
// moves to 2/2 and opens nothing, 2/3 opens the next level, and 2/4 is left alone. Selections in
// other gates never move.
void GameLib::advanceProgress() {
    PlayerInfo* player = PlayerInfo::getInstance();
    if (isOptionalGate(currentGate) || currentGate != player->record().progressGate) {
        return;
    }
    if (currentSubGate < player->record().progressSubGate) {
        // A replay of an earlier level of the frontier gate moves only the selection.
        ++currentSubGate;
        return;
    }
    if (currentSubGate != player->record().progressSubGate) {
        return;
    }
    // Null once the frontier stands one past the last regular gate, where no next level exists.
    const GateInfo* gate = getSubGateList(currentGate);
    if (!gate) {
        return;
    }
    // The win on the frontier opens the next level.
    if (currentSubGate + 1 >= static_cast<int>(gate->subGates.size())) {
        ++currentGate;
        // The target is computed from the record, not from currentGate, which has already been
        // raised; using currentGate + 1 would skip a gate. After the last gate this asks for gate
        // getGateCount(), the value flagNewProgress takes as everything won.
        Rewards::openLevel(player->record().progressGate + 1, 0, Rewards::Source::kVictory);
        currentSubGate = 0;
        newGateOpened = 1;
    } else {
        ++currentSubGate;
        Rewards::openLevel(player->record().progressGate, player->record().progressSubGate + 1,
                           Rewards::Source::kVictory);
    }
}

// Works on the record passed in and changes neither it nor the selection, so it can be asked about
// a save that is not the current one.
void GameLib::frontierOf(const PlayerRecord& record, int& gate, int& subGate) const {
    gate = record.progressGate;
    subGate = record.progressSubGate;
    // advanceProgress's move of the frontier, for the win flagged on it.
    if (record.newProgressPending == 0 || record.newProgressGate != gate || record.newProgressSubGate != subGate) {
        return;
    }
    const GateInfo* info = getSubGateList(gate);
    if (info == nullptr) {
        return;
    }
    // In a gate of 5 sub gates, a win on sub gate 4 gives the next gate's sub gate 0, and a win on
    // 3 gives 4.
    if (subGate + 1 >= static_cast<int>(info->subGates.size())) {
        ++gate;
        subGate = 0;
    } else {
        ++subGate;
    }
}

// The difficulty parameter hides the member of the same name: the stars go to the slot the caller
// names, not to the selected difficulty.
void GameLib::setStars(int index, int sub, int difficulty, int stars) {
    PlayerInfo::getInstance()->setStars(index, sub, difficulty, stars);
}

int GameLib::getStars(int index, int sub, int difficulty) const {
    return PlayerInfo::getInstance()->getStars(index, sub, difficulty);
}

// unlockNeedLevel is compared with the frontier gate counted from 1: with progressGate 3, gates
// needing up to 4 are open. A pending win does not count until the frontier has moved.
bool GameLib::isGateUnlocked(int index) const {
    const int frontier = PlayerInfo::getInstance()->record().progressGate;
    if (isOptionalGate(index)) {
        // at() throws for a missing key, so this relies on isOptionalGate having found the index.
        return frontier + 1 >= m_optionalGates.at(index).unlockNeedLevel;
    }
    if (index < 0 || index >= getGateCount()) {
        return false;
    }
    return frontier + 1 >= m_gates[static_cast<size_t>(index)].unlockNeedLevel;
}

bool GameLib::isSubGateUnlocked(int index, int sub) const {
    if (isOptionalGate(index)) {
        return isGateUnlocked(index);
    }
    const PlayerInfo* player = PlayerInfo::getInstance();
    // Goes by the frontier alone, without testing unlockNeedLevel or whether the sub gate exists.
    // With the frontier at 2/1, all of gate 1 and 2/0 and 2/1 are open, while 2/2 is closed.
    return index < player->record().progressGate ||
           (index == player->record().progressGate && sub <= player->record().progressSubGate);
}

bool GameLib::isSubGateCleared(int index, int sub, int difficulty) const {
    if (isOptionalGate(index)) {
        return isGateUnlocked(index);
    }
    const PlayerInfo* player = PlayerInfo::getInstance();
    // With the frontier at 2/3, a sub gate of gate 1 counts at any difficulty without its stars
    // being read, 2/1 needs stars at the given difficulty, and 2/3 itself is not cleared.
    return index < player->record().progressGate ||
           (index == player->record().progressGate && sub < player->record().progressSubGate &&
            getStars(index, sub, difficulty) != 0);
}
