// The game killed (SIGKILL: no destructor and no exit handler runs) right after a victory and right after
// a purchase loses nothing the player saw: the slot file holds the crystals the battle's counter showed
// plus what the victory panel said it gave, the stars and the won level; then, entered again, the map
// takes the win and a pack bought in the store holds the count its panel shows. Each run is a child
// process that plays the real game from a fresh writable folder (the second from the slot file the first
// one left), tells through a pipe what the screen showed and kills itself; the parent reads the file.
#include "GameRunFixture.h"

#include "PurchaseService.h"
#include "SystemInfo.h"
#include "UILabel.h"
#include "app/SystemEventIds.h"
#include "battle/BattleHud.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "hud/PayDialog.h"
#include "scene/StoreScene.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace gamerun;

// What a run showed the player, and where it played.
struct Seen {
    bool played = false;
    int crystals = 0; // the count on the screen when the game was killed
    int stars = 0;
    int progressGate = 0;
    int progressSubGate = 0;
    long long beyondGrants = 0;
    char home[512] = {};
};

// The game run of one child process: the fixture's set-up, played by hand.
class KilledRun : public GameRunFixture {
public:
    void TestBody() override {}
    void start() { SetUp(); }
    bool failed() const { return HasFailure(); }
    const std::string& homePath() const { return home.path(); }
    using GameRunFixture::home;
    using GameRunFixture::ledger;
    using GameRunFixture::playSlot;
    using GameRunFixture::pushStore;
    using GameRunFixture::raiseSystem;
    using GameRunFixture::runFor;
    using GameRunFixture::runUntil;
    using GameRunFixture::showing;
    using GameRunFixture::tap;
};

// Runs `play` in a child process, which sends what it saw and is killed; what it saw, `played` false
// when it did not get there.
Seen runAndKill(const std::function<void(KilledRun&, Seen&)>& play) {
    int channel[2];
    Seen seen;
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return seen;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        KilledRun run;
        run.start();
        if (!run.failed()) {
            std::snprintf(seen.home, sizeof(seen.home), "%s", run.homePath().c_str());
            play(run, seen);
            seen.played = seen.played && !run.failed();
        }
        const ssize_t sent = ::write(channel[1], &seen, sizeof(seen));
        (void)sent;
        ::raise(SIGKILL);
        ::_exit(1);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        ADD_FAILURE() << "no child process";
        return seen;
    }
    const ssize_t read = ::read(channel[0], &seen, sizeof(seen));
    ::close(channel[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed, status " << status;
    if (read != static_cast<ssize_t>(sizeof(seen))) {
        ADD_FAILURE() << "the run told nothing";
        seen.played = false;
    }
    return seen;
}

// The slot 1 file of a run's folder.
std::string slotFileOf(const Seen& seen) {
    return std::string(seen.home) + "KTB_PlayerInfo_1";
}

// Normal difficulty of level 1-1 in the star table.
constexpr int kFirstLevelStarByte = 0 * 15 + 0 * 3 + 1;

TEST(KilledGameContentTest, AKillAfterAVictoryOrAPurchaseLosesNothingThePlayerSaw) {
    // A new game wins its first level; the game is killed while the victory panel shows.
    const Seen victory = runAndKill([](KilledRun& run, Seen& seen) {
        ASSERT_TRUE(run.runUntil([&] { return run.showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(run.playSlot(1));
        ASSERT_TRUE(run.runUntil([&] { return run.showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        Battlefield* field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        run.runFor(kFramesPerSecond);
        run.ledger.open();
        GK::UILabelBase* counter = field->getHeadsUp().getWidgets().crystalsLabel;
        ASSERT_NE(counter, nullptr);
        const int shownBefore = std::stoi(shownText(counter));
        ASSERT_TRUE(KilledRun::raiseSystem(SETID_COMPLETE_MISSION));
        GK::Object* panel = field->getMissionEnd().getCompletionPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(run.runUntil([&] { return panel->isVisible(); }, 4 * kFramesPerSecond));
        GK::Object* earned = panel->findObjectByName(MissionEnd::kCompletionRewardLabel, 1);
        ASSERT_NE(earned, nullptr);
        const std::string gave = shownText(earned);
        ASSERT_EQ(gave.substr(0, 1), "+");
        seen.crystals = shownBefore + std::stoi(gave.substr(1));
        seen.stars = Achievement::getCounter(kCounterLevelStars);
        seen.beyondGrants = run.ledger.beyondGrants;
        seen.played = true;
    });
    ASSERT_TRUE(victory.played);
    EXPECT_EQ(victory.beyondGrants, 0) << "crystals that came past Rewards";
    const PlayerRecord won = readSlotFile(slotFileOf(victory));
    EXPECT_EQ(won.crystals, victory.crystals) << "the counter before the victory and what the panel said it gave";
    EXPECT_GE(victory.stars, 1);
    EXPECT_EQ(won.stars[kFirstLevelStarByte], victory.stars);
    EXPECT_EQ(won.newProgressPending, 1) << "the won level";
    EXPECT_EQ(won.firstEntryDone, 1);

    // Entered again from that file: the map takes the win, and a pack bought in the store is killed with
    // its count on show.
    const std::string left = testsupport::readFile(slotFileOf(victory));
    const Seen purchase = runAndKill([&left](KilledRun& run, Seen& seen) {
        run.home.write("KTB_PlayerInfo_1", left);
        PurchaseService::getInstance()->setOutcome(PurchaseService::kSucceed);
        SystemInfo::getInstance()->setReachability(1);
        ASSERT_TRUE(run.runUntil([&] { return run.showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(run.playSlot(1));
        ASSERT_TRUE(run.runUntil([&] { return run.showing(Game::kStateMap); }, 8 * kFramesPerSecond));
        run.ledger.open();
        StoreScene* store = nullptr;
        PayDialog* panel = nullptr;
        ASSERT_NO_FATAL_FAILURE(run.pushStore(store, panel));
        GK::Object* pack = findNamed(panel, "pack_1");
        ASSERT_NE(pack, nullptr);
        run.tap(buttonCentre(pack));
        run.runFor(kFramesPerSecond);
        GK::Object* count = findNamed(panel, "crystals_cnt");
        ASSERT_NE(count, nullptr);
        seen.crystals = std::stoi(shownText(count));
        const PlayerRecord& record = PlayerInfo::getInstance()->record();
        seen.progressGate = record.progressGate;
        seen.progressSubGate = record.progressSubGate;
        seen.beyondGrants = run.ledger.beyondGrants;
        seen.played = run.ledger.bySource[Rewards::Source::kPurchase] >= 100;
    });
    ASSERT_TRUE(purchase.played) << "a pack was bought";
    EXPECT_EQ(purchase.beyondGrants, 0) << "crystals that came past Rewards";
    const PlayerRecord bought = readSlotFile(slotFileOf(purchase));
    EXPECT_EQ(bought.crystals, purchase.crystals) << "the count the store's panel showed";
    EXPECT_GE(bought.crystals, victory.crystals + 100);
    EXPECT_EQ(bought.newProgressPending, 0) << "the map took the win";
    EXPECT_EQ(bought.progressGate * 100 + bought.progressSubGate, 1) << "and opened the next level";
    EXPECT_EQ(bought.progressGate * 100 + bought.progressSubGate,
              purchase.progressGate * 100 + purchase.progressSubGate);

    for (const Seen* run : {&victory, &purchase}) {
        std::error_code ignored;
        std::filesystem::remove_all(run->home, ignored);
    }
}

} // namespace
