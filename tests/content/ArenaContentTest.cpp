// The arena as a player meets it, against the loopback server tool started here on free ports of
// 127.0.0.1: the arena nickname logged in from the map opens the arena's gate, the arena battle is
// fought until the hero falls, and the score goes to the login server, whose ranks the leaderboard
// panel then shows. With the server killed in the middle of the battle the battle plays on without a
// word, and the retry dialog comes only when the score has nowhere to go.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "NetPacket.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "dialogs/CommonDialog.h"
#include "data/GameLib.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "hud/ArenaLeaderboard.h"
#include "loopserver/LoopbackServer.h"
#include "online/LoginServer.h"
#include "online/ServerBase.h"
#include "scene/MapScene.h"
#include "text/GELabelTTF.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

using namespace gamerun;

constexpr const char* kNickname = "Rook";
// Twelve rivals, all above what one hero alone scores: the player ranks 13th.
constexpr int kRivals = 12;

std::string labelText(GK::UILabelBase* label) {
    auto* ttf = dynamic_cast<GK::UILabelTTF*>(label);
    return ttf != nullptr && ttf->getCoreLabel() != nullptr ? ttf->getCoreLabel()->getString() : "<none>";
}

class ArenaContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const uint16_t login = [] {
            loopserver::LoopbackServer probe;
            return probe.port();
        }();
        std::vector<std::string> args = {VEXHOLD_LOOPSERVER,         "--service", std::to_string(freePort()), "--live",
                                         std::to_string(freePort()), "--login",   std::to_string(login)};
        for (int i = 0; i < kRivals; ++i) {
            args.push_back("--player");
            args.push_back("Rival" + std::to_string(i) + "=" + std::to_string(5000 + 100 * i));
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawn(&server, VEXHOLD_LOOPSERVER, nullptr, nullptr, argv.data(), environ), 0);
        gameSettings().loginserver_ip = "127.0.0.1:" + std::to_string(login);
    }
    void TearDown() override {
        stopServer();
        GameRunFixture::TearDown();
    }
    static uint16_t freePort() {
        loopserver::LoopbackServer probe;
        return probe.port();
    }
    void stopServer() {
        if (server > 0) {
            ::kill(server, SIGTERM);
            int status = 0;
            ::waitpid(server, &status, 0);
            server = 0;
        }
    }
    // Frames until `done`, a few milliseconds of real time apart so that the server can answer.
    bool runUntilAnswered(const std::function<bool()>& done, int limit = 500) {
        for (int i = 0; i < limit && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // The map, the arena account logged in by a tap on the map's arena button (again while the tool
    // starts listening), the arena gate's dialog and its start: the arena battle.
    Battlefield* enterTheArena() {
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        playSlot(1);
        // A new slot opens on its first battle; the arena is entered from the map.
        EXPECT_TRUE(
            runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 10 * kFramesPerSecond));
        game->changeState(Game::kStateMap);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
        PlayerInfo::setArenaAccount(kNickname);
        PlayerInfo::setArenaUdid(PlayerInfo::getDeviceId());
        MapLayer* map = MapLayer::getLive();
        EXPECT_NE(map, nullptr);
        if (map == nullptr) {
            return nullptr;
        }
        GK::Object* arenaButton = map->getContent()->findObjectByName("btn_arena", 1);
        EXPECT_NE(arenaButton, nullptr);
        if (arenaButton == nullptr) {
            return nullptr;
        }
        for (int attempt = 0; attempt < 50 && map->getGateDialog() == nullptr; ++attempt) {
            RetrySendDataToServerReqDlg::closeOpen();
            tap(worldCentre(arenaButton));
            runUntilAnswered(
                [&] { return map->getGateDialog() != nullptr || RetrySendDataToServerReqDlg::getOpen() != nullptr; });
        }
        CommonDialog* dialog = map->getGateDialog();
        EXPECT_NE(dialog, nullptr) << "the accepted login opens the arena's gate";
        EXPECT_EQ(GameLib::getInstance()->currentGate, LoginServer::kArenaGate);
        if (dialog == nullptr) {
            return nullptr;
        }
        GK::Object* start = dialog->getContent()->findObjectByName("gate_start", 1);
        EXPECT_NE(start, nullptr);
        if (start == nullptr) {
            return nullptr;
        }
        // The gate opened on the server's answer, under the player's tap: he reads it before he starts.
        runFor(kFramesPerSecond);
        tap(worldCentre(start));
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        Battlefield* field = Battlefield::current();
        EXPECT_TRUE(field != nullptr && field->getLevelLoader().getSettings().arenaModel);
        EXPECT_TRUE(field != nullptr && field->getArenaLeaderboard() != nullptr);
        return field;
    }

    pid_t server = 0;
};

