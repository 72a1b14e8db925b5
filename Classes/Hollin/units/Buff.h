#pragma once
// Buff: a timed effect attached to one battle unit, ticking at an interval until its duration runs
// out, with an effect shown on its target and one on its caster. The kinds live in weapons/buffs/ and
// are made by the buff factory (weapons/BuffKinds.h). A buff belongs to whoever made it until it is
// handed to a unit, then to that unit's buff list.

#include <string>

class Buff;
class Farmer;

namespace GK {
class ObjectCD;
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

class Buff {
public:
    Buff() = default;
    virtual ~Buff() = default;
    Buff(const Buff&) = delete;
    Buff& operator=(const Buff&) = delete;

    // "duration" and "replace" required, "effect_target" and "effect" optional (resolved against the
    // description's folder); the tick interval stays 1 s.
    virtual bool init(GK::ObjectCD* object);
    // "duration", "replace", "effect_target" and "effect" required (paths as written); "update", the
    // tick interval in seconds, optional (a negative one delays the first tick by its length).
    virtual bool initTMD(GK::TMD::Node* node);
    // Takes the described values of `loaded`, a buff of this kind read from its description and not
    // yet started; false when it is of another kind. Each kind copies its own values.
    virtual bool copyLoaded(const Buff& loaded);
    // Builds and drops both effects, so their descriptions are cached before they are shown.
    virtual void preload();
    // Counts the duration down and ticks when an interval has gathered, and once more in the update
    // in which the duration runs out.
    virtual void update(float dt);
    // Sets up the tick timing and shows the effects on the target's and the caster's views.
    virtual void start();
    // Fires "del_buff" on both effects, then onEnd.
    virtual void stop();
    // The kind's periodic action; `elapsed` is the time gathered since the previous tick.
    virtual void tick(float elapsed) = 0;
    virtual void onStart() {}
    virtual void onEnd() {}
    // The unit spent its charged attack: a buff that charged it ends at its next update.
    virtual void onChargeSpent() {}

    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }
    float getTickInterval() const { return m_tickInterval; }
    bool isEnded() const { return m_ended; }
    void setEnded(bool ended) { m_ended = ended; }
    bool isReplace() const { return m_replace; }
    int getWeaponSlotIndex() const { return m_weaponSlotIndex; }
    void setWeaponSlotIndex(int index) { m_weaponSlotIndex = index; }
    int getCasterId() const { return m_casterId; }
    void setCasterId(int id) { m_casterId = id; }
    int getTargetId() const { return m_targetId; }
    void setTargetId(int id) { m_targetId = id; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getTargetEffect() const { return m_effectTarget; }
    const std::string& getCasterEffect() const { return m_effect; }
    int getTargetEffectObjectId() const { return m_effectTargetObjectId; }
    int getCasterEffectObjectId() const { return m_effectObjectId; }

protected:
    float m_duration = 0.0f;
    float m_tickInterval = 1.0f;
    float m_tickAccumulator = 1.0f;
    bool m_ended = false;
    bool m_replace = false;
    int m_weaponSlotIndex = -1;
    int m_casterId = -1;
    int m_targetId = -1;
    std::string m_name;
    std::string m_effectTarget;
    int m_effectTargetObjectId = -1;
    std::string m_effect;
    int m_effectObjectId = -1;

    // The unit (a Farmer on the field's id registry) with that id, else null.
    static Farmer* findUnit(int id);
    // For kinds whose held unit wanders while they run: once a second (the first time at the first
    // call) the living held unit's AI walks it to a random nearby point. `elapsed` is the time since
    // the previous call.
    void wanderEverySecond(float elapsed);

private:
    // The effect on the unit's view, above its other children; the object id, or -1 when not shown.
    static int showEffect(const std::string& path, int unitId);

    float m_wanderTimer = 0.0f;
};
