/*
 * Keeps the table of next-level files and carries out the commands that depend on a building's
 * state. loadcfg fills the table, and getNextLevelFile answers from it both for upgradeBuild and
 * for hasNextLevel. A command sends the building a start message and then judges success by
 * whether the clock exists. replaceWithUpgrade puts the new building on the field and copies the
 * old one's state before the old one leaves. Lists and selection are reached through level(),
 * which belongs to the current battle, while the table outlives battles.
 */
#include "buildings/BuildMgr.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "world/BattleWorld.h"
#include "world/EconomyStage.h"
#include "world/FieldStage.h"
#include "buildings/Build.h"
#include "data/PlayerInfo.h"
#include "data/RecordReader.h"
#include "hud/BuildMenuState.h"
#include "hud/Notice.h"

#include <algorithm>

namespace {

// The largest count the uint8_t fields of LevelupEntry can hold; 256 would be stored as 0.
constexpr int kMaxLevelCount = 255;

bool levelCountInRange(const GK::ObjectCD& row, const char* key, int count) {
    if (count >= 0 && count <= kMaxLevelCount) {
        return true;
    }
    GK_LOG_ERROR(
        GK::stringFormat("%s line %d: %s %d is outside 0..%d", row.file.c_str(), row.line, key, count, kMaxLevelCount),
        "object.maker");
    return false;
}

} // namespace

BuildMgr* BuildMgr::getInstance() {
    static BuildMgr instance;
    return &instance;
}

bool BuildMgr::loadcfg(const std::string& path) {
    GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("Load cd %s failed!\n", path.c_str()), "main");
        return false;
    }
    GK_LOG_INFO(GK::stringFormat("cd:size:%d", static_cast<int>(root->children.size())), "main");
    for (const auto& row : root->children) {
        RecordReader reader(*row, "loadcfg");
        std::string type;
        std::string filter;
        int normalCount = 0;
        int specialCount = 0;
        if (!reader.require("build_type", type) || !reader.require("normal_level_max", normalCount) ||
            !reader.require("special_level_max", specialCount) || !reader.require("special_level_filter", filter)) {
            return false;
        }
        // Checked before the counts are narrowed to uint8_t and before they set how many keys are
        // read.
        if (!levelCountInRange(*row, "normal_level_max", normalCount) ||
            !levelCountInRange(*row, "special_level_max", specialCount)) {
            return false;
        }
        LevelupEntry entry;
        entry.normalLevelCount = static_cast<uint8_t>(normalCount);
        entry.specialLevelCount = static_cast<uint8_t>(specialCount);
        // Keys count from 1 but the vectors from 0: "build_warrior_level1" lands at index 0 and
        // names the file that a level 0 building turns into.
        auto levelKey = [&type](int level) { return GK::stringFormat("%s_level%d", type.c_str(), level); };
        if (!reader.readRun(levelKey, 1, normalCount, FieldNeed::kRequired, entry.normalLevels)) {
            return false;
        }
        // Each upper level names its plain file, then its special one.
        for (int level = normalCount + 1; level <= normalCount + specialCount; ++level) {
            // With 3 normal and 2 special levels this runs for keys 4 and 5, filling index 0 and 1
            // of both branches. The two vectors therefore always have equal length, which
            // getNextLevelFile relies on.
            std::string plain;
            std::string special;
            if (!reader.require(levelKey(level), plain) || !reader.require(levelKey(level) + filter, special)) {
                return false;
            }
            entry.plainUpperLevels.push_back(plain);
            entry.specialUpperLevels.push_back(special);
        }
        // Stored only once the whole row has been read, so a faulty row leaves no half-filled
        // entry and an earlier row of the same type stays.
        m_levelups[type] = std::move(entry);
    }
    GK_LOG_INFO("destroy -> cd...", "main");
    return true;
}

std::string BuildMgr::getNextLevelFile(const std::string& type, int level, bool special) const {
    const LevelupEntry* entry = findEntry(type);
    if (!entry) {
        return std::string();
    }
    const int normalCount = entry->normalLevelCount;
    // With 3 normal and 2 special levels, levels 0 to 4 have a successor and level 5 is the top.
    // This check also keeps both index computations below within their vectors.
    if (level < 0 || level >= normalCount + entry->specialLevelCount) {
        return std::string();
    }
    if (level < normalCount) {
        return entry->normalLevels[static_cast<size_t>(level)];
    }
    // Continuing that example, level 4 gives upper index 1. The special flag matters only from
    // here on; normal levels have a single branch.
    const size_t upper = static_cast<size_t>(level - normalCount);
    return special ? entry->specialUpperLevels[upper] : entry->plainUpperLevels[upper];
}

const BuildMgr::LevelupEntry* BuildMgr::findEntry(const std::string& type) const {
    auto found = m_levelups.find(type);
    // The pointer leads into the map and survives later insertions, but loading another row of the
    // same type changes the entry behind it.
    return found == m_levelups.end() ? nullptr : &found->second;
}

// Commands --------------------------------------------------------------------------------------------

