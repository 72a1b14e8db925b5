/*
 * Moves the target into the caster's camp when its type name matches a pattern, and back when the
 * buff ends. onStart decides the outcome once and leaves it in m_targetId and m_formerCamp for
 * onEnd: a target id of -1 means there is nothing to give back. Each camp change goes with a
 * moveCampCount call and a reload of the blood bar and foot flag, which keeps the counts and the
 * view in step.
 */
#include "weapons/buffs/CharmBuff.h"

#include "DescriptionReader.h"
#include "TMDNode.h"
#include "world/BattleEffects.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

#include <regex.h>

bool CharmBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    // Needs the duration the base has just read, so it must follow Buff::initTMD.
    m_permanent = m_duration <= 0.0f;
    GK::DescriptionReader reader(*node, "initTMD");
    if (!reader.requireString("succ_effect", m_succEffect) || !reader.requireString("failed_effect", m_failedEffect)) {
        return false;
    }
    for (const auto& child : node->getChildren()) {
        m_patterns.push_back(child->getName());
    }
    return true;
}

bool CharmBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<CharmBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    m_patterns = same->m_patterns;
    m_permanent = same->m_permanent;
    m_succEffect = same->m_succEffect;
    m_failedEffect = same->m_failedEffect;
    return true;
}

bool CharmBuff::matches(const std::vector<std::string>& patterns, const std::string& typeName) {
    for (const std::string& pattern : patterns) {
        regex_t compiled;
        // The search is not anchored: the pattern "cow" also matches "cow_black", and only "^cow$"
        // demands the whole name.
        if (regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
            return false;
        }
        const bool hit = regexec(&compiled, typeName.c_str(), 0, nullptr, 0) == 0;
        regfree(&compiled);
        if (hit) {
            return true;
        }
    }
    return false;
}

void CharmBuff::onStart() {
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr || target->isDead()) {
        return;
    }
    const std::string* effect = &m_failedEffect;
    if (matches(m_patterns, target->getTypeName())) {
        Farmer* caster = findUnit(m_casterId);
        if (caster == nullptr) {
            // No camp to win the target over to (the caster has left the field): the end leaves it alone.
            m_targetId = -1;
            return;
        }
        m_formerCamp = target->getCamp();
        // No effect is shown for a unit already on the caster's side, and onEnd changes nothing
        // while it is still in m_formerCamp.
        if (caster->getCamp() == m_formerCamp) {
            return;
        }
        if (AI* ai = target->getAI()) {
            // Jobs and enmity from the old camp would otherwise carry over and could point at
            // units that are now friends.
            ai->clearJobs();
            ai->clearEnmity();
        }
        Farmer::moveCampCount(m_formerCamp, caster->getCamp());
        target->setCamp(caster->getCamp());
        target->reloadBloodbar();
        target->reloadFootCampFlag();
        effect = &m_succEffect;
    } else {
        // The end leaves a unit that was never charmed alone.
        m_targetId = -1;
    }
    if (!effect->empty()) {
        showEffectOnView(target->getNode(), *effect);
    }
}

void CharmBuff::onEnd() {
    if (m_permanent || m_targetId == -1) {
        return;
    }
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr || target->isDead() || target->getCamp() == m_formerCamp) {
        return;
    }
    // The count moves before setCamp, while getCamp still names the camp being left.
    Farmer::moveCampCount(target->getCamp(), m_formerCamp);
    target->setCamp(m_formerCamp);
    target->reloadBloodbar();
    target->reloadFootCampFlag();
}
