/*
 * Loads a particle effect from a description node or a CD object, shows a pooled engine system as
 * its child and drives it until it ends. Two small form classes hide the differences between the
 * sources, so one set of templates does the loading for both. Loading takes a system by path
 * first, then starts the optional frame animation, and finally lays the description's settings
 * over those of the property list. After that, update checks that the system is still this
 * object's child before it restarts, stops or drops it.
 */
#include "Particle.h"

#include "ActionKinds.h"
#include "Log.h"
#include "ObjectCD.h"
#include "ObjectLog.h"
#include "ParticleSystem.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

#include "actions/GEActionComposition.h"
#include "nodes/GEAction.h"
#include "nodes/GEAnimation.h"
#include "nodes/GESpriteFrame.h"
#include "particles/GEParticleSystemQuad.h"

namespace GK {

namespace {

using ge::GEParticleSystem;

// The typed getters that the particle loader reads through, the same in both description forms; its
// reports name `function`, the loader that reads the form.
template <typename Source> class FormGetters {
public:
    // The source is borrowed, not owned; a form lives on the stack of one load call, and the
    // function name is used only in log messages.
    FormGetters(Source* source, const char* function) : m_source(source), m_function(function) {}
    bool getString(const char* key, std::string& out) { return m_source->getString(key, out); }
    bool getInt(const char* key, int* out) { return m_source->getInt(key, out); }
    bool getFloat(const char* key, float* out) { return m_source->getFloat(key, out); }

protected:
    Source* m_source;
    const char* m_function;
};

// The description node as the particle loader reads it.
class NodeForm : public FormGetters<TMD::Node> {
public:
    using FormGetters::FormGetters;
    bool readBatch() {
        // The getter's result is ignored on purpose: a missing key leaves the default, false.
        bool batch = false;
        m_source->getBool("batch", &batch);
        return batch;
    }
    // A path written in the description, from the description's folder.
    std::string resolve(const std::string& path) {
        const TMD::Describe* owner = m_source->getOwner();
        std::string resolved;
        // A node without an owner has no folder, so its path is resolved against an empty
        // directory.
        resolveRelativePath(resolved, owner != nullptr ? owner->getDirectory() : std::string(), path);
        return resolved;
    }
    bool hasChildren() const { return !m_source->getChildren().empty(); }
    std::string missingKey(const char* key) const { return stringFormat("Can't found the value:[%s]", key); }
    void error(const std::string& detail) const {
        GK_LOG_ERROR_FOR(m_function, nodeLogMessage(m_source, detail), "object.maker");
    }
    void warning(const std::string& detail) const {
        GK_LOG_WARNING_FOR(m_function, nodeLogMessage(m_source, detail), "object.maker");
    }
};

// The CD object as the particle loader reads it.
class CDForm : public FormGetters<const ObjectCD> {
public:
    using FormGetters::FormGetters;
    // An integer: "true" reads as 0.
    bool readBatch() {
        int batch = 0;
        m_source->getInt("batch", &batch);
        return batch != 0;
    }
    // A path joined to the CD file's folder, whatever the relative-path mode.
    std::string resolve(const std::string& path) {
        std::string resolved;
        ObjectCD::resolvePath(resolved, m_source, path);
        return resolved;
    }
    bool hasChildren() const { return !m_source->children.empty(); }
    std::string missingKey(const char* key) const { return stringFormat("Cannot Find The Value:[%s]", key); }
    void error(const std::string& detail) const {
        GK_LOG_ERROR_FOR(m_function, cdLogMessage(m_source, detail), "object.maker");
    }
    void warning(const std::string& detail) const {
        GK_LOG_WARNING_FOR(m_function, cdLogMessage(m_source, detail), "object.maker");
    }
};

// One row ties a description key to the engine setter that receives its value, so a new plain
// float setting needs only a new row in the right table.
struct FloatSetting {
    const char* key;
    void (GEParticleSystem::*set)(float);
};

// The channel letter goes between prefix and suffix: "color_s_", "r" and "_var" give the key
// "color_s_r_var".
struct ColorSetting {
    const char* prefix; // "color_s_" or "color_e_"
    const char* suffix; // "" or "_var"
    void (GEParticleSystem::*set)(const ge::geColor4F&);
};

// Emitter settings of both modes, applied in this order after "count".
const FloatSetting kSettings[] = {
    {"start_size", &GEParticleSystem::setStartSize},
    {"start_size_var", &GEParticleSystem::setStartSizeVar},
    {"end_size", &GEParticleSystem::setEndSize},
    {"end_size_var", &GEParticleSystem::setEndSizeVar},
    {"life", &GEParticleSystem::setDuration},
    {"particle_life", &GEParticleSystem::setLife},
    {"particle_life_var", &GEParticleSystem::setLifeVar},
    {"angle", &GEParticleSystem::setAngle},
    {"angle_var", &GEParticleSystem::setAngleVar},
    {"start_spin", &GEParticleSystem::setStartSpin},
    {"start_spin_var", &GEParticleSystem::setStartSpinVar},
    {"end_spin", &GEParticleSystem::setEndSpin},
    {"end_spin_var", &GEParticleSystem::setEndSpinVar},
};

const ColorSetting kColors[] = {
    {"color_s_", "", &GEParticleSystem::setStartColor},
    {"color_s_", "_var", &GEParticleSystem::setStartColorVar},
    {"color_e_", "", &GEParticleSystem::setEndColor},
    {"color_e_", "_var", &GEParticleSystem::setEndColorVar},
};

// Read only when the system ends up in radius mode; in any other mode these keys are ignored
// without a message.
const FloatSetting kRadiusSettings[] = {
    {"start_radius", &GEParticleSystem::setStartRadius},   {"start_radius_var", &GEParticleSystem::setStartRadiusVar},
    {"end_radius", &GEParticleSystem::setEndRadius},       {"end_radius_var", &GEParticleSystem::setEndRadiusVar},
    {"rotate_per", &GEParticleSystem::setRotatePerSecond}, {"rotate_per_var", &GEParticleSystem::setRotatePerSecondVar},
};

// Read in every mode but radius, followed by the gravity vector.
const FloatSetting kGravitySettings[] = {
    {"speed", &GEParticleSystem::setSpeed},
    {"speed_var", &GEParticleSystem::setSpeedVar},
};

// N is deduced from the table, so tables of different lengths share this code. A key that is
// absent leaves the system's own value alone, while a key given as 0 is applied.
template <typename Form, size_t N>
void applyFloats(Form& form, ge::GEParticleSystemQuad* system, const FloatSetting (&settings)[N]) {
    for (const FloatSetting& setting : settings) {
        float value = 0.0f;
        if (form.getFloat(setting.key, &value)) {
            (system->*setting.set)(value);
        }
    }
}

// A colour is set only when all four of its channels are present.
template <typename Form> void applyColor(Form& form, ge::GEParticleSystemQuad* system, const ColorSetting& setting) {
    const char* const channels[] = {"r", "g", "b", "a"};
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const std::string key = std::string(setting.prefix) + channels[i] + setting.suffix;
        // Leaving at the first missing channel keeps the colour the system already has, rather
        // than mixing in zeros for the rest.
        if (!form.getFloat(key.c_str(), &values[i])) {
            return;
        }
    }
    (system->*setting.set)(ge::geColor4F{values[0], values[1], values[2], values[3]});
}

// "particle_mode" and the emitter settings that the description gives.
template <typename Form> void applyOverrides(Form& form, ge::GEParticleSystemQuad* system) {
    std::string mode;
    if (form.getString("particle_mode", mode)) {
        if (mode == "radius") {
            system->setEmitterMode(ge::kGEParticleModeRadius);
        } else if (mode == "gravity") {
            system->setEmitterMode(ge::kGEParticleModeGravity);
        } else {
            // An unknown mode is logged but does not stop the load; the system keeps the mode it
            // had.
            form.error(stringFormat(" No This Particle Mode : [%s] ", mode.c_str()));
        }
    }
    int count = 0;
    if (form.getInt("count", &count)) {
        // The sign is tested before the cast, since -1 would turn into a huge unsigned count. Zero
        // is accepted, and a negative value is logged and skipped.
        if (count >= 0) {
            system->setTotalParticles(static_cast<unsigned int>(count));
        } else {
            form.error(stringFormat(" Error Value : [%s] ", "count"));
        }
    }
    // In this table "life" sets the system's duration, while "particle_life" sets the life of the
    // single particles.
    applyFloats(form, system, kSettings);
    for (const ColorSetting& color : kColors) {
        applyColor(form, system, color);
    }
    // The mode is read back from the system, not from the key, so the property list decides which
    // settings apply when the description names no valid mode. This has to come after
    // "particle_mode" is handled.
    if (system->getEmitterMode() == ge::kGEParticleModeRadius) {
        applyFloats(form, system, kRadiusSettings);
        return;
    }
    applyFloats(form, system, kGravitySettings);
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    // Gravity is replaced as a whole: with only one of the two keys present the system keeps its
    // own vector.
    if (form.getFloat("gravity_x", &gravityX) && form.getFloat("gravity_y", &gravityY)) {
        system->setGravity(ge::GEPoint(gravityX, gravityY));
    }
}

// The frame animation keys; false (logged) when one is missing or the frames cannot be run.
template <typename Form> bool loadFrameAnimation(Form& form, Particle* particle, const std::string& plistPath) {
    // Once "plist_path" is given, the four keys below are all required, and the first one missing
    // ends the load.
    ParticleFrameList frames;
    frames.plistPath = form.resolve(plistPath);
    if (!form.getString("frame_name", frames.framePrefix)) {
        form.error(form.missingKey("frame_name"));
        return false;
    }
    if (!form.getInt("frame_count", &frames.frameCount)) {
        form.error(form.missingKey("frame_count"));
        return false;
    }
    if (!form.getInt("frame_begin_num", &frames.firstFrame)) {
        form.error(form.missingKey("frame_begin_num"));
        return false;
    }
    if (!form.getFloat("duration", &frames.delayPerFrame)) {
        form.error(form.missingKey("duration"));
        return false;
    }
    // With frame_count 8 the first frame may be 0 to 7. A count of zero or less fails here too, as
    // no first frame can lie below it.
    if (frames.firstFrame < 0 || frames.firstFrame >= frames.frameCount) {
        form.error("Error action_begin_num");
        return false;
    }
    if (!particle->runPlist(frames)) {
        form.error("Error load plist failed!");
        return false;
    }
    return true;
}

// Everything a particle reads after the effect's keys, from either form.
template <typename Form> bool loadParticle(Form& form, Particle* particle) {
    std::string path;
    if (!form.getString("path", path)) {
        form.error(stringFormat(" Cannot Find The Value : [%s] ", "path"));
        return false;
    }
    const bool batch = form.readBatch();
    const std::string resolved = form.resolve(path);
    // This must succeed before anything below runs, because the overrides are written to the
    // system that it attaches.
    if (!particle->initWithFile(resolved, batch)) {
        form.error(stringFormat(" Failed To Init Particle By Path [%s] ", resolved.c_str()));
        return false;
    }
    std::string plistPath;
    if (form.getString("plist_path", plistPath)) {
        // Batch together with a frame animation is logged and the animation skipped, but the load
        // goes on; a frame animation that fails without batch makes the whole load fail.
        if (batch) {
            form.error(" Batch Mode Cannot Use Plist ... ");
        } else if (!loadFrameAnimation(form, particle, plistPath)) {
            return false;
        }
    }
    if (form.hasChildren()) {
        form.warning(" particle cannot include any sub class ");
    }
    // Cannot be null at this point: initWithFile has just made the system a child of this
    // particle.
    applyOverrides(form, particle->getParticleSystem());
    return true;
}

} // namespace

