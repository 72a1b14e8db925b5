#pragma once
// The game-object tree of the battlefield: GameObj (id, kind, grid cell, removal fade, waypoints,
// messages), LifeObj (camp, life, blood bar, born effect), RoleObj (units) and BuildObj (buildings),
// and GameObjManager, the current battle's registry that maps ids to live objects. Objects keep ids of
// one another, never pointers; the battlefield owns the objects on the field, the registry owns none.

#include "world/BattleWorld.h"
#include "world/BloodBar.h"
#include "world/GameObjMessages.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/GEGeometry.h"

namespace ge {
class GENode;
} // namespace ge

class BuffHolder;
class Farmer;
class FarmerAIDelegate;
class GameObj;
class LifeObj;
class VisionMask;

// Object kinds and camps.
enum GameObjKind { kKindUnit = 0, kKindStronghold = 1, kKindBuilding = 2, kKindTower = 3 };
enum GameObjCamp { kCampPlayer = 0, kCampEnemy = 1, kCampNeutral = 2 };

// One message, valid only during the call that delivers it. p2 carries the address of a value the
// sender keeps alive during the call, or 0.
struct GameObjMessage {
    int senderId = -1;
    int msgId = 0; // a GameObjMessageId
    int p1 = 0;
    intptr_t p2 = 0;
};

// The id registry of one battle (its BattleWorld). Ids rise from the world's base (its generation in
// the high bits) and are never reused while the battle runs, so an id less the base is the index of its
// object in a table that only grows: a look-up is one bounds check and one read, and an id of another
// battle falls outside the table. A battle hands out the ids of its generation only: once they are used
// up, a new object gets no id (-1) and stays out of the registry.
class GameObjManager {
public:
    // The current battle's registry. Inline: the battle asks for it millions of times a minute.
    static GameObjManager* getInstance() { return &BattleWorld::current().objects(); }

    // The live object with that id, or null (also for an id of another battle).
    GameObj* find(int id) const {
        const auto index = static_cast<uint64_t>(static_cast<int64_t>(id) - m_first);
        return index < m_objects.size() ? m_objects[index] : nullptr;
    }
    // The live object with that id as a life object or as a unit; null when there is none or it is
    // not one. A virtual call, no search of the class tree: the battle asks these every frame.
    LifeObj* findLife(int id) const;
    Farmer* findFarmer(int id) const;
    // The life object with that id while it lives; null when there is none, it is not one or it is dead.
    LifeObj* findLiving(int id) const;
    // The live objects.
    size_t size() const { return m_live; }
    // The id the next object gets; -1 once the battle's ids are used up.
    int peekNextId() const {
        const int64_t next = m_first + static_cast<int64_t>(m_objects.size());
        return next < m_end ? static_cast<int>(next) : -1;
    }
    // Test hook: the next object gets `id`, as if the ids of this battle below it had been handed out,
    // without making them. Only while nothing has entered and for an id of this battle; false otherwise.
    bool setNextIdForTest(int id);

private:
    friend class BattleWorld;
    friend class GameObj;
    explicit GameObjManager(int base)
        : m_first(base), m_end(static_cast<int64_t>(base) + (int64_t{1} << BattleWorld::kIndexBits)) {}
    // The object's id, or -1 (logged) when the battle has none left: the object is not entered.
    int enter(GameObj* object);
    // Takes the id out when this registry holds that very object under it.
    void leave(int id, const GameObj* object);

    // The id of the table's first entry.
    int64_t m_first;
    // One past the last id of the battle's generation.
    int64_t m_end;
    // Indexed by id less the first id; null once the object has gone.
    std::vector<GameObj*> m_objects;
    size_t m_live = 0;
};

class GameObj {
public:
    // Takes the next id from the registry and enters this object under it; an object made once the
    // battle's ids are used up has the id -1, as a failed registration: no look-up finds it.
    GameObj();
    // Takes the id out of the registry: later messages to it yield 0.
    virtual ~GameObj();
    GameObj(const GameObj&) = delete;
    GameObj& operator=(const GameObj&) = delete;

