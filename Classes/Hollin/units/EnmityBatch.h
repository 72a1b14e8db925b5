#pragma once
// EnmityBatch: gives one target the same threat in many AIs at once, as a hit spread over a camp or a
// shot seen by every enemy around does. Each AI's threat table lives elsewhere in memory, so adding
// one after the other waits for a cache miss per AI; the batch first fetches every AI, then every
// entry's line, then adds, so that the misses of a pass overlap. The results are those of calling
// AI::addEnmity on each AI in the order they were pushed. The batch holds pointers it does not own,
// valid until it is added or cleared; its owner keeps it between uses to spare the allocations.

#include <vector>

class AI;
class LifeObj;

class EnmityBatch {
public:
    // Forgets the AIs of the previous use.
    void clear() { m_ais.clear(); }
    // Queues an AI (not null) and starts fetching it.
    void push(AI* ai);
    // AI::addEnmity(target, threat) on every queued AI, in order; the queue is emptied.
    void addToAll(LifeObj* target, int threat);
    // The same for AIs the caller queued only after checking that each takes threat from the target
    // (Farmer::canAttack answers for the AI's camp rule too): the rule is not asked again, which spares
    // a read of every unit when a spread over a camp no longer finds it in the cache.
    void addToAllAccepting(LifeObj* target, int threat);

private:
    template <typename Add> void addEach(LifeObj* target, Add&& add);

    std::vector<AI*> m_ais;
};