Particle::~Particle() {
    // Gives back only the reference taken by retain in initWithFile.
    if (m_system != nullptr) {
        m_system->release();
    }
}

void Particle::update(float dt) {
    if (m_system == nullptr) {
        return;
    }
    // This comes first because a system taken away may already be playing for another owner, and
    // stopping or restarting it from here would disturb that one. The test covers both a system
    // with no parent and one under a new parent.
    if (m_system->getParent() != this) {
        // The pool gave the system to another owner: nothing is left to show.
        letGoOfSystem();
        // Leaving the parent can drop the last reference to this object, so the system is let go
        // beforehand and the method returns without touching members.
        removeFromParentAndCleanup(true);
        return;
    }
    if (m_finished) {
        // Emission has stopped by now, but the particles still alive are shown until they die.
        if (m_system->getParticleCount() == 0) {
            removeFromParentAndCleanup(true);
        }
        return;
    }
    switch (m_effectMode) {
    case kEffectModeRepeat:
        if (m_system->isActive()) {
            return;
        }
        // With a count of 3 the system stops three times: 3 becomes 2 and restarts, 2 becomes 1
        // and restarts, 1 becomes 0 and finishes. A count of 0 is not lowered and finishes at the
        // first stop; -1 is never lowered, never reaches 0 and restarts for ever.
        if (m_repeatCount >= 1) {
            --m_repeatCount;
        }
        if (m_repeatCount == 0) {
            finish();
        } else {
            m_system->resetSystem();
        }
        return;
    case kEffectModeTime:
        // The remaining time is counted down in the field itself: a duration of 2 with steps of
        // 0.5 finishes on the fourth update. Until then a system that stops emitting early is
        // started again.
        m_duration -= dt;
        if (m_duration <= 0.0f) {
            finish();
        } else if (!m_system->isActive()) {
            m_system->resetSystem();
        }
        return;
    // Other modes leave the system to run by its own settings.
    default:
        return;
    }
}