TEST_F(ArenaContentTest, ALostArenaBattleSubmitsTheScoreAndThePanelShowsTheServersRanks) {
    Battlefield* field = enterTheArena();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isMissionFailed(); }, 300 * kFramesPerSecond))
        << "the hero alone falls to the horde";
    const int score = Achievement::getCounter(kCounterArenaScore);
    EXPECT_GT(score, 0) << "the hero felled some";
    ASSERT_TRUE(runUntilAnswered([] {
        int rank = 0;
        PlayerInfo::getArenaStats(nullptr, &rank, nullptr);
        return rank == kRivals + 1;
    })) << "the server ranks the score";
    int stored = 0;
    PlayerInfo::getArenaStats(&stored, nullptr, nullptr);
    EXPECT_EQ(stored, score) << "the server holds the score submitted";
    EXPECT_EQ(RetrySendDataToServerReqDlg::getOpen(), nullptr);

    GK::Object* panel = field->getMissionEnd().getFailurePanel();
    ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 5 * kFramesPerSecond));
    ArenaLeaderboardSelf* board = field->getArenaLeaderboard();
    ASSERT_NE(board, nullptr);
    for (int row = 1; row <= 10; ++row) {
        SCOPED_TRACE(row);
        const int rival = kRivals - row;
        EXPECT_EQ(labelText(board->getRow(row).name), "Rival" + std::to_string(rival));
        EXPECT_EQ(labelText(board->getRow(row).score), std::to_string((5000 + 100 * rival) * 10));
    }
    EXPECT_TRUE(board->getRow(0).rank->isVisible()) << "the player is not in the ten";
    EXPECT_EQ(labelText(board->getRow(0).rank), std::to_string(kRivals + 1));
    EXPECT_EQ(labelText(board->getRow(0).name), kNickname);
    EXPECT_EQ(labelText(board->getRow(0).score), std::to_string(score * 10));
    EXPECT_TRUE(screenlayout::readable(panel)) << "the ranks read on their panel";
}

TEST_F(ArenaContentTest, AServerKilledMidBattleLeavesTheBattleAloneUntilTheScoreHasToGo) {
    Battlefield* field = enterTheArena();
    ASSERT_NE(field, nullptr);
    runFor(5 * kFramesPerSecond);
    stopServer();
    const int framesBefore = frames;
    bool retryDuringBattle = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // The failure submits the score in its own frame: from then on a retry has its request.
            if (field->getMissionEnd().isMissionFailed()) {
                return true;
            }
            retryDuringBattle = retryDuringBattle || RetrySendDataToServerReqDlg::getOpen() != nullptr;
            return false;
        },
        300 * kFramesPerSecond));
    EXPECT_FALSE(retryDuringBattle) << "no request waited while the battle ran";
    EXPECT_GT(frames - framesBefore, 10 * kFramesPerSecond) << "the battle went on";
    EXPECT_TRUE(showing(Game::kStateBattle));
    ASSERT_TRUE(runUntilAnswered([] { return RetrySendDataToServerReqDlg::getOpen() != nullptr; }))
        << "the score's request found no server";
    EXPECT_EQ(runningScene()->getChildByTag(55321), nullptr) << "no waiting dialog stays";
    EXPECT_EQ(IServerBase::getLastAction().packet.getMessageId(), LoginServer::kArenaScoreMessage);
}

} // namespace
