// The row of hero skill buttons on its own: empty without a hero, one row at a time in its container,
// the enabling and cooldown reset that leave locked skills alone, and the buttons it lets go of.
#include "battle/HeroSkillButtons.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "UnitTestData.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "data/PlayerInfo.h"
#include "units/HeroSkillButton.h"
#include "text/GEMenuItemSprite.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::arrange;

namespace {

// Writes the pictures, effect files and unit resources that a hero and its buttons load, and holds
// the container node into which the tests put their rows.
class HeroSkillButtonsTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("ui/skill.png", imagefixtures::encodeSolidPng(40, 40, 255, 255, 255));
        root.write("ui/stencil.png", imagefixtures::encodeSolidPng(40, 40, 255, 255, 255));
        root.write("ui/star.png", imagefixtures::encodeSolidPng(8, 8, 255, 255, 255));
        for (const char* effect :
             {HeroSkillButton::kLockedFile, HeroSkillButton::kUnlockedFile, HeroSkillButton::kLevelEffectFile}) {
            // A minimal effect: a lone root named after its own path.
            root.write(effect, leveltest::compileTMD(std::string("<begin=Root>\nname=") + effect + "\n<end>\n"));
        }
        gameSettings().image_paths[COMMON_SKILL_STAR] = "ui/star.png";
        arrange()->heroLevelCap = 10;
        unittest::writeUnitResources(root);
        container = ge::GENode::create();
        // The fixture's own reference, which keeps the container alive whatever happens to the
        // autorelease pool; TearDown gives it back before it pops the pool.
        container->retain();
    }
    void TearDown() override {
        container->release();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // A hero at level 1 with a plain attack and two skills; the second skill unlocks at level 3.
    bool loadHero(Hero& hero) {
        // The first item is the plain attack and gets no button. Skills are counted from zero
        // without it, so whirl is skill 0 and shout is skill 1, which is what index=1 in the
        // UnlockSkill block refers to; the buttons use the same numbers.
        const std::string slot = "<begin=WeaponSlot>\nname=slot\n" +
                                 unittest::slotItem("attack", "ui/skill.png", 1.0f, 1) +
                                 unittest::slotItem("whirl", "ui/skill.png", 2.0f, 1) +
                                 unittest::slotItem("shout", "ui/skill.png", 4.0f, 1) + "<end>\n";
        if (!unittest::loadUnit(
                hero, root, "farmer/hero.gk",
                unittest::heroText(10, "<begin=UnlockSkill>\nname=u\nlevel=3\nindex=1\n<end>\n", slot.c_str()))) {
            return false;
        }
        // Level 1 is below the 3 that the UnlockSkill block asks for, so shout starts locked. The
        // test of locked skills depends on this.
        hero.levelUp(1);
        return true;
    }

    battletest::ResourceRoot root;
    ge::GENode* container = nullptr;
};

TEST_F(HeroSkillButtonsTest, WithoutAHeroTheRowStaysEmptyAndOutOfItsContainer) {
    HeroSkillButtons row;
    for (int i = 0; i < HeroSkillButtons::kCount; ++i) {
        EXPECT_EQ(row.get(i), nullptr) << "no buttons before the first row";
    }
    // A null hero still gives a full set of buttons, but they have no menu item and no parent.
    row.create(container, nullptr);
    for (int i = 0; i < HeroSkillButtons::kCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(row.get(i), nullptr);
        EXPECT_EQ(row.get(i)->getParent(), nullptr);
        EXPECT_EQ(row.get(i)->getItem(), nullptr);
    }
    EXPECT_EQ(container->getChildrenCount(), 0u);
    // One below and one past the valid range: get answers null instead of reading outside the row.
    EXPECT_EQ(row.get(-1), nullptr);
    EXPECT_EQ(row.get(HeroSkillButtons::kCount), nullptr);
    // These calls only have to return: the buttons have no item to enable, the hero is null, and
    // there is no skill behind either index.
    row.enable(true);
    row.resetUnlocked(nullptr);
    row.unlock(0);
    row.unlock(7);
    row.release();
    EXPECT_EQ(row.get(0), nullptr) << "let go";
}

