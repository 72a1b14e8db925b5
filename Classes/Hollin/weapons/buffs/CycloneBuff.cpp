/*
 * Hides the caster and makes it passive, then on each tick sends damage to the enemies its vision
 * mask covers. It works on the caster alone and never reads the buff's target. onStart and onEnd
 * form a pair that switches visibility and the passive state, and both skip a caster without an
 * AI.
 */
#include "weapons/buffs/CycloneBuff.h"

#include "DescriptionReader.h"
#include "world/FieldStage.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

bool CycloneBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    GK::DescriptionReader reader(*node, "initTMD");
    std::string vision;
    if (!reader.requireInt("damage", &m_damage) || !reader.requireBool("attack_fly", &m_attackFly) ||
        !reader.requireString("vision", vision)) {
        return false;
    }
    return m_vision.loadFromImage(vision);
}

bool CycloneBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<CycloneBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    m_vision = same->m_vision;
    m_damage = same->m_damage;
    m_attackFly = same->m_attackFly;
    return true;
}

void CycloneBuff::onStart() {
    Farmer* caster = findUnit(m_casterId);
    if (caster == nullptr || caster->getAI() == nullptr) {
        return;
    }
    caster->setVisible(false);
    // Jobs it already had are dropped, so the hidden caster does not carry on with them.
    caster->getAI()->clearJobs();
    caster->getAI()->setPassive(true);
}

void CycloneBuff::tick(float) {
    auto* caster = GameObjManager::getInstance()->findLife(m_casterId);
    if (caster == nullptr) {
        return;
    }
    // The list is ours: a damaged unit may query the grid again.
    const auto found = FieldStage::idsInSight(caster->getGridCell(), &m_vision, m_casterId);
    for (int id : *found) {
        // Each id is looked up again, because damage sent earlier in this loop may have killed or
        // removed the unit.
        Farmer* unit = findUnit(id);
        if (unit == nullptr || unit->isDead() || unit->isUntargetable() || unit->getCamp() == caster->getCamp() ||
            (unit->isFlying() && !m_attackFly)) {
            continue;
        }
        // The full m_damage goes out on each call; elapsed time does not scale it.
        GameObj::sendMessageTo(id, m_casterId, GOMSG_DAMAGE, m_damage, 0);
    }
}

void CycloneBuff::onEnd() {
    Farmer* caster = findUnit(m_casterId);
    if (caster == nullptr || caster->getAI() == nullptr) {
        return;
    }
    caster->setVisible(true);
    caster->getAI()->setPassive(false);
}
