// The hero shop played through the built content from a fresh writable folder, headless, with taps
// pushed into SDL's event queue: a new game in slot 1 wins its first level, whose progress the map
// would count, and the hero shop (reached by the "system" event the map's hero button raises) sells
// the first of the new heroes for the crystals the player has; the purchase chooses it, its skill
// button opens the description and a tap closes it; the next battle starts with the bought hero and
// the slot file on disk keeps the purchase. Every crystal the run gains comes through Rewards.
#include "GameRunFixture.h"

#include "EventReceiver.h"
#include "app/SystemEventIds.h"
#include "battle/MissionEnd.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "scene/HeroPayScene.h"
#include "scene/SkillDescDialog.h"

#include <string>

namespace {

using namespace gamerun;

// The first hero on sale after the first level: Gorm Stonefist, list index 3, the fourth cell.
constexpr int kNewHeroId = 3;
constexpr const char* kNewHeroUnit = "hero_brawler.tmd";

using HeroShopContentTest = GameRunFixture;

TEST_F(HeroShopContentTest, AHeroBoughtWithTheCrystalsWonFightsTheNextBattle) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_EQ(field->getHero()->getTypeName(), "hero_knight.tmd") << "a new game fights with hero 0";
    ledger.open();

    // The first level won (its own play is the mission-end test's), then the map's hero button.
    ASSERT_TRUE(raiseSystem(SETID_COMPLETE_MISSION));
    ASSERT_TRUE(field->getMissionEnd().isMissionCompleted());
    PlayerInfo* player = PlayerInfo::getInstance();
    const int crystals = player->getCrystals();
    const HeroInfo* hero = GameLib::getInstance()->findHero(kNewHeroId);
    ASSERT_NE(hero, nullptr);
    ASSERT_GE(crystals, hero->starNeed) << "the crystals of a new game and its first victory buy the hero";
    runFor(3 * kFramesPerSecond);
    // The map turns the flagged win into progress when it opens; this slice goes to the shop without it.
    ASSERT_EQ(player->record().newProgressPending, 1);
    GameLib::getInstance()->advanceProgress();
    ASSERT_TRUE(raiseSystem(SETID_GOTO_HERO_PAY));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateHeroPay); }, 4 * kFramesPerSecond));
    HeroPayLayer* shop = HeroPayLayer::getLive();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(player->record().heroState[kNewHeroId], HeroPayLayer::kStateForSale) << "the first victory opened it";

    // Its cell, then the buy button.
    const int index = GameLib::getInstance()->getHeroIndex(kNewHeroId);
    GK::Object* cell = shop->getCell(index + 1);
    ASSERT_NE(cell, nullptr);
    tap(worldCentre(cell));
    ASSERT_EQ(shop->getShownIndex(), index);
    GK::Object* buy = findNamed(runningScene(), "unlock_button");
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->isVisible());
    const PlayerRecord beforeBuy = player->record();
    tap(worldCentre(buy));
    // Owning a second hero may reach an achievement, which pays its crystals at once.
    const int granted = achievementRewardsSince(beforeBuy);
    EXPECT_EQ(player->getCrystals(), crystals - hero->starNeed + granted);
    EXPECT_EQ(player->record().heroState[kNewHeroId], HeroPayLayer::kStateOwned);
    EXPECT_EQ(player->record().selectedHero, kNewHeroId) << "the bought hero goes into battle";
    EXPECT_TRUE(findNamed(runningScene(), "already_buyed_button")->isVisible());

    // A skill's description opens over the shop and a tap beside it closes it.
    tap(worldCentre(findNamed(runningScene(), "skill_1")));
    ASSERT_NE(SkillDescDialog::getOpen(), nullptr);
    EXPECT_EQ(shop->getSkillIndex(), 0);
    tap(20, 20);
    EXPECT_EQ(SkillDescDialog::getOpen(), nullptr);

    // The purchase is on disk.
    const PlayerRecord saved = readSlotFile();
    EXPECT_EQ(saved.heroState[kNewHeroId], 1);
    EXPECT_EQ(saved.selectedHero, kNewHeroId);
    EXPECT_EQ(saved.crystals, crystals - hero->starNeed + granted);

    // The next battle starts with the bought hero.
    ASSERT_TRUE(raiseSystem(SETID_START_GATE));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_EQ(field->getHero()->getTypeName(), kNewHeroUnit);
    EXPECT_EQ(HeroPayLayer::getLive(), nullptr) << "the shop has gone";

    // The crystals of the run are the new game's, what Rewards granted (the victory's, an achievement's)
    // and nothing else, less the hero's price.
    EXPECT_EQ(ledger.beyondGrants, 0) << "crystals that came past Rewards";
    EXPECT_GT(ledger.bySource[Rewards::Source::kVictory], 0);
    EXPECT_EQ(player->getCrystals(), ledger.start + ledger.granted - hero->starNeed);
    EXPECT_EQ(readSlotFile().crystals, player->getCrystals());
}

} // namespace
