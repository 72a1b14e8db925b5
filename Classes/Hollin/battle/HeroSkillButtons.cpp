/*
 * Keeps three retained button slots in step with the hero's weapons and unlocked skills. create
 * fills the slots and has to run before the other calls have any effect, since they pass over
 * empty slots. The destructor lets go of the buttons through release.
 */
#include "battle/HeroSkillButtons.h"

#include "units/HeroSkillButton.h"
#include "text/GEMenuItemSprite.h"
#include "units/Hero.h"
#include "units/Weapon.h"

HeroSkillButtons::~HeroSkillButtons() {
    release();
}

void HeroSkillButtons::create(ge::GENode* container, Hero* hero) {
    for (int i = 0; i < kCount; ++i) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->removeFromParentAndCleanup(true);
        }
        HeroSkillButton* button = HeroSkillButton::create();
        ge::retainInto(m_buttons[i], button);
        // Weapon positions run one ahead of the skill index: skill 0 takes weapon 1 and skill 2
        // takes weapon 3.
        Weapon* weapon = hero != nullptr ? hero->getWeaponSlot().getWeapon(i + 1) : nullptr;
        if (button == nullptr || weapon == nullptr) {
            continue;
        }
        button->init(weapon->getAttackCooldown(), weapon->getIconStencil(), weapon->getIconNormal(),
                     weapon->getIconSelected());
        button->setPosition(kSpacing * static_cast<float>(i), 0.0f);
        button->setSkillNumber(i + 1);
        // The hero needs no null test here: without one the weapon is null and the loop has
        // already moved on.
        const bool unlocked = hero->isSkillUnlocked(i);
        if (button->getItem() != nullptr) {
            button->getItem()->setEnabled(unlocked);
        }
        if (!unlocked) {
            button->setLocked(true);
        }
        if (container != nullptr) {
            container->addChild(button);
        }
    }
}

void HeroSkillButtons::enable(bool enable) {
    for (HeroSkillButton* button : m_buttons) {
        // Skipping locked buttons means that enable(true), as after a revival, does not open a
        // skill the hero has yet to unlock.
        if (button == nullptr || button->isLocked()) {
            continue;
        }
        button->endCooldown();
        if (button->getItem() != nullptr) {
            button->getItem()->setEnabled(enable);
        }
    }
}

void HeroSkillButtons::resetUnlocked(const Hero* hero) {
    if (hero == nullptr) {
        return;
    }
    for (int i = 0; i < kCount; ++i) {
        // Goes by the hero's own unlock state, where enable goes by the button's lock.
        if (hero->isSkillUnlocked(i) && m_buttons[i] != nullptr) {
            m_buttons[i]->endCooldown();
        }
    }
}

void HeroSkillButtons::unlock(int index) {
    if (HeroSkillButton* button = get(index)) {
        button->setLocked(false);
    }
}

HeroSkillButton* HeroSkillButtons::get(int index) const {
    return index >= 0 && index < kCount ? m_buttons[index] : nullptr;
}

void HeroSkillButtons::release() {
    for (HeroSkillButton*& button : m_buttons) {
        ge::releaseSlot(button);
    }
}
