#pragma once
// PlayerInfo: the save record of the current slot (progress, stars, crystals, owned heroes and
// towers, upgrade levels, achievement counters, once-only events, daily allowances, first-time flags)
// and, through static operations, the arena account kept in the user defaults. One record lives in
// memory, created on first use and kept for the process; its plain 3,976-byte block is the slot file's
// layout, stored through the asset byte substitution. Callers read the record through record() and
// change it only through the operations below; each operation writes what it changed to the slot's
// file before it returns (see "Writing" below), so nobody else saves. The gains (crystals, heroes,
// towers, progress) are Rewards' alone: whatever gives them goes through data/Rewards.

#include "data/GameDate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The stored block, field by field at its file offset (checked below); little-endian integers.
struct PlayerRecord {
    int32_t version;
    char date[12]; // last daily reset, "year-month-day", NUL-terminated
    int32_t shareRewardsLeft;
    int32_t freeCardResetsLeft;
    uint8_t reserved1[436];
    // Per upgrade kind (hero level cap, warriors, archers, mages, priests), bit n set when level n was
    // granted free (a redeem code) rather than bought: a reset gives back only what was paid.
    uint16_t freeLevels[5];
    uint8_t heroState[100]; // 0xFF locked, 0 available to buy, 1 owned
    uint8_t padding1[2];
    int32_t heroLevelCap;
    int32_t warriorLevel;
    int32_t arrowLevel;
    int32_t magicLevel;
    int32_t spareLevel1;
    int32_t spareLevel2;
    int32_t priestLevel;
    int32_t spareLevel3;
    int32_t crystals;
    int32_t selectedHero;
    int32_t progressGate;
    int32_t progressSubGate;
    uint8_t towerState[127]; // as heroState
    int8_t towerSlots[5];    // towers taken into battle; see isTowerSlotFilled
    uint8_t onceEventFlags[1019];
    uint8_t firstShareDone;
    uint8_t purchaseBonusUsed[3]; // one per slot 1..3
    uint8_t firstEntryDone;
    int32_t achievementCounters[64];
    uint8_t achievementReached[256];
    uint8_t stars[1200]; // gate * 15 + sub gate * 3 + difficulty slot
    uint32_t newsFlags;
    uint8_t newProgressPending;
    uint8_t padding2[3];
    int32_t newProgressGate;
    int32_t newProgressSubGate;
    uint8_t reserved2[470];
    uint8_t padding3[2];
};

static_assert(sizeof(PlayerRecord) == 3976, "the slot file layout");
static_assert(offsetof(PlayerRecord, date) == 4 && offsetof(PlayerRecord, shareRewardsLeft) == 16 &&
                  offsetof(PlayerRecord, reserved1) == 24 && offsetof(PlayerRecord, freeLevels) == 460 &&
                  offsetof(PlayerRecord, heroState) == 470 && offsetof(PlayerRecord, heroLevelCap) == 572 &&
                  offsetof(PlayerRecord, priestLevel) == 596 && offsetof(PlayerRecord, crystals) == 604 &&
                  offsetof(PlayerRecord, selectedHero) == 608 && offsetof(PlayerRecord, progressGate) == 612 &&
                  offsetof(PlayerRecord, progressSubGate) == 616 && offsetof(PlayerRecord, towerState) == 620 &&
                  offsetof(PlayerRecord, towerSlots) == 747 && offsetof(PlayerRecord, onceEventFlags) == 752 &&
                  offsetof(PlayerRecord, firstShareDone) == 1771 && offsetof(PlayerRecord, purchaseBonusUsed) == 1772 &&
                  offsetof(PlayerRecord, firstEntryDone) == 1775 &&
                  offsetof(PlayerRecord, achievementCounters) == 1776 &&
                  offsetof(PlayerRecord, achievementReached) == 2032 && offsetof(PlayerRecord, stars) == 2288 &&
                  offsetof(PlayerRecord, newsFlags) == 3488 && offsetof(PlayerRecord, newProgressPending) == 3492 &&
                  offsetof(PlayerRecord, newProgressGate) == 3496 &&
                  offsetof(PlayerRecord, newProgressSubGate) == 3500 && offsetof(PlayerRecord, reserved2) == 3504 &&
                  offsetof(PlayerRecord, padding3) == 3974,
              "the slot file layout");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the slot file stores the record's integers as they lie in memory: little-endian"
#endif

namespace testsupport {
class RecordArrangement;
} // namespace testsupport

class PlayerInfo {
public:
    static constexpr int kCurrentVersion = 101;
    static constexpr int kHeroIdCount = 100;
    static constexpr int kTowerIdCount = 127;
    static constexpr int kCounterCount = 64;
    static constexpr int kStarGateCount = 80;
    static constexpr int kStarSubGateCount = 5;

    static PlayerInfo* getInstance();

    // The record as it stands in memory.
    const PlayerRecord& record() const { return m_record; }

