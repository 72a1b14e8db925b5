// The revival dialog as built, on level 1-1: it comes up when the hero falls, shows the configured
// price, and its pay button brings the hero back at once for the crystals.
#include "BattleFixture.h"
#include "ScreenLayoutCheck.h"
#include "ScreenRect.h"

#include "app/Color.h"

#include "EventReceiver.h"
#include "Object.h"
#include "UIButton.h"
#include "UILabel.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/HeroRevival.h"
#include "battle/UIEventSystem.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/SkillButton.h"
#include "Sprite.h"
#include "hud/HeroPortrait.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "text/GEMenuItemSprite.h"
#include "text/GELabelTTF.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "units/HeroSkillButton.h"
#include "RecordArrangement.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testsupport::arrange;

namespace {

// Level 1-1 with hero `heroId` (0 unless given) and `crystals` in the purse of slot 1, in a writable
// folder of the test's own.
class HeroReliveContentTest : public contenttest::BattleFixture {
protected:
    Battlefield* startLevel(int crystals, int heroId = 0) {
        ::setenv("VEXHOLD_HOME", m_home.path().c_str(), 1);
        if (!loadGameTables()) {
            return nullptr;
        }
        registerGameEventSystems();
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(1);
        arrange(player)->heroState[heroId] = 1;
        arrange(player)->selectedHero = heroId;
        arrange(player)->crystals = crystals;
        Battlefield* field = addBattlefield();
        return field->loadLevel("gate/campaign/1-1.level") ? field : nullptr;
    }

