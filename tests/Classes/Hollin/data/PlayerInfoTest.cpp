// The save record: its stored layout byte by byte, new game and version upgrade, the faults a slot
// file can have (set aside, a new game, nothing stale) and the saves that cannot complete (the old
// file stays), dates and the daily reset, the small record operations.
#include "data/PlayerInfo.h"

#include "AssetCodec.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "app/GameSettings.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "RecordArrangement.h"
#include "SaveSlotFixture.h"
#include "data/Rewards.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

using testsupport::arrange;

namespace {

// Decodes in place, with one buffer as input and output. The length stays that of the file, so
// offsets into the result are offsets into the stored record.
std::string decodedFile(const std::string& path) {
    std::string bytes = testsupport::readFile(path);
    GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                         reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
    return bytes;
}

// Copies the bytes out because an offset into a string need not be aligned for T. The caller must
// keep offset + sizeof(T) within the string; nothing here checks it.
template <typename T> T fieldAt(const std::string& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Any failure of stat counts as absent, not only a missing file.
bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

class PlayerInfoTest : public gametest::SaveSlotFixture {
protected:
    void SetUp() override {
        SaveSlotFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the map tables.
        ASSERT_TRUE(GameLib::getInstance()->initMap("cfg/map.data"));
    }
};

TEST_F(PlayerInfoTest, ANewGameIsStoredFieldByFieldAndReloadsUpgraded) {
    EXPECT_EQ(player->getSavePath(), home.path() + "KTB_PlayerInfo_1");
    ASSERT_TRUE(player->reset());
    // The checks read the file and not the record in memory, so a field that moved within the
    // struct is caught even if saving and loading still agree with each other.
    const std::string stored = decodedFile(player->getSavePath());
    ASSERT_EQ(stored.size(), 3976u);
    // A new game is stored as version 100 with an empty date; the load at the end of this test
    // turns these into 101 and 2013-9-25.
    EXPECT_EQ(fieldAt<int32_t>(stored, 0), 100);
    EXPECT_EQ(stored.substr(4, 12), std::string(12, '\0'));
    EXPECT_EQ(fieldAt<uint8_t>(stored, 470), 1) << "hero 0 is owned";
    for (size_t hero = 1; hero < 100; ++hero) {
        // 0xFF marks a hero that is not offered yet, 0 one for sale and 1 one that is owned. The
        // hundred bytes end at 570, and the next 32-bit field starts at 572, the next multiple of
        // four.
        ASSERT_EQ(fieldAt<uint8_t>(stored, 470 + hero), 0xFF) << hero;
    }
    const struct {
        size_t offset;
        int32_t value;
    } words[] = {{572, 3},  {576, 1}, {580, 1}, {584, 1}, {588, 1},          {592, 1},           {596, 1}, {600, 1},
                 {604, 30}, {608, 0}, {612, 0}, {616, 0}, {1776 + 7 * 4, 1}, {1776 + 15 * 4, 1}, {1776, 0}};
    // The offsets from 1776 on are achievement counters of four bytes each, so counter 7 lies at
    // 1776 + 28 = 1804 and counter 15 at 1776 + 60 = 1836.
    for (const auto& word : words) {
        EXPECT_EQ(fieldAt<int32_t>(stored, word.offset), word.value) << "offset " << word.offset;
    }
    // Tower states are one byte per id from 620. With ids 0 to 126 they end at 620 + 127 = 747,
    // where the next loop begins.
    EXPECT_EQ(fieldAt<uint8_t>(stored, 620 + 1), 0) << "tower 1 from its lock 0";
    EXPECT_EQ(fieldAt<uint8_t>(stored, 620 + 2), 0xFF) << "tower 2 from its lock -1";
    EXPECT_EQ(fieldAt<uint8_t>(stored, 620 + 3), 0xFF) << "no tower 3";
    for (size_t offset = 747; offset < 1776; ++offset) {
        ASSERT_EQ(stored[offset], '\0') << "slots, once-events and flags start clear: " << offset;
    }
    // The 64 counters fill 1776 + 64 * 4 = 2032 bytes from the start of the record, so this loop
    // takes up right behind them and runs to the end.
    for (size_t offset = 2032; offset < 3976; ++offset) {
        ASSERT_EQ(stored[offset], '\0') << "reached flags, stars and the rest: " << offset;
    }

    // Memory is spoiled before the load, so the values checked afterwards can only have come from
    // the file.
    std::memset(arrange(player)->heroState, 0, sizeof(player->record().heroState));
    arrange(player)->crystals = 999;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->record().version, 101);
    EXPECT_STREQ(player->record().date, "2013-9-25");
    EXPECT_EQ(player->getCrystals(), 30);
    EXPECT_EQ(player->record().heroState[0], 1);
    EXPECT_EQ(player->record().heroState[1], 0xFF);
    EXPECT_EQ(player->record().achievementCounters[kCounterHeroesOwned], 1);
}

TEST_F(PlayerInfoTest, AnyOtherVersionIsUpgradedAndItsReservedAreasCleared) {
    // 100 is a new game's version, 102 lies above the current one and -1 below any; each is
    // upgraded because it is not 101, not because it is smaller.
    for (int version : {100, 102, -1}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(player->reset());
        {
            testsupport::RecordArrangement arranged(player);
            arranged->version = version;
            // The first three fields set here lie in areas the upgrade clears. The crystals and
            // stars are set beside them to show that it leaves the player's progress alone.
            arranged->shareRewardsLeft = 4;
            arranged->reserved1[10] = 7;
            arranged->reserved2[469] = 9;
            arranged->crystals = 77;
            arranged->stars[14] = 3;
        }
        ASSERT_TRUE(testsupport::writeRecord(player));
        ASSERT_TRUE(player->loadPlayerInfo());
        EXPECT_EQ(player->record().version, 101);
        EXPECT_STREQ(player->record().date, "2013-9-25");
        EXPECT_EQ(player->record().shareRewardsLeft, 0);
        EXPECT_EQ(player->record().reserved1[10], 0);
        EXPECT_EQ(player->record().reserved2[469], 0);
        EXPECT_EQ(player->getCrystals(), 77);
        EXPECT_EQ(player->record().stars[14], 3);
    }
    {
        testsupport::RecordArrangement arranged(player);
        // The counterpart: with version 101 the same allowance of 4 and the stored date must come
        // through the load untouched.
        arranged->version = 101;
        std::strcpy(arranged->date, "2014-2-3");
        arranged->shareRewardsLeft = 4;
    }
    ASSERT_TRUE(testsupport::writeRecord(player));
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_STREQ(player->record().date, "2014-2-3") << "the current version is kept as it is";
    EXPECT_EQ(player->record().shareRewardsLeft, 4);
}

TEST_F(PlayerInfoTest, LevelsGivenFreeBeforeTheFirstServerDateStayFreeAcrossTheReload) {
    // A new game takes a redeem code's levels before the server has told any date, so its file still
    // carries the new game's version; the reload that upgrades it keeps the marks. A record of any other
    // version is of no known layout there and loses them.
    const struct {
        int32_t version;
        bool keptFree;
    } cases[] = {{100, true}, {102, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(player->reset());
        // Both calls raise a level, but only grantLevel marks it as given free; setLevel stands
        // for a purchase.
        ASSERT_TRUE(player->grantLevel(&PlayerRecord::warriorLevel, 3));
        ASSERT_TRUE(player->setLevel(&PlayerRecord::arrowLevel, 2));
        // The version is changed after the levels are given, so in each row the marks are made on
        // a new game's record and only the load sees the other version.
        arrange(player)->version = c.version;
        ASSERT_TRUE(testsupport::writeRecord(player));
        ASSERT_TRUE(player->loadPlayerInfo());
        EXPECT_EQ(player->record().version, 101);
        EXPECT_EQ(player->record().warriorLevel, 3);
        // The grant went from level 1 to level 3, so level 2 on the way is marked free as well as
        // level 3.
        EXPECT_EQ(player->isLevelFree(&PlayerRecord::warriorLevel, 2), c.keptFree);
        EXPECT_EQ(player->isLevelFree(&PlayerRecord::warriorLevel, 3), c.keptFree);
        EXPECT_FALSE(player->isLevelFree(&PlayerRecord::arrowLevel, 2)) << "bought";
        EXPECT_EQ(player->record().shareRewardsLeft, 0) << "the rest of the reserved area is cleared";
    }
}

TEST_F(PlayerInfoTest, ADamagedSlotIsSetAsideAndNothingOfItStaysInMemory) {
    // Each damage is a function of the good file's encoded bytes, and each changes the length,
    // which is what the load refuses.
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"truncated", [](const std::string& good) { return good.substr(0, 2000); }},
        {"one byte", [](const std::string& good) { return good.substr(0, 1); }},
        {"one byte too long", [](const std::string& good) { return good + "x"; }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    // Slot 2 holds a distinct record, loaded last before every damaged slot 1.
    player->setSlot(2);
    ASSERT_TRUE(player->reset());
    arrange(player)->crystals = 5000;
    ASSERT_TRUE(testsupport::writeRecord(player));
    player->setSlot(1);
    ASSERT_TRUE(player->reset());
    // Kept both as the source of every damaged file and as the exact file that a later new game
    // must produce.
    const std::string good = testsupport::readFile(player->getSavePath());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home.write("KTB_PlayerInfo_1", c.damage(good));
        ::unlink((home.path() + "KTB_PlayerInfo_1.bad").c_str());
        // Loading slot 2 first puts 5000 crystals in memory. If the failed load of slot 1 let
        // anything of the damaged file through, or fell back to a new game by itself, that number
        // would change.
        player->setSlot(2);
        ASSERT_TRUE(player->loadPlayerInfo());
        ASSERT_EQ(player->getCrystals(), 5000);

        // The capture starts after slot 2 has loaded, so the count below covers slot 1 only.
        gktest::LogCapture log;
        player->setSlot(1);
        EXPECT_FALSE(player->loadPlayerInfo());
        EXPECT_EQ(player->getCrystals(), 5000) << "a failed load changes nothing";
        EXPECT_EQ(log.countContaining("ERR", "set aside"), 1u) << log.all();
        EXPECT_EQ(testsupport::readFile(home.path() + "KTB_PlayerInfo_1.bad"), c.damage(good));
        // The damaged file is moved, not copied: its bytes are under the .bad name and the slot's
        // own name is free.
        EXPECT_FALSE(fileExists(player->getSavePath()));

        // What the slot choice does next: a new game, saved.
        ASSERT_TRUE(player->reset());
        // The 30 crystals of a new game show that slot 2's 5000, still in memory after the failed
        // load, do not leak into slot 1.
        EXPECT_EQ(player->getCrystals(), 30);
        // Two new games give the same bytes, since neither the time nor anything from memory goes
        // into the file.
        EXPECT_EQ(testsupport::readFile(player->getSavePath()), good);
    }
    ::unlink(player->getSavePath().c_str());
    gktest::LogCapture log;
    EXPECT_FALSE(player->loadPlayerInfo()) << "no file";
    // An empty slot is the normal state before a first game, so the load returns false without
    // logging an error.
    EXPECT_EQ(log.count("ERR"), 0u) << "a missing slot is no error";
}

TEST_F(PlayerInfoTest, ASlotThatCannotBeReadIsSetAsideBeforeANewGameTakesItsPlace) {
    ASSERT_TRUE(player->reset());
    arrange(player)->crystals = 777;
    ASSERT_TRUE(testsupport::writeRecord(player));
    const std::string kept = testsupport::readFile(player->getSavePath());
    ::unlink((home.path() + "KTB_PlayerInfo_1.bad").c_str());

    // The file is there but cannot be opened: no descriptor is left for it (what a file the player
    // may not read does too, which a test running as root cannot make).
    const int next = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(next, 0);
    ::close(next);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // Only the soft limit is lowered; the hard limit stays as it was, so the old value can be put
    // back.
    struct rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(next);
    gktest::LogCapture log;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limited), 0);
    // The result is kept and the limit restored before anything is checked, since reading files
    // for the checks needs a descriptor itself.
    const bool loaded = player->loadPlayerInfo();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.countContaining("ERR", "set aside"), 1u) << log.all();
    // The move to .bad happened while no file could be opened, so it must not depend on reading or
    // copying the contents.
    EXPECT_EQ(testsupport::readFile(home.path() + "KTB_PlayerInfo_1.bad"), kept);

    // What the slot choice does next: a new game, saved where the old file no longer stands.
    ASSERT_TRUE(player->reset());
    EXPECT_EQ(player->getCrystals(), 30);
    EXPECT_EQ(testsupport::readFile(home.path() + "KTB_PlayerInfo_1.bad"), kept) << "the old game is kept";
}