    // Writing. Every operation below that changes the record writes it to the current slot's file
    // before it returns, crash-safely (a temporary file flushed and renamed over the old one; a write
    // that fails leaves the old file and is tried again with the next change); an operation that
    // changes nothing writes nothing. Two exceptions keep the writes off the battle's frames:
    // - A Batch: the changes made while one lives are written together when the outermost one ends,
    //   one write for a player's action that changes several fields (a victory, a purchase, a reset).
    // - The achievement counters, which the fight changes with every kill (a write there would cost the
    //   battle frames): a change of them alone is written with the next write of anything else, at the
    //   battle's end (keepStatistics), when the screen changes or the game ends, and at the latest at
    //   the first frame kStatisticsDelaySeconds of frame time after it (IGameLayer::eachFrame).
    // Without a slot nothing can be written: the write is logged and fails until a slot is set.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    static constexpr float kStatisticsDelaySeconds = 30.0f;
    // The battle is over: the counters that wait are written now.
    void keepStatistics();

    // Slot 1..3; the save path is the writable folder + "KTB_PlayerInfo_<slot>".
    void setSlot(int slot);
    int getSlot() const;
    std::string getSavePath() const;
    // The save path of any slot, whatever slot is current.
    static std::string savePathOfSlot(int slot);
    // Leaves the record without a slot when `slot` is the current one, so that no later change
    // writes it back into a slot whose files were deleted; writes then fail (logged) until a slot is
    // set.
    void forgetSlot(int slot);

    // What a slot's file holds, read without touching the current record, slot or file.
    enum class SlotFile { kAbsent, kRecord, kDamaged };
    // Fills `out` with the record stored for `slot` (brought to the current version, its values in
    // range as a load leaves them) when it reads whole; a damaged file stays where it is (the load of
    // the slot sets it aside).
    static SlotFile readSlotRecord(int slot, PlayerRecord& out);

    // Loads the current slot's file. False, the record unchanged: no file (silently), a file that
    // cannot be read, or one that is not exactly a record long (set aside as "<file>.bad", logged).
    // A record of another version is brought to the current one in memory.
    bool loadPlayerInfo();
    // Who tells the player that progress cannot be kept: called with the writable folder at the first
    // failed write after it was set (once, however many writes fail after it). Empty: nobody.
    using SaveFailureHandler = std::function<void(const std::string& folder)>;
    static void setSaveFailureHandler(SaveFailureHandler handler);
    // New-game values (towers from the tower table), written; the write's result.
    bool reset();

    // The tower `id` (1..126) goes into the last of the five tower slots: out of the slot it held
    // (unless it is the only tower, which stays where it is), or after the filled slots, replacing the
    // tower of the last slot when all five are filled. False for an id that is no tower.
    bool placeTowerLast(int id);
    // The tower shop's moves, by the slot rules (GuardSlots::place, GuardSlots::swap): slot `index`
    // takes `id`; two slots exchange. False, nothing changed, where the rules refuse.
    bool placeTowerInSlot(int index, int id);
    bool swapTowerSlots(int a, int b);

    // The hero taken into battle. False (logged), nothing changed, for an id outside 0..99.
    bool selectHero(int id);
    // A win on the frontier at (gate, subGate), waiting for the map screen to turn it into progress
    // (Rewards::openLevel), kept in range as the frontier is; clearNewProgress: taken.
    void setNewProgress(int gate, int subGate);
    void clearNewProgress();
    // The stars 0..5 won on a level at a difficulty (0 easy, 1 normal, 2 hard; any other counts as
    // easy). getStars: 0 and setStars: false, nothing changed, for a gate or sub gate the record has no
    // place for. Stars outside 0..5 are stored as the nearest.
    int getStars(int gate, int subGate, int difficulty) const;
    bool setStars(int gate, int subGate, int difficulty, int stars);
    // One of the upgrade levels (&PlayerRecord::heroLevelCap, warriorLevel, arrowLevel, magicLevel,
    // priestLevel) becomes `value`, at least 1 as a load keeps it. False (logged), nothing changed, for
    // any other field.
    // Levels it passes on the way up count as bought; levels above a lowered value are no longer held.
    bool setLevel(int32_t PlayerRecord::*level, int value);
    // As setLevel, for a level given free: the levels it raises through are marked free.
    bool grantLevel(int32_t PlayerRecord::*level, int value);
    // Whether level `value` of that upgrade kind was given free; false for any other field.
    bool isLevelFree(int32_t PlayerRecord::*level, int value) const;
    // An achievement counter (0..kCounterCount-1) becomes `value` (written as the counters are, see
    // "Writing"); the reached flag of an achievement (0..255) is set. False (logged), nothing changed,
    // for an index outside.
    bool setCounter(int index, int32_t value);
    bool markAchievementReached(int index);
    // The once-only event `id` (0..1018) has run. False (logged) for an id outside.
    bool markOnceEventDone(int id);
    // One of the day's free card resets or share rewards is used: false, nothing changed, when none is
    // left.
    bool useFreeCardReset();
    bool useShareReward();
    // The first-time flags: the first entry into the game and the first share are done.
    void markFirstEntryDone();
    void markFirstShareDone();

