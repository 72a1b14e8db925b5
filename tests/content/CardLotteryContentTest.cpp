// The card lottery played through the built content from a fresh writable folder, headless, with taps
// pushed into SDL's event queue and the service server answering on 127.0.0.1: the save slot's date
// reply grants the day's free reset, the map's card button opens the lottery, which asks the date
// itself and says a free reset is there; the free reset deals the cards, the start turns and shuffles
// them, and one card touched is paid and its reward granted. The slot read again from disk, as a new
// start of the game reads it, keeps the reward. A hero won from a card counts for the hero achievements
// as a bought one does: the second hero owned grants "own 2 heroes" at once.
#include "GameRunFixture.h"

#include "AssetCodec.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "data/Achievement.h"
#include "data/CardRewards.h"
#include "data/GameLib.h"
#include "dialogs/CommonTMDDlg.h"
#include "loopserver/LoopbackServer.h"
#include "scene/CardScene.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <cstring>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;

constexpr const char* kToday = "2026-12-15";

class CardLotteryContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        servers.date = kToday;
        gameSettings().vivuru_ip = servers.service().address();
    }
    void onFrame() override { servers.serve(0); }

    // The slot as the game reads it again (upgraded and brought into range).
    PlayerRecord loadSlotRecord() const {
        PlayerRecord record{};
        EXPECT_EQ(PlayerInfo::readSlotRecord(1, record), PlayerInfo::SlotFile::kRecord);
        return record;
    }
    // The texts of the message boxes the running scene shows.
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (CommonTMDDlg* box : collect<CommonTMDDlg>(runningScene())) {
            auto* label = dynamic_cast<GK::UILabelTTF*>(box->getContent()->findObjectByName("ID_INFORMATION", 1));
            shown.push_back(label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString()
                                                                                 : "?");
        }
        return shown;
    }

    // From the main menu into the card lottery of slot 1, past the free reset's notice.
    CardLayer* openLottery() {
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        playSlot(1);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        EXPECT_TRUE(raiseSystem(SETID_GOTO_MAP));
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
        tapNamed("btn_card");
        if (!runUntil([&] { return showing(Game::kStateCard); }, 4 * kFramesPerSecond)) {
            return nullptr;
        }
        runUntil([&] { return !messages().empty(); }, 4 * kFramesPerSecond);
        runFor(kFramesPerSecond);
        tap(20, 240);
        EXPECT_TRUE(runUntil([&] { return messages().empty(); }, kFramesPerSecond));
        return CardLayer::getLive();
    }

    loopserver::GameServers servers{0, 0};
};