bool Particle::loadFromTMD(TMD::Node* node) {
    if (!Effect::loadFromTMD(node)) {
        return false;
    }
    // __func__ is taken here, not in the shared template, so log messages name the loader that was
    // really called.
    NodeForm form(node, __func__);
    return loadParticle(form, this);
}

bool Particle::loadFromCD(const ObjectCD* object) {
    if (!Effect::loadFromCD(object)) {
        return false;
    }
    CDForm form(object, __func__);
    return loadParticle(form, this);
}

bool Particle::initWithFile(const std::string& path, bool batch) {
    if (m_system != nullptr) {
        // Detaching the old system leaves it without a parent, which is how the pool recognises a
        // free one. The pointer is cleared before the new request, so a failure leaves the object
        // with no system instead of a stale one.
        removeAllChildrenWithCleanup(true);
        m_system->release();
        m_system = nullptr;
    }
    // Mode 0 lets the pool hand out an existing system, possibly one taken from another Particle,
    // before it builds a new one.
    ge::GEParticleSystemQuad* system = ParticleSystem::getParticle(ParticleSystem::sharedPool(), path, 0);
    if (system == nullptr) {
        GK_LOG_ERROR(stringFormat("Error FilePath : [%s]", path.c_str()), "object.generic");
        return false;
    }
    addChild(system, 0, system->getTag());
    // The object needs its own reference besides the child link: when the pool moves the system
    // elsewhere, update still reads its parent through m_system.
    system->retain();
    m_system = system;
    // Only recorded here; it is loadParticle that keeps a batch particle from getting a frame
    // animation.
    m_batch = batch;
    return true;
}

