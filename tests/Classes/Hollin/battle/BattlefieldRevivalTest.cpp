// The hero's revival on a loaded level: the countdown of a dead hero that brings it back for free at the
// level's hero start with its level and experience, the clock and dialog that go with it, and the paid
// revival through the dialog's "ui" event (charged and saved at once, only when a hero comes back).
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/HeroRevival.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"

#include "DirectorFixture.h"
#include "Group.h"
#include "AnalyticsService.h"
#include "AssetCodec.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "world/GameObj.h"
#include "battle/UIEventSystem.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/PayDialog.h"
#include "StoreTestData.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "text/GELabelTTF.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using testsupport::arrange;

namespace {

constexpr int kHeroLevel = 3;
constexpr int kKeptExp = 40;
// The slot file's crystal count.
constexpr size_t kCrystalsOffset = 604;

class BattlefieldRevivalTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        const auto write = [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); };
        leveltest::writeLevelParts(write, "t");
        // A script that outlasts the test: an empty one would complete the level at once.
        write("gate/campaign/t.plot", leveltest::waitingPlot());
        write("gate/campaign/t.level", leveltest::levelFile("t").str());
        write(HeroRevival::kReliveDialogFile,
              leveltest::compileTMD("<begin=Root>\nname=hero_relive\n<begin=UILabelTTF>\nname=relive_crystals\n"
                                    "text=0\nfont_name=interface\nfont_size=16\n<end>\n<end>\n"));
        write(Purse::kPayDialogFile,
              leveltest::compileTMD("<begin=Root>\nname=pay\n<begin=UILabelTTF>\nname=crystals_cnt\n"
                                    "text=0\nfont_name=interface\nfont_size=16\n<end>\n<end>\n"));
        write(PayDialog::kStoreTable, storetest::defaultTable());
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        player->setSlot(1);
        arrange(player)->selectedHero = 0;
        arrange(player)->heroLevelCap = 10;
        savedPrice = gameSettings().hero_relive_cost_crystals;
        gameSettings().hero_relive_cost_crystals = 1;
        scene = ge::GEScene::create();
        director->runWithScene(scene);
        frameAt(0.0);
        registerGameEventSystems();
        held = std::make_unique<battletest::HeldBattlefield>();
        field = held->get();
        ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
    }
    void TearDown() override {
        held.reset();
        PayDialog::resetStore();
        gameSettings().hero_relive_cost_crystals = savedPrice;
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }

    // The level's hero raised to level 3 with some experience, then killed: the countdown starts.
    int killLevelThreeHero() {
        Hero* hero = field->getHero();
        EXPECT_NE(hero, nullptr);
        if (hero == nullptr) {
            return -1;
        }
        hero->levelUp(kHeroLevel);
        hero->setExp(kKeptExp);
        field->update(0.1f);
        EXPECT_EQ(field->getHeroExp(), kKeptExp) << "the battlefield keeps the hero's experience";
        const int id = hero->getId();
        hero->setLife(0);
        return id;
    }
    ge::GENode* reliveDialog() const {
        return field->getLayer(Battlefield::kLayerHud)->getChildByTag(HeroRevival::kReliveDialogTag);
    }
    // The first fall's message that the hero returns after the countdown, planted on the field as the
    // hero's first death shows it (the test's resources have no description of it).
    void plantDeadTeach() const {
        GK::Object* deadTeach = new GK::Group(); // autoreleased, as a description makes it
        deadTeach->setTag(Hero::kDeadTeachTag);
        field->getLayer(Battlefield::kLayerObjects)->addChild(deadTeach);
    }
    bool deadTeachShown() const {
        return field->getLayer(Battlefield::kLayerObjects)->getChildByTag(Hero::kDeadTeachTag) != nullptr;
    }
    // The clicked pay button of the dialog: "ui" event 16.
    static bool payButton() {
        GK::EventData event;
        event.eventId = UIEVENT_RELIVE_HERO;
        event.eventTarget = "ui";
        return GK::dispatchEvent(-1, event);
    }
    int storedCrystals() const {
        std::string bytes = testsupport::readFile(player->getSavePath());
        if (bytes.size() != sizeof(PlayerRecord)) {
            return -1;
        }
        GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                             reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
        int32_t crystals = 0;
        std::memcpy(&crystals, bytes.data() + kCrystalsOffset, sizeof(crystals));
        return crystals;
    }

    testsupport::TempDir home;
    battletest::ResourceRoot root;
    PlayerInfo* player = PlayerInfo::getInstance();
    int savedPrice = 0;
    ge::GEScene* scene = nullptr;
    std::unique_ptr<battletest::HeldBattlefield> held;
    Battlefield* field = nullptr;
};

