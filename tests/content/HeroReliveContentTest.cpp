// The revival dialog as built, on level 1-1: it comes up when the hero falls, shows the configured
// price, and its pay button brings the hero back at once for the crystals.
#include "BattleFixture.h"

#include "Battlefield.h"
#include "EventReceiver.h"
#include "Hero.h"
#include "Object.h"
#include "PlayerInfo.h"
#include "UIButton.h"
#include "UIEventSystem.h"
#include "UILabel.h"
#include "base/GEArray.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using HeroReliveContentTest = contenttest::BattleFixture;

// The first button under `node` (depth first) whose click raises an event of `target`.
GK::UIButton* findButtonRaising(ge::GENode* node, const std::string& target) {
    if (auto* button = dynamic_cast<GK::UIButton*>(node)) {
        GK::EventData* click = button->getEvent("click");
        if (click != nullptr && click->eventTarget == target) {
            return button;
        }
    }
    for (unsigned int i = 0; node->getChildren() != nullptr && i < node->getChildrenCount(); ++i) {
        if (GK::UIButton* found =
                findButtonRaising(static_cast<ge::GENode*>(node->getChildren()->objectAtIndex(i)), target)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(HeroReliveContentTest, TheDialogShowsThePriceAndItsButtonRevivesTheHeroForCrystals) {
    testsupport::TempDir home;
    ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
    ASSERT_TRUE(loadGameTables());
    registerGameEventSystems();
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    player->selectedHero = 0;
    Battlefield* field = addBattlefield();
    ASSERT_TRUE(field->loadLevel("gate/campaign/1-1.level"));
    Hero* hero = field->getHero();
    ASSERT_NE(hero, nullptr);
    const int graveId = hero->getId();
    hero->setLife(0);

    auto* dialog = dynamic_cast<GK::Object*>(
        field->getLayer(Battlefield::kLayerHud)->getChildByTag(Battlefield::kReliveDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "hero_relive");
    const int price = gameSettings().hero_relive_cost_crystals;
    auto* label = dynamic_cast<GK::UILabelTTF*>(dialog->findObjectByName(Battlefield::kReliveDialogPriceLabel, 1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getCoreLabel()->getString()), std::to_string(price));

    GK::UIButton* pay = findButtonRaising(dialog, "ui");
    ASSERT_NE(pay, nullptr);
    const GK::EventData click = *pay->getEvent("click");
    EXPECT_EQ(click.eventId, UIEventSystem::kReliveHero);
    player->crystals = price + 5;
    EXPECT_TRUE(GK::dispatchEvent(pay->getObjectId(), click));
    EXPECT_EQ(player->getCrystals(), 5);
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_NE(field->getHero()->getId(), graveId);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildByTag(Battlefield::kReliveDialogTag), nullptr);
}

} // namespace
