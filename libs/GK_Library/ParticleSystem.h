#pragma once
// The particle-system pool: engine particle systems kept by property-list path, so that short effects
// that come and go (hits, explosions) reuse systems instead of reading the file again. The pool
// creates every system, holds one reference to it and lives for the whole process; a system is shown
// as the child of one owner at a time (a Particle), and is free again once it has no owner.

#include <map>
#include <string>

namespace ge {
class GEParticleSystemQuad;
} // namespace ge

namespace GK {
namespace ParticleSystem {

// Property-list path -> system; the systems of one path in pool order.
using Pool = std::multimap<std::string, ge::GEParticleSystemQuad*>;

// Beyond this many systems of one path, all shown, the next request takes the oldest from its owner.
constexpr int kMaxBusySystemsPerPath = 4;

// The process-wide pool, empty on first use.
Pool* sharedPool();

// A system for the property list at `path`, restarted and without a parent, or null (logged) when the
// list cannot be loaded. With mode 0 a system of the path without an owner is reused (its update
// scheduled again); when there is none and more than kMaxBusySystemsPerPath are shown, the first is
// taken from its owner (detached without cleanup) and moves to the end of the path's entries.
// Otherwise a new system is loaded and entered after the path's others; mode 1 also stops it and
// removes its schedules.
ge::GEParticleSystemQuad* getParticle(Pool* pool, const std::string& path, int mode);

// Drops the pool's reference to every system and empties it; systems still shown live on with their
// owners. For shutdown and tests, before the GL context goes.
void purgeSharedPool();

} // namespace ParticleSystem
} // namespace GK
