/*
 * Collects units of one type, pulls them to the caster and replaces the whole group with a single
 * new unit. tick picks the phase by the size of m_gathered: below m_fuseCount, gather looks for
 * more; otherwise mergeCheck makes the units follow, measures their distance and fuses them.
 * Losing a unit shrinks the list, which sends the next round back to gather. Fusing sets m_fused,
 * which stops tick and makes onEnd leave the units alone.
 */
#include "weapons/buffs/FuseBuff.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "StringUtils.h"
#include "world/BattleEffects.h"
#include "world/FieldStage.h"
#include "units/Farmer.h"
#include "weapons/BuffKinds.h"
#include "weapons/LoadedCopy.h"

#include <algorithm>
#include <cmath>

// One body serves both description formats. It also resets the run state, so a fuse that is read
// again starts unfused with all its retries.
template <class Reader> bool FuseBuff::readKeys(const Reader& reader) {
    if (!reader.requireString("cfg", m_cfg) || !reader.requireInt("fuse_count", &m_fuseCount) ||
        !reader.requireFloat("fuse_dist", &m_fuseDist) || !reader.requireString("fuse_farmer", m_fuseFarmer) ||
        !reader.requireString("fuse_effect", m_fuseEffect) || !reader.requireString("fuse_buff", m_fuseBuff) ||
        !reader.requireInt("fuse_retry_count", &m_retryCount)) {
        return false;
    }
    m_fused = false;
    m_retriesLeft = m_retryCount;
    m_fuseLoaded.reset();
    if (m_fuseBuff.empty()) {
        return true;
    }
    // A fuse buff file may name a fuse that names it again: the nesting is bounded, and the fuse too
    // deep hands out no buff.
    static int nesting = 0;
    // The static counter spans all fuse objects being read. For a file that names itself, the
    // reads start at nesting 0, 1, 2, 3 and 4; the fifth stops here, keeps m_fuseLoaded null and
    // still returns true, so the fuses around it load.
    if (nesting >= kMaxFuseNesting) {
        GK_LOG_ERROR(GK::stringFormat("fuse buff %s nests fuses too deep", m_fuseBuff.c_str()), "buff.data");
        return true;
    }
    ++nesting;
    m_fuseLoaded.reset(createBuff(m_fuseBuff));
    --nesting;
    return true;
}

bool FuseBuff::init(GK::ObjectCD* object) {
    return Buff::init(object) && readKeys(GK::DescriptionReader(*object, "init"));
}

bool FuseBuff::initTMD(GK::TMD::Node* node) {
    return Buff::initTMD(node) && readKeys(GK::DescriptionReader(*node, "initTMD"));
}

bool FuseBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<FuseBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    m_cfg = same->m_cfg;
    m_fuseCount = same->m_fuseCount;
    m_fuseDist = same->m_fuseDist;
    m_fuseFarmer = same->m_fuseFarmer;
    m_fuseEffect = same->m_fuseEffect;
    m_fuseBuff = same->m_fuseBuff;
    // The loaded buff is shared and only read; each drawn unit gets its own copy through
    // createBuffLike.
    m_fuseLoaded = same->m_fuseLoaded;
    m_retryCount = same->m_retryCount;
    m_fused = false;
    m_retriesLeft = m_retryCount;
    return true;
}

void FuseBuff::tick(float elapsed) {
    if (m_fused) {
        return;
    }
    m_searchTimer -= elapsed;
    if (m_searchTimer > 0.0f) {
        return;
    }
    // The overshoot is not carried over: a tick of 3 seconds still makes one round, and the next
    // comes a full second later.
    m_searchTimer = 1.0f;
    Farmer* caster = findUnit(m_casterId);
    if (caster == nullptr || caster->isDead()) {
        return;
    }
    if (static_cast<int>(m_gathered.size()) < m_fuseCount) {
        gather(caster);
    } else {
        mergeCheck(caster);
    }
}

void FuseBuff::gather(Farmer* caster) {
    // The test uses the value before the decrement: with 3 retries three searches run and the
    // fourth call ends the buff.
    if (m_retriesLeft-- <= 0) {
        m_ended = true;
        return;
    }
    const auto found = FieldStage::idsInSight(caster->getGridCell(), caster->getVision(), m_casterId);
    for (int id : *found) {
        if (static_cast<int>(m_gathered.size()) >= m_fuseCount) {
            break;
        }
        Farmer* unit = findUnit(id);
        // A unit that already follows something is passed over, and the std::find test keeps an id
        // found by an earlier search from counting twice.
        if (unit == nullptr || unit->isDead() || unit->getAI() == nullptr || unit->hasFollowTarget() ||
            unit->getTypeName() != m_cfg || std::find(m_gathered.begin(), m_gathered.end(), id) != m_gathered.end()) {
            continue;
        }
        m_gathered.push_back(id);
    }
}

void FuseBuff::mergeCheck(Farmer* caster) {
    std::vector<Farmer*> close;
    const float x = caster->getPositionX();
    const float y = caster->getPositionY();
    // A full gathering restores the retries, so a later loss starts its searches with the whole
    // budget.
    m_retriesLeft = m_retryCount;
    for (auto it = m_gathered.begin(); it != m_gathered.end(); ++it) {
        Farmer* unit = findUnit(*it);
        if (unit == nullptr || unit->isDead()) {
            // Lost: the next check searches again.
            m_gathered.erase(it);
            // The erase has invalidated the iterator, so the loop must stop. At most m_fuseCount -
            // 1 units can be close now, and the check below returns without fusing.
            break;
        }
        // Following marks a unit as already drawn, so later checks do not give it the buff again.
        if (!unit->hasFollowTarget()) {
            unit->setFollowTarget(m_casterId);
            if (m_fuseLoaded != nullptr) {
                if (Buff* buff = createBuffLike(*m_fuseLoaded)) {
                    buff->setWeaponSlotIndex(m_weaponSlotIndex);
                    buff->setCasterId(m_casterId);
                    buff->setTargetId(unit->getId());
                    unit->addBuff(buff);
                }
            }
        }
        if (std::hypot(unit->getPositionX() - x, unit->getPositionY() - y) <= m_fuseDist) {
            close.push_back(unit);
        }
    }
    if (static_cast<int>(close.size()) < m_fuseCount) {
        return;
    }
    // Camp and position are taken while the caster lives, because it is killed before the new unit
    // is spawned in its place.
    const int camp = caster->getCamp();
    for (Farmer* unit : close) {
        unit->setLife(0);
    }
    caster->setLife(0);
    if (FieldStage* field = FieldStage::current()) {
        field->spawnUnit(m_fuseFarmer, camp, x, y, -1, -1);
    }
    const ge::GEPoint at(x, y);
    showEffectOnField(m_fuseEffect, &at, true, true);
    m_fused = true;
}

void FuseBuff::onEnd() {
    if (m_fused) {
        return;
    }
    for (int id : m_gathered) {
        Farmer* unit = findUnit(id);
        if (unit == nullptr || unit->isDead()) {
            break;
        }
        unit->clearFollowTarget();
    }
}
