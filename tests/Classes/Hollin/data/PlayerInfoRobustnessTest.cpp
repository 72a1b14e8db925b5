// The save slot against damage it meets in the field: seeded random mutations of stored records and of
// the table texts (no crash, no value out of range), and a process killed at random moments while it
// saves (the slot always holds one whole record).
#include "data/PlayerInfo.h"

#include "GameTestData.h"
#include "ObjectCD.h"
#include "data/GameLib.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

class PlayerInfoRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        player->setSlot(1);
    }

    // A stored record: a new game, or one well into the campaign.
    std::string storedRecord(bool played) {
        player->reset();
        if (played) {
            player->version = 101;
            std::strcpy(player->date, "2014-3-9");
            player->crystals = 4242;
            player->progressGate = 1;
            player->stars[4] = 3;
            player->towerSlots[0] = 2;
            player->save();
        }
        return testsupport::readFile(player->getSavePath());
    }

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
            const size_t cut = random() % bytes.size();
            bytes = first.substr(0, cut) + second.substr(cut);
            break;
        }
        }
        return bytes;
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    PlayerInfo* player = PlayerInfo::getInstance();
};

TEST_F(PlayerInfoRobustness, MutatedSlotsLoadInRangeOrAreSetAside) {
    const std::string fresh = storedRecord(false);
    const std::string played = storedRecord(true);
    std::mt19937 random(20131);
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = mutate(random, fresh, played);
        home.write("KTB_PlayerInfo_1", bytes);
        player->crystals = -77;
        const bool loaded = player->loadPlayerInfo();
        SCOPED_TRACE(round);
        ASSERT_EQ(loaded, bytes.size() == 3976u);
        if (!loaded) {
            ASSERT_EQ(player->crystals, -77) << "a failed load changes nothing";
            ASSERT_EQ(::unlink((home.path() + "KTB_PlayerInfo_1.bad").c_str()), 0) << "set aside";
            continue;
        }
        ASSERT_NE(std::memchr(player->date, 0, sizeof(player->date)), nullptr);
        ASSERT_EQ(player->version, 101);
        ASSERT_GE(player->selectedHero, 0);
        ASSERT_LT(player->selectedHero, 100);
        ASSERT_GE(player->progressGate, 0);
        ASSERT_LE(player->progressGate, 70);
        ASSERT_GE(player->progressSubGate, 0);
        ASSERT_LE(player->newProgressPending, 1);
        for (uint8_t star : player->stars) {
            ASSERT_LE(star, 5);
        }
        for (int8_t slot : player->towerSlots) {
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
        data.writeEncoded("cfg/game.data", mutate(random, tables, tables));
        data.writeEncoded("cfg/map.data", mutate(random, map, map));
        GK::clearCDCache();
        lib->init("cfg/game.data");
        lib->initMap("cfg/map.data");
        for (const AchievementInfo& achievement : lib->getAchievements()) {
            ASSERT_GE(achievement.varId, 0);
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
    player->crystals = 111;
    std::memset(player->onceEventFlags, 0x11, sizeof(player->onceEventFlags));
    const PlayerRecord first = *player;
    player->crystals = 222;
    std::memset(player->onceEventFlags, 0x22, sizeof(player->onceEventFlags));
    const PlayerRecord second = *player;
    ASSERT_TRUE(player->save());

    std::mt19937 random(4077);
    int killedMidWay = 0;
    for (int round = 0; round < 250; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned n = 0;; ++n) {
                static_cast<PlayerRecord&>(*player) = n % 2 ? first : second;
                player->save();
            }
        }
        ::usleep(static_cast<useconds_t>(random() % 2000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        struct stat info {};
        killedMidWay += ::stat((player->getSavePath() + ".tmp").c_str(), &info) == 0 ? 1 : 0;

        player->crystals = 0;
        ASSERT_TRUE(player->loadPlayerInfo()) << round;
        const PlayerRecord& expected = player->crystals == 111 ? first : second;
        PlayerRecord loaded = *player;
        loaded.version = expected.version;
        std::memcpy(loaded.date, expected.date, sizeof(loaded.date));
        ASSERT_EQ(std::memcmp(&loaded, &expected, sizeof(loaded)), 0) << "round " << round;
    }
    RecordProperty("KilledWithATemporaryFile", killedMidWay);
    ASSERT_TRUE(player->save()) << "a leftover temporary file does not disturb the next save";
    struct stat info {};
    EXPECT_NE(::stat((player->getSavePath() + ".tmp").c_str(), &info), 0);
}

} // namespace
