// The save slot against damage it meets in the field: seeded random mutations of stored records and of
// the table texts (no crash, no value out of range), and a process killed at random moments while it
// saves (the slot always holds one whole record).
#include "data/PlayerInfo.h"

#include "GameTestData.h"
#include "ObjectCD.h"
#include "data/GameLib.h"
#include "RecordArrangement.h"
#include "SaveSlotFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

using testsupport::arrange;

namespace {

class PlayerInfoRobustness : public gametest::SaveSlotFixture {
protected:
    // A stored record: a new game, or one well into the campaign.
    std::string storedRecord(bool played) {
        // The reset also saves, so the slot file exists even when the block below is skipped.
        player->reset();
        if (played) {
            {
                testsupport::RecordArrangement arranged(player);
                arranged->version = 101;
                std::strcpy(arranged->date, "2014-3-9");
                arranged->crystals = 4242;
                arranged->progressGate = 1;
                arranged->stars[4] = 3;
                arranged->towerSlots[0] = 2;
            }
            testsupport::writeRecord(player);
        }
        return testsupport::readFile(player->getSavePath());
    }

    // Damages one of two texts in one of four ways, all drawn from the caller's generator so that
    // a seed repeats the whole run. Both texts must be non-empty, since their size is used as a
    // divisor. Flips keep the length, truncation always shortens it (0 to size - 1 bytes remain),
    // and extension adds 1 to 64 copies of one byte.
    std::string mutate(std::mt19937& random, const std::string& first, const std::string& second) {
        std::string bytes = random() % 2 ? first : second;
        switch (random() % 4) {
        case 0: // bit flips
            for (int n = 1 + static_cast<int>(random() % 16); n > 0; --n) {
                bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
            }
            break;
        case 1: // truncation
            bytes.resize(random() % bytes.size());
            break;
        case 2: // extension
            bytes.append(1 + random() % 64, static_cast<char>(random()));
            break;
        default: { // two slots spliced
            // The two records are equally long, so the splice keeps their length. When the same
            // text is passed twice, as for the tables, the splice gives it back unchanged.
            const size_t cut = random() % bytes.size();
            bytes = first.substr(0, cut) + second.substr(cut);
            break;
        }
        }
        return bytes;
    }
};

TEST_F(PlayerInfoRobustness, MutatedSlotsLoadInRangeOrAreSetAside) {
    const std::string fresh = storedRecord(false);
    const std::string played = storedRecord(true);
    std::mt19937 random(20131);
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = mutate(random, fresh, played);
        home.write("KTB_PlayerInfo_1", bytes);
        // No stored record holds -77 on purpose, so finding it after a refused load shows that
        // memory was left alone.
        arrange(player)->crystals = -77;
        const bool loaded = player->loadPlayerInfo();
        SCOPED_TRACE(round);
        // Length alone decides whether a slot loads: flipped and spliced records still have 3976
        // bytes and must be repaired, while truncated and extended ones must be refused.
        ASSERT_EQ(loaded, bytes.size() == 3976u);
        if (!loaded) {
            ASSERT_EQ(player->getCrystals(), -77) << "a failed load changes nothing";
            // The unlink succeeds only if the .bad file is there, so it proves the move and also
            // clears the way for the next round.
            ASSERT_EQ(::unlink((home.path() + "KTB_PlayerInfo_1.bad").c_str()), 0) << "set aside";
            continue;
        }
        // The date is used as a C string, so a terminator has to lie within its own array whatever
        // the file held.
        ASSERT_NE(std::memchr(player->record().date, 0, sizeof(player->record().date)), nullptr);
        ASSERT_EQ(player->record().version, 101);
        ASSERT_GE(player->record().selectedHero, 0);
        ASSERT_LT(player->record().selectedHero, 100);
        ASSERT_GE(player->record().progressGate, 0);
        ASSERT_LE(player->record().progressGate, 70);
        ASSERT_GE(player->record().progressSubGate, 0);
        ASSERT_LE(player->record().newProgressPending, 1);
        for (uint8_t star : player->record().stars) {
            ASSERT_LE(star, 5);
        }
        for (int8_t slot : player->record().towerSlots) {
            // After a load a slot holds 0 or a tower from 1 to 126; a negative byte, -1 included,
            // would fail here.
            ASSERT_TRUE(slot == 0 || PlayerInfo::isTowerSlotFilled(slot)) << int(slot);
        }
    }
}

