#include "data/PlayerInfo.h"

#include "AssetCodec.h"
#include "Log.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/IGameLayer.h"
#include "base/GEFileUtils.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/GuardSlots.h"
#include "nodes/GEDirector.h"
#include "platform/GESafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <iterator>
#include <utility>

namespace {

constexpr size_t kRecordSize = sizeof(PlayerRecord);
constexpr const char* kDefaultDate = "2013-9-25";
// The regular gates are indexes 0..69, so the frontier may reach 70 (every gate won).
constexpr int kMaxProgressGate = GameLib::kMaxRegularGateIndex + 1;

int s_slot = 0;
std::string s_savePath;
PlayerInfo::SaveFailureHandler s_saveFailureHandler;
bool s_saveFailureTold = false;
GameDate s_serverDate;

// Byte ranges cleared when a record of another version is brought up to date: the two daily
// allowances with the reserved area behind them, and the reserved area at the end.
constexpr size_t kUpgradeClearFirst[2] = {offsetof(PlayerRecord, shareRewardsLeft), offsetof(PlayerRecord, reserved2)};
constexpr size_t kUpgradeClearEnd[2] = {offsetof(PlayerRecord, heroState), offsetof(PlayerRecord, padding3)};
// The version a new game is written at, so that its first load sets the date and the allowances.
constexpr int32_t kNewGameVersion = 100;

void upgradeVersion(PlayerRecord& record) {
    // A new game's record keeps the free marks of the levels a redeem code gave before its first
    // server date; older records of that version hold zero there, as every game left that area.
    decltype(PlayerRecord::freeLevels) freeLevels = {};
    if (record.version == kNewGameVersion) {
        std::memcpy(freeLevels, record.freeLevels, sizeof(freeLevels));
    }
    record.version = PlayerInfo::kCurrentVersion;
    std::memset(record.date, 0, sizeof(record.date));
    std::memcpy(record.date, kDefaultDate, std::strlen(kDefaultDate));
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (int range = 0; range < 2; ++range) {
        std::memset(bytes + kUpgradeClearFirst[range], 0, kUpgradeClearEnd[range] - kUpgradeClearFirst[range]);
    }
    std::memcpy(record.freeLevels, freeLevels, sizeof(freeLevels));
}

template <typename T> bool clampField(T& value, T low, T high) {
    if (value < low) {
        value = low;
        return false;
    }
    if (value > high) {
        value = high;
        return false;
    }
    return true;
}

// Reads exactly one record's worth from `path`; false with `intact` telling whether the file could be
// read at all but had another length.
bool readStoredRecord(const std::string& path, unsigned char* stored, bool& wrongLength) {
    wrongLength = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (ok && static_cast<unsigned long long>(info.st_size) != kRecordSize) {
        wrongLength = true;
        ok = false;
    }
    if (ok) {
        ok = std::fread(stored, 1, kRecordSize, file) == kRecordSize;
        // A file that grew between the size check and the read is as damaged as a longer one.
        if (ok && std::fgetc(file) != EOF) {
            wrongLength = true;
            ok = false;
        }
    }
    std::fclose(file);
    return ok;
}

// Puts the record's fields that index tables or are read as text back in range; true when nothing
// needed it.
bool bringIntoRange(PlayerRecord& record) {
    bool inRange = record.date[sizeof(record.date) - 1] == '\0';
    record.date[sizeof(record.date) - 1] = '\0';
    for (uint8_t& star : record.stars) {
        inRange = clampField<uint8_t>(star, 0, 5) && inRange;
    }
    for (int8_t& slot : record.towerSlots) {
        if (slot != 0 && !PlayerInfo::isTowerSlotFilled(slot)) {
            slot = 0;
            inRange = false;
        }
    }
    if (record.selectedHero < 0 || record.selectedHero >= PlayerInfo::kHeroIdCount) {
        record.selectedHero = 0;
        inRange = false;
    }
    // Counts are never negative; a level or cap below 1 is the first one.
    inRange = clampField(record.crystals, 0, INT32_MAX) && inRange;
    for (int32_t* level :
         {&record.heroLevelCap, &record.warriorLevel, &record.arrowLevel, &record.magicLevel, &record.priestLevel}) {
        inRange = clampField(*level, 1, INT32_MAX) && inRange;
    }
    // The achievement counters count things: a negative one (INT_MIN cannot even be negated) is none.
    for (int32_t& counter : record.achievementCounters) {
        inRange = clampField(counter, 0, INT32_MAX) && inRange;
    }
    inRange = clampField(record.shareRewardsLeft, 0, INT32_MAX) && inRange;
    inRange = clampField(record.freeCardResetsLeft, 0, INT32_MAX) && inRange;
    inRange = clampField(record.progressGate, 0, kMaxProgressGate) && inRange;
    inRange = clampField(record.progressSubGate, 0, INT32_MAX) && inRange;
    inRange = clampField(record.newProgressGate, 0, kMaxProgressGate) && inRange;
    inRange = clampField(record.newProgressSubGate, 0, INT32_MAX) && inRange;
    inRange = clampField<uint8_t>(record.newProgressPending, 0, 1) && inRange;
    return inRange;
}

// The achievement counters' bytes: the statistics, written on their own only after a delay.
constexpr size_t kCountersFirst = offsetof(PlayerRecord, achievementCounters);
constexpr size_t kCountersEnd = kCountersFirst + sizeof(PlayerRecord::achievementCounters);

bool sameBytes(const PlayerRecord& a, const PlayerRecord& b, size_t first, size_t end) {
    return std::memcmp(reinterpret_cast<const unsigned char*>(&a) + first,
                       reinterpret_cast<const unsigned char*>(&b) + first, end - first) == 0;
}

} // namespace

