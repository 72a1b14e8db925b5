#include "ParticleSystem.h"

#include "Log.h"
#include "ProcessTable.h"
#include "StringUtils.h"
#include "particles/GEParticleSystemQuad.h"

namespace GK {
namespace ParticleSystem {

namespace {

// The per-frame update priority a particle system schedules at initialisation.
constexpr int kSystemUpdatePriority = 1;

// Starts a pooled system again for its next owner.
ge::GEParticleSystemQuad* restart(ge::GEParticleSystemQuad* system) {
    system->resetSystem();
    return system;
}

// A free system of `path`, scheduled again, or the first one taken from its owner when more than
// kMaxBusySystemsPerPath are shown; null when a new system is needed.
ge::GEParticleSystemQuad* reuse(Pool* pool, const std::string& path) {
    auto range = pool->equal_range(path);
    int busy = 0;
    for (auto entry = range.first; entry != range.second; ++entry) {
        ge::GEParticleSystemQuad* system = entry->second;
        // A system with a parent is shown by its owner, even between emissions or after its last
        // particle died: handing it out would give one system to two owners.
        if (system->getParent() == nullptr) {
            system->scheduleUpdateWithPriority(kSystemUpdatePriority);
            return restart(system);
        }
        ++busy;
    }
    if (busy <= kMaxBusySystemsPerPath) {
        return nullptr;
    }
    ge::GEParticleSystemQuad* taken = range.first->second;
    pool->erase(range.first);
    pool->emplace(path, taken); // after the path's other entries, so the next theft takes the next one
    taken->getParent()->removeChild(taken, false);
    return restart(taken);
}

} // namespace

Pool* sharedPool() {
    return ProcessTable<Pool>::get();
}

ge::GEParticleSystemQuad* getParticle(Pool* pool, const std::string& path, int mode) {
    if (pool == nullptr) {
        return nullptr;
    }
    if (mode == 0) {
        if (ge::GEParticleSystemQuad* system = reuse(pool, path)) {
            return system;
        }
    }
    ge::GEParticleSystemQuad* system = new ge::GEParticleSystemQuad();
    if (!system->initWithFile(path.c_str())) {
        system->release();
        GK_LOG_ERROR(stringFormat("Cannot Find The Particle : [%s]", path.c_str()), "ParticleSystem");
        return nullptr;
    }
    if (mode == 1) {
        system->stopSystem();
        system->unscheduleAllSelectors();
    }
    pool->emplace(path, system);
    return system;
}

void purgeSharedPool() {
    Pool* pool = ProcessTable<Pool>::find();
    if (pool == nullptr) {
        return;
    }
    Pool systems;
    systems.swap(*pool);
    for (auto& entry : systems) {
        entry.second->release();
    }
}

} // namespace ParticleSystem
} // namespace GK