TEST_F(CardLotteryContentTest, TheFreeResetDealsTheCardsAndOneCardTouchedGrantsItsRewardWhichTheSlotKeeps) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    PlayerInfo* player = PlayerInfo::getInstance();
    EXPECT_STREQ(player->record().date, kToday) << "the slot's date request was answered";
    EXPECT_EQ(player->record().freeCardResetsLeft, gameSettings().free_reset_card_times_per_day);
    ASSERT_GE(player->record().freeCardResetsLeft, 1);
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));

    // The map's card button; the screen asks the date and says the free reset is there.
    ASSERT_NO_FATAL_FAILURE(tapNamed("btn_card"));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateCard); }, 4 * kFramesPerSecond))
        << "the game shows " << game->getCurrentState();
    CardLayer* layer = CardLayer::getLive();
    ASSERT_NE(layer, nullptr);
    const std::string freeText = LanguageText::getInstance()->getText(CardLayer::kFreeResetText);
    ASSERT_TRUE(runUntil([&] { return !messages().empty(); }, 4 * kFramesPerSecond));
    EXPECT_EQ(messages(), std::vector<std::string>{freeText});
    runFor(kFramesPerSecond);
    tap(20, 240); // the box closes on a touch
    ASSERT_TRUE(runUntil([&] { return messages().empty(); }, kFramesPerSecond));

    // The free reset deals ten faces; the start turns them over and shuffles them.
    const int crystals = player->getCrystals();
    ASSERT_NO_FATAL_FAILURE(tapNamed("ID_FREE_RESET"));
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateShowing; }, 6 * kFramesPerSecond));
    EXPECT_EQ(player->record().freeCardResetsLeft, 0);
    EXPECT_EQ(player->getCrystals(), crystals) << "free";
    runFor(kFramesPerSecond / 2);
    ASSERT_NO_FATAL_FAILURE(tapNamed("ID_START"));
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateRunning; }, 6 * kFramesPerSecond));
    for (int i = 0; i < CardLayer::kCardCount; ++i) {
        ASSERT_NE(layer->getCard(i), nullptr);
        EXPECT_TRUE(layer->getCard(i)->isVisible() && layer->getCard(i)->isClosed()) << i;
    }

    // One card touched: the first card's price paid, its reward granted, the counter rolls to it.
    CardSprite* card = layer->getCard(6);
    tap(card->getParent()->convertToWorldSpace(card->getPosition()));
    ASSERT_EQ(layer->getState(), CardLayer::kStateOpening);
    const CardRewardBase* reward = layer->getRewardBehind(6);
    ASSERT_NE(reward, nullptr);
    int expectedCrystals = crystals - gameSettings().open_card_need_crystals[0];
    if (reward->type == CardRewardBase::kCrystals) {
        expectedCrystals += static_cast<const CardRewardCrystals*>(reward)->cnt;
    } else if (reward->type == CardRewardBase::kHero) {
        EXPECT_EQ(player->record().heroState[static_cast<const CardRewardHero*>(reward)->id], 1);
    } else {
        EXPECT_EQ(player->record().towerState[static_cast<const CardRewardTower*>(reward)->id], 1);
    }
    EXPECT_EQ(player->getCrystals(), expectedCrystals);
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateBuying; }, 4 * kFramesPerSecond));
    runFor(2 * kFramesPerSecond);
    auto* counter = dynamic_cast<GK::UILabelBMFont*>(layer->getCrystalLabel());
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(counter->getCoreLabel(), nullptr);
    EXPECT_EQ(std::string(counter->getCoreLabel()->getString()), std::to_string(expectedCrystals));
    EXPECT_TRUE(layer->getCard(6)->isOpen());

    // Back to the map, then to the main menu; the record forgotten in memory, the slot chosen again is
    // read from disk as a new start of the game reads it: the crystals and the reward are kept.
    const PlayerRecord kept = player->record();
    ASSERT_NO_FATAL_FAILURE(tapNamed("btn_back"));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 4 * kFramesPerSecond));
    const PlayerRecord stored = loadSlotRecord();
    EXPECT_EQ(stored.crystals, expectedCrystals);
    EXPECT_EQ(stored.freeCardResetsLeft, 0);
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 4 * kFramesPerSecond));
    {
        testsupport::RecordArrangement arranged(player);
        arranged->crystals = 0;
        std::memset(arranged->heroState, 0xFF, sizeof(arranged->heroState));
        std::memset(arranged->towerState, 0xFF, sizeof(arranged->towerState));
    }
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    EXPECT_EQ(player->getCrystals(), expectedCrystals);
    EXPECT_EQ(std::memcmp(player->record().heroState, kept.heroState, sizeof(kept.heroState)), 0);
    EXPECT_EQ(std::memcmp(player->record().towerState, kept.towerState, sizeof(kept.towerState)), 0);
    ASSERT_NO_FATAL_FAILURE(tapNamed("btn_card"));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateCard); }, 4 * kFramesPerSecond));
    layer = CardLayer::getLive();
    ASSERT_NE(layer, nullptr);
    counter = dynamic_cast<GK::UILabelBMFont*>(layer->getCrystalLabel());
    ASSERT_TRUE(counter != nullptr && counter->getCoreLabel() != nullptr);
    EXPECT_EQ(std::string(counter->getCoreLabel()->getString()), std::to_string(expectedCrystals));
}