    // The first fall's message on the field, or null.
    static ge::GENode* fallMessage(Battlefield* field) {
        return field->getLayer(Battlefield::kLayerObjects)->getChildByTag(Hero::kDeadTeachTag);
    }

private:
    testsupport::TempDir m_home;
};

TEST_F(HeroReliveContentTest, TheDialogShowsThePriceAndItsButtonRevivesTheHeroForCrystals) {
    Battlefield* field = startLevel(gameSettings().hero_relive_cost_crystals - 1);
    ASSERT_NE(field, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    Hero* hero = field->getHero();
    ASSERT_NE(hero, nullptr);
    const int graveId = hero->getId();
    hero->setLife(0);
    // The revival clock: the hero portrait of the heads-up display.
    SkillButton* clock = field->getHeadsUp().getWidgets().heroPortrait;
    ASSERT_NE(clock, nullptr) << "the hero portrait of the heads-up display";
    EXPECT_FLOAT_EQ(clock->getCooldown(), 15.0f) << "a level-1 hero returns after 15 s";
    EXPECT_TRUE(clock->isCoolingDown()) << "the portrait sweeps over the countdown";
    // The first fall's message stands over every unit of the field, not among them by its height.
    ge::GENode* objects = field->getLayer(Battlefield::kLayerObjects);
    ge::GENode* message = fallMessage(field);
    ASSERT_NE(message, nullptr) << "the first fall shows its message";
    // A unit walks below the message, where the depth sort draws it over what stands higher up.
    Farmer* walker = nullptr;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* unit = dynamic_cast<Farmer*>(object);
        if (walker == nullptr && unit != nullptr && !unit->isDead() && unit != hero) {
            walker = unit;
        }
    }
    ASSERT_NE(walker, nullptr);
    walker->setPosition(message->getPositionX(), message->getPositionY() - 60.0f);
    field->update(0.02f); // the depth sort runs every second frame
    field->update(0.02f);
    int highestUnit = std::numeric_limits<int>::min();
    for (GameObj* unit : field->getFieldIndex().getObjects()) {
        if (unit->getNode() != nullptr && unit->getNode()->getParent() == objects) {
            highestUnit = std::max(highestUnit, unit->getNode()->getZOrder());
        }
    }
    EXPECT_GT(message->getZOrder(), highestUnit);

    auto* dialog = dynamic_cast<GK::Object*>(
        field->getLayer(Battlefield::kLayerHud)->getChildByTag(HeroRevival::kReliveDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "hero_relive");
    const int price = gameSettings().hero_relive_cost_crystals;
    auto* label = dynamic_cast<GK::UILabelTTF*>(dialog->findObjectByName(HeroRevival::kReliveDialogPriceLabel, 1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getCoreLabel()->getString()), std::to_string(price));
    // The player's crystals fell short of the price when the hero died: the price shows it.
    const ge::geColor3B shown = label->getCoreLabel()->getColor();
    const ge::geColor3B shortColour = Color::getInstance()->getColor(Color::kNoEnoughCrystals);
    EXPECT_TRUE(shown.r == shortColour.r && shown.g == shortColour.g && shown.b == shortColour.b)
        << "the price is red while the crystals fall short";

    auto* pay = dynamic_cast<GK::UIButton*>(dialog->findObjectByName("hero_relive_pay", 1));
    ASSERT_NE(pay, nullptr);
    ASSERT_NE(pay->getEvent("click"), nullptr);
    const GK::EventData click = *pay->getEvent("click");
    EXPECT_EQ(click.eventTarget, "ui");
    EXPECT_EQ(click.eventId, UIEVENT_RELIVE_HERO);
    arrange(player)->crystals = price + 5;
    EXPECT_TRUE(GK::dispatchEvent(pay->getObjectId(), click));
    EXPECT_EQ(player->getCrystals(), 5);
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_NE(field->getHero()->getId(), graveId);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildByTag(HeroRevival::kReliveDialogTag), nullptr);
    EXPECT_FALSE(clock->isCoolingDown());
}

// A tap on the fallen hero's portrait answers with a notice that he returns after the countdown. The
// first fall's message says the same where the notice's band lies: it goes, so that the two texts do
// not stand over each other.
TEST_F(HeroReliveContentTest, ThePortraitsNoticeTakesThePlaceOfTheFirstFallsMessage) {
    Battlefield* field = startLevel(0);
    ASSERT_NE(field, nullptr);
    Hero* hero = field->getHero();
    ASSERT_NE(hero, nullptr);
    hero->setLife(0);
    ASSERT_NE(fallMessage(field), nullptr) << "the first fall shows its message";
    auto* portrait = dynamic_cast<HeroPortrait*>(field->getHeadsUp().getWidgets().heroPortrait);
    ASSERT_NE(portrait, nullptr);
    ASSERT_TRUE(portrait->isCoolingDown());
    portrait->onDisabledTouch();
    EXPECT_EQ(fallMessage(field), nullptr) << "the message has gone";
}

// The first fall's message shows the fallen hero: the hero's own greyed picture of the hero table, at
// the size of the description's portrait (which showed one helmet for every hero).
class FallenPortraitContentTest : public HeroReliveContentTest, public ::testing::WithParamInterface<int> {};

TEST_P(FallenPortraitContentTest, TheFirstFallsMessageShowsTheFallenHerosOwnPortrait) {
    const int heroId = GetParam();
    Battlefield* field = startLevel(0, heroId);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getHero(), nullptr);
    field->getHero()->setLife(0);
    auto* message = dynamic_cast<GK::Object*>(fallMessage(field));
    ASSERT_NE(message, nullptr);
    auto* portrait = dynamic_cast<GK::Sprite*>(message->findObjectByName(Hero::kDeadTeachPortrait, 1));
    ASSERT_TRUE(portrait != nullptr && portrait->getCoreSprite() != nullptr);
    const HeroInfo* info = GameLib::getInstance()->findHero(heroId);
    ASSERT_NE(info, nullptr);
    // The sprite shows the picture's frame: its texture and its rectangle there.
    ge::GESpriteFrame* own = GK::getSpriteFrame(info->avataGray, ge::GERect());
    ASSERT_NE(own, nullptr) << info->avataGray;
    ge::GESprite* shown = portrait->getCoreSprite();
    EXPECT_EQ(shown->getTexture(), own->getTexture()) << info->avataGray;
    EXPECT_TRUE(shown->getTextureRect().equals(own->getRect())) << info->avataGray;
    const gamerun::Rect drawn = gamerun::worldRect(portrait->getCoreSprite());
    EXPECT_NEAR(drawn.right - drawn.left, 64.0f, 0.5f);
    EXPECT_NEAR(drawn.top - drawn.bottom, 64.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Heroes, FallenPortraitContentTest, ::testing::Values(0, 5));

// The revival offer stands over the field above the bottom row of the display: the hero's three skill
// buttons and the hero panel stay whole beside and below its board, none of them half covered.
TEST_F(HeroReliveContentTest, TheDialogStandsClearOfTheSkillButtonsAndTheHeroPanel) {
    Battlefield* field = startLevel(0);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getHero(), nullptr);
    field->getHero()->setLife(0);
    auto* dialog = dynamic_cast<GK::Object*>(
        field->getLayer(Battlefield::kLayerHud)->getChildByTag(HeroRevival::kReliveDialogTag));
    ASSERT_NE(dialog, nullptr);
    auto* board = dynamic_cast<GK::Sprite*>(dialog->findObjectByName("hero_relive_board", 1));
    ASSERT_TRUE(board != nullptr && board->getCoreSprite() != nullptr);
    const gamerun::Rect drawn = gamerun::worldRect(board->getCoreSprite());
    ASSERT_GT(drawn.right - drawn.left, 100.0f) << "the board's picture";
    for (int i = 0; i < 3; ++i) {
        SkillButton* skill = field->getHeroSkillButton(i);
        ASSERT_TRUE(skill != nullptr && skill->getItem() != nullptr);
        const gamerun::Rect button = gamerun::worldRect(skill->getItem());
        EXPECT_FALSE(drawn.overlaps(button, 0.0f))
            << "skill " << i + 1 << " " << button << " under the board " << drawn;
    }
    GK::Object* heroPanel = field->getHeadsUp().getWidgets().heroBarPanel;
    ASSERT_NE(heroPanel, nullptr);
    auto* heroBoard = dynamic_cast<GK::Sprite*>(heroPanel->findObjectByName("hero_board", 1));
    ASSERT_TRUE(heroBoard != nullptr && heroBoard->getCoreSprite() != nullptr);
    EXPECT_FALSE(drawn.overlaps(gamerun::worldRect(heroBoard->getCoreSprite()), 0.0f)) << "the hero panel";
    // Its button's picture stands over its board, the caption on it.
    EXPECT_TRUE(screenlayout::readable(dialog));
}

} // namespace