PlayerInfo::PlayerInfo() {
    std::memset(m_record.heroState, 0xFF, sizeof(m_record.heroState));
    m_written = m_record;
    // The counters waiting to be written go at a frame once they waited long enough, at a screen's
    // change and at the game's end.
    IGameLayer::eachFrame().subscribe(this, [this] { onFrame(ge::GEDirector::sharedDirector()->getDeltaTime()); });
    Game::ending().subscribe(this, [this] { writeWaiting(); });
    Game::sceneSwitching().subscribe(this, [this](ge::GEScene*, ge::GEScene*) { writeWaiting(); });
}

void PlayerInfo::keepStatistics() {
    writeWaiting();
}

void PlayerInfo::writeWaiting() {
    if (m_batchDepth == 0 && !s_savePath.empty() && !sameBytes(m_record, m_written, 0, sizeof(PlayerRecord))) {
        write();
    }
}

PlayerInfo::Batch::Batch() {
    ++PlayerInfo::getInstance()->m_batchDepth;
}

PlayerInfo::Batch::~Batch() {
    PlayerInfo* player = PlayerInfo::getInstance();
    if (--player->m_batchDepth == 0) {
        player->commit();
    }
}

void PlayerInfo::commit() {
    if (m_batchDepth > 0) {
        return;
    }
    if (sameBytes(m_record, m_written, 0, kCountersFirst) &&
        sameBytes(m_record, m_written, kCountersEnd, sizeof(PlayerRecord))) {
        // Nothing, or only the counters changed: those wait for the next write.
        startStatisticsWait();
        return;
    }
    write();
}

void PlayerInfo::startStatisticsWait() {
    if (m_statisticsWaited < 0.0f && !sameBytes(m_record, m_written, kCountersFirst, kCountersEnd)) {
        m_statisticsWaited = 0.0f;
    }
}

void PlayerInfo::onFrame(float dt) {
    if (m_statisticsWaited < 0.0f || m_batchDepth > 0 || s_savePath.empty()) {
        return;
    }
    m_statisticsWaited += std::max(dt, 0.0f);
    if (m_statisticsWaited >= kStatisticsDelaySeconds) {
        write();
    }
}

PlayerInfo* PlayerInfo::getInstance() {
    static PlayerInfo instance;
    return &instance;
}

