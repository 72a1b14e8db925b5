#pragma once
// Particle: the effect that shows one engine particle system, taken from the pool by property-list
// path (ParticleSystem.h), with settings overridden from its description and, optionally, its texture
// animated through the frames of a sprite sheet. It plays for a number of repeats or a time (Effect)
// and, once finished and its last particle died, removes itself from its parent. The pool and the
// object both hold a reference to the system; the object shows it as its child until the pool hands
// it to another owner, after which the object stops touching it.

#include "Effect.h"
#include "ObjectMaker.h"

#include <string>

namespace ge {
class GEParticleSystemQuad;
} // namespace ge

namespace GK {

// The frames that animate a particle's texture: "<framePrefix><n>.png" of the sprite sheet at
// plistPath for frameCount numbers from firstFrame on, wrapping to 0 after frameCount - 1, each shown
// for delayPerFrame seconds, again and again.
struct ParticleFrameList {
    std::string plistPath;
    std::string framePrefix;
    int frameCount = 0;
    float delayPerFrame = 0.0f;
    int firstFrame = 0;
};

class Particle : public Effect {
public:
    Particle() = default;
    // Releases the object's reference to its system (the pool keeps its own).
    ~Particle() override;

    // Every frame: a system taken by another owner finishes the object, which then leaves its parent.
    // A finished object leaves its parent once its last particle died. Repeat mode restarts a system
    // that stopped emitting until the count is used up (0 and 1 both play once, a negative count
    // for ever); time mode restarts it until the duration has passed. Finishing stops the system.
    void update(float dt) override;

    // The effect's keys, then "path" (the property list, from the description's folder), "batch",
    // the frame animation ("plist_path", "frame_name", "frame_count", "frame_begin_num" and
    // "duration", the delay per frame; refused with "batch"), "particle_mode" ("radius" or
    // "gravity") and the emitter settings that are present. Children of the node are not built
    // (warning). Missing required keys and bad values are logged; false for those that stop the load.
    bool loadFromTMD(TMD::Node* node) override;
    // The same through the CD getters: "batch" is an integer, paths are joined to the CD file's folder.
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "Particle"; }

    // Shows a pooled system of the property list at `path` (replacing the children of an earlier
    // one) at z order 0 with the system's own tag. False, logged, when the pool has none to give.
    bool initWithFile(const std::string& path, bool batch);
    // Animates the system's texture through the frames of `frames` without end (an action on this
    // object). False, logged, when a frame is missing from the sprite sheet, or when the count is not
    // positive or the first frame lies outside 0 .. count - 1.
    bool runPlist(const ParticleFrameList& frames);

    // The system this object shows; null before initWithFile and once the pool gave it to another
    // owner.
    ge::GEParticleSystemQuad* getParticleSystem() const;
    // With batch set no frame animation runs on the system.
    bool isBatch() const { return m_batch; }
    bool isFinished() const { return m_finished; }

private:
    // Stops the system and marks the object finished.
    void finish();
    // Forgets a system that another owner shows now; the object is finished.
    void letGoOfSystem();

    ge::GEParticleSystemQuad* m_system = nullptr;
    bool m_batch = false;
    bool m_finished = false;
};

// Makes a Particle for "Particle" nodes; children are reported (" Particle Cannot Have Sub !!! ") and
// not made.
class ParticleObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Particle"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