// The same in each language, whose notice stands where the screen keeps clear for it: on the pictures
// of the upper cards, over none of the screen's texts.
class CardNoticeContentTest : public CardLotteryContentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CardNoticeContentTest, AHeroWonFromACardCountsForTheHeroAchievementAtOnce) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    if (LanguageText::getInstance()->getLanguage() != GetParam()) {
        ASSERT_TRUE(game->setLanguage(GetParam(), true));
    }
    CardLayer* layer = openLottery();
    ASSERT_NE(layer, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    const AchievementInfo* company = nullptr;
    for (const AchievementInfo& record : GameLib::getInstance()->getAchievements()) {
        if (record.varId == kCounterHeroesOwned && record.request == 2) {
            company = &record;
        }
    }
    ASSERT_NE(company, nullptr) << "the shipped tables reward a second hero";
    ASSERT_EQ(Achievement::getCounter(kCounterHeroesOwned), 1) << "a new game owns its first hero";
    ASSERT_EQ(player->record().achievementReached[company->index], 0);
    arrange(player)->crystals = 2000;

    // Deals until one holds a hero the slot does not own.
    int hero = -1;
    for (int deal = 0; deal < 8 && hero < 0; ++deal) {
        SCOPED_TRACE(deal);
        GK::Object* reset = findNamed(runningScene(), "ID_FREE_RESET");
        if (reset == nullptr || !reset->isVisible()) {
            reset = findNamed(runningScene(), "ID_RESET");
        }
        ASSERT_NE(reset, nullptr);
        tap(worldCentre(reset));
        ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateShowing; }, 8 * kFramesPerSecond));
        runFor(kFramesPerSecond / 2);
        ASSERT_NO_FATAL_FAILURE(tapNamed("ID_START"));
        ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateRunning; }, 8 * kFramesPerSecond));
        for (int i = 0; i < CardLayer::kCardCount; ++i) {
            const CardRewardBase* reward = layer->getRewardBehind(i);
            if (reward != nullptr && reward->type == CardRewardBase::kHero) {
                const int id = static_cast<const CardRewardHero*>(reward)->id;
                hero = player->record().heroState[id] != 1 ? id : hero;
            }
        }
    }
    ASSERT_GE(hero, 0) << "no deal held a hero";

    // Every card in turn, as a player taking the whole set: the hero comes out of one of them (the
    // first openings may move it behind another card).
    const PlayerRecord before = player->record();
    // The notices of achievements on the running scene, by the name they show.
    auto noticed = [&](const std::string& achievement) {
        for (GK::UILabelTTF* label : collect<GK::UILabelTTF>(runningScene())) {
            if (label->getName() == "name" && label->getCoreLabel() != nullptr &&
                std::string(label->getCoreLabel()->getString()) == achievement) {
                return true;
            }
        }
        return false;
    };
    bool shown = false;
    for (int i = 0; i < CardLayer::kCardCount && player->record().heroState[hero] != 1; ++i) {
        CardSprite* card = layer->getCard(i);
        ASSERT_NE(card, nullptr);
        if (!card->isClosed()) {
            continue;
        }
        tap(card->getParent()->convertToWorldSpace(card->getPosition()));
        if (!shown && noticed(company->name)) {
            shown = true;
            runFor(kFramesPerSecond / 2);
            GK::Object* notice = shownNotice();
            ASSERT_NE(notice, nullptr);
            ASSERT_NO_FATAL_FAILURE(expectNoticeCoversNoText(notice));
        }
        ASSERT_TRUE(runUntil([&] { return layer->getState() != CardLayer::kStateOpening; }, 6 * kFramesPerSecond));
    }
    ASSERT_EQ(player->record().heroState[hero], 1) << "the hero was won";
    EXPECT_EQ(Achievement::getCounter(kCounterHeroesOwned), 2) << "counted as a bought hero is";
    EXPECT_EQ(player->record().achievementReached[company->index], 1) << company->name << " granted at once";
    EXPECT_TRUE(shown) << "the achievement's notice showed as the card turned";
    EXPECT_GE(achievementRewardsSince(before), company->reward);
    const PlayerRecord stored = loadSlotRecord();
    EXPECT_EQ(stored.heroState[hero], 1);
    EXPECT_EQ(stored.achievementCounters[kCounterHeroesOwned], 2) << "kept by the slot";
    EXPECT_EQ(stored.achievementReached[company->index], 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, CardNoticeContentTest, ::testing::Values("English", "Chinese"));

} // namespace