void PlayerInfo::restore(const PlayerRecord& record) {
    m_record = record;
    // The record put in place is where changes start from: the next change writes it whole.
    m_written = record;
}

void PlayerInfo::setSlot(int slot) {
    s_slot = slot;
    s_savePath = savePathOfSlot(slot);
    // Whatever the new slot's file holds, the next change writes the whole record over it.
    m_written = m_record;
}

std::string PlayerInfo::savePathOfSlot(int slot) {
    return GK::stringFormat("%sKTB_PlayerInfo_%d", ge::GEFileUtils::sharedFileUtils()->getWriteablePath().c_str(),
                            slot);
}

void PlayerInfo::forgetSlot(int slot) {
    if (slot == s_slot) {
        s_slot = 0;
        s_savePath.clear();
        m_written = m_record;
        m_statisticsWaited = -1.0f;
    }
}

PlayerInfo::SlotFile PlayerInfo::readSlotRecord(int slot, PlayerRecord& out) {
    const std::string path = savePathOfSlot(slot);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return SlotFile::kAbsent;
    }
    unsigned char stored[kRecordSize];
    bool wrongLength = false;
    if (!readStoredRecord(path, stored, wrongLength)) {
        return SlotFile::kDamaged;
    }
    GK::decodeAssetBytes(stored, reinterpret_cast<unsigned char*>(&out), kRecordSize);
    if (out.version != kCurrentVersion) {
        upgradeVersion(out);
    }
    bringIntoRange(out);
    return SlotFile::kRecord;
}

int PlayerInfo::getSlot() const {
    return s_slot;
}

std::string PlayerInfo::getSavePath() const {
    return s_savePath;
}

bool PlayerInfo::write() {
    if (s_savePath.empty()) {
        GK_LOG_ERROR("Save player info without a slot", "main");
        return false;
    }
    unsigned char stored[kRecordSize];
    GK::encodeAssetBytes(reinterpret_cast<const unsigned char*>(&m_record), stored, kRecordSize);
    if (ge::replaceFileContents(s_savePath, stored, kRecordSize, "game.data")) {
        m_written = m_record;
        m_statisticsWaited = -1.0f;
        return true;
    }
    // Counters waiting are tried again after another delay, not at every frame.
    if (m_statisticsWaited >= 0.0f) {
        m_statisticsWaited = 0.0f;
    }
    if (s_saveFailureHandler && !s_saveFailureTold) {
        s_saveFailureTold = true;
        s_saveFailureHandler(ge::GEFileUtils::sharedFileUtils()->getWriteablePath());
    }
    return false;
}

void PlayerInfo::setSaveFailureHandler(SaveFailureHandler handler) {
    s_saveFailureHandler = std::move(handler);
    s_saveFailureTold = false;
}

bool PlayerInfo::loadPlayerInfo() {
    struct stat info {};
    if (s_savePath.empty() || ::stat(s_savePath.c_str(), &info) != 0) {
        return false;
    }
    unsigned char stored[kRecordSize];
    bool wrongLength = false;
    if (!readStoredRecord(s_savePath, stored, wrongLength)) {
        // The slot's choice starts a new game over a file that does not load: whatever kept it from
        // loading, it is moved out of the way first, so that the new game never writes over it.
        if (wrongLength) {
            GK_LOG_ERROR(GK::stringFormat("Player info %s is not %zu bytes long; it is set aside", s_savePath.c_str(),
                                          kRecordSize),
                         "main");
        } else {
            GK_LOG_ERROR(
                GK::stringFormat("Load player info failed! %s cannot be read; it is set aside", s_savePath.c_str()),
                "main");
        }
        ge::setFileAside(s_savePath, "game.data");
        return false;
    }
    // Filled apart and copied only when whole, so a failed load never mixes two slots.
    PlayerRecord loaded;
    GK::decodeAssetBytes(stored, reinterpret_cast<unsigned char*>(&loaded), kRecordSize);
    // What the file holds: a correction below is written with the next change.
    const PlayerRecord inFile = loaded;
    if (loaded.version != kCurrentVersion) {
        upgradeVersion(loaded);
    }
    // The padding at the end is written but never taken over.
    std::memcpy(loaded.padding3, m_record.padding3, sizeof(m_record.padding3));
    restore(loaded);
    m_written = inFile;
    m_statisticsWaited = -1.0f;
    if (!bringIntoRange(m_record)) {
        GK_LOG_WARNING(
            GK::stringFormat("Player info %s held values out of range; they were corrected", s_savePath.c_str()),
            "main");
    }
    return true;
}