bool BuildMgr::upgradeBuild(Build* building, bool special, int price) {
    // The idle check must come before the message: with a clock already running, the test at the
    // end would report success for an upgrade that never began.
    if (building == nullptr || !building->isIdle()) {
        return false;
    }
    const std::string next = getNextLevelFile(building->getBuildType(), building->getLevel(), special);
    if (next.empty()) {
        return false;
    }
    // Passes the address of a local string, so the building has to copy the name while it handles
    // the message. A negative price is sent as 0.
    GameObj::sendMessageTo(building->getId(), -1, GOMSG_UPGRADE_START, std::max(price, 0),
                           reinterpret_cast<intptr_t>(&next));
    return building->getUpgradeClock() != nullptr;
}

bool BuildMgr::hasNextLevel(const Build& building, bool special) const {
    return !getNextLevelFile(building.getBuildType(), building.getLevel(), special).empty();
}

bool BuildMgr::unitLevelAllows(const Build& building) {
    const std::string& type = building.getBuildType();
    const PlayerRecord& record = PlayerInfo::getInstance()->record();
    const int level = type == "build_warrior"  ? record.warriorLevel
                      : type == "build_arrow"  ? record.arrowLevel
                      : type == "build_magic"  ? record.magicLevel
                      : type == "build_priest" ? record.priestLevel
                                               : -1;
    // Types outside the four unit buildings get -1 and are not held back. For a unit level of 2, a
    // building at level 1 may rise to 2, but one at level 2 may not go further.
    return level < 0 || building.getLevel() < level;
}

bool BuildMgr::repairBuild(Build* building) {
    if (building == nullptr || !building->isIdle()) {
        return false;
    }
    GameObj::sendMessageTo(building->getId(), -1, GOMSG_REPAIR_START, 0, 0);
    // The clock's presence, not the message's result, decides the answer, so a caller charges only
    // for a repair that is really running.
    return building->getRepairClock() != nullptr;
}

bool BuildMgr::upgradePopulation(Build* building) {
    if (building == nullptr || !building->isIdle()) {
        return false;
    }
    GameObj::sendMessageTo(building->getId(), -1, GOMSG_POPULATION_START, 0, 0);
    return building->getPopulationClock() != nullptr;
}

bool BuildMgr::replaceWithUpgrade(Build* old, const std::string& file) {
    FieldStage* field = FieldStage::current();
    if (old == nullptr || field == nullptr) {
        return false;
    }
    auto* next = new Build();
    // Loaded before anything is changed, so on failure the old building is untouched and the new
    // one, not yet on the field, can simply be deleted.
    if (!next->init(file)) {
        delete next;
        return false;
    }
    field->addObject(next);
    addBuild(next);
    // The site is passed on by id, so the new building stands on the same site as the old one.
    next->attachToBase(old->getSiteId());
    next->setPosition(old->getPositionX(), old->getPositionY());
    next->setPutPoint(old->getPutPointX(), old->getPutPointY());
    next->setRallyPoint(old->getRallyPoint());
    next->setProducedUnits(old->getProducedUnits());
    next->setWaypoints(old->getWaypoints());
    next->setPopulation(old->getPopulation());
    next->setProduceLevel(old->getProduceLevel());
    next->succeed(*old);
    next->announceUpgrade();
    // The old building goes last, since the lines above still read from it. It leaves the list
    // before the field removes it, so the list never points at a removed object.
    removeBuild(old);
    field->removeObject(old, true, true);
    return true;
}

void BuildMgr::giveBackUnbuilt(int gold) {
    EconomyStage* economy = EconomyStage::current();
    // Without gold to return, or without an economy to pay it into, the player gets the notice
    // that mentions no amount.
    if (gold <= 0 || economy == nullptr) {
        Notice::show(LanguageText::getInstance()->getText(kNothingBuiltText));
        return;
    }
    economy->addMoney(gold);
    Notice::show(formatText(kNothingBuiltGoldBackText, {gold}));
}

// Lists -----------------------------------------------------------------------------------------------

void BuildMgr::addBuild(Build* building) {
    std::list<Build*>& builds = level().builds;
    // A null or already listed building is ignored, so each appears once and keeps its first place
    // in the order.
    if (building != nullptr && std::find(builds.begin(), builds.end(), building) == builds.end()) {
        builds.push_back(building);
    }
}

void BuildMgr::removeBuild(Build* building) {
    level().builds.remove(building);
}

void BuildMgr::addSite(BuildBase* site) {
    std::list<BuildBase*>& sites = level().sites;
    if (site != nullptr && std::find(sites.begin(), sites.end(), site) == sites.end()) {
        sites.push_back(site);
    }
}

void BuildMgr::removeSite(BuildBase* site) {
    // Compares addresses only and does nothing for a site not in the list, which lets ~BuildBase
    // call it for a site that was never added.
    level().sites.remove(site);
}

BuildMgr::Level& BuildMgr::level() {
    // Looked up on each call; a reference kept across a change of battle would belong to the old
    // one.
    return BattleWorld::current().part<Level>();
}

void clearBuildSelection() {
    BuildMenuState::instance().closeMenus();
    BuildMgr::getInstance()->setSelectedSiteId(-1);
    BuildMgr::getInstance()->setSelectedBuildId(-1);
}
