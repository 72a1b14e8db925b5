#pragma once
// Bullet: what one firing of a weapon sends at a target (a blow, an arrow, a volley ...): the damage
// range, who may be hit, the damage roll and message, and the chance to attach its buff; and the
// registry of bullet kinds by name. A bullet is made by its weapon, launched once and from then on
// deletes itself when its work is done. A weapon reads each bullet's description once, into a loaded
// bullet it keeps, and makes every shot from that one (copyLoaded); the buff a bullet hands out is
// likewise read once and shared by the bullets made from it. A bullet does not own its scene node.

#include <memory>
#include <string>

#include "KindRegistry.h"
#include "base/GEGeometry.h"

class Buff;
class Bullet;
class LifeObj;
class VisionMask;

namespace ge {
class GENode;
} // namespace ge

namespace GK {
class ObjectCD;
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

using BulletCreator = Bullet* (*)();

// The bullet kinds by name, built with every kind the game has (BulletKinds.cpp).
GK::KindRegistry<BulletCreator>& bulletKinds();

class Bullet {
public:
    Bullet() = default;
    virtual ~Bullet();
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;

    // Optional "buff_ratio", "buff_file", "multi_hurt" and "vision" (then "bullet_vision" when the first
    // mask does not load), the masks resolved against the description's folder.
    virtual bool init(GK::ObjectCD* object);
    // "buff_ratio" and "multi_hurt" required; the node's first child is the buff description, read
    // here once; optional "vision", as written.
    virtual bool loadTMD(GK::TMD::Node* node);
    // Takes the described values of `loaded`, a bullet of this kind that was loaded from its
    // description, and makes this bullet's own scene nodes from them; no description is read. False
    // when `loaded` is of another kind or the nodes cannot be made. Each kind copies its own values.
    virtual bool copyLoaded(const Bullet& loaded);
    // Builds the buff once and drops it, so that its effects are cached.
    virtual void preloadBuff();
    // The bullet's scene node, added to the objects' layer before launch; null for none.
    virtual ge::GENode* getNode() { return nullptr; }
    virtual bool canHitId(int id);
    // Not dead; not of the owner's camp unless the weapon allows it (skipped once the owner is gone);
    // a flying unit only for weapons that hit flying units.
    virtual bool canHit(LifeObj* target);
    // Damage message (sender: the owner) and the buff roll; nothing for a negative id.
    virtual void hit(int id);
    // Starts the bullet's work; it ends, sooner or later, with the bullet deleted exactly once.
    virtual void launch() = 0;
    // min when max <= min, else min + rand() % (max - min): max itself is never rolled.
    virtual int rollDamage();

    // Hits the object when canHit accepts it.
    bool tryHit(int id);
    // Hits every object that canHitId accepts in the vision mask's area around the point's cell; true
    // when at least one was hit.
    bool hitArea(const ge::GEPoint& point);
    // Attaches the buff to the unit with chance buff ratio in 100.
    void checkBuff(int id);
    // The living object of that id, or null (also for a negative id).
    static LifeObj* findLife(int id);
    // Where a shot of `owner` leaves from: its position moved by its weapon offset.
    static ge::GEPoint firePoint(LifeObj* owner);
    // Where a shot at `target` aims: its position moved by its head-shot offset.
    static ge::GEPoint aimPoint(LifeObj* target);
    // The aim point in whole points (each coordinate truncated), as balls and seeker arrows set off.
    static ge::GEPoint wholeAimPoint(LifeObj* target);
    // Releases a flying node (an arrow, a ball, a volley's container) that the bullet made. One that
    // never entered a scene is cleaned up first: flying nodes schedule their update when they are made,
    // and the scheduler would otherwise hold an unshot one (a weapon's loaded bullet is never shot) for
    // the rest of the run.
    static void releaseFlyer(ge::GENode* node);

    int getDamageMin() const { return m_damageMin; }
    int getDamageMax() const { return m_damageMax; }
    void setDamage(int min, int max) {
        m_damageMin = min;
        m_damageMax = max;
    }
    bool getAttackFly() const { return m_attackFly; }
    void setAttackFly(bool fly) { m_attackFly = fly; }
    bool getSameCamp() const { return m_sameCamp; }
    void setSameCamp(bool sameCamp) { m_sameCamp = sameCamp; }
    bool isMultiHurt() const { return m_multiHurt; }
    VisionMask* getVision() const { return m_vision; }
    const std::string& getVisionName() const { return m_visionName; }
    int getTargetId() const { return m_targetId; }
    void setTargetId(int id) { m_targetId = id; }
    int getOwnerId() const { return m_ownerId; }
    void setOwnerId(int id) { m_ownerId = id; }
    int getSlotIndex() const { return m_slotIndex; }
    void setSlotIndex(int index) { m_slotIndex = index; }
    int getBuffRatio() const { return m_buffRatio; }
    const GK::TMD::Node* getBuffNode() const { return m_buffNode.get(); }
    // The buff read from the buff description, which every hit copies; null without one or when the
    // description was refused.
    const Buff* getLoadedBuff() const { return m_buff.get(); }
    const std::string& getName() const { return m_name; }

protected:
    int m_damageMin = 0;
    int m_damageMax = 0;
    bool m_attackFly = false;
    bool m_sameCamp = false;
    bool m_multiHurt = false;
    std::string m_visionName;
    VisionMask* m_vision = nullptr;
    int m_targetId = -1;
    int m_ownerId = -1;
    int m_slotIndex = -1;
    int m_buffRatio = -1;
    std::string m_buffFile;
    std::shared_ptr<const GK::TMD::Node> m_buffNode;
    std::shared_ptr<Buff> m_buff;
    std::string m_name;
};