TEST_F(PlayerInfoTest, ASaveThatCannotCompleteLeavesTheOldFileAsItWas) {
    ASSERT_TRUE(player->reset());
    // The file holds the new game's 30 crystals, while 4321 exists in memory only until a save
    // succeeds.
    const std::string before = testsupport::readFile(player->getSavePath());
    arrange(player)->crystals = 4321;

    // A file-size limit lets the write begin and stops it part-way.
    struct sigaction ignore {};
    struct sigaction previous {};
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the save can report.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limited = saved;
    // 1000 bytes is less than the record's 3976, so the save cannot finish, however it splits its
    // writes.
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is stored so that the limit and the signal handling are back in place before the
    // checks, which may write output of their own.
    const bool savedWithLimit = testsupport::writeRecord(player);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(savedWithLimit);
    EXPECT_EQ(testsupport::readFile(player->getSavePath()), before);
    EXPECT_FALSE(fileExists(player->getSavePath() + ".tmp")) << "the part-written file is removed";

    // A folder where nothing can be created: a file in the folder's place, and (where permissions
    // bind the user) a read-only folder.
    testsupport::TempDir other;
    other.write("file", "not a folder");
    ::setenv("VEXHOLD_HOME", (other.path() + "file/").c_str(), 1);
    // The slot is chosen again after each change of the folder, so that the save path is formed
    // from the new one. Here it leads through a plain file, which fails even for root.
    player->setSlot(1);
    EXPECT_FALSE(testsupport::writeRecord(player));
    // Root may write whatever the permission bits say, so the read-only folder would prove nothing
    // there.
    if (::geteuid() != 0) {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        player->setSlot(1);
        // Mode 0500 lets the folder be listed and entered, but no file be created in it. Full
        // access is given back right after, as the saves below and the removal of the folder need
        // it.
        ASSERT_EQ(::chmod(home.path().c_str(), 0500), 0);
        EXPECT_FALSE(testsupport::writeRecord(player));
        ::chmod(home.path().c_str(), 0700);
    }
    ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
    player->setSlot(1);
    // After all the refused saves the file is still the one from before, byte for byte.
    EXPECT_EQ(testsupport::readFile(player->getSavePath()), before);

    // A leftover temporary file of an interrupted save does not disturb the next.
    home.write("KTB_PlayerInfo_1.tmp", std::string(9000, 'z'));
    // The leftover is 9000 bytes, longer than a record. If the save wrote over its start without
    // cutting it, the slot would end up with the wrong length and the load below would refuse it.
    ASSERT_TRUE(testsupport::writeRecord(player));
    EXPECT_FALSE(fileExists(player->getSavePath() + ".tmp"));
    arrange(player)->crystals = 0;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), 4321);
}

