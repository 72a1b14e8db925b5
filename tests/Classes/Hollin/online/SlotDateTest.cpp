// Choosing a save slot asks the service server for the date; a later day resets the slot's daily
// allowances and saves them, the same day leaves them, and a server that is not there changes nothing.

#include "DirectorFixture.h"
#include "GameTestData.h"
#include "NetClient.h"
#include "RecordingGameScene.h"
#include "app/Game.h"
#include "app/SystemEvent.h"
#include "data/PlayerInfo.h"
#include "loopserver/LoopbackServer.h"
#include "online/Network.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

class SlotDateTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        DirectorFixture::SetUp();
        gametest::registerRecordingScenes();
    }
    void TearDown() override {
        Network::initServiceClient(Network::getServiceClient());
        DirectorFixture::TearDown();
    }
    // Installs the data with the service server at `address` and starts the game.
    void start(const std::string& address) {
        data.config().set("vivuru_ip", address);
        data.writeConfig();
        data.install();
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
    }
    // Chooses `slot` after storing `stored` as its date, with its allowances spent.
    void chooseSlotWithDate(int slot, const char* stored) {
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(slot);
        ASSERT_TRUE(player->reset());
        // A record of the current version keeps its date when it loads.
        {
            testsupport::RecordArrangement arranged(player);
            arranged->version = PlayerInfo::kCurrentVersion;
            std::strcpy(arranged->date, stored);
            arranged->freeCardResetsLeft = 0;
            arranged->shareRewardsLeft = 0;
        }
        ASSERT_TRUE(testsupport::writeRecord(player));
        ASSERT_TRUE(GK::dispatchEvent(-1, gametest::systemEvent(SETID_SELECT_SLOT + slot - 1)));
    }
    // Runs frames until the service client has nothing more to say, at most `ms`.
    void runFrames(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            frameAt(now + 1.0 / 30.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    Game game;
};

TEST_F(SlotDateTest, TheDateAskedOnSlotChoiceResetsTheAllowancesOfANewDay) {
    const struct Case {
        const char* stored;
        const char* server;
        int allowancesAfter;
        const char* dateAfter;
    } cases[] = {
        {"2013-9-25", "2013-9-25", 0, "2013-9-25"},
        {"2013-9-25", "2013-9-26", 1, "2013-9-26"},
        {"2013-1-31", "2013-2-1", 1, "2013-2-1"},
    };
    loopserver::LoopbackServer server;
    start(server.address());
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " then " + c.server);
        chooseSlotWithDate(++slot, c.stored);
        const int peer = server.acceptPeer(2000);
        ASSERT_GE(peer, 0);
        loopserver::Frame frame;
        for (int i = 0; i < 200 && !server.readFrame(static_cast<size_t>(peer), &frame, 5); ++i) {
            frameAt(now + 1.0 / 30.0);
        }
        EXPECT_EQ(frame.id, 0x300) << "the date is asked";
        EXPECT_TRUE(frame.payload.empty());
        ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), 0x300, loopserver::Payload().text(c.server).bytes()));
        runFrames(60);
        PlayerInfo* player = PlayerInfo::getInstance();
        EXPECT_EQ(player->record().freeCardResetsLeft, c.allowancesAfter);
        EXPECT_EQ(player->record().shareRewardsLeft, c.allowancesAfter);
        ASSERT_TRUE(player->loadPlayerInfo());
        EXPECT_STREQ(player->record().date, c.dateAfter) << "as saved";
        EXPECT_EQ(player->record().freeCardResetsLeft, c.allowancesAfter) << "as saved";
    }
}

TEST_F(SlotDateTest, WithoutItsServerTheSlotIsChosenAndNothingReset) {
    int closedPort = 0;
    {
        loopserver::LoopbackServer gone;
        closedPort = gone.port();
    }
    start("127.0.0.1:" + std::to_string(closedPort));
    chooseSlotWithDate(1, "2013-9-25");
    runFrames(100);
    PlayerInfo* player = PlayerInfo::getInstance();
    EXPECT_EQ(player->getSlot(), 1);
    EXPECT_EQ(game.getCurrentState(), Game::kStateLoading);
    EXPECT_STREQ(player->record().date, "2013-9-25");
    EXPECT_EQ(player->record().freeCardResetsLeft, 0);
    EXPECT_FALSE((*Network::getServiceClient())->isConnected());
}

} // namespace
