/*
 * Adds one target's threat to a queue of AIs in two passes, prefetching first and adding second,
 * and empties the queue even when the target is null.
 */
#include "units/EnmityBatch.h"

#include "world/GameObj.h"
#include "units/AI.h"

void EnmityBatch::push(AI* ai) {
    __builtin_prefetch(ai);
    m_ais.push_back(ai);
}

template <typename Add> void EnmityBatch::addEach(LifeObj* target, Add&& add) {
    if (target != nullptr) {
        const int id = target->getId();
        for (AI* ai : m_ais) {
            ai->prefetchEnmity(id);
        }
        // Merged with the loop above, the fetches would have no time to overlap.
        for (AI* ai : m_ais) {
            add(ai, id);
        }
    }
    m_ais.clear();
}

void EnmityBatch::addToAll(LifeObj* target, int threat) {
    addEach(target, [target, threat](AI* ai, int) { ai->addEnmity(target, threat); });
}

void EnmityBatch::addToAllAccepting(LifeObj* target, int threat) {
    addEach(target, [threat](AI* ai, int id) { ai->addAcceptedEnmity(id, threat); });
}
