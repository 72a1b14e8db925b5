#pragma once
// Trap: a guard tower, a fixed life object that shoots the units of one camp inside its range with the
// first weapon of its slot, firing when its picture's "open_fire" animation raises event 1 to the
// receiver "guard_tower" (TrapEvent); each shot may cost the tower some of its own life. The battlefield
// owns a tower on the field; the tower holds one reference to its picture (its view node) and owns its
// weapon slot; its vision mask belongs to the vision cache.

#include "EventReceiver.h"
#include "world/GameObj.h"
#include "world/ObjectView.h"
#include "units/Weapon.h"

#include <string>

class VisionMask;

namespace GK {
class Object;
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

class Trap : public LifeObj {
public:
    static constexpr const char* kReceiverName = "guard_tower";
    static constexpr const char* kFireTrigger = "open_fire";
    static constexpr const char* kBloodBarFile = "ui/blood_bar/bb_tower.TMD";
    static constexpr int kFireEventId = 1;

    // Kind 2 until a description is loaded; makes and registers the one TrapEvent when none exists yet.
    Trap();
    ~Trap() override;

    // Loads the binary description at `path` with its extension replaced by ".TMD" (through the
    // description cache); false when it does not load or loadTMD fails.
    virtual bool loadFile(const std::string& path);
    // Reads every key (all required, logged when missing), the picture, the vision mask, the weapon slot
    // (which must hold a weapon: range and rate come from its first one) and the blood bar. True leaves
    // the tower loaded (kind 3) and inactive.
    virtual bool loadTMD(GK::TMD::Node* node);
    // Fills the grid cells of the vision around the tower in faint green (a debugging aid).
    virtual void debugDrawVision();

    // Arms or disarms the tower; the fire timer starts at 0.
    void setActive(bool active);
    // One shot of the weapon in use at the target (or at the tower itself with "attack_self"), then the
    // attack cost as damage from the tower to itself.
    void fire();
    // Keeps the target (unless nearest first) or chooses the nearest acceptable unit in range; true when
    // a target is set.
    bool findTarget();
    // A living, targetable unit of the target camp; a flyer only for a weapon that attacks flyers.
    bool canTarget(LifeObj* candidate);

    // GameObj / LifeObj.
    void setPosition(float x, float y) override { m_view.setPosition(x, y); }
    float getPositionX() override { return m_view.getPositionX(); }
    float getPositionY() override { return m_view.getPositionY(); }
    ge::GENode* getNode() override;
    // The picture leaves the fire event's index with the view.
    void detachNode() override;
    // Aiming: waits for the fire timer, checks the target, runs "open_fire" when one is found.
    void update(float dt) override;
    float getBeAttackedOffsetX() override { return float(int(m_weaponOffX)); }
    float getBeAttackedOffsetY() override { return float(int(m_weaponOffY)); }
    float getWeaponOffsetX() override { return m_weaponOffX; }
    float getWeaponOffsetY() override { return m_weaponOffY; }
    float getHeadShootOffsetX() override { return m_headShootOffX; }
    float getHeadShootOffsetY() override { return m_headShootOffY; }
    float getBeAttackedRadius() override { return m_beAttackedRadius; }
    // Restrain, defence and the minimum damage; raises enmity around the tower against a living attacker.
    void onHit(LifeObj* attacker, int damage) override;
    // Disarmed and taken off the field at the end of the frame.
    void onDead() override;

    // The tower whose picture is the object with that id; null when that tower is gone.
    static Trap* findByDisplay(int objectId);

    GK::Object* getDisplay() const { return m_view.getNode(); }
    WeaponSlot& getWeaponSlot() { return m_weaponSlot; }
    Weapon* getCurrentWeapon() const { return m_weaponSlot.getWeapon(m_weaponIndex); }
    VisionMask* getVision() const override { return m_vision; }
    int getTargetId() const { return m_targetId; }
    void setTargetId(int id) { m_targetId = id; }
    int getTargetCamp() const { return m_targetCamp; }
    bool isAttackSelf() const { return m_attackSelf; }
    int getAttackCost() const { return m_attackCost; }
    float getFireTimer() const { return m_fireTimer; }
    bool isActive() const { return m_active; }
    bool prefersNearest() const { return m_nearestFirst; }
    int getBloodBarHeight() const { return static_cast<int>(m_view.getBarHeight()); }

private:
    bool readTMD(GK::TMD::Node* node);
    // Takes `display` as the picture (retained, filed for the fire event), letting an earlier one go.
    void setDisplay(GK::Object* display);
    // Takes the picture out of the fire event's index.
    void unfileDisplay();
    float attackRadius() const;
    float distanceTo(GameObj* other);

    // The picture and the blood bar above it; the position is kept while the tower has no picture.
    ObjectView m_view{&m_bloodBar};
    WeaponSlot m_weaponSlot;
    VisionMask* m_vision = nullptr;
    int m_targetId = -1;
    int m_targetCamp = kCampEnemy;
    bool m_attackSelf = false;
    int m_weaponIndex = 0;
    int m_attackCost = 1;
    float m_fireTimer = 0.0f;
    float m_weaponOffX = 0.0f;
    float m_weaponOffY = 0.0f;
    float m_headShootOffX = 0.0f;
    float m_headShootOffY = 0.0f;
    float m_beAttackedRadius = 1.0f;
    bool m_active = false;
    bool m_nearestFirst = false;
};

// The receiver "guard_tower": event 1 from inside a tower's picture makes that tower fire. One instance,
// made by the first tower and kept registered until the program ends.
class TrapEvent : public GK::IEventReceiver {
public:
    // Event 1: the sender object and its parents are searched for the object named "guard_tower"; the
    // tower behind it fires (true). False when no such object or no live tower stands behind it. Any
    // other event: true, nothing done.
    bool onEvent(int sender, const GK::EventData& event) override;

    // The one receiver, made and registered on first use.
    static TrapEvent* getInstance();
};
