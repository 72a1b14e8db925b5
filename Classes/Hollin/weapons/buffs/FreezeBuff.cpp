/*
 * Pairs one holdFrozen with at most one releaseFrozen: m_holding is set only once the hold is
 * taken, so a failed start or a second onEnd releases nothing.
 */
#include "weapons/buffs/FreezeBuff.h"

#include "units/Farmer.h"

void FreezeBuff::onStart() {
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr || target->isDead() || target->getAI() == nullptr) {
        m_ended = true;
        return;
    }
    target->getAI()->holdFrozen();
    m_holding = true;
}

void FreezeBuff::onEnd() {
    if (!m_holding) {
        return;
    }
    m_holding = false;
    Farmer* target = findUnit(m_targetId);
    if (target != nullptr && target->getAI() != nullptr) {
        target->getAI()->releaseFrozen();
    }
}
