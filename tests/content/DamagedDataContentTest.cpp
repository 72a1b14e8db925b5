// The game launched on a copy of the data folder with one file damaged, as a player's damaged install
// holds it: a level cut in half or overwritten with random bytes, a level whose plot is missing or
// whose background picture is damaged, a damaged main menu. Each failure is logged once, naming the
// file; the player lands on a screen that shows a notice and takes the next tap; the save slot on
// disk is not touched. A writable folder that cannot be written is told once, and the battle plays on.
#include "GameRunFixture.h"

#include "LogCapture.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "hud/Notice.h"
#include "RecordArrangement.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace {

using namespace gamerun;

struct Damage {
    const char* name;
    const char* file; // under the data folder
    enum Kind { kTruncated, kRandomBytes, kMissing } kind;
};

class DamagedDataContentTest : public GameRunFixture, public ::testing::WithParamInterface<Damage> {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy(VEXHOLD_DATA_DIR, data.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const std::string path = data.path() + GetParam().file;
        switch (GetParam().kind) {
        case Damage::kTruncated: {
            const std::string bytes = testsupport::readFile(path);
            data.write(GetParam().file, bytes.substr(0, bytes.size() / 2));
            break;
        }
        case Damage::kRandomBytes: {
            std::mt19937 random(32);
            std::string bytes(4096, '\0');
            for (char& byte : bytes) {
                byte = static_cast<char>(random());
            }
            data.write(GetParam().file, bytes);
            break;
        }
        case Damage::kMissing:
            fs::remove(path);
            break;
        }
        GameRunFixture::SetUp();
    }
    std::string dataFolder() const override { return data.path(); }

    // The lines of the log (errors that pass the launch's filter) that name the damaged file; each
    // must be one line.
    size_t linesNamingTheFile() const {
        for (const auto& entry : log.entries()) {
            if (entry.line.find(GetParam().file) != std::string::npos) {
                EXPECT_EQ(entry.line.find('\n'), entry.line.size() - 1) << entry.line;
            }
        }
        return log.countContaining("ERR", GetParam().file);
    }
    bool noticeShown() const { return runningScene()->getChildByTag(Notice::kTag) != nullptr; }

    testsupport::TempDir data;
    gktest::LogCapture log;
};

TEST_P(DamagedDataContentTest, TheFailureIsLoggedOnceAndThePlayerCanActOn) {
    const bool menuDamaged = std::string(GetParam().file) == "logo/main.gk";
    if (menuDamaged) {
        runFor(5 * kFramesPerSecond);
        EXPECT_EQ(game->getCurrentState(), Game::kStateStart) << "the start screen stays";
        EXPECT_EQ(linesNamingTheFile(), 1u) << log.all();
        EXPECT_TRUE(noticeShown());
        // The start screen answers a tap by trying again, and tells again.
        runFor(5 * kFramesPerSecond);
        EXPECT_FALSE(noticeShown()) << "the notice went by itself";
        tap(400, 240);
        EXPECT_EQ(linesNamingTheFile(), 2u) << log.all();
        EXPECT_TRUE(noticeShown());
        return;
    }
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    const std::string slot = PlayerInfo::getInstance()->getSavePath();
    ASSERT_EQ(testsupport::readFile(slot).size(), sizeof(PlayerRecord)) << "the new game was saved";
    const PlayerRecord saved = readSlotFile();
    ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateLoading; }, 2 * kFramesPerSecond));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond))
        << "from the loading screen back to the main menu; state " << game->getCurrentState();
    EXPECT_EQ(linesNamingTheFile(), 1u) << log.all();
    EXPECT_TRUE(noticeShown());
    // The level's statistics, which its load starts, may be written; nothing else that was saved is
    // touched.
    PlayerRecord now = readSlotFile();
    std::memcpy(now.achievementCounters, saved.achievementCounters, sizeof(now.achievementCounters));
    EXPECT_EQ(std::memcmp(&now, &saved, sizeof(PlayerRecord)), 0) << "nothing that was saved is touched";

    // The slot's first entry was kept when it was made: the next one goes to the map.
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    EXPECT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateMap; }, 2 * kFramesPerSecond))
        << "the main menu and the save slots take the next taps";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDataContentTest,
    ::testing::Values(Damage{"LevelCutInHalf", "gate/campaign/1-1.level", Damage::kTruncated},
                      Damage{"LevelOfRandomBytes", "gate/campaign/1-1.level", Damage::kRandomBytes},
                      Damage{"PlotMissing", "gate/campaign/1-1.plot", Damage::kMissing},
                      Damage{"BackgroundDamaged", "gate/campaign/1-1_bg.png", Damage::kRandomBytes},
                      Damage{"MainMenuDamaged", "logo/main.gk", Damage::kRandomBytes}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

class UnwritableSaveFolderContentTest : public GameRunFixture {};

TEST_F(UnwritableSaveFolderContentTest, TheNoticeShowsOnceAndTheBattlePlaysOn) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    // A folder below a plain file can be neither made nor written, whoever runs the test.
    home.write("not-a-folder", "x");
    ::setenv("VEXHOLD_HOME", (home.path() + "not-a-folder/saves").c_str(), 1);
    // Notices told, each once however many screens it is carried over.
    std::set<ge::GENode*> told;
    const auto count = [&] {
        if (ge::GENode* notice = runningScene()->getChildByTag(Notice::kTag)) {
            told.insert(notice);
        }
    };
    GK::Object* play = findNamed(runningScene(), "btn_play");
    ASSERT_NE(play, nullptr);
    tap(worldCentre(play));
    count();
    ASSERT_TRUE(runUntil(
        [&] {
            count();
            return showing(Game::kStateLogin);
        },
        3 * kFramesPerSecond));
    GK::Object* panel = findNamed(runningScene(), "slot_1");
    ASSERT_NE(panel, nullptr);
    tap(worldCentre(panel));
    count();
    ASSERT_TRUE(runUntil(
        [&] {
            count();
            return showing(Game::kStateBattle);
        },
        8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(told.size(), 1u) << "the first failed save was told";
    // Changes whose writes fail later are not told again.
    for (int change = 0; change < 3; ++change) {
        const std::string before = PlayerInfo::getInstance()->getSavePath();
        EXPECT_EQ(Rewards::grantCrystals(1, Rewards::Source::kPickUp), 1);
        EXPECT_FALSE(std::filesystem::exists(before)) << "the write failed";
        frame();
        count();
    }
    // The opening dialog: one tap shows its whole text, the second closes it; then the battle runs.
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    tap(400, 240);
    tap(400, 240);
    const float before = field->getBattleTime();
    for (int i = 0; i < 5 * kFramesPerSecond; ++i) {
        frame();
        count();
    }
    EXPECT_EQ(told.size(), 1u);
    EXPECT_GT(field->getBattleTime() - before, 4.0f) << "the battle plays on";
}

} // namespace