void PlayerInfo::addCrystals(int count) {
    const int64_t sum = static_cast<int64_t>(m_record.crystals) + std::max(count, 0);
    m_record.crystals = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    commit();
}

bool PlayerInfo::spendCrystals(int price) {
    if (price < 0) {
        GK_LOG_ERROR(GK::stringFormat("A price of %d crystals is refused", price), "game.data");
        return false;
    }
    if (m_record.crystals < price) {
        return false;
    }
    m_record.crystals -= price;
    commit();
    return true;
}

bool PlayerInfo::reset() {
    // One write for the whole new game, the counters' first values with it.
    ++m_batchDepth;
    std::memset(&m_record, 0, kRecordSize);
    m_record.version = kNewGameVersion;
    m_record.heroLevelCap = 3;
    m_record.warriorLevel = m_record.arrowLevel = m_record.magicLevel = m_record.priestLevel = 1;
    m_record.spareLevel1 = m_record.spareLevel2 = m_record.spareLevel3 = 1;
    m_record.crystals = 30;
    std::memset(m_record.heroState, 0xFF, sizeof(m_record.heroState));
    m_record.heroState[0] = 1;
    std::memset(m_record.towerState, 0xFF, sizeof(m_record.towerState));
    for (const TrapInfo& trap : GameLib::getInstance()->getTraps()) {
        if (trap.id >= 0 && trap.id < kTowerIdCount) {
            m_record.towerState[trap.id] = static_cast<uint8_t>(trap.lock);
        }
    }
    Achievement::addCounter(kCounterHeroesOwned, 1, kCounterKeepNegative);
    Achievement::addCounter(kCounterPlaythroughs, 1, kCounterKeepNegative);
    --m_batchDepth;
    return m_batchDepth > 0 || write();
}

namespace {

// Sets states[id] owned; a first ownership counts on `counter` and runs the achievements' grant pass.
bool becomeOwned(uint8_t* states, int count, int id, int counter, const char* what) {
    if (id < 0 || id >= count) {
        GK_LOG_ERROR(GK::stringFormat("There is no %s %d to own", what, id), "game.data");
        return false;
    }
    if (states[id] == 1) {
        return false;
    }
    states[id] = 1;
    Achievement::addCounter(counter, 1, kCounterKeepNegative);
    Achievement::checkAndNotify();
    return true;
}

} // namespace

bool PlayerInfo::ownHero(int id) {
    const bool owned = becomeOwned(m_record.heroState, kHeroIdCount, id, kCounterHeroesOwned, "hero");
    commit();
    return owned;
}

bool PlayerInfo::ownTower(int id) {
    const bool owned = becomeOwned(m_record.towerState, kTowerIdCount, id, kCounterTowersBought, "tower");
    commit();
    return owned;
}

namespace {

// states[id] becomes 0 (available to buy) unless it is 1 (owned).
bool becomeAvailable(uint8_t* states, int count, int id, const char* what) {
    if (id < 0 || id >= count) {
        GK_LOG_ERROR(GK::stringFormat("There is no %s %d to unlock", what, id), "game.data");
        return false;
    }
    if (states[id] != 1) {
        states[id] = 0;
    }
    return true;
}

} // namespace

bool PlayerInfo::unlockHero(int id) {
    const bool unlocked = becomeAvailable(m_record.heroState, kHeroIdCount, id, "hero");
    commit();
    return unlocked;
}

bool PlayerInfo::unlockTower(int id) {
    const bool unlocked = becomeAvailable(m_record.towerState, kTowerIdCount, id, "tower");
    commit();
    return unlocked;
}

