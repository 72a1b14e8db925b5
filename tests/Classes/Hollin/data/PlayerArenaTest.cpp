// The arena account in the user defaults: rank movement, the leaderboard, values that outlive the
// process's view of the file, and the device identifier kept in the writable folder.
#include "data/PlayerInfo.h"

#include "TestSupport.h"
#include "platform/GEUserDefault.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every test gets its own empty folder as the writable folder, so no stored rank, name or device
// id carries over from one test to the next.
class PlayerArena : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        // The purge comes after the folder is set: a store still in memory from an earlier test
        // would go on answering with that test's values.
        ge::GEUserDefault::purgeSharedUserDefault();
    }
    void TearDown() override { ge::GEUserDefault::purgeSharedUserDefault(); }

    // Forgets the store in memory, so the next read comes from the file.
    static void reopen() { ge::GEUserDefault::purgeSharedUserDefault(); }

    static std::vector<int> stats() {
        // The outputs start at 7, so a value the call fails to write shows up as 7 and cannot pass
        // for a stored 0.
        int score = 7;
        int rank = 7;
        int lastRank = 7;
        PlayerInfo::getArenaStats(&score, &rank, &lastRank);
        return {score, rank, lastRank};
    }

    testsupport::TempDir home;
};

TEST_F(PlayerArena, RanksMoveFromTheLastOneAndAResetStartsAfresh) {
    EXPECT_EQ(stats(), (std::vector<int>{0, 0, 0})) << "a device that never touched the arena";
    EXPECT_EQ(PlayerInfo::getArenaAccount(), "");
    // Each output may be null; the check is simply that the call returns.
    PlayerInfo::getArenaStats(nullptr, nullptr, nullptr);

    PlayerInfo::setArenaAccount("Brannoc");
    PlayerInfo::setArenaUdid("device-1");
    PlayerInfo::setArenaScore(120);
    PlayerInfo::resetArena();
    // A reset keeps the score and puts both ranks at -1, which differs from the 0 of an untouched
    // device.
    EXPECT_EQ(stats(), (std::vector<int>{120, -1, -1}));
    EXPECT_EQ(PlayerInfo::getArenaAccount(), "");
    EXPECT_EQ(PlayerInfo::getArenaUdid(), "");
    PlayerInfo::setArenaRank(5);
    // The first rank after a reset fills both places, since there is no earlier one to move from.
    // The next rank, 3, then pushes the 5 into the last rank.
    EXPECT_EQ(stats(), (std::vector<int>{120, 5, 5}));
    PlayerInfo::setArenaRank(3);
    EXPECT_EQ(stats(), (std::vector<int>{120, 3, 5}));

    PlayerInfo::setArenaAccount("Ilse");
    reopen();
    EXPECT_EQ(stats(), (std::vector<int>{120, 3, 5})) << "every setter flushed";
    EXPECT_EQ(PlayerInfo::getArenaAccount(), "Ilse");
}

TEST_F(PlayerArena, AShorterLeaderboardLeavesTheOlderTail) {
    std::vector<std::pair<std::string, int>> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.emplace_back("old" + std::to_string(i), 100 - i);
    }
    PlayerInfo::saveLeaderboard(twelve);
    std::vector<std::pair<std::string, int>> ten;
    for (int i = 0; i < 10; ++i) {
        ten.emplace_back("new" + std::to_string(i), 50 - i);
    }
    // Entry i goes under the keys ending in i, and ten entries overwrite only 0 to 9. Score 9
    // becomes 50 - 9 = 41, while score 11 keeps the older 100 - 11 = 89.
    PlayerInfo::saveLeaderboard(ten);
    reopen();
    ge::GEUserDefault* defaults = ge::GEUserDefault::sharedUserDefault();
    EXPECT_EQ(defaults->getStringForKey("player_name_0"), "new0");
    EXPECT_EQ(defaults->getIntegerForKey("player_score_9"), 41);
    EXPECT_EQ(defaults->getStringForKey("player_name_10"), "old10");
    EXPECT_EQ(defaults->getIntegerForKey("player_score_11"), 89);
}

TEST_F(PlayerArena, TheDeviceIdIsMadeOnceAndKept) {
    const std::string id = PlayerInfo::getDeviceId();
    ASSERT_EQ(id.size(), 36u);
    // In the 8-4-4-4-12 form, index 14 is the first digit of the third group (8 + 1 + 4 + 1),
    // which holds the UUID version.
    EXPECT_EQ(id[14], '4') << "a random UUID";
    EXPECT_EQ(testsupport::readFile(home.path() + "device_id"), id);
    EXPECT_EQ(PlayerInfo::getDeviceId(), id);

    testsupport::TempDir other;
    ::setenv("VEXHOLD_HOME", other.path().c_str(), 1);
    // The id follows the file in the current folder and is not held for the life of the process.
    EXPECT_NE(PlayerInfo::getDeviceId(), id) << "another device";

    other.write("device_id", "not an id");
    const std::string fresh = PlayerInfo::getDeviceId();
    EXPECT_EQ(fresh.size(), 36u);
    // Text that is no id is moved to a .bad file before a fresh id takes its place.
    EXPECT_EQ(testsupport::readFile(other.path() + "device_id.bad"), "not an id");
}

} // namespace
