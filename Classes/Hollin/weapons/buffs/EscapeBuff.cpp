#include "weapons/buffs/EscapeBuff.h"

#include "units/Farmer.h"

namespace {

// The caster's AI leaves what it was doing: its threats and jobs belong to the state it leaves.
void setEscaping(Farmer* caster, bool on) {
    if (caster == nullptr || caster->getAI() == nullptr) {
        return;
    }
    AI* ai = caster->getAI();
    if (on) {
        ai->setStateFlags(AI::kEscaping);
    } else {
        ai->clearStateFlags(AI::kEscaping);
    }
    ai->clearEnmity();
    ai->clearJobs();
}

} // namespace

void EscapeBuff::onStart() {
    setEscaping(findUnit(m_casterId), true);
}

void EscapeBuff::onEnd() {
    setEscaping(findUnit(m_casterId), false);
}

void EscapeBuff::tick(float elapsed) {
    wanderEverySecond(elapsed);
}