bool PlayerInfo::placeTowerInSlot(int index, int id) {
    const bool placed = GuardSlots(m_record.towerSlots).place(index, id);
    commit();
    return placed;
}

bool PlayerInfo::swapTowerSlots(int a, int b) {
    const bool swapped = GuardSlots(m_record.towerSlots).swap(a, b);
    commit();
    return swapped;
}

bool PlayerInfo::selectHero(int id) {
    if (id < 0 || id >= kHeroIdCount) {
        GK_LOG_ERROR(GK::stringFormat("There is no hero %d to select", id), "game.data");
        return false;
    }
    m_record.selectedHero = id;
    commit();
    return true;
}

void PlayerInfo::setProgress(int gate, int subGate) {
    m_record.progressGate = std::min(std::max(gate, 0), kMaxProgressGate);
    m_record.progressSubGate = std::max(subGate, 0);
    commit();
}

void PlayerInfo::setNewProgress(int gate, int subGate) {
    m_record.newProgressPending = 1;
    m_record.newProgressGate = std::min(std::max(gate, 0), kMaxProgressGate);
    m_record.newProgressSubGate = std::max(subGate, 0);
    commit();
}

void PlayerInfo::clearNewProgress() {
    m_record.newProgressPending = 0;
    commit();
}

namespace {

// The index of the star byte of (gate, sub gate, difficulty); -1 where the record has no place for it.
int starIndex(int gate, int subGate, int difficulty) {
    if (gate < 0 || gate >= PlayerInfo::kStarGateCount || subGate < 0 || subGate >= PlayerInfo::kStarSubGateCount) {
        return -1;
    }
    const int slot = difficulty == 2 ? 2 : difficulty == 1 ? 1 : 0;
    return gate * 15 + subGate * 3 + slot;
}

} // namespace

int PlayerInfo::getStars(int gate, int subGate, int difficulty) const {
    const int index = starIndex(gate, subGate, difficulty);
    return index >= 0 ? m_record.stars[index] : 0;
}

bool PlayerInfo::setStars(int gate, int subGate, int difficulty, int stars) {
    const int index = starIndex(gate, subGate, difficulty);
    if (index < 0) {
        return false;
    }
    m_record.stars[index] = static_cast<uint8_t>(std::min(std::max(stars, 0), 5));
    commit();
    return true;
}

namespace {

// The upgrade levels in the order of PlayerRecord::freeLevels.
int32_t PlayerRecord::*const kUpgradeLevels[5] = {&PlayerRecord::heroLevelCap, &PlayerRecord::warriorLevel,
                                                  &PlayerRecord::arrowLevel, &PlayerRecord::magicLevel,
                                                  &PlayerRecord::priestLevel};
// The highest level whose free mark the record can hold.
constexpr int kMaxMarkedLevel = 15;

// The index of `level` in kUpgradeLevels, -1 for any other field.
int upgradeKind(int32_t PlayerRecord::*level) {
    for (int kind = 0; kind < static_cast<int>(std::size(kUpgradeLevels)); ++kind) {
        if (kUpgradeLevels[kind] == level) {
            return kind;
        }
    }
    return -1;
}

// The bits of levels from..to (both included, clipped to what the record holds).
uint16_t levelBits(int from, int to) {
    uint16_t bits = 0;
    for (int n = std::max(from, 0); n <= std::min(to, kMaxMarkedLevel); ++n) {
        bits = static_cast<uint16_t>(bits | (1u << n));
    }
    return bits;
}

} // namespace

bool PlayerInfo::setLevel(int32_t PlayerRecord::*level, int value) {
    const int kind = upgradeKind(level);
    if (kind < 0) {
        GK_LOG_ERROR("Only an upgrade level can be set as a level", "game.data");
        return false;
    }
    const int held = m_record.*level;
    value = std::max(value, 1);
    uint16_t& free = m_record.freeLevels[kind];
    // Raised: the levels passed were bought. Lowered: the levels above are no longer held.
    free = static_cast<uint16_t>(value > held ? free & ~levelBits(held + 1, value) : free & levelBits(0, value));
    m_record.*level = value;
    commit();
    return true;
}