TEST_F(PlayerInfoRobustness, MutatedTablesNeverCrashTheLoaders) {
    const std::string tables = gametest::defaultGameData().str();
    const std::string map = gametest::defaultMapData().str();
    std::mt19937 random(77);
    GameLib* lib = GameLib::getInstance();
    for (int round = 0; round < 150; ++round) {
        // The text is damaged before it is encoded, so the loader decodes it back to nearly valid
        // tables and its parsing is tested, not just its decoding.
        data.writeEncoded("cfg/game.data", mutate(random, tables, tables));
        data.writeEncoded("cfg/map.data", mutate(random, map, map));
        GK::clearCDCache();
        // The results of both loads are ignored on purpose: a damaged table may be refused, and
        // only the entries that end up in the lists have to be in range.
        lib->init("cfg/game.data");
        lib->initMap("cfg/map.data");
        for (const AchievementInfo& achievement : lib->getAchievements()) {
            ASSERT_GE(achievement.varId, 0);
            // A varId indexes the record's 64 achievement counters, hence the limit.
            ASSERT_LT(achievement.varId, 64);
        }
        for (const TrapInfo& tower : lib->getTraps()) {
            ASSERT_GE(tower.id, 0);
            ASSERT_LT(tower.id, 127);
        }
        for (const HeroInfo& hero : lib->getHeroes()) {
            ASSERT_GE(hero.id, 0);
            ASSERT_LT(hero.id, 100);
        }
        lib->currentGate = static_cast<int>(random() % 4);
        lib->getCurrentLevelFile();
    }
}

TEST_F(PlayerInfoRobustness, AKillDuringASaveLeavesOneWholeRecord) {
    player->reset();
    arrange(player)->crystals = 111;
    // The two records differ in the crystals and in a whole block of flags, so a file mixed from
    // both would match neither.
    std::memset(arrange(player)->onceEventFlags, 0x11, sizeof(player->record().onceEventFlags));
    const PlayerRecord first = player->record();
    arrange(player)->crystals = 222;
    std::memset(arrange(player)->onceEventFlags, 0x22, sizeof(player->record().onceEventFlags));
    const PlayerRecord second = player->record();
    // The slot holds a whole record before the first child starts, so a child killed before its
    // first save still leaves something to load.
    ASSERT_TRUE(testsupport::writeRecord(player));

    std::mt19937 random(4077);
    int killedMidWay = 0;
    for (int round = 0; round < 250; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child has no way out of this loop but the kill, so it never returns into the
            // test framework.
            for (unsigned n = 0;; ++n) {
                testsupport::restoreRecord(n % 2 ? first : second, player);
                testsupport::writeRecord(player);
            }
        }
        ::usleep(static_cast<useconds_t>(random() % 2000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child's end ensures that nothing is still writing when the slot is
        // loaded.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        struct stat info {};
        // A leftover .tmp shows that the kill fell within a save. The count depends on timing, so
        // it is reported below and not asserted.
        killedMidWay += ::stat((player->getSavePath() + ".tmp").c_str(), &info) == 0 ? 1 : 0;

        // Zero matches neither record, so the values compared below must come from the file.
        arrange(player)->crystals = 0;
        ASSERT_TRUE(player->loadPlayerInfo()) << round;
        const PlayerRecord& expected = player->getCrystals() == 111 ? first : second;
        PlayerRecord loaded = player->record();
        // Both records carry a new game's version and no date, and the load upgrades these two
        // fields. They are levelled out so that every other byte can be compared.
        loaded.version = expected.version;
        std::memcpy(loaded.date, expected.date, sizeof(loaded.date));
        ASSERT_EQ(std::memcmp(&loaded, &expected, sizeof(loaded)), 0) << "round " << round;
    }
    RecordProperty("KilledWithATemporaryFile", killedMidWay);
    ASSERT_TRUE(testsupport::writeRecord(player)) << "a leftover temporary file does not disturb the next save";
    struct stat info {};
    EXPECT_NE(::stat((player->getSavePath() + ".tmp").c_str(), &info), 0);
}

} // namespace
