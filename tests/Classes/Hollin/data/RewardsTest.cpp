// Rewards tells every gain it grants, with its source and what it gave, and only a gain that changed the
// record: the crystals really added (after the count's saturation), a hero or tower the tables know, a
// frontier that moved on. What it tells adds up to what the record holds.
#include "data/Rewards.h"

#include "LogCapture.h"
#include "SaveSlotFixture.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Grant = Rewards::Grant;
using Source = Rewards::Source;
using Gain = Rewards::Gain;

// A grant as words, for comparing lists of them.
std::string describe(const Grant& grant) {
    // All four values go into the words, so two grants compare equal only when source, gain, value
    // and sub gate all match, and a failed comparison prints readable text.
    return "source " + std::to_string(static_cast<int>(grant.source)) + ", gain " +
           std::to_string(static_cast<int>(grant.gain)) + ", value " + std::to_string(grant.value) + ", sub gate " +
           std::to_string(grant.subGate);
}

// Listens to Rewards::granted() while a test runs and keeps what it hears, in order and as words,
// in told. A grant that gives nothing shows up as an empty list.
class RewardsTest : public gametest::SaveSlotFixture {
protected:
    void SetUp() override {
        SaveSlotFixture::SetUp();
        ASSERT_TRUE(GameLib::getInstance()->initMap("cfg/map.data"));
        ASSERT_TRUE(player->reset());
        // The fixture's address is the key that TearDown() unsubscribes with, and the callback
        // writes into this object.
        Rewards::granted().subscribe(this, [this](const Grant& grant) { told.push_back(describe(grant)); });
    }
    // The callback has to go before the fixture does, or a later grant would write into a
    // destroyed told.
    void TearDown() override { Rewards::granted().unsubscribe(this); }

    std::vector<std::string> told;
};

// The cases share one player record and run in order, so a later one builds on what the earlier
// ones gave: openLevel(0, 0) tells nothing once openLevel(0, 1) has moved the frontier on.
// unlockGate(2, 1) is told as value 1 and sub gate 0, each one less than the argument.
TEST_F(RewardsTest, EachGrantTellsItsSourceAndWhatItGave) {
    bool bonus = false;
    const struct Case {
        const char* name;
        std::function<void()> grant;
        std::vector<Grant> expected;
    } cases[] = {
        {"crystals picked up",
         [] { Rewards::grantCrystals(4, Source::kPickUp); },
         {{Source::kPickUp, Gain::kCrystals, 4, 0}}},
        {"no crystals", [] { Rewards::grantCrystals(0, Source::kShare); }, {}},
        {"fewer than none", [] { Rewards::grantCrystals(-5, Source::kShare); }, {}},
        {"a pack", [&] { Rewards::grantPack(12, bonus); }, {{Source::kPurchase, Gain::kCrystals, 12, 0}}},
        {"a hero bought", [] { Rewards::grantHero(1, Source::kShop); }, {{Source::kShop, Gain::kHero, 1, 0}}},
        {"a hero the tables do not know", [] { Rewards::grantHero(42, Source::kCard); }, {}},
        {"a tower from a card", [] { Rewards::grantTower(2, Source::kCard); }, {{Source::kCard, Gain::kTower, 2, 0}}},
        {"a tower outside the record", [] { Rewards::grantTower(PlayerInfo::kTowerIdCount, Source::kCard); }, {}},
        {"a hero for sale",
         [] { Rewards::offerHero(5, Source::kProgress); },
         {{Source::kProgress, Gain::kHeroForSale, 5, 0}}},
        {"a tower for sale",
         [] { Rewards::offerTower(9, Source::kEvent); },
         {{Source::kEvent, Gain::kTowerForSale, 9, 0}}},
        {"a tower outside the record for sale", [] { Rewards::offerTower(-1, Source::kEvent); }, {}},
        {"the next level",
         [] { Rewards::openLevel(0, 1, Source::kVictory); },
         {{Source::kVictory, Gain::kLevel, 0, 1}}},
        {"a level behind", [] { Rewards::openLevel(0, 0, Source::kVictory); }, {}},
        {"a gate from a code",
         [] { Rewards::unlockGate(2, 1, Source::kRedeemCode); },
         {{Source::kRedeemCode, Gain::kLevel, 1, 0}}},
        {"the tutorial's tower", [] { Rewards::giveFreeTower(1); }, {{Source::kTutorial, Gain::kTower, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the list of what was told starts afresh here; the player record carries over to the
        // next case.
        told.clear();
        gktest::LogCapture log;
        c.grant();
        std::vector<std::string> expected;
        for (const Grant& grant : c.expected) {
            expected.push_back(describe(grant));
        }
        EXPECT_EQ(told, expected);
    }
}

TEST_F(RewardsTest, WhatIsToldAddsUpToTheCrystalsTheRecordHolds) {
    const int start = player->getCrystals();
    long long granted = 0;
    // A second listener beside the fixture's own, keyed by the address of the local sum. It adds
    // up crystal gains and counts other gains as 0.
    Rewards::granted().subscribe(
        &granted, [&granted](const Grant& grant) { granted += grant.gain == Gain::kCrystals ? grant.value : 0; });
    const struct {
        int count;
        // After the first two grants the count is start + 10 + INT_MAX - 100, which leaves room
        // for 90 - start. The grant of 500 is therefore cut to that, and the last grant of 1 finds
        // no room and returns 0.
        int added;
    } grants[] = {{10, 10}, {INT_MAX - 100, INT_MAX - 100}, {500, 100 - start - 10}, {1, 0}};
    for (const auto& grant : grants) {
        EXPECT_EQ(Rewards::grantCrystals(grant.count, Source::kEvent), grant.added) << grant.count;
    }
    // The callback refers to a local variable, so it is removed before that variable goes out of
    // scope.
    Rewards::granted().unsubscribe(&granted);
    EXPECT_EQ(player->getCrystals(), INT_MAX) << "saturated";
    // The sum is a long long, so a grant told at its full 500 would show as a mismatch instead of
    // overflowing an int.
    EXPECT_EQ(start + granted, player->getCrystals()) << "nothing told that was not added";
}

} // namespace