bool PlayerInfo::grantLevel(int32_t PlayerRecord::*level, int value) {
    // Raised and marked in one write; setLevel refuses (and logs) any other field.
    Batch grant;
    const int held = m_record.*level;
    if (!setLevel(level, value)) {
        return false;
    }
    uint16_t& free = m_record.freeLevels[upgradeKind(level)];
    free = static_cast<uint16_t>(free | levelBits(held + 1, m_record.*level));
    commit();
    return true;
}

bool PlayerInfo::isLevelFree(int32_t PlayerRecord::*level, int value) const {
    const int kind = upgradeKind(level);
    return kind >= 0 && value >= 0 && value <= kMaxMarkedLevel && (m_record.freeLevels[kind] & (1u << value)) != 0;
}

namespace {

// True when `index` falls within a table of `count` entries; logged otherwise.
bool isRecordIndex(int index, size_t count, const char* what) {
    if (index >= 0 && static_cast<size_t>(index) < count) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("There is no %s %d in the record", what, index), "game.data");
    return false;
}

} // namespace

bool PlayerInfo::setCounter(int index, int32_t value) {
    if (!isRecordIndex(index, sizeof(m_record.achievementCounters) / sizeof(int32_t), "achievement counter")) {
        return false;
    }
    m_record.achievementCounters[index] = value;
    // Never written on its own at once: the fight changes the counters with every kill.
    startStatisticsWait();
    return true;
}

bool PlayerInfo::markAchievementReached(int index) {
    if (!isRecordIndex(index, sizeof(m_record.achievementReached), "achievement")) {
        return false;
    }
    m_record.achievementReached[index] = 1;
    commit();
    return true;
}

bool PlayerInfo::markOnceEventDone(int id) {
    if (!isRecordIndex(id, sizeof(m_record.onceEventFlags), "once-only event")) {
        return false;
    }
    m_record.onceEventFlags[id] = 1;
    commit();
    return true;
}

bool PlayerInfo::useFreeCardReset() {
    if (m_record.freeCardResetsLeft <= 0) {
        return false;
    }
    --m_record.freeCardResetsLeft;
    commit();
    return true;
}

bool PlayerInfo::useShareReward() {
    if (m_record.shareRewardsLeft <= 0) {
        return false;
    }
    --m_record.shareRewardsLeft;
    commit();
    return true;
}

void PlayerInfo::markFirstEntryDone() {
    m_record.firstEntryDone = 1;
    commit();
}

void PlayerInfo::markFirstShareDone() {
    m_record.firstShareDone = 1;
    commit();
}

bool PlayerInfo::placeTowerLast(int id) {
    if (!isTowerSlotFilled(id)) {
        return false;
    }
    int8_t* slots = m_record.towerSlots;
    constexpr int kSlots = static_cast<int>(sizeof(m_record.towerSlots));
    int held = -1;
    int firstEmpty = -1;
    int filled = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (isTowerSlotFilled(slots[i])) {
            ++filled;
            if (held < 0 && slots[i] == id) {
                held = i;
            }
        } else if (firstEmpty < 0) {
            firstEmpty = i;
        }
    }
    const int gap = held >= 0 ? (filled >= 2 ? held : -1) : firstEmpty;
    if (gap >= 0) {
        std::memmove(slots + gap, slots + gap + 1, static_cast<size_t>(kSlots - 1 - gap));
    }
    if (held < 0 || gap >= 0) {
        slots[kSlots - 1] = static_cast<int8_t>(id);
    }
    commit();
    return true;
}

void PlayerInfo::resetDailyCounters() {
    m_record.shareRewardsLeft = gameSettings().share_reward_times_per_day;
    m_record.freeCardResetsLeft = gameSettings().free_reset_card_times_per_day;
    commit();
}

