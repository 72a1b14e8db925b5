/*
 * Sends the target damage on each tick, or healing when the harm is negative. A percentage is
 * turned into points once, in onStart, and tick then sends that number in full whatever the
 * elapsed time.
 */
#include "weapons/buffs/HarmBuff.h"

#include "DescriptionReader.h"
#include "world/GameObjMessages.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

bool HarmBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    GK::DescriptionReader reader(*node, "initTMD");
    if (!reader.requireFloat("harm", &m_harm)) {
        return false;
    }
    reader.getBool("percent", &m_percent);
    return true;
}

bool HarmBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<HarmBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    m_harm = same->m_harm;
    m_percent = same->m_percent;
    return true;
}

void HarmBuff::onStart() {
    if (!m_percent) {
        return;
    }
    if (Farmer* target = findUnit(m_targetId)) {
        // A harm of 5 with a maximum life of 250 gives 12.5, cut to 12. The result overwrites the
        // percentage, so a second start would read 12 as percent.
        m_harm = static_cast<float>(static_cast<int>(m_harm / 100.0f * static_cast<float>(target->getLifeMax())));
    }
}

void HarmBuff::tick(float) {
    if (findUnit(m_targetId) == nullptr) {
        return;
    }
    const int amount = static_cast<int>(m_harm);
    if (amount >= 1) {
        GameObj::sendMessageTo(m_targetId, m_casterId, GOMSG_DAMAGE, amount, 0);
    } else {
        // The sign flips: a harm of -8 goes out as a heal of 8.
        GameObj::sendMessageTo(m_targetId, m_casterId, GOMSG_HEAL, -amount, 0);
    }
}
