/*
 * Scales the target's numbers by ratios and later takes the same amounts off again. onStart stores
 * the difference each ratio made, and onEnd subtracts those differences from the current values
 * instead of writing old values back, so changes made by other effects in between survive.
 * m_appliedTo ties the two together: onStart sets it once a unit is found and onEnd clears it, so
 * a repeated onEnd does nothing.
 */
#include "weapons/buffs/AttributeBuff.h"

#include "DescriptionReader.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"
#include "units/Weapon.h"

#include <algorithm>

bool AttributeBuff::init(GK::ObjectCD* object) {
    if (!Buff::init(object)) {
        return false;
    }
    GK::DescriptionReader reader(*object, "init");
    // Each ratio is a share of the current value: 0 changes nothing, 0.5 adds half, -0.5 takes
    // half away.
    reader.getFloat("attack", &m_attackRatio);
    reader.getFloat("defense", &m_defenceRatio);
    reader.getFloat("speed", &m_speedRatio);
    reader.getFloat("attack_speed", &m_attackSpeedRatio);
    return true;
}

bool AttributeBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    GK::DescriptionReader reader(*node, "initTMD");
    if (!reader.requireFloat("attack", &m_attackRatio) || !reader.requireFloat("defense", &m_defenceRatio) ||
        !reader.requireFloat("speed", &m_speedRatio) || !reader.requireFloat("attack_speed", &m_attackSpeedRatio)) {
        return false;
    }
    // At -1 the cooldown is already 0, and a lower ratio would make it negative. onStart clamps
    // the result as well, which covers ratios read by init.
    m_attackSpeedRatio = std::max(m_attackSpeedRatio, -1.0f);
    return true;
}

bool AttributeBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<AttributeBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    // Just the ratios are copied; the recorded changes belong to one run on one unit.
    m_attackRatio = same->m_attackRatio;
    m_defenceRatio = same->m_defenceRatio;
    m_speedRatio = same->m_speedRatio;
    m_attackSpeedRatio = same->m_attackSpeedRatio;
    return true;
}

void AttributeBuff::onStart() {
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr) {
        return;
    }
    m_appliedTo = m_targetId;
    // Each change is what the setter really did, so the end can give back exactly that.
    const float speed = target->getMoveSpeed();
    target->setMoveSpeed(speed + speed * m_speedRatio);
    // With speed 80 and a ratio of -0.25 the setter gets 60; if it keeps that, the change is -20
    // and the end computes 60 + 20 = 80.
    m_speedChange = target->getMoveSpeed() - speed;
    m_defenceChange = target->getDefence() * m_defenceRatio;
    target->setDefence(target->getDefence() + m_defenceChange);
    if (Weapon* weapon = target->getWeaponSlot().getWeapon(0)) {
        m_weaponChanged = true;
        const int damageMin = weapon->getDamageMin();
        const int damageMax = weapon->getDamageMax();
        // The casts drop the fraction: damage 15 with a ratio of 0.5 gives 22.5, set as 22. The
        // change is therefore read back from the weapon, 7 and not 7.5.
        weapon->setDamageRange(static_cast<int>(damageMin + m_attackRatio * damageMin),
                               static_cast<int>(damageMax + m_attackRatio * damageMax));
        m_damageMinChange = weapon->getDamageMin() - damageMin;
        m_damageMaxChange = weapon->getDamageMax() - damageMax;
        const float cooldown = weapon->getAttackCooldown();
        weapon->setAttackCooldown(std::max(0.0f, cooldown + cooldown * m_attackSpeedRatio));
        m_cooldownChange = weapon->getAttackCooldown() - cooldown;
    }
}

void AttributeBuff::onEnd() {
    Farmer* target = m_appliedTo != -1 ? findUnit(m_appliedTo) : nullptr;
    if (target == nullptr) {
        return;
    }
    m_appliedTo = -1;
    target->setMoveSpeed(target->getMoveSpeed() - m_speedChange);
    target->setDefence(target->getDefence() - m_defenceChange);
    // Looked up afresh, since the slot may be empty by now.
    Weapon* weapon = m_weaponChanged ? target->getWeaponSlot().getWeapon(0) : nullptr;
    if (weapon != nullptr) {
        weapon->setDamageRange(weapon->getDamageMin() - m_damageMinChange, weapon->getDamageMax() - m_damageMaxChange);
        // If something else shortened the cooldown meanwhile, the subtraction could fall below 0.
        weapon->setAttackCooldown(std::max(0.0f, weapon->getAttackCooldown() - m_cooldownChange));
    }
}
