/*
 * Makes the caster untargetable from start to end; m_heldId remembers who was held, so a start
 * that found nobody releases nothing.
 */
#include "weapons/buffs/GodBuff.h"

#include "world/GameObj.h"

void GodBuff::onStart() {
    if (LifeObj* caster = GameObjManager::getInstance()->findLife(m_casterId)) {
        caster->holdUntargetable();
        m_heldId = m_casterId;
    }
}

void GodBuff::onEnd() {
    if (m_heldId == -1) {
        return;
    }
    if (LifeObj* caster = GameObjManager::getInstance()->findLife(m_heldId)) {
        caster->releaseUntargetable();
    }
    m_heldId = -1;
}