TEST_F(BattlefieldRevivalTest, ADeadLevelThreeHeroReturnsOnTheFiftiethBlockAtItsStartWithLevelAndExperience) {
    Hero* first = field->getHero();
    ASSERT_NE(first, nullptr);
    first->setPosition(500.0f, 300.0f);
    const int graveId = killLevelThreeHero();
    EXPECT_EQ(field->getHero(), nullptr) << "the level has no hero while it is dead";
    EXPECT_EQ(field->getRevival().getGraveId(), graveId);
    EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 25.0f) << "level 3: 3 x 5 + 10 seconds";
    ge::GENode* dialog = reliveDialog();
    ASSERT_NE(dialog, nullptr);
    auto* price =
        dynamic_cast<GK::UILabelTTF*>(static_cast<GK::Object*>(dialog)->findObjectByName("relive_crystals", 1));
    ASSERT_NE(price, nullptr);
    EXPECT_STREQ(price->getCoreLabel()->getString(), "1");

    // Frames of half a second: one half-second block each.
    for (int block = 1; block < 50; ++block) {
        field->update(0.5f);
        ASSERT_EQ(field->getHero(), nullptr) << "block " << block;
    }
    EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 0.5f);
    EXPECT_EQ(GameObjManager::getInstance()->find(graveId), nullptr) << "the body went with its corpse timer";
    field->update(0.5f);
    Hero* back = field->getHero();
    ASSERT_NE(back, nullptr) << "the fiftieth block";
    EXPECT_NE(back->getId(), graveId);
    EXPECT_TRUE(field->getFieldIndex().contains(back));
    EXPECT_FALSE(back->isDead());
    EXPECT_FLOAT_EQ(back->getPositionX(), 100.0f) << "hero_pos_x";
    EXPECT_FLOAT_EQ(back->getPositionY(), 200.0f) << "hero_pos_y";
    EXPECT_EQ(back->getLevel(), kHeroLevel);
    EXPECT_EQ(back->getLifeMax(), 220) << "base 200 + record 3";
    EXPECT_EQ(back->getExp(), kKeptExp);
    EXPECT_EQ(field->getHeroLevel(), kHeroLevel);
    EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 0.0f);
    EXPECT_EQ(field->getRevival().getGraveId(), -1);
    EXPECT_EQ(reliveDialog(), nullptr) << "the free revival takes the offer away";
    // The countdown is over: later blocks bring no second hero.
    field->update(0.5f);
    field->update(0.5f);
    EXPECT_EQ(field->getHero(), back);
}

TEST_F(BattlefieldRevivalTest, CrystalsBuyARevivalOnlyWhenTheyCoverThePriceAndAHeroComesBack) {
    DataInterface::createInstance(0);
    AnalyticsService* analytics = AnalyticsService::second();

    // A living hero: nothing to buy, nothing charged.
    arrange(player)->crystals = 10;
    const int living = field->getHeroId();
    EXPECT_TRUE(payButton());
    EXPECT_EQ(player->getCrystals(), 10);
    EXPECT_EQ(field->getHeroId(), living);

    // Dead, with no crystals: the battle pauses for the pay dialog, nothing is charged and the
    // countdown keeps its value.
    const int graveId = killLevelThreeHero();
    arrange(player)->crystals = 0;
    analytics->clearJournal();
    EXPECT_TRUE(payButton());
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    EXPECT_NE(field->getLayer(Battlefield::kLayerHud)->getChildByTag(Purse::kPayDialogTag), nullptr)
        << "the pay dialog";
    EXPECT_EQ(player->getCrystals(), 0);
    EXPECT_EQ(field->getHero(), nullptr);
    EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 25.0f);
    EXPECT_EQ(field->getRevival().getGraveId(), graveId);
    EXPECT_NE(reliveDialog(), nullptr);
    EXPECT_EQ(
        analytics->getJournal(),
        (std::vector<std::string>{"event ReliveHero {farmer/hero.gk=t.level,relive_hero_no_crystals=farmer/hero.gk,"
                                  "relive_hero_no_crystals_gate=t.level}"}));
    PayDialog::releaseInstance();
    field->setPaused(false, false, true);

    // Ten crystals at a price of one: the hero is back at once, nine are left and already saved, and
    // the first fall's message that he returns after the countdown goes with the countdown.
    arrange(player)->crystals = 10;
    analytics->clearJournal();
    field->update(0.5f);
    plantDeadTeach();
    ASSERT_NE(GameObjManager::getInstance()->find(graveId), nullptr) << "the body still lies there";
    EXPECT_TRUE(payButton());
    EXPECT_EQ(player->getCrystals(), 9);
    EXPECT_EQ(storedCrystals(), 9) << "the slot file holds the spent crystals";
    Hero* back = field->getHero();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->getId(), graveId);
    EXPECT_EQ(back->getLevel(), kHeroLevel);
    EXPECT_FLOAT_EQ(back->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 0.0f) << "the countdown stops";
    EXPECT_EQ(field->getRevival().getGraveId(), -1);
    EXPECT_EQ(reliveDialog(), nullptr);
    EXPECT_FALSE(deadTeachShown()) << "the fall's message is gone";
    EXPECT_EQ(analytics->getJournal(),
              (std::vector<std::string>{
                  "event ReliveHero {farmer/hero.gk=t.level,relive_gate=t.level,relive_hero=farmer/hero.gk}"}));
    field->update(0.1f);
    EXPECT_EQ(GameObjManager::getInstance()->find(graveId), nullptr) << "the old body leaves on the next frame";
    EXPECT_EQ(field->getHero(), back);

    // Paying again while the new hero lives changes nothing.
    EXPECT_TRUE(payButton());
    EXPECT_EQ(player->getCrystals(), 9);
}

