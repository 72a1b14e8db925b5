// The arena as a player meets it, against the loopback server tool started here on free ports of
// 127.0.0.1: the arena nickname logged in from the map opens the arena's gate (which shows no crystal
// reward: the arena gives none), the arena battle is fought until the player has nothing left
// standing, and the score goes to the login server, whose ranks the leaderboard panel then shows. A
// round played with the cabinet's towers, the build sites' buildings and the hero is a fight of minutes
// in which the towers fell enemies. With the server killed in the middle of the battle the battle plays
// on without a word, and the retry dialog comes only when the score has nowhere to go.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "NetPacket.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "UIWidget.h"
#include "battle/BattleHud.h"
#include "battle/LevelLoader.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/Trap.h"
#include "units/AI.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/TrapButton.h"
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
#include "RecordArrangement.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

using namespace gamerun;

constexpr const char* kNickname = "Rook";
// The cabinet's two towers: the spike pit every new game owns and the arrow tower, the dearer.
constexpr int kSpikePitId = 1;
constexpr int kArrowTowerId = 2;
// Where a player puts them, each clear of the others (a tower dropped on another is refused): arrow
// towers on the bank beside the road the enemies take to the barracks, pits on the road.
const std::vector<ge::GEPoint> kArrowTowerPlaces = {
    {420.0f, 350.0f}, {340.0f, 360.0f}, {600.0f, 360.0f}, {260.0f, 350.0f}, {680.0f, 360.0f}};
const std::vector<ge::GEPoint> kPitPlaces = {{500.0f, 305.0f}, {440.0f, 300.0f}, {560.0f, 305.0f},
                                             {620.0f, 300.0f}, {380.0f, 305.0f}, {680.0f, 305.0f}};
// The empty sites and what the player raises on them: a stone quarry at the back of the north bank
// for the towers' red stone, an archery by the road, then a second barracks to the east.
struct PlannedBuilding {
    ge::GEPoint site;
    const char* button;
    int gold;
};
constexpr int kQuarryGold = 140;
const PlannedBuilding kBuildings[] = {{{150.0f, 330.0f}, "build_red", kQuarryGold},
                                      {{380.0f, 420.0f}, "build_arrow", 110},
                                      {{500.0f, 410.0f}, "build_warrior", 120}};