// The local calendar day `days` from today, as "y-m-d".
std::string dayFromToday(int days) {
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    // Noon keeps an hour's shift between summer and winter time from moving the result to a
    // neighbouring day.
    day.tm_hour = 12;
    // The day may leave the month's range, as mktime brings it back: January 31 plus one is day
    // 32, which becomes February 1.
    day.tm_mday += days;
    std::mktime(&day);
    // tm counts years from 1900 and months from 0. The numbers are not padded, to match the form
    // of the stored dates.
    return std::to_string(day.tm_year + 1900) + "-" + std::to_string(day.tm_mon + 1) + "-" +
           std::to_string(day.tm_mday);
}

TEST_F(PlayerInfoTest, DatesCompareDayByDayAndOnlyCalendarDaysUpToTomorrowAreTaken) {
    const std::string today = dayFromToday(0);
    const std::string tomorrow = dayFromToday(1);
    const std::string afterTomorrow = dayFromToday(2);
    // Today's date with text around it is no date, not today.
    const std::string wrappedToday = "--" + today + "--";
    // A refused date changes nothing. An accepted date resets the allowances only if it is later
    // than the stored one: stored 2013-9-26 with 2013-9-25 from the server is accepted but leaves
    // the record alone. A stored text that is no full date, such as 2013-9, counts as no date, so
    // any accepted day resets.
    struct Case {
        const char* stored;
        const char* server;
        bool accepted;
        bool reset; // the allowances are reset and the server date stored
    } cases[] = {
        {"", "2013-9-25", true, true},
        {"2013-9", "2013-9-25", true, true},
        {"2013-12-31", "2014-1-1", true, true},
        {"2013-1-31", "2013-2-1", true, true},
        {"2013-9-25", "2013-9-25", true, false},
        {"2013-9-26", "2013-9-25", true, false},
        {"2013-9-25", "2013-13-40", false, false},
        {"2013-9-25", "2013-9", false, false},
        {"2013-9-25", "1999-12-31", false, false},
        {"2013-9-25", "2100-1-1", false, false},
        {"2013-9-25", "99999999999-1-1", false, false},
        // Only real days with nothing after them.
        {"2013-9-25", "2099-12-31x", false, false},
        {"2013-9-25", "2013-9-26 ", false, false},
        {"2013-9-25", "+2013-9-26", false, false},
        {"2013-9-25", wrappedToday.c_str(), false, false},
        {"2013-9-25", "2031-2-30", false, false},
        {"2013-9-25", "2023-2-29", false, false},
        {"2013-9-25", "2024-2-29", true, true},
        // Up to a day ahead of this machine's clock (time zones), not more.
        {"2013-9-25", tomorrow.c_str(), true, true},
        {"2013-9-25", afterTomorrow.c_str(), false, false},
        {"2013-9-25", "2099-12-31", false, false},
        // A far-future date an earlier build stored stops no reset.
        {"2099-12-31", today.c_str(), true, true},
    };
    // The two allowances differ, so a mix-up between them would show in the checks below.
    gameSettings().share_reward_times_per_day = 2;
    gameSettings().free_reset_card_times_per_day = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.server);
        ASSERT_TRUE(player->reset());
        // With a new game's version the load below would put the upgrade's own date over the one
        // being tested.
        arrange(player)->version = PlayerInfo::kCurrentVersion;
        // The date field has 12 bytes, and the longest text here, 2099-12-31, needs 11 with its
        // terminator.
        std::strcpy(arrange(player)->date, c.stored);
        EXPECT_EQ(player->handleServerDate(c.server), c.accepted);
        EXPECT_EQ(player->record().shareRewardsLeft, c.reset ? 2 : 0);
        EXPECT_EQ(player->record().freeCardResetsLeft, c.reset ? 3 : 0);
        EXPECT_STREQ(player->record().date, c.reset ? c.server : c.stored);
        arrange()->crystals = 1;
        ASSERT_TRUE(player->loadPlayerInfo());
        // Without a reset the file is still the one the new game wrote, whose upgrade sets a date
        // of its own, so only the rows with a reset can be compared after the load.
        if (c.reset) {
            EXPECT_STREQ(player->record().date, c.server) << "saved";
        }
    }
    GameDate date("2013-9-25");
    EXPECT_EQ(date.year, 2013);
    EXPECT_EQ(date.month, 9);
    EXPECT_EQ(date.day, 25);
    // The comparison is strict: two equal dates, even two empty ones, are not later than each
    // other.
    EXPECT_FALSE(GameDate().isLaterThan(GameDate()));
    const struct {
        const char* from;
        const char* to;
        long days;
    } spans[] = {{"2013-1-31", "2013-2-1", 1},  {"2024-2-28", "2024-3-1", 2},   {"2023-2-28", "2023-3-1", 1},
                 {"2013-12-31", "2014-1-1", 1}, {"2014-1-1", "2013-12-31", -1}, {"2000-1-1", "2099-12-31", 36524}};
    // The spans cross month ends, leap days and a year end. From 2000-1-1 to 2099-12-31 there are
    // 100 * 365 days plus 25 leap days, less one because the last day is not passed: 36524. A
    // negative result means the first date is the later one.
    for (const auto& span : spans) {
        EXPECT_EQ(GameDate(span.to).daysAfter(GameDate(span.from)), span.days) << span.from << " to " << span.to;
    }
}

