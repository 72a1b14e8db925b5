// The record writes what it changes: every operation of the record and every grant of Rewards that
// changes the record has it on disk when it returns (the slot file read back equals the record), one
// that changes nothing writes nothing, a Batch writes once at its end, and the achievement counters
// wait for the next write, for a second of frames or for the game's end.
#include "data/PlayerInfo.h"

#include "AssetCodec.h"
#include "DirectorFixture.h"
#include "GameTestData.h"
#include "ObjectCD.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/IGameLayer.h"
#include "data/GameDate.h"
#include "data/GameLib.h"
#include "data/Rewards.h"
#include "nodes/GEScene.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

// The main layer of a screen, which publishes the frame to the record as every screen does.
class FrameLayer : public IGameLayer {
protected:
    bool onInit() override { return true; }
};

class PlayerInfoWritesTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        ASSERT_TRUE(GameLib::getInstance()->initMap("cfg/map.data"));
        saved = gameSettings();
        gameSettings().share_reward_times_per_day = 2;
        gameSettings().free_reset_card_times_per_day = 2;
        player->setSlot(1);
        ASSERT_TRUE(player->reset());
        // As a slot is entered: loaded, so that the record in memory is what the file holds.
        ASSERT_TRUE(player->loadPlayerInfo());
    }
    void TearDown() override {
        gameSettings() = saved;
        DirectorFixture::TearDown();
    }

    // The slot file as it lies on disk, decoded.
    PlayerRecord stored() const {
        PlayerRecord record{};
        std::string bytes = testsupport::readFile(player->getSavePath());
        EXPECT_EQ(bytes.size(), sizeof(PlayerRecord));
        if (bytes.size() == sizeof(PlayerRecord)) {
            GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 reinterpret_cast<unsigned char*>(&record), sizeof(record));
        }
        return record;
    }
    bool storedIsRecord() const {
        const PlayerRecord onDisk = stored();
        return std::memcmp(&onDisk, &player->record(), sizeof(PlayerRecord)) == 0;
    }
    // Each write puts a new file in the old one's place: its inode tells one write from the next.
    ino_t fileId() const {
        struct stat info {};
        return ::stat(player->getSavePath().c_str(), &info) == 0 ? info.st_ino : 0;
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    GameSettings saved;
    PlayerInfo* player = PlayerInfo::getInstance();
};

// Today as the service server tells it, "y-m-d".
std::string today() {
    return GameDate::today().str();
}