// The height of a foot soldier's body centre over its feet, where a tap picks it.
constexpr float kBodyHeight = 15.0f;
// Twelve rivals, all above what a round left to itself scores: the player ranks 13th.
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
    // starts listening), the arena gate's dialog and its start: the arena battle. `onMap` arranges the
    // record once the map shows.
    Battlefield* enterTheArena(const std::function<void()>& onMap = {}) {
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        playSlot(1);
        // A new slot opens on its first battle; the arena is entered from the map.
        EXPECT_TRUE(
            runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 10 * kFramesPerSecond));
        game->changeState(Game::kStateMap);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
        if (onMap) {
            onMap();
        }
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
        // The arena gives no crystals, so its gate shows no crystal reward ("Reward at 5 stars: 0").
        for (const char* name : {"reward_caption", "reward_crystal", "easy_reward_crystals", "normal_reward_crystals",
                                 "hard_reward_crystals"}) {
            GK::Object* reward = dialog->getContent()->findObjectByName(name, 1);
            EXPECT_TRUE(reward != nullptr && !reward->isVisible()) << name;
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

    // What the player of an arena round has done so far.
    struct ArenaRound {
        double nextMove = 0.0;
        int buildingsOrdered = 0;
        int towersPlaced = 0;
        int arrowTowersPlaced = 0;
        int pitsPlaced = 0;
        int heroFalls = 0;
        int firstHeroFall = -1;
        bool heroDead = false;
    };
    // One frame of a player's round: every two seconds one move, as a player makes it, looking first:
    // an empty site gets its building once the gold pays for it (the menu opened, the button marked,
    // then confirmed, a second apart); else a tower ready in the cabinet whose red stone is there is
    // dragged to the next of its places; else the hero, standing, is sent at the enemy nearest him.
    void playTheRound(Battlefield* field, ArenaRound& round) {
        Hero* hero = field->getHero();
        const bool dead = hero == nullptr || hero->isDead();
        if (dead && !round.heroDead) {
            ++round.heroFalls;
            round.firstHeroFall = round.firstHeroFall < 0 ? frames : round.firstHeroFall;
        }
        round.heroDead = dead;
        if (now < round.nextMove || field->getMissionEnd().isPaused()) {
            return;
        }
        round.nextMove = now + 2.0;
        if (round.buildingsOrdered < static_cast<int>(std::size(kBuildings))) {
            const PlannedBuilding& planned = kBuildings[round.buildingsOrdered];
            if (field->getPurse().getMoney() >= planned.gold) {
                const int gold = field->getPurse().getMoney();
                orderBuilding(planned);
                EXPECT_LT(field->getPurse().getMoney(), gold) << planned.button << " paid";
                ++round.buildingsOrdered;
                return;
            }
        }
        const std::vector<TrapButton*>& cabinet = field->getHeadsUp().getTrapButtons();
        for (size_t i = cabinet.size(); i-- > 0;) {
            TrapButton* button = cabinet[i];
            const std::vector<ge::GEPoint>& places = i == 0 ? kPitPlaces : kArrowTowerPlaces;
            const int placed = i == 0 ? round.pitsPlaced : round.arrowTowersPlaced;
            if (button->isCoolingDown() || field->getPurse().getRedStone() < button->getCost() ||
                placed >= static_cast<int>(places.size())) {
                continue;
            }
            const int towers = Achievement::getCounter(kCounterTowersPlaced);
            drag(button->getParent()->convertToWorldSpace(button->getPosition()), places[placed]);
            EXPECT_EQ(Achievement::getCounter(kCounterTowersPlaced), towers + 1)
                << "the tower stands where it was dropped, at " << places[placed].x << ", " << places[placed].y;
            ++(i == 0 ? round.pitsPlaced : round.arrowTowersPlaced);
            ++round.towersPlaced;
            return;
        }
        if (!dead && hero->getAI() != nullptr && hero->getAI()->getJobs().empty()) {
            if (Farmer* enemy = nearestEnemyInTheOpen(field, hero)) {
                tap(enemy->getPositionX(), enemy->getPositionY() + kBodyHeight);
            }
        }
    }
    void orderBuilding(const PlannedBuilding& planned) {
        tap(planned.site);
        ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
        ASSERT_TRUE(menu != nullptr && menu->isVisible()) << planned.button;
        GK::UIWidget* button = menu->findButton(planned.button);
        ASSERT_NE(button, nullptr) << planned.button;
        runFor(kFramesPerSecond);
        tap(worldCentre(button->getMenuItem()));
        runFor(kFramesPerSecond);
        tap(worldCentre(button->getMenuItem()));
        EXPECT_FALSE(menu->isVisible()) << planned.button << " ordered";
    }
    // The living enemy nearest the hero that stands clear of the player's buildings and sites (a tap
    // there is the building's).
    static Farmer* nearestEnemyInTheOpen(Battlefield* field, Hero* hero) {
        Farmer* nearest = nullptr;
        float best = 0.0f;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            if (unit == nullptr || unit->getCamp() != 1 || unit->isDead()) {
                continue;
            }
            bool clear = true;
            for (GameObj* other : field->getFieldIndex().getObjects()) {
                if (dynamic_cast<Build*>(other) != nullptr || dynamic_cast<BuildBase*>(other) != nullptr) {
                    const float dx = other->getPositionX() - unit->getPositionX();
                    const float dy = other->getPositionY() - unit->getPositionY();
                    clear = clear && dx * dx + dy * dy > 60.0f * 60.0f;
                }
            }
            const float dx = unit->getPositionX() - hero->getPositionX();
            const float dy = unit->getPositionY() - hero->getPositionY();
            if (clear && (nearest == nullptr || dx * dx + dy * dy < best)) {
                nearest = unit;
                best = dx * dx + dy * dy;
            }
        }
        return nearest;
    }

    pid_t server = 0;
};