TEST_F(PlayerInfoTest, ANewGameTakesTheDaysAllowancesOnceWhateverReloadsFollow) {
    // A new game, its first date from the server, the share reward of the day spent; then the slot
    // is loaded again (the player comes back to it, or the game restarts) and the server tells the
    // same day: nothing more is given that day, and the next day gives the allowances again.
    gameSettings().share_reward_times_per_day = 1;
    gameSettings().free_reset_card_times_per_day = 1;
    const std::string today = dayFromToday(0);
    ASSERT_TRUE(player->reset());
    ASSERT_TRUE(player->handleServerDate(today));
    ASSERT_EQ(player->record().shareRewardsLeft, 1);
    ASSERT_TRUE(player->useShareReward());
    ASSERT_TRUE(player->useFreeCardReset());
    for (int reload = 1; reload <= 2; ++reload) {
        SCOPED_TRACE(reload);
        ASSERT_TRUE(player->loadPlayerInfo());
        // If the file still carried a new game's version, this load would upgrade it back to
        // 2013-9-25 and today would count as a new day again. Taking the server's date must
        // therefore have stored the current version too.
        EXPECT_STREQ(player->record().date, today.c_str());
        // Starts as true, so the false expected below has to be written by the call.
        bool newDay = true;
        EXPECT_TRUE(player->handleServerDate(today, &newDay));
        EXPECT_FALSE(newDay);
        // Both uses were followed by nothing but loads, so a zero here also shows that spending an
        // allowance is saved at once.
        EXPECT_EQ(player->record().shareRewardsLeft, 0) << "the day's share reward is spent";
        EXPECT_EQ(player->record().freeCardResetsLeft, 0) << "the day's free card reset is spent";
    }
    // Setting the stored date back makes today a later day without waiting for one.
    std::strcpy(arrange(player)->date, "2013-9-25");
    EXPECT_TRUE(player->handleServerDate(today));
    EXPECT_EQ(player->record().shareRewardsLeft, 1) << "a later day gives them again";
}

