#include "units/EnmityBatch.h"

#include "battle/GameObj.h"
#include "units/AI.h"

void EnmityBatch::push(AI* ai) {
    __builtin_prefetch(ai);
    m_ais.push_back(ai);
}

void EnmityBatch::addToAll(LifeObj* target, int threat) {
    if (target != nullptr) {
        const int id = target->getId();
        for (AI* ai : m_ais) {
            ai->prefetchEnmity(id);
        }
        for (AI* ai : m_ais) {
            ai->addEnmity(target, threat);
        }
    }
    m_ais.clear();
}