TEST_F(BattlefieldRevivalTest, OnceTheMissionHasEndedNoRevivalIsOfferedOrCharged) {
    const struct {
        const char* what;
        bool failed;
        bool diesAfterTheEnd;
    } cases[] = {{"failed while the hero lies dead", true, false},
                 {"completed while the hero lies dead", false, false},
                 {"the hero falls after the failure", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        held.reset();
        held = std::make_unique<battletest::HeldBattlefield>();
        field = held->get();
        ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
        if (!c.diesAfterTheEnd) {
            killLevelThreeHero();
            ASSERT_NE(reliveDialog(), nullptr);
        }
        if (c.failed) {
            field->missionFailed();
        } else {
            field->missionCompleted();
        }
        // What the end itself paid stays; a revival would cost from here.
        const int crystals = player->getCrystals();
        if (c.diesAfterTheEnd) {
            killLevelThreeHero();
            EXPECT_EQ(reliveDialog(), nullptr) << "never offered";
        } else {
            // A tap that comes before the next half-second step: refused and the offer taken away.
            EXPECT_TRUE(payButton());
            EXPECT_EQ(reliveDialog(), nullptr) << "withdrawn";
        }
        EXPECT_EQ(player->getCrystals(), crystals) << "nothing charged";
        EXPECT_EQ(field->getHero(), nullptr) << "the result stands as it was decided";
        EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 0.0f) << "no free revival either";
        for (int block = 0; block < 60; ++block) {
            field->update(0.5f);
        }
        EXPECT_EQ(field->getHero(), nullptr);
        EXPECT_EQ(reliveDialog(), nullptr);
    }
}

// The end takes the offer away at once, and with it the first fall's message that the hero returns
// after the countdown: an arena round that ends with the hero's fall would otherwise promise his return
// over its end.
TEST_F(BattlefieldRevivalTest, AMissionThatEndsWithTheOfferOpenTakesItAwayAtOnce) {
    for (const bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "failed" : "completed");
        held.reset();
        held = std::make_unique<battletest::HeldBattlefield>();
        field = held->get();
        ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
        killLevelThreeHero();
        ASSERT_NE(reliveDialog(), nullptr);
        plantDeadTeach();
        field->update(0.5f);
        ASSERT_TRUE(deadTeachShown()) << "the message stays while the countdown runs";
        if (failed) {
            field->missionFailed();
        } else {
            field->missionCompleted();
        }
        EXPECT_EQ(reliveDialog(), nullptr);
        EXPECT_FALSE(deadTeachShown());
        EXPECT_FLOAT_EQ(field->getRevival().getReliveCountdown(), 0.0f);
    }
}

TEST_F(BattlefieldRevivalTest, OnlyTheThreeSkillButtonIndexesGiveAButton) {
    field->createHeroSkillButtons(nullptr);
    const struct {
        int index;
        bool button;
    } cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(field->getHeroSkillButton(c.index) != nullptr, c.button) << "index " << c.index;
    }
}

} // namespace
