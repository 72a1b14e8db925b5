/*
 * Runs the shared life of a timed effect on a unit: it reads the values from either of two
 * description formats, shows one effect on the target and one on the caster, counts the duration
 * down and calls the kind's tick. The owner calls start once, then update until isEnded, then
 * stop. Units are kept as ids and looked up at each use, so one that has gone is just not found.
 */
#include "units/Buff.h"

#include "DescriptionReader.h"
#include "Object.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "world/BattleEffects.h"
#include "world/GameObj.h"
#include "nodes/GENode.h"
#include "units/Farmer.h"
#include "units/Weapon.h"

#include <cmath>

bool Buff::init(GK::ObjectCD* object) {
    if (object == nullptr) {
        return false;
    }
    countWeaponDescriptionLoad();
    GK::DescriptionReader reader(*object, "init");
    if (!reader.requireFloat("duration", &m_duration)) {
        return false;
    }
    if (!reader.requireBool("replace", &m_replace)) {
        return false;
    }
    std::string path;
    if (reader.getString("effect_target", path)) {
        GK::ObjectCD::resolvePath(m_effectTarget, object, path);
    }
    if (reader.getString("effect", path)) {
        GK::ObjectCD::resolvePath(m_effect, object, path);
    }
    return true;
}

bool Buff::initTMD(GK::TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    countWeaponDescriptionLoad();
    GK::DescriptionReader reader(*node, "initTMD");
    if (!reader.requireFloat("duration", &m_duration) || !reader.requireSwitch("replace", &m_replace) ||
        !reader.requireString("effect_target", m_effectTarget) || !reader.requireString("effect", m_effect)) {
        return false;
    }
    reader.getFloat("update", &m_tickInterval);
    return true;
}

bool Buff::copyLoaded(const Buff& loaded) {
    // Only described values are taken; ids, name, gathered time and the ended flag stay this
    // buff's own.
    m_duration = loaded.m_duration;
    m_tickInterval = loaded.m_tickInterval;
    m_replace = loaded.m_replace;
    m_effectTarget = loaded.m_effectTarget;
    m_effect = loaded.m_effect;
    return true;
}

void Buff::preload() {
    preloadEffect(m_effect);
    preloadEffect(m_effectTarget);
}

void Buff::update(float dt) {
    if (m_ended) {
        return;
    }
    m_duration -= dt;
    if (m_duration <= 0.0f) {
        m_ended = true;
    }
    m_tickAccumulator += dt;
    // The whole gathered time goes to tick, with no remainder kept. With an interval of 1 s and
    // steps of 0.4 s, a full start ticks at once with 1.4, then three updates later with 1.2.
    if (m_tickAccumulator >= m_tickInterval || m_ended) {
        tick(m_tickAccumulator);
        m_tickAccumulator = 0.0f;
    }
}

Farmer* Buff::findUnit(int id) {
    return GameObjManager::getInstance()->findFarmer(id);
}

void Buff::wanderEverySecond(float elapsed) {
    m_wanderTimer -= elapsed;
    if (m_wanderTimer > 0.0f) {
        return;
    }
    // The second restarts even when the target is gone or dead, which also limits the lookups.
    m_wanderTimer = 1.0f;
    Farmer* target = findUnit(m_targetId);
    if (target != nullptr && !target->isDead() && target->getAI() != nullptr) {
        target->getAI()->idleMove();
    }
}

int Buff::showEffect(const std::string& path, int unitId) {
    // Effects show on units only.
    auto* unit = dynamic_cast<RoleObj*>(GameObjManager::getInstance()->find(unitId));
    return unit != nullptr ? showEffectOnView(unit->getNode(), path) : -1;
}

void Buff::start() {
    if (m_tickInterval < 0.0f) {
        m_tickAccumulator = 0.0f;
        m_tickInterval = std::fabs(m_tickInterval);
    } else {
        m_tickAccumulator = m_tickInterval;
    }
    // An id of -1 means not shown, so an effect already up is not shown twice.
    if (!m_effectTarget.empty() && m_effectTargetObjectId == -1) {
        m_effectTargetObjectId = showEffect(m_effectTarget, m_targetId);
    }
    if (!m_effect.empty() && m_effectObjectId == -1) {
        m_effectObjectId = showEffect(m_effect, m_casterId);
    }
    onStart();
}

void Buff::stop() {
    GK::Object::callTrigger(m_effectTargetObjectId, "del_buff");
    GK::Object::callTrigger(m_effectObjectId, "del_buff");
    onEnd();
}