    virtual void setPosition(float x, float y) = 0;
    virtual float getPositionX() = 0;
    virtual float getPositionY() = 0;
    // The view node (owned by its layer once added), or null.
    virtual ge::GENode* getNode() = 0;
    // Forgets the view node without releasing it.
    virtual void detachNode() = 0;
    // Called by the battlefield as the object leaves the field, before anything of it goes: the object
    // ends what it runs on itself, its view and other objects while all of them are whole. Nothing here.
    virtual void onLeaveField() {}
    // 1 when handled, 0 otherwise.
    virtual int onMessage(const GameObjMessage* message);
    // sendMessageTo with this object's id as the sender.
    virtual int sendMessage(int targetId, int msgId, int p1, intptr_t p2);
    virtual void update(float dt);
    virtual void clearWaypoints();
    virtual void previewWaypoint(const std::vector<ge::GEPoint>& points);
    virtual void addWaypoint(const std::vector<ge::GEPoint>& points);
    virtual float getCenterOffsetX();
    virtual float getCenterOffsetY();
    // The object as a life object or a unit, null when it is not one: the battle's per-frame searches
    // ask this instead of a dynamic_cast.
    virtual LifeObj* asLife() { return nullptr; }
    virtual Farmer* asFarmer() { return nullptr; }
    // The object as the holder of buffs; units answer with one virtual call, other holders by a search
    // of the class tree.
    virtual BuffHolder* asBuffHolder();
    // What the object sees through, for shooters that have one (units and towers); null for the rest.
    virtual VisionMask* getVision() const { return nullptr; }

    // Delivers the message to the target at once and returns its result; 0 when no object has that id.
    static int sendMessageTo(int targetId, int senderId, int msgId, int p1, intptr_t p2);

    int getId() const { return m_id; }
    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    // Written by the battlefield only: the grid cell holding the id, -1 for none.
    int getGridCell() const { return m_gridCell; }
    void setGridCell(int cell) { m_gridCell = cell; }
    // Seconds the view fades when the object leaves the field at the end of a frame; 0 drops it at once.
    float getRemovalFadeTime() const { return m_removalFadeTime; }
    void setRemovalFadeTime(float seconds) { m_removalFadeTime = seconds; }

protected:
    std::vector<ge::GEPoint> m_waypoints;
    std::vector<ge::GEPoint> m_previewWaypoints;

private:
    int m_id;
    int m_kind = -1;
    int m_gridCell = -1;
    float m_removalFadeTime = 0.0f;
};

inline LifeObj* GameObjManager::findLife(int id) const {
    GameObj* object = find(id);
    return object != nullptr ? object->asLife() : nullptr;
}

inline Farmer* GameObjManager::findFarmer(int id) const {
    GameObj* object = find(id);
    return object != nullptr ? object->asFarmer() : nullptr;
}

class LifeObj : public GameObj {
public:
    LifeObj();
    ~LifeObj() override;

    // GOMSG_ATTACK, GOMSG_DAMAGE, GOMSG_HEAL and GOMSG_ENTER_FIELD; subclasses call it first.
    int onMessage(const GameObjMessage* message) override;
    LifeObj* asLife() override { return this; }
    // Counts the blood bar's idle time down and hides an idle bar; subclasses call it first.
    void update(float dt) override;

    virtual float getBeAttackedOffsetX() = 0;
    virtual float getBeAttackedOffsetY() = 0;
    virtual float getWeaponOffsetX() = 0;
    virtual float getWeaponOffsetY() = 0;
    virtual float getHeadShootOffsetX() = 0;
    virtual float getHeadShootOffsetY() = 0;
    virtual float getBeAttackedRadius() = 0;
    virtual void onHit(LifeObj* attacker, int damage);
    virtual void attack(LifeObj* target);
    virtual void onDead();
    // Called as the object is marked dead (its life reaching 0, before onDead, or markDead).
    virtual void onMarkedDead() {}
    // Plays the born effect on the view node, once the path and the view exist.
    virtual void showBornEffect();
    virtual void reservedHook(int value);
    // Sets the view node's visibility.
    virtual void applyVisible(bool visible);
    // Called after the life or its maximum changed, with the blood bar already showing the new life:
    // the one place an object whose life is shown elsewhere too (the stronghold's heads-up bar) passes
    // it on.
    virtual void onLifeChanged();