TEST_F(PlayerInfoTest, RecordOperations) {
    ASSERT_TRUE(player->reset());
    const struct {
        int crystals;
        const char* text;
    } ranges[] = {{0, "0~100"},
                  {99, "0~100"},
                  {100, "100~200"},
                  {1234, "1000~2000"},
                  {56789, "50000~60000"},
                  {999999, "900000~1000000"},
                  {1000000, "1000000-max"},
                  {2500000, "2000000-max"}};
    // The lower bound keeps the leading digit and the upper bound is one step of the same power of
    // ten above it: 56789 lies in 50000~60000. Everything below 100 shares one range, a bound such
    // as 100 belongs to the range it starts, and from a million on the upper end is open.
    for (const auto& range : ranges) {
        arrange(player)->crystals = range.crystals;
        EXPECT_EQ(player->crystalRangeText(), range.text) << range.crystals;
    }

    player->setSlot(0);
    // The bonus is kept per slot from slot 1 on, so slot 0 has none to offer and none to use up.
    EXPECT_FALSE(player->isPurchaseBonusAvailable());
    player->usePurchaseBonus();
    EXPECT_EQ(std::memcmp(player->record().purchaseBonusUsed, "\0\0\0", 3), 0) << "slot 0 changes nothing";
    player->setSlot(2);
    EXPECT_TRUE(player->isPurchaseBonusAvailable());
    player->usePurchaseBonus();
    EXPECT_FALSE(player->isPurchaseBonusAvailable());
    // The index is the slot number less one: slot 2 marks entry 1.
    EXPECT_EQ(player->record().purchaseBonusUsed[1], 1);
    player->resetPurchaseBonus();
    EXPECT_TRUE(player->isPurchaseBonusAvailable());

    ::unlink(player->getSavePath().c_str());
    // 4 | 16 is 20, and bit 2 is not among them, so clearing it leaves 20. The file was removed
    // just before, so its presence afterwards proves the save.
    player->setNewsFlag(4 | 16);
    player->clearNewsFlag(2);
    EXPECT_EQ(player->record().newsFlags, 20u);
    ASSERT_TRUE(fileExists(player->getSavePath())) << "clearing a bit that is not set still saves";
    player->clearNewsFlag(4);
    // Memory is zeroed so that the 16 left after clearing 4 must come back from the file.
    arrange(player)->newsFlags = 0;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->record().newsFlags, 16u);

    // Filled means an id from 1 to 126; 127 is refused here just as it is when a tower is placed.
    for (int value : {-128, -1, 0, 127}) {
        EXPECT_FALSE(PlayerInfo::isTowerSlotFilled(value)) << value;
    }
    EXPECT_TRUE(PlayerInfo::isTowerSlotFilled(1));
    EXPECT_TRUE(PlayerInfo::isTowerSlotFilled(126));
}