    int getCrystals() const { return m_record.crystals; }
    // `price` crystals are paid. False, nothing changed, when the crystals are short of it; a negative
    // price is refused (logged). Crystals are gained only through Rewards.
    bool spendCrystals(int price);

    // The daily allowances from the game settings.
    void resetDailyCounters();
    // Stores the server date in `date` when it is later than `date`.
    void updateDate();
    // The reply of the service server's date request: a valid date (setServerDate) becomes the server
    // date; when it is later than the record's, the allowances are reset and the date stored. False
    // (logged) for a date that is refused. `newDay`, when given, tells whether the date was later than
    // the record's. A record's date more than kDaysAheadAllowed after this machine's date counts as
    // none.
    bool handleServerDate(const std::string& text, bool* newDay = nullptr);
    // The date the service server last told; 0-0-0 before any.
    static const GameDate& getServerDate();
    // A checked date as the server date: "y-m-d" with nothing else, a calendar day of the years
    // 2000..2099, at most kDaysAheadAllowed after this machine's date. False, logged and unchanged
    // otherwise.
    static bool setServerDate(const std::string& text);
    // How far a server's date may run ahead of this machine's (time zones).
    static constexpr long kDaysAheadAllowed = 1;

    // newsFlags |= mask; clearNewsFlag clears the mask's bits.
    void setNewsFlag(unsigned mask);
    void clearNewsFlag(unsigned mask);

    // The purchase-bonus byte of the current slot; nothing (false) for a slot outside 1..3.
    bool isPurchaseBonusAvailable() const;
    void usePurchaseBonus();
    void resetPurchaseBonus();

    // The crystal count as a coarse range for analytics ("0~100", "1000~2000", "1000000-max").
    std::string crystalRangeText() const;

    // A tower slot holds a tower exactly when its value is a tower id 1..126.
    static bool isTowerSlotFilled(int value) { return value >= 1 && value < kTowerIdCount; }

    // Arena account in the user defaults (PlayerArena.cpp); every setter flushes at once.
    // The device identifier: a random UUID made once and kept in the writable folder.
    static std::string getDeviceId();
    static std::string getArenaAccount();
    static std::string getArenaUdid();
    static void setArenaAccount(const std::string& nickname);
    static void setArenaUdid(const std::string& id);
    static void clearArenaAccount();
    // Rank and last rank -1, account cleared.
    static void resetArena();
    static void setArenaScore(int score);
    // The stored rank becomes the last rank (after a reset: the new rank itself), then rank is stored.
    static void setArenaRank(int rank);
    // Each non-null pointer receives score, rank, last rank; 0 when absent.
    static void getArenaStats(int* score, int* rank, int* lastRank);
    // Entry i as "player_name_<i>" / "player_score_<i>"; keys of a longer earlier list stay.
    static void saveLeaderboard(const std::vector<std::pair<std::string, int>>& entries);

private:
    // The gains, Rewards' alone (data/Rewards.h lists their sources).
    friend class Rewards;
    // `count` crystals more (at least 0); the count saturates at the int limit instead of wrapping.
    void addCrystals(int count);
    // The one way a hero or a tower becomes owned: its state becomes owned (1) and, when it was not
    // owned before, it counts for the achievements (kCounterHeroesOwned, kCounterTowersBought) and
    // the grant pass runs, so an achievement it completes is granted at once. True when it became
    // owned now; false for an id outside the table (logged) or one already owned.
    bool ownHero(int id);
    bool ownTower(int id);
    // A hero or a tower becomes available to buy (0) unless it is owned, which it stays. False (logged)
    // for an id outside the table.
    bool unlockHero(int id);
    bool unlockTower(int id);
    // The frontier of progress, the first level not yet won; the gate is kept within 0..70 (every
    // regular gate won) and the sub gate at 0 or above, as a load keeps them.
    void setProgress(int gate, int subGate);

    // The tests' arrangement (tests/support/RecordArrangement.h) puts a whole record in place and
    // writes it as it stands.
    friend class testsupport::RecordArrangement;
    // The record becomes `record`, whole and as it is (a load puts its values in range; this does not),
    // and changes count from it. Nothing is written.
    void restore(const PlayerRecord& record);
    // Writes the record to the current slot's file crash-safely; false (the old file untouched) when
    // it cannot be written completely, and the first failure after a handler was set calls it.
    bool write();
    // After every operation: writes the record unless a Batch is open, nothing changed since the last
    // write or only the achievement counters did (those wait, see "Writing").
    void commit();
    // Starts the counters' wait when they differ from the last write and no wait runs.
    void startStatisticsWait();
    // Each frame: the counters written once they waited kStatisticsDelaySeconds.
    void onFrame(float dt);
    // Whatever waits (the counters, a change whose write failed) written now, when there is a slot.
    void writeWaiting();

    PlayerInfo();

    PlayerRecord m_record{};
    // The record as last written, loaded or put in place (restore, a slot set): what differs from it
    // is a change not yet written. A write always writes the whole record.
    PlayerRecord m_written{};
    int m_batchDepth = 0;
    // Frame time since the counters changed unwritten; below 0 while nothing waits.
    float m_statisticsWaited = -1.0f;
};
