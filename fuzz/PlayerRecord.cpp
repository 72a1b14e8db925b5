// Fuzz target: the bytes as a save slot file. Read for the save slot screen's summary, the file stays
// as it is and the record in memory does not change; it reads exactly when it loads, with the same
// values. A slot that loads holds only values in range (achievement counters are never negative) and
// survives a write and a second load unchanged; one that does not load is set aside. Bytes beyond a
// whole record are crystal gains, one per byte, granted to the loaded slot: the count never leaves
// 0..int limit and grows by what each grant says it added.

#include "FuzzSupport.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "RecordArrangement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string home = fuzzsupport::scratchFolder() + "home/";
    setenv("VEXHOLD_HOME", home.c_str(), 1);
    fuzzsupport::emptyFolder(home);
    const size_t slotSize = size > sizeof(PlayerRecord) ? sizeof(PlayerRecord) : size;
    fuzzsupport::writeScratchFile("home/KTB_PlayerInfo_1", data, slotSize);
    PlayerInfo* player = PlayerInfo::getInstance();
    const PlayerRecord& current = player->record();
    player->setSlot(1);
    const PlayerRecord before = player->record();
    PlayerRecord scratch;
    const PlayerInfo::SlotFile read = PlayerInfo::readSlotRecord(1, scratch);
    if (read == PlayerInfo::SlotFile::kAbsent || std::memcmp(&before, &current, sizeof(before)) != 0) {
        __builtin_trap();
    }
    if (!player->loadPlayerInfo()) {
        if (read == PlayerInfo::SlotFile::kRecord) {
            __builtin_trap();
        }
        return 0;
    }
    // The padding at the end is never taken over by a load.
    std::memcpy(scratch.padding3, current.padding3, sizeof(scratch.padding3));
    if (read != PlayerInfo::SlotFile::kRecord || std::memcmp(&scratch, &current, sizeof(scratch)) != 0) {
        __builtin_trap();
    }
    if (std::memchr(current.date, 0, sizeof(current.date)) == nullptr || current.version != 101 ||
        current.selectedHero < 0 || current.selectedHero > 99 || current.progressGate < 0 ||
        current.newProgressPending > 1 || current.crystals < 0 || current.warriorLevel < 1) {
        __builtin_trap();
    }
    for (uint8_t star : current.stars) {
        if (star > 5) {
            __builtin_trap();
        }
    }
    // Counters count: a level's load clears them and the mission's end subtracts the all-time ones.
    for (int32_t counter : current.achievementCounters) {
        if (counter < 0) {
            __builtin_trap();
        }
    }
    const PlayerRecord loaded = player->record();
    if (!testsupport::writeRecord(player) || !player->loadPlayerInfo() ||
        std::memcmp(&loaded, &current, sizeof(loaded)) != 0) {
        __builtin_trap();
    }
    // The gains written once, as a player's action writes them.
    PlayerInfo::Batch gains;
    for (size_t gain = slotSize; gain < size; ++gain) {
        const int before = player->getCrystals();
        const int added = Rewards::grantCrystals(data[gain], Rewards::Source::kEvent);
        if (player->getCrystals() < before || player->getCrystals() - before != added) {
            __builtin_trap();
        }
    }
    return 0;
}