TEST_F(ArenaContentTest, ALostArenaBattleSubmitsTheScoreAndThePanelShowsTheServersRanks) {
    Battlefield* field = enterTheArena();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isMissionFailed(); }, 300 * kFramesPerSecond))
        << "the round nobody plays is lost";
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

// A round as a player plays it, with the spike pit and the arrow tower in the cabinet: the round
// starts with the red stone of the dearer tower and the gold of a building; the player raises a stone
// quarry and an archery on the empty sites as the gold comes, drags towers out of the cabinet as the
// red stone comes and sends the hero at the enemies. The towers fell enemies, and the round is a fight
// that goes on past the hero's falls and lasts minutes, not the quarter minute of the hero alone.
TEST_F(ArenaContentTest, ARoundWithTheCabinetsTowersIsAFightThatLasts) {
    Battlefield* field = enterTheArena([] {
        testsupport::RecordArrangement arranged(PlayerInfo::getInstance());
        arranged->towerState[kArrowTowerId] = 1;
        const int8_t slots[5] = {kSpikePitId, kArrowTowerId, 0, 0, 0};
        std::copy(slots, slots + 5, arranged->towerSlots);
    });
    ASSERT_NE(field, nullptr);
    const int startFrame = frames;
    const std::vector<TrapButton*>& cabinet = field->getHeadsUp().getTrapButtons();
    ASSERT_EQ(cabinet.size(), 2u);
    ASSERT_EQ(cabinet[0]->getCost(), 5);
    ASSERT_EQ(cabinet[1]->getCost(), 12);
    EXPECT_GE(field->getPurse().getRedStone(), cabinet[1]->getCost()) << "the dearer tower can be placed at once";
    EXPECT_GE(field->getPurse().getMoney(), kQuarryGold) << "the gold of a building";
    for (const PlannedBuilding& planned : kBuildings) {
        EXPECT_NE(field->findBuildBaseAt(planned.site.x, planned.site.y), nullptr) << planned.button;
    }

    const int towerKills = Achievement::getCounter(kCounterTowerKills);
    ArenaRound round;
    ASSERT_TRUE(runUntil(
        [&] {
            playTheRound(field, round);
            return field->getMissionEnd().isMissionFailed();
        },
        900 * kFramesPerSecond))
        << "the round ends";
    const double seconds = double(frames - startFrame) / kFramesPerSecond;
    SCOPED_TRACE(testing::Message() << "the round: " << seconds << " s, hero falls " << round.heroFalls << ", towers "
                                    << round.towersPlaced << ", tower kills "
                                    << Achievement::getCounter(kCounterTowerKills) - towerKills << ", score "
                                    << Achievement::getCounter(kCounterArenaScore));
    EXPECT_EQ(round.buildingsOrdered, static_cast<int>(std::size(kBuildings))) << "every site built on";
    EXPECT_GE(round.towersPlaced, 6) << "towers placed as the red stone came";
    EXPECT_GE(Achievement::getCounter(kCounterTowerKills), towerKills + 5) << "the towers felled enemies";
    EXPECT_GE(round.heroFalls, 1);
    EXPECT_GE(frames - round.firstHeroFall, 30 * kFramesPerSecond) << "the round goes on after the hero falls";
    EXPECT_GE(seconds, 180.0) << "a round is a fight, not a hero's last stand";
    EXPECT_GT(Achievement::getCounter(kCounterArenaScore), 0);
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

    // The ranks need the server; the round's own score does not: the failure panel tells it all the same.
    const int score = Achievement::getCounter(kCounterArenaScore);
    EXPECT_GT(score, 0) << "the hero felled some";
    auto* current =
        dynamic_cast<GK::UILabelBase*>(field->getMissionEnd().getFailurePanel()->findObjectByName("current_score", 1));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(labelText(current), std::to_string(score * 10));
}

} // namespace
