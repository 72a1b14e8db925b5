// The battle layer's touches on the field, from SDL's event queue through the host and the touch
// dispatcher: over level 1-2 of the built data folder a tap picks up a crystal that lies near it and
// cancels an armed conversion, and a tap is ignored while the battle is paused or operations are not
// allowed.
#include "GameRunFixture.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"

#include "data/PlayerInfo.h"

namespace {

using BattleTouchContentTest = gamerun::GameRunFixture;

TEST_F(BattleTouchContentTest, ATapOnTheFieldPicksUpTheCrystalNearItAndCancelsAnArmedConversion) {
    NextLevelInfo::instance().levelPath = "gate/campaign/1-2.level";
    game->changeState(Game::kStateBattle);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 200));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(field->getMissionEnd().isPaused());
    PlayerInfo* player = PlayerInfo::getInstance();
    const int crystals = player->getCrystals();

    // The level's own crystal description, lying on the field.
    ASSERT_TRUE(field->showCrystalDrop(3, 420.0f, 120.0f));
    ASSERT_EQ(field->getPurse().getCrystalDrops().size(), 1u);
    GK::Object* drop = GK::Object::getObjectById(field->getPurse().getCrystalDrops()[0].objectId);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->getParent(), field->getLayer(Battlefield::kLayerObjects));

    tap(700.0f, 120.0f);
    EXPECT_EQ(player->getCrystals(), crystals) << "too far away";

    field->setPaused(true, false, false);
    tap(450.0f, 150.0f);
    EXPECT_EQ(player->getCrystals(), crystals) << "a paused battle takes no touches";
    field->setPaused(false, false, false);
    Battlefield::setOperationsAllowed(false);
    tap(450.0f, 150.0f);
    EXPECT_EQ(player->getCrystals(), crystals) << "nor does one whose operations are locked";
    Battlefield::setOperationsAllowed(true);

    field->onCrystalsConvert(Purse::kConvertMoney);
    ASSERT_TRUE(field->isConvertPending());
    tap(450.0f, 150.0f);
    EXPECT_EQ(player->getCrystals(), crystals + 3);
    EXPECT_TRUE(field->getPurse().getCrystalDrops().empty());
    EXPECT_FALSE(field->isConvertPending()) << "the tap cancels the armed conversion";
    // The crystal flies to the display and is gone half a second later.
    const int dropId = drop->getObjectId();
    EXPECT_TRUE(runUntil([&] { return GK::Object::getObjectById(dropId) == nullptr; }, 20));
}

} // namespace