TEST_F(PlayerInfoWritesTest, EveryChangeReachesTheFileBeforeTheOperationReturns) {
    bool bonus = false;
    const struct Case {
        const char* name;
        std::function<void()> change;
        bool changes; // false: the operation leaves the record as it was
    } cases[] = {
        {"spend crystals", [&] { EXPECT_TRUE(player->spendCrystals(5)); }, true},
        {"spend more crystals than there are", [&] { EXPECT_FALSE(player->spendCrystals(1000000)); }, false},
        {"grant crystals", [] { EXPECT_EQ(Rewards::grantCrystals(7, Rewards::Source::kEvent), 7); }, true},
        {"grant no crystals", [] { EXPECT_EQ(Rewards::grantCrystals(0, Rewards::Source::kEvent), 0); }, false},
        {"a victory", [] { EXPECT_GT(Rewards::grantVictory(0, 0, 1, 5), 0); }, true},
        {"a bought pack", [&] { EXPECT_EQ(Rewards::grantPack(3, bonus), 3); }, true},
        {"a hero", [] { EXPECT_NE(Rewards::grantHero(1, Rewards::Source::kShop), nullptr); }, true},
        {"the same hero", [] { EXPECT_NE(Rewards::grantHero(1, Rewards::Source::kShop), nullptr); }, false},
        {"a tower", [] { EXPECT_NE(Rewards::grantTower(2, Rewards::Source::kCard), nullptr); }, true},
        {"a hero for sale", [] { EXPECT_TRUE(Rewards::offerHero(5, Rewards::Source::kProgress)); }, true},
        {"a tower for sale", [] { EXPECT_TRUE(Rewards::offerTower(9, Rewards::Source::kEvent)); }, true},
        {"the next level", [] { EXPECT_TRUE(Rewards::openLevel(0, 1, Rewards::Source::kVictory)); }, true},
        {"a level behind", [] { EXPECT_FALSE(Rewards::openLevel(0, 0, Rewards::Source::kVictory)); }, false},
        {"a gate", [] { EXPECT_TRUE(Rewards::unlockGate(2, 1, Rewards::Source::kRedeemCode)); }, true},
        {"raised levels",
         [] {
             Rewards::raiseLevels({5, 2});
         },
         true},
        {"the tutorial's tower", [] { EXPECT_TRUE(Rewards::giveFreeTower(1)); }, true},
        {"the purchase bonus used", [&] { player->usePurchaseBonus(); }, true},
        {"the purchase bonus back", [] { Rewards::grantFirstPurchaseBonus(false, true, -1.0); }, true},
        {"a tower slot", [&] { EXPECT_TRUE(player->placeTowerInSlot(0, 2)); }, true},
        {"two slots exchanged", [&] { EXPECT_TRUE(player->swapTowerSlots(0, 4)); }, true},
        {"a hero to fight", [&] { EXPECT_TRUE(player->selectHero(1)); }, true},
        {"the same hero to fight", [&] { EXPECT_TRUE(player->selectHero(1)); }, false},
        {"a win on the frontier", [&] { player->setNewProgress(1, 0); }, true},
        {"the win taken", [&] { player->clearNewProgress(); }, true},
        {"stars", [&] { EXPECT_TRUE(player->setStars(0, 0, 1, 3)); }, true},
        {"an upgrade level", [&] { EXPECT_TRUE(player->setLevel(&PlayerRecord::warriorLevel, 3)); }, true},
        {"an achievement reached", [&] { EXPECT_TRUE(player->markAchievementReached(3)); }, true},
        {"a once-only event", [&] { EXPECT_TRUE(player->markOnceEventDone(7)); }, true},
        {"the day's allowances", [&] { player->resetDailyCounters(); }, true},
        {"a free card reset", [&] { EXPECT_TRUE(player->useFreeCardReset()); }, true},
        {"a share reward", [&] { EXPECT_TRUE(player->useShareReward()); }, true},
        {"the first entry", [&] { player->markFirstEntryDone(); }, true},
        {"the first share", [&] { player->markFirstShareDone(); }, true},
        {"a news flag", [&] { player->setNewsFlag(16); }, true},
        {"the same news flag", [&] { player->setNewsFlag(16); }, false},
        {"the news flag cleared", [&] { player->clearNewsFlag(16); }, true},
        {"a new day from the server", [&] { EXPECT_TRUE(player->handleServerDate(today())); }, true},
        {"the same day again", [&] { EXPECT_TRUE(player->handleServerDate(today())); }, false},
        {"a new game", [&] { EXPECT_TRUE(player->reset()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerRecord before = player->record();
        const ino_t file = fileId();
        c.change();
        const bool changed = std::memcmp(&before, &player->record(), sizeof(PlayerRecord)) != 0;
        EXPECT_EQ(changed, c.changes);
        EXPECT_EQ(fileId() != file, c.changes) << "written exactly when changed";
        EXPECT_TRUE(storedIsRecord()) << "the file holds the record";
    }
}

TEST_F(PlayerInfoWritesTest, ABatchWritesItsChangesOnceAtItsEnd) {
    const ino_t file = fileId();
    const PlayerRecord before = stored();
    {
        PlayerInfo::Batch outer;
        EXPECT_TRUE(player->spendCrystals(10));
        {
            PlayerInfo::Batch inner;
            EXPECT_NE(Rewards::grantHero(1, Rewards::Source::kShop), nullptr);
        }
        EXPECT_TRUE(player->selectHero(1));
        EXPECT_EQ(fileId(), file) << "nothing written while the batch lives";
        const PlayerRecord inBatch = stored();
        EXPECT_EQ(std::memcmp(&before, &inBatch, sizeof(PlayerRecord)), 0);
    }
    EXPECT_NE(fileId(), file);
    EXPECT_TRUE(storedIsRecord());
    EXPECT_EQ(stored().crystals, before.crystals - 10);
    EXPECT_EQ(stored().heroState[1], 1);
    EXPECT_EQ(stored().selectedHero, 1);
}

TEST_F(PlayerInfoWritesTest, TheCountersWaitForTheNextWriteTheBattlesEndAScreenOrHalfAMinuteOfFrames) {
    auto* layer = new FrameLayer();
    ASSERT_TRUE(layer->init());
    layer->autorelease();
    ge::GEScene* scene = ge::GEScene::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    frameAt(0.0);
    frameAt(0.1);
    // A first change writes the record as loaded (brought to the current version) with it.
    player->markFirstEntryDone();
    ASSERT_TRUE(storedIsRecord());

    // A counter alone waits half a minute of frames, however many frames come.
    ino_t file = fileId();
    ASSERT_TRUE(player->setCounter(5, 42));
    EXPECT_EQ(fileId(), file) << "not written at once";
    for (double at = 1.0; at < 30.0; at += 1.0) {
        frameAt(at);
    }
    EXPECT_EQ(fileId(), file);
    frameAt(30.5);
    EXPECT_NE(fileId(), file) << "written once it waited long enough";
    EXPECT_TRUE(storedIsRecord());

    // Many counters, one write with the next change.
    file = fileId();
    for (int kill = 1; kill <= 50; ++kill) {
        ASSERT_TRUE(player->setCounter(6, kill));
    }
    EXPECT_EQ(fileId(), file);
    player->markOnceEventDone(11);
    EXPECT_NE(fileId(), file);
    EXPECT_EQ(stored().achievementCounters[6], 50);
    file = fileId();
    frameAt(70.0);
    EXPECT_EQ(fileId(), file) << "nothing left to write";
    player->keepStatistics();
    EXPECT_EQ(fileId(), file) << "nothing to keep";

    // The battle's end, a screen's change and the game's end write what waits.
    const struct {
        const char* name;
        std::function<void()> moment;
    } moments[] = {
        {"the battle's end", [this] { player->keepStatistics(); }},
        {"a screen's change", [] { Game::sceneSwitching().publish(nullptr, nullptr); }},
        {"the game's end", [] { Game::ending().publish(); }},
    };
    int value = 100;
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.name);
        file = fileId();
        ASSERT_TRUE(player->setCounter(7, ++value));
        EXPECT_EQ(fileId(), file);
        moment.moment();
        EXPECT_NE(fileId(), file);
        EXPECT_TRUE(storedIsRecord());
    }
}

} // namespace
