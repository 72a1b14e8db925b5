/*
 * Ties one button to a weapon in the living hero's slot, found afresh on every use, so no hero or
 * weapon pointer outlives a call. A tap casts, starts the cooldown and then glows. Lock and level
 * are shown state, set from outside through setLocked and setLevel. Pictures and effects hang on
 * the button's item, which may be null.
 */
#include "units/HeroSkillButton.h"

#include "ActionKinds.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "actions/GEActionComposition.h"
#include "app/GameSettings.h"
#include "app/TextFormat.h"
#include "hud/Notice.h"
#include "hud/LabelPrograss.h"
#include "nodes/GESprite.h"
#include "text/GEMenuItemSprite.h"
#include "world/HeroStage.h"
#include "units/Hero.h"
#include "units/Weapon.h"

HeroSkillButton* HeroSkillButton::create() {
    auto* button = new HeroSkillButton();
    // The qualified call bypasses the virtual init, so no pictures, stars or item are set up here.
    return ge::finishCreate(button, button->ge::GELayer::init());
}

bool HeroSkillButton::init(float cooldown, const std::string& stencil, const std::string& normal,
                           const std::string& pressed) {
    if (!SkillButton::init(cooldown, stencil, normal, pressed)) {
        return false;
    }
    // A tap on a recharging skill ends on its button: the hero does not walk off.
    setTouchArmed(true);
    const GameSettings& settings = gameSettings();
    m_stars = LabelPrograss::create("", settings.getImagePath(COMMON_SKILL_STAR));
    if (m_stars != nullptr && getItem() != nullptr) {
        m_stars->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        m_stars->setPosition(settings.skill_button_star_offset_x, settings.skill_button_star_offset_y);
        getItem()->addChild(m_stars, kStarsZ);
    }
    return true;
}

// Covers three cases with one null: no current stage, a stage without a hero, and a dead hero.
Hero* HeroSkillButton::livingHero() {
    HeroStage* heroes = HeroStage::current();
    Hero* hero = heroes != nullptr ? heroes->getHero() : nullptr;
    return hero != nullptr && !hero->isDead() ? hero : nullptr;
}

Weapon* HeroSkillButton::skillWeapon() const {
    Hero* hero = livingHero();
    return hero != nullptr && m_skillNumber != -1 ? hero->getWeaponSlot().getWeapon(m_skillNumber) : nullptr;
}

void HeroSkillButton::onClick() {
    Hero* hero = livingHero();
    if (isCoolingDown() || hero == nullptr) {
        return;
    }
    hero->useSkill(m_skillNumber);
    startCooldown();
    // Looked up again after the cast instead of before it, so the glow uses the slot as useSkill
    // left it.
    if (Weapon* weapon = skillWeapon()) {
        playGlow(*weapon);
    }
}

void HeroSkillButton::onDisabledTouch() {
    Hero* hero = livingHero();
    if (!m_locked || hero == nullptr || m_skillNumber < 1) {
        return;
    }
    // Slot positions start at 1 for skills and the unlock levels at 0, so position 3 reads index
    // 2. With an unlock level of 8 and a cap of 5 the text takes both numbers; with a cap of 8
    // only the level.
    const int level = hero->getSkillUnlockLevel(m_skillNumber - 1);
    const int cap = Hero::levelCap();
    Notice::show(level > cap ? formatText(kLockedOverCapText, {level, cap}) : formatText(kLockedText, {level}));
}

void HeroSkillButton::onCooldownEnd() {
    if (Weapon* weapon = skillWeapon()) {
        playGlow(*weapon);
    }
}

void HeroSkillButton::playGlow(const Weapon& weapon) {
    ge::GESprite* glow = getItem() != nullptr ? GK::createCoreSprite(weapon.getIconNormal()) : nullptr;
    if (glow == nullptr) {
        return;
    }
    glow->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    glow->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
    getItem()->addChild(glow);
    // The sequence removes the sprite once the fade is over, so glows do not pile up on the item.
    glow->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kGlowSeconds, 0.0f, 1.0f),
                                                         GK::Action::Remove::createWithNode(glow)));
}

GK::Object* HeroSkillButton::makeEffect(const char* file, bool centred) const {
    ge::GENode* item = getItem();
    GK::Object* effect = item != nullptr ? GK::createObjectFromFile(file, 1) : nullptr;
    if (effect == nullptr) {
        return nullptr;
    }
    if (centred) {
        const ge::GESize size = item->getContentSize();
        effect->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
    effect->applyAction();
    return effect;
}

void HeroSkillButton::setLevel(int level) {
    if (level == m_level) {
        return;
    }
    if (m_stars != nullptr) {
        m_stars->setValue(level);
    }
    m_level = level;
    // A non-null effect proves that the item exists, so it needs no check of its own here or in
    // setLocked.
    if (GK::Object* effect = makeEffect(kLevelEffectFile, false)) {
        effect->collectTriggers();
        getItem()->addChild(effect);
    }
}

void HeroSkillButton::setLocked(bool locked) {
    if (locked == m_locked) {
        return;
    }
    // Recorded before the overlay is made, so the state holds even when the picture does not load.
    m_locked = locked;
    if (locked) {
        if (GK::Object* overlay = makeEffect(kLockedFile, true)) {
            getItem()->addChild(overlay, 0, kLockedOverlayTag);
        }
        return;
    }
    if (getItem() != nullptr) {
        getItem()->removeChildByTag(kLockedOverlayTag, true);
    }
    if (GK::Object* effect = makeEffect(kUnlockedFile, true)) {
        getItem()->addChild(effect);
    }
}