// The operations game code changes the record with: each refuses (false, nothing changed) what the
// record has no place for and keeps the values in the range a load would bring them to.
TEST_F(PlayerInfoTest, TheRecordsOperationsKeepItInRange) {
    ASSERT_TRUE(player->reset());
    // The rows run in order on one record, each starting from what the one before left. Stars are
    // indexed by gate * 15 + sub gate * 3 + difficulty, so gate 79, sub gate 4 and difficulty 0
    // give 79 * 15 + 12 = 1197. Boundary values come in pairs: the last valid index is taken and
    // the next one refused.
    const struct Case {
        const char* name;
        std::function<bool()> change;
        bool taken; // false: refused, and logged unless it is a star count
        std::function<void(const PlayerRecord&)> check;
    } cases[] = {
        {"a hero", [this] { return player->selectHero(99); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.selectedHero, 99); }},
        {"no hero", [this] { return player->selectHero(100); }, false,
         [](const PlayerRecord& r) { EXPECT_EQ(r.selectedHero, 99); }},
        {"progress below",
         [] {
             // Both negative numbers are raised to 0 and the call is not refused, which is why
             // this row counts as taken.
             Rewards::openLevel(-3, -1, Rewards::Source::kEvent);
             return true;
         },
         true, [](const PlayerRecord& r) { EXPECT_EQ(r.progressGate * 1000 + r.progressSubGate, 0); }},
        {"progress beyond",
         [] {
             // The gate is capped at 70 while the sub gate 2 stays, read below as 70 * 1000 + 2.
             Rewards::openLevel(1000, 2, Rewards::Source::kEvent);
             return true;
         },
         true, [](const PlayerRecord& r) { EXPECT_EQ(r.progressGate * 1000 + r.progressSubGate, 70002); }},
        {"new progress",
         [this] {
             player->setNewProgress(1, 2);
             return true;
         },
         true,
         [](const PlayerRecord& r) {
             // The three fields are packed into one number: pending 1, gate 1 and sub gate 2 read
             // as 112.
             EXPECT_EQ(r.newProgressPending * 100 + r.newProgressGate * 10 + r.newProgressSubGate, 112);
         }},
        {"new progress taken",
         [this] {
             player->clearNewProgress();
             return true;
         },
         true, [](const PlayerRecord& r) { EXPECT_EQ(r.newProgressPending, 0); }},
        {"stars, normal", [this] { return player->setStars(1, 2, 1, 9); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.stars[1 * 15 + 2 * 3 + 1], 5); }},
        {"stars, an unknown difficulty counts as easy", [this] { return player->setStars(79, 4, 7, 3); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.stars[79 * 15 + 4 * 3], 3); }},
        {"stars of no gate", [this] { return player->setStars(80, 0, 0, 3); }, false, nullptr},
        {"stars of no sub gate", [this] { return player->setStars(0, 5, 0, 3); }, false, nullptr},
        {"a level", [this] { return player->setLevel(&PlayerRecord::warriorLevel, 0); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.warriorLevel, 1); }},
        {"no level", [this] { return player->setLevel(&PlayerRecord::crystals, 5000); }, false, nullptr},
        {"a counter", [this] { return player->setCounter(63, -7); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.achievementCounters[63], -7); }},
        {"no counter", [this] { return player->setCounter(64, 1); }, false, nullptr},
        {"an achievement", [this] { return player->markAchievementReached(255); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.achievementReached[255], 1); }},
        {"no achievement", [this] { return player->markAchievementReached(-1); }, false, nullptr},
        {"a once-only event", [this] { return player->markOnceEventDone(1018); }, true,
         [](const PlayerRecord& r) { EXPECT_EQ(r.onceEventFlags[1018], 1); }},
        {"no once-only event", [this] { return player->markOnceEventDone(1019); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to be a copy: record() gives access to the live record, and a reference would
        // be compared with itself.
        const PlayerRecord before = player->record();
        gktest::LogCapture log;
        EXPECT_EQ(c.change(), c.taken);
        // Refused rows may have no check at all, and calling an empty std::function throws, so the
        // check runs only for a change that was taken.
        if (c.taken) {
            c.check(player->record());
        } else {
            EXPECT_EQ(std::memcmp(&before, &player->record(), sizeof(before)), 0) << "nothing changed";
            // rfind with position 0 asks whether the name begins with "stars". Those refusals must
            // leave the log empty and all others must not, so a row's name is part of the test.
            EXPECT_EQ(log.entries().empty(), std::string(c.name).rfind("stars", 0) == 0) << "refusals are logged";
        }
    }

    // The day's allowances run out and stay at none.
    arrange(player)->freeCardResetsLeft = 1;
    arrange(player)->shareRewardsLeft = 1;
    EXPECT_TRUE(player->useFreeCardReset());
    // With one left, the second use must be refused and the count stay at 0, not go to -1.
    EXPECT_FALSE(player->useFreeCardReset());
    EXPECT_TRUE(player->useShareReward());
    EXPECT_FALSE(player->useShareReward());
    EXPECT_EQ(player->record().freeCardResetsLeft, 0);
    EXPECT_EQ(player->record().shareRewardsLeft, 0);
}