    // Clamped to 0 .. maximum; ignored once dead; reaching 0 marks the object dead and calls onDead
    // (after onLifeChanged).
    void setLife(int life);
    // max(v, 0); the life itself is left for the caller to set (the bar clamps what it shows).
    void setLifeMax(int lifeMax);
    void setVisible(bool visible);

    int getCamp() const { return m_camp; }
    // On the field, the battlefield files the object under its new camp.
    void setCamp(int camp);
    bool isDead() const { return m_dead; }
    void markDead() {
        m_dead = true;
        onMarkedDead();
    }
    int getLife() const { return m_life; }
    int getLifeMax() const { return m_lifeMax; }
    // The life in percent of the maximum, 0..100 (0 without a maximum), as the blood bar shows it.
    float getLifePercent() const;
    float getDefence() const { return m_defence; }
    void setDefence(float defence) { m_defence = defence; }
    float getRadius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    float getLootFactor() const { return m_lootFactor; }
    float getRedStoneLootFactor() const { return m_redStoneLootFactor; }
    BloodBar& getBloodBar() { return m_bloodBar; }
    const std::string& getTypeName() const { return m_typeName; }
    void setTypeName(const std::string& name) { m_typeName = name; }
    const std::string& getDescriptionPath() const { return m_descriptionPath; }
    void setDescriptionPath(const std::string& path) { m_descriptionPath = path; }
    const std::string& getBornEffect() const { return m_bornEffect; }
    void setBornEffect(const std::string& path) { m_bornEffect = path; }
    bool isBornEffectShown() const { return m_bornEffectShown; }
    // Untargetable while anyone holds it: the object itself (its description's "GOD", a vanishing unit)
    // holds one hold at most, every god buff one more; the flag goes with the last hold.
    bool isUntargetable() const { return m_untargetableHolds > 0; }
    // Takes or returns the object's own hold; a buff's hold stays.
    void setUntargetable(bool untargetable);
    void holdUntargetable() { ++m_untargetableHolds; }
    void releaseUntargetable();
    bool isVisible() const { return m_visible; }
    float getBloodBarShowTime() const { return m_bloodBarShowTime; }
    bool barHidesWhenIdle() const { return m_barHidesWhenIdle; }
    void setBarHidesWhenIdle(bool hides) { m_barHidesWhenIdle = hides; }

    static constexpr float kBloodBarShowSeconds = 3.0f;

protected:
    int m_camp = kCampPlayer;
    bool m_dead = false;
    int m_life = 100;
    int m_lifeMax = 100;
    float m_defence = 1.0f;
    float m_radius = 0.0f;
    float m_lootFactor = 1.0f;
    float m_redStoneLootFactor = 1.0f;
    BloodBar m_bloodBar;
    std::string m_typeName;
    std::string m_descriptionPath;
    bool m_bornEffectShown = false;
    std::string m_bornEffect;
    int m_untargetableHolds = 0;
    bool m_ownUntargetable = false;
    bool m_visible = true;
    float m_bloodBarShowTime = kBloodBarShowSeconds;
    bool m_barHidesWhenIdle = true;

private:
    void showBarForDamage();
};

inline LifeObj* GameObjManager::findLiving(int id) const {
    LifeObj* life = findLife(id);
    return life != nullptr && !life->isDead() ? life : nullptr;
}

// Units: kind 0.
class RoleObj : public LifeObj {
public:
    RoleObj() { setKind(kKindUnit); }
    virtual FarmerAIDelegate* getAIDelegate() = 0;
};

// Buildings: kind 2 (the stronghold sets 1); every offset and the hit radius answer 0.
class BuildObj : public LifeObj {
public:
    BuildObj() { setKind(kKindBuilding); }
    float getBeAttackedOffsetX() override { return 0.0f; }
    float getBeAttackedOffsetY() override { return 0.0f; }
    float getWeaponOffsetX() override { return 0.0f; }
    float getWeaponOffsetY() override { return 0.0f; }
    float getHeadShootOffsetX() override { return 0.0f; }
    float getHeadShootOffsetY() override { return 0.0f; }
    float getBeAttackedRadius() override { return 0.0f; }
};