bool Particle::runPlist(const ParticleFrameList& frames) {
    // Repeats the range check of the loader for callers that fill the frame list themselves.
    if (frames.frameCount <= 0 || frames.firstFrame < 0 || frames.firstFrame >= frames.frameCount) {
        GK_LOG_ERROR(stringFormat("Error frames : [%d] from [%d]", frames.frameCount, frames.firstFrame),
                     "object.generic");
        return false;
    }
    ge::GEAnimation* animation = loadNumberedAnimation(frames.plistPath, frames.framePrefix, frames.frameCount,
                                                       frames.firstFrame, frames.delayPerFrame);
    if (animation == nullptr) {
        return false;
    }
    runAction(ge::GERepeatForever::create(Action::ParticleAnimate::create(animation)));
    return true;
}

ge::GEParticleSystemQuad* Particle::getParticleSystem() const {
    // The parent test makes a taken system read as null even before the next update has noticed
    // the loss, so callers must be ready for null at any time after loading.
    return m_system != nullptr && m_system->getParent() == this ? m_system : nullptr;
}

void Particle::finish() {
    // Needs a system. Stopping ends emission only; removal is left to update, which waits for the
    // particle count to reach 0.
    m_system->stopSystem();
    m_finished = true;
}

void Particle::letGoOfSystem() {
    // Needs a system. Unlike finish, it does not stop the system, which is no longer this object's
    // to control.
    m_system->release();
    m_system = nullptr;
    m_finished = true;
}

Object* ParticleObjectMaker::onCreate(TMD::Node* node) {
    if (node != nullptr && !node->getChildren().empty()) {
        // Children are only logged, and the Particle is made all the same. createChildren is not
        // called, so they are never built.
        GK_LOG_ERROR(nodeLogMessage(node, " Particle Cannot Have Sub !!! "), "object.maker");
    }
    return new Particle();
}

} // namespace GK