// Unlocking offers a hero or tower for sale and never takes one away; the slot moves keep the slot
// rules on the record itself.
TEST_F(PlayerInfoTest, UnlocksAndSlotMovesChangeOnlyWhatTheyName) {
    ASSERT_TRUE(player->reset());
    {
        testsupport::RecordArrangement arranged(player);
        arranged->heroState[7] = 1;
        arranged->heroState[8] = 0xFF;
        arranged->towerState[9] = 0xFF;
    }
    gktest::LogCapture log;
    // Offering a hero who is already owned succeeds but must not lower the state from 1 to 0, as
    // that would take the hero away.
    EXPECT_TRUE(Rewards::offerHero(7, Rewards::Source::kEvent));
    EXPECT_TRUE(Rewards::offerHero(8, Rewards::Source::kEvent));
    EXPECT_TRUE(Rewards::offerTower(9, Rewards::Source::kEvent));
    // The count itself is the first id past the last hero.
    EXPECT_FALSE(Rewards::offerHero(PlayerInfo::kHeroIdCount, Rewards::Source::kEvent));
    EXPECT_FALSE(Rewards::offerTower(-1, Rewards::Source::kEvent));
    EXPECT_EQ(log.countContaining("ERR", "to unlock"), 2u) << log.all();
    EXPECT_EQ(player->record().heroState[7], 1) << "an owned hero stays owned";
    EXPECT_EQ(player->record().heroState[8], 0);
    EXPECT_EQ(player->record().towerState[9], 0);

    // From {3, 0, 0, 0, -1}, tower 3 is refused a second slot, tower 4 goes into slot 1 to give
    // {3, 4, 0, 0, -1}, and the swap gives {4, 3, 0, 0, -1}. Slot 5 is outside, so the last swap
    // changes nothing.
    const int8_t start[] = {3, 0, 0, 0, -1};
    std::memcpy(arrange(player)->towerSlots, start, sizeof(start));
    EXPECT_FALSE(player->placeTowerInSlot(1, 3)) << "a tower stands in one slot";
    EXPECT_TRUE(player->placeTowerInSlot(1, 4));
    EXPECT_TRUE(player->swapTowerSlots(0, 1));
    EXPECT_FALSE(player->swapTowerSlots(0, 5));
    const int8_t moved[] = {4, 3, 0, 0, -1};
    EXPECT_EQ(std::memcmp(player->record().towerSlots, moved, sizeof(moved)), 0);
}