namespace {

// The record's date as the daily reset compares it. A date more than a day ahead of this machine's
// clock (a far-future date an earlier build took from a server) counts as none, so that the next real
// day resets again.
GameDate storedDate(const char (&date)[12]) {
    const GameDate stored(std::string(date, strnlen(date, sizeof(date))));
    if (stored.isCalendarDay() && stored.daysAfter(GameDate::today()) > PlayerInfo::kDaysAheadAllowed) {
        GK_LOG_WARNING(GK::stringFormat("The record's date %s lies ahead of this machine's clock; it counts as none",
                                        stored.str().c_str()),
                       "main");
        return GameDate();
    }
    return stored;
}

// Writes the server date into the record's date; false (logged) when it does not fit.
bool storeServerDate(char (&date)[12]) {
    const std::string text = s_serverDate.str();
    if (text.size() >= sizeof(date)) {
        GK_LOG_ERROR(GK::stringFormat("Server date %s does not fit the record", text.c_str()), "main");
        return false;
    }
    std::memset(date, 0, sizeof(date));
    std::memcpy(date, text.data(), text.size());
    return true;
}

} // namespace

void PlayerInfo::updateDate() {
    if (s_serverDate.isLaterThan(storedDate(m_record.date))) {
        if (storeServerDate(m_record.date)) {
            commit();
        }
    }
}

const GameDate& PlayerInfo::getServerDate() {
    return s_serverDate;
}

bool PlayerInfo::setServerDate(const std::string& text) {
    GameDate parsed;
    if (!parsed.parse(text) || !parsed.isCalendarDay()) {
        GK_LOG_ERROR(GK::stringFormat("Server date [%s] is refused: not a calendar day", text.c_str()), "main");
        return false;
    }
    const GameDate today = GameDate::today();
    if (parsed.daysAfter(today) > kDaysAheadAllowed) {
        GK_LOG_ERROR(GK::stringFormat("Server date [%s] is refused: more than a day after this machine's date %s",
                                      text.c_str(), today.str().c_str()),
                     "main");
        return false;
    }
    s_serverDate = parsed;
    return true;
}

bool PlayerInfo::handleServerDate(const std::string& text, bool* newDay) {
    if (newDay != nullptr) {
        *newDay = false;
    }
    if (!setServerDate(text)) {
        return false;
    }
    if (s_serverDate.isLaterThan(storedDate(m_record.date))) {
        if (newDay != nullptr) {
            *newDay = true;
        }
        // The reset allowances and the new date in one write. A new game's record is written at an
        // older version, whose load clears the date and the allowances; written now at the current
        // version, a reload the same day keeps both and the day's allowances come only once.
        Batch newDate;
        m_record.version = kCurrentVersion;
        resetDailyCounters();
        updateDate();
    }
    return true;
}

void PlayerInfo::setNewsFlag(unsigned mask) {
    m_record.newsFlags |= mask;
    commit();
}

void PlayerInfo::clearNewsFlag(unsigned mask) {
    m_record.newsFlags &= ~mask;
    commit();
}

bool PlayerInfo::isPurchaseBonusAvailable() const {
    return s_slot >= 1 && s_slot <= 3 && m_record.purchaseBonusUsed[s_slot - 1] == 0;
}

void PlayerInfo::usePurchaseBonus() {
    if (s_slot >= 1 && s_slot <= 3) {
        m_record.purchaseBonusUsed[s_slot - 1] = 1;
    }
    commit();
}

void PlayerInfo::resetPurchaseBonus() {
    if (s_slot >= 1 && s_slot <= 3) {
        m_record.purchaseBonusUsed[s_slot - 1] = 0;
    }
    commit();
}

std::string PlayerInfo::crystalRangeText() const {
    const int c = m_record.crystals;
    if (c >= 1000000) {
        return GK::stringFormat("%d-max", c / 1000000 * 1000000);
    }
    int step = 100;
    if (c >= 100000) {
        step = 100000;
    } else if (c >= 10000) {
        step = 10000;
    } else if (c >= 1000) {
        step = 1000;
    }
    const int low = c / step * step;
    return GK::stringFormat("%d~%d", low, low + step);
}