TEST_F(HeroSkillButtonsTest, ASecondRowReplacesTheFirstAndTheRowHoldsItsButtonsUntilItLetsGo) {
    battletest::HeldBattlefield field; // the hero keeps its level on the current battlefield
    Hero hero;
    ASSERT_TRUE(loadHero(hero));
    HeroSkillButtons row;
    row.create(container, &hero);
    HeroSkillButton* first = row.get(0);
    ASSERT_NE(first, nullptr);
    // The test's own reference. Without it the button could be deleted when the row is replaced,
    // and the checks below would read a dangling pointer.
    first->retain();
    // The count is only compared with a later one, so a reference still waiting in the autorelease
    // pool cancels out, as the pool is not popped in between.
    const unsigned int held = first->retainCount();
    EXPECT_EQ(container->getChildrenCount(), 2u) << "two skills, two buttons; the third stays out";
    EXPECT_EQ(first->getParent(), container);

    // Creating again without a release in between: the row must take its old buttons out of the
    // container itself, or four children would be left instead of two.
    row.create(container, &hero);
    EXPECT_NE(row.get(0), first);
    EXPECT_EQ(first->getParent(), nullptr) << "the first row left the container";
    EXPECT_EQ(first->retainCount(), held - 2) << "the row and the container let go of it";
    EXPECT_EQ(container->getChildrenCount(), 2u);
    EXPECT_FLOAT_EQ(row.get(1)->getPositionX(), HeroSkillButtons::kSpacing);
    first->release();

    HeroSkillButton* second = row.get(1);
    second->retain();
    const unsigned int before = second->retainCount();
    // Unlike a second create, release drops only the row's reference, so the count falls by one
    // and not by two; the container still owns the button.
    row.release();
    EXPECT_EQ(second->retainCount(), before - 1) << "the row lets go";
    EXPECT_EQ(second->getParent(), container) << "letting go leaves the buttons where they are";
    second->release();
}

TEST_F(HeroSkillButtonsTest, EnablingAndTheCooldownResetLeaveALockedSkillAlone) {
    // Declared before the hero and so destroyed after it, which keeps the battlefield there for as
    // long as the hero lives.
    battletest::HeldBattlefield field;
    Hero hero;
    ASSERT_TRUE(loadHero(hero));
    HeroSkillButtons row;
    row.create(container, &hero);
    HeroSkillButton* whirl = row.get(0);
    HeroSkillButton* shout = row.get(1);
    ASSERT_FALSE(whirl->isLocked());
    ASSERT_TRUE(shout->isLocked()) << "level 1: the second skill is locked";

    struct Case {
        const char* name;
        bool enable;
    } cases[] = {{"disabled", false}, {"enabled", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cooldowns start afresh in each round, so that a cooldown that has ended can only be
        // the work of enable.
        whirl->startCooldown();
        shout->startCooldown();
        row.enable(c.enable);
        EXPECT_EQ(whirl->getItem()->isEnabled(), c.enable);
        EXPECT_FALSE(whirl->isCoolingDown()) << "enabling or not, the cooldown ends";
        EXPECT_FALSE(shout->getItem()->isEnabled()) << "a locked skill stays disabled";
        EXPECT_TRUE(shout->isCoolingDown());
        // The row leaves the locked skill's cooldown running, so it is ended by hand before the
        // next round starts it again.
        shout->endCooldown();
    }

    whirl->startCooldown();
    shout->startCooldown();
    // The reset passes over shout because its button is still locked, although the hero is given
    // this time.
    row.resetUnlocked(&hero);
    EXPECT_FALSE(whirl->isCoolingDown());
    EXPECT_TRUE(shout->isCoolingDown()) << "locked: its cooldown runs on";
    shout->endCooldown();

    // The hero is still at level 1: unlock opens the button by its index, whatever level the skill
    // asks for. After that, enable no longer skips it.
    row.unlock(1);
    EXPECT_FALSE(shout->isLocked());
    row.enable(true);
    EXPECT_TRUE(shout->getItem()->isEnabled()) << "unlocked, it follows the row";
}

} // namespace