TEST_F(PlayerInfoTest, ALoadedRecordIsBroughtIntoRange) {
    ASSERT_TRUE(player->reset());
    {
        testsupport::RecordArrangement arranged(player);
        // The current version keeps the upgrade out of this load, so the range check itself has to
        // deal with the damaged date.
        arranged->version = PlayerInfo::kCurrentVersion;
        // All 12 bytes are filled and no terminator is left; the load must cut the text to 11
        // characters.
        std::memset(arranged->date, 'x', sizeof(arranged->date));
        arranged->stars[0] = 200;
        arranged->towerSlots[0] = 127;
        arranged->towerSlots[1] = -5;
        arranged->towerSlots[2] = 4;
        // 100 is one past the last hero, and the load falls back to hero 0 instead of the nearest
        // valid id. Gates are treated differently: -3 becomes 0 and 1000 becomes 70.
        arranged->selectedHero = 100;
        arranged->progressGate = -3;
        arranged->newProgressGate = 1000;
        arranged->newProgressPending = 9;
        arranged->achievementCounters[kCounterTowerScore] = INT32_MIN;
        arranged->achievementCounters[kCounterHeroKills] = -4;
        arranged->achievementCounters[kCounterUnitKills] = INT32_MAX;
    }
    ASSERT_TRUE(testsupport::writeRecord(player));
    gktest::LogCapture log;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(std::strlen(player->record().date), 11u);
    EXPECT_EQ(player->record().stars[0], 5);
    EXPECT_EQ(player->record().towerSlots[0], 0);
    EXPECT_EQ(player->record().towerSlots[1], 0);
    EXPECT_EQ(player->record().towerSlots[2], 4);
    EXPECT_EQ(player->record().selectedHero, 0);
    EXPECT_EQ(player->record().progressGate, 0);
    EXPECT_EQ(player->record().newProgressGate, 70);
    EXPECT_EQ(player->record().newProgressPending, 1);
    EXPECT_EQ(player->record().achievementCounters[kCounterTowerScore], 0);
    EXPECT_EQ(player->record().achievementCounters[kCounterHeroKills], 0);
    // The largest counter value is in range; only negative counters are brought to 0.
    EXPECT_EQ(player->record().achievementCounters[kCounterUnitKills], INT32_MAX);
    // Many fields are corrected, but the load gives one warning for the whole record.
    EXPECT_EQ(log.countContaining("WAR", "out of range"), 1u) << log.all();
}

TEST(Achievement, CountersAddInThreeModes) {
    PlayerInfo* player = PlayerInfo::getInstance();
    // Every row adds -25 to 10, which makes -15: the first mode stores the absolute value 15, the
    // second stops at 0 and the third keeps -15. An unknown mode such as 7 acts like the third.
    const struct {
        int mode;
        int stored;
    } cases[] = {{kCounterAbsolute, 15}, {kCounterNotBelowZero, 0}, {kCounterKeepNegative, -15}, {7, -15}};
    for (const auto& c : cases) {
        arrange(player)->achievementCounters[kCounterLevelHeroKills] = 10;
        Achievement::addCounter(kCounterLevelHeroKills, -25, c.mode);
        EXPECT_EQ(Achievement::getCounter(kCounterLevelHeroKills), c.stored) << "mode " << c.mode;
    }
    // Adding 5 here would pass the largest 32-bit value, so the sum has to stop there and not wrap
    // to a negative count.
    arrange(player)->achievementCounters[kCounterHeroDeaths] = INT32_MAX - 1;
    Achievement::addCounter(kCounterHeroDeaths, 5, kCounterKeepNegative);
    EXPECT_EQ(Achievement::getCounter(kCounterHeroDeaths), INT32_MAX) << "a full counter stays full";

    gktest::LogCapture log;
    Achievement::addCounter(64, 1, kCounterKeepNegative);
    Achievement::addCounter(-1, 1, kCounterKeepNegative);
    EXPECT_EQ(Achievement::getCounter(64), 0);
    // Two additions and one read name a counter outside 0 to 63, and each logs its own error.
    EXPECT_EQ(log.countContaining("ERR", "does not exist"), 3u) << log.all();
}

} // namespace
