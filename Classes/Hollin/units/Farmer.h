#pragma once
// Farmer: the fighting unit (soldiers, archers, healers, neutral creatures, and through its subclass the
// hero), loaded from its description, stepped once a frame by the battlefield. It owns its view, AI,
// buffs and weapon slot; the battlefield owns the unit and its root node.

#include "app/Broadcast.h"
#include "app/Sound.h"
#include "world/BuffHolder.h"
#include "world/GameObj.h"
#include "world/ObjectView.h"
#include "units/AI.h"
#include "units/AVata.h"
#include "units/Weapon.h"

#include <list>
#include <memory>
#include <string>

class Blood;
class Buff;
class Farmer;
class VisionMask;

namespace GK {
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

// The AI's view of its unit.
class FarmerAIDelegate : public AIDelegate {
public:
    explicit FarmerAIDelegate(Farmer* owner) : m_owner(owner) {}
    void setPosition(float x, float y) override;
    void getPosition(float* x, float* y) override;
    void getGuardPoint(float* x, float* y) override;
    float getMoveSpeed() override;
    int getCamp() override;
    int getLife() override;
    int getLifeMax() override;
    VisionMask* getVision() override;
    int getGridCell() override;
    int getId() override;
    float getAttackRadius() override;
    float getAttackCooldown() override;
    void standIdle() override;
    void getCenterOffset(float* x, float* y) override;
    void clearWaypoints() override;
    bool canHitFlyers() override;
    bool isFlying() override;
    WeaponSlot* getWeaponSlot() override;
    void setWeaponIndex(int index) override;
    bool isReady() override;
    bool prefersNearest() override;
    bool isHero() override;
    Farmer* getOwner() const { return m_owner; }

private:
    Farmer* m_owner;
};

class Farmer : public RoleObj, public AvataAnimationPlayOverListener, public BuffHolder {
public:
    static constexpr float kCorpseSeconds = 2.5f;
    static constexpr int kCampFlagTag = 1000;
    static constexpr int kViewZ = 100;
    static constexpr float kDefaultBloodBarHeight = 32.0f;
    // The markers under the feet: a player's unit of a building (and the hero), a player's unit without
    // one, a neutral unit.
    static constexpr const char* kHomeFootFlag = "ui/under_green.png";
    static constexpr const char* kHomelessFootFlag = "ui/under_yellow.png";
    static constexpr const char* kNeutralFootFlag = "ui/under_gray.png";
    using RandomSource = int (*)();

    explicit Farmer(int camp);
    ~Farmer() override;

    // Loads the description at the lower-cased path (through the description cache).
    virtual bool loadFile(const std::string& path);
    virtual bool loadTMD(GK::TMD::Node* node);
    // Clears the AI's jobs and attacks the target without switching; threat > 0 is added to it.
    virtual void orderAttack(int targetId, int threat);
    // The marker under the unit's feet (the picture of footFlagPicture), replacing the old one.
    bool reloadFootCampFlag();
    virtual bool reloadBloodbar();
    virtual bool canAttackId(int id);
    virtual bool canAttack(LifeObj* target);
    void onAnimationOver(int action) override;
    virtual void fireWeapon(int targetId);
    virtual void fireSkill(int targetId);
    virtual void onAttackDone();
    virtual void onSkillDone();
    virtual void perFrameHook() {}
    virtual void onDeadTime();
    // A debugging aid: tints every cell of the vision mask placed around the unit's grid cell.
    virtual void debugDrawVision();

    // GameObj / LifeObj.
    void setPosition(float x, float y) override;
    float getPositionX() override { return m_view.getPositionX(); }
    float getPositionY() override { return m_view.getPositionY(); }
    ge::GENode* getNode() override;
    void detachNode() override { m_view.detach(); }
    // The buffs end while the unit, its view and their casters are still whole.
    void onLeaveField() override { clearBuffs(); }
    int onMessage(const GameObjMessage* message) override;
    void update(float dt) override;
    void addWaypoint(const std::vector<ge::GEPoint>& points) override;
    float getCenterOffsetX() override;
    float getCenterOffsetY() override;
    float getBeAttackedOffsetX() override;
    float getBeAttackedOffsetY() override;
    float getWeaponOffsetX() override;
    float getWeaponOffsetY() override;
    float getHeadShootOffsetX() override;
    float getHeadShootOffsetY() override;
    float getBeAttackedRadius() override;
    void onHit(LifeObj* attacker, int damage) override;
    void attack(LifeObj* target) override;
    void onDead() override;
    // The AI leaves the camp's spread takers and the field's living warriors forget the unit.
    void onMarkedDead() override;
    // The unit the level is lost with shows its life on the stronghold's heads-up bar whenever it
    // changes.
    void onLifeChanged() override;
    void applyVisible(bool visible) override;
    FarmerAIDelegate* getAIDelegate() override { return &m_delegate; }
    Farmer* asFarmer() override { return this; }
    BuffHolder* asBuffHolder() override { return this; }

    // BuffHolder.
    bool isFlying() const override { return m_flying; }
    void addBuff(Buff* buff) override;
    void removeBuff(const std::string& name);
    // Stops and deletes every buff, each running its end on the unit and its view.
    void clearBuffs();

    // The damage a hit of `raw` does after restrain, the arena factor, defence and the minimum.
    int computeDamage(LifeObj* attacker, int raw) const;

    void blink(float seconds);
    void setExp(int value);
    void setGuardPoint(float x, float y);
    // Walks to the home building's rally point (with a jitter of the body's size) and guards it there;
    // a forced walk ignores enemies on the way.
    void walkToRally(bool forced);
    // The home building was upgraded to the building `buildingId`: a unit of its unit file takes this
    // unit's place and this one leaves the field. False when the new unit does not load.
    bool replaceForUpgrade(int buildingId);
    // Sets the produce level: the number the unit's building hands it (the site's number), its blood bar's
    // group. The unit's own level (m_level, the hero's level), which sets the experience its fall pays, stays.
    void setLevel(int value);
    void setMoveSpeed(float value) { m_moveSpeed = value > 0.0f ? value : 0.0f; }
    void setFollowTarget(int id);
    void clearFollowTarget() { setFollowTarget(-1); }
    bool hasFollowTarget() const;

    AI* getAI() const { return m_ai.get(); }
    // The blood effects of the unit's death, or null.
    Blood* getDeadBlood() const { return m_deadBlood; }
    Avata* getAvata() const { return m_avata.get(); }
    WeaponSlot& getWeaponSlot() { return m_weaponSlot; }
    Weapon* getCurrentWeapon() const { return m_weaponSlot.getWeapon(m_weaponIndex); }
    int getWeaponIndex() const { return m_weaponIndex; }
    void setWeaponIndex(int index) { m_weaponIndex = index; }
    VisionMask* getVision() const override { return m_vision; }
    void setVision(VisionMask* vision) { m_vision = vision; }
    int getHomeId() const { return m_homeId; }
    void setHomeId(int id) { m_homeId = id; }
    bool isWarrior() const { return m_warrior; }
    bool isReady() const { return m_ready; }
    bool isExploded() const { return m_exploded; }
    float getCorpseTime() const { return m_corpseTime; }
    // Seconds the body still lies on the field; 0 takes it off at its next update.
    void setCorpseTime(float seconds) { m_corpseTime = seconds; }
    int getLastTargetId() const { return m_lastTargetId; }
    int getExp() const { return m_exp; }
    int getProduceLevel() const { return m_produceLevel; }
    float getMoveSpeed() const { return m_moveSpeed; }
    float getBloodBarHeight() const { return m_view.getBarHeight(); }
    const SoundSlot& getDeathSounds() const { return m_deathSounds; }
    bool prefersNearest() const { return m_preferNearest; }
    bool isProtectedObjective() const { return m_protectedObjective; }
    float getLifeTime() const { return m_lifeTime; }
    float getMass() const { return m_mass; }
    float getArenaDamageFactor() const { return m_arenaDamageFactor; }
    void setArenaDamageFactor(float factor) { m_arenaDamageFactor = factor; }
    const std::list<std::unique_ptr<Buff>>& getBuffs() const { return m_buffs; }
    void getGuardPoint(float* x, float* y);
    // The drop ranges (gold min, max, red stone min, max) and chances (percent).
    void setDrops(int goldMin, int goldMax, int redMin, int redMax, int goldChance, int redChance);
    void setLoot(float gold, float red) {
        m_lootFactor = gold;
        m_redStoneLootFactor = red;
    }
    void setEnmityDistanceFactor(float factor) { m_enmityDistFactor = factor; }
    void setDeathShot(int index, float delay, int chance) {
        m_deathShotIndex = index;
        m_deathShotDelay = delay;
        m_deathShotChance = chance;
    }
    void setLifeTime(float seconds, int weapon) {
        m_lifeTime = seconds;
        m_lifeTimeWeapon = weapon;
    }
    void setHeadShotEffect(const std::string& path) { m_headShotEffect = path; }
    float getHeadShotTimer() const { return m_headShotTimer; }
    // A unit made the level's objective shows its life on the stronghold's bar from then on.
    void setProtectedObjective(bool on) {
        m_protectedObjective = on;
        onLifeChanged();
    }
    void setDeathCondition(const std::string& condition) { m_deathCondition = condition; }
    const std::string& getDeathCondition() const { return m_deathCondition; }
    // Gives the unit an AI of its own (loading does this from the unit's AI file); the old one goes.
    void setAI(std::unique_ptr<AI> ai);

    // Told at the end of a unit's death: the tutorial's step that waits for deaths hears it.
    static Broadcast<Farmer*>& fallen();

    // The existing units of camp 0 and camp 1 of the current battle (dead ones count until deleted).
    static int getCampCount(int camp);
    static void setCampCount(int camp, int count);
    // A unit changes sides: one less in `from`, one more in `to` (only camps 0 and 1 are counted).
    static void moveCampCount(int from, int to);
    // The generator of every roll the unit makes; null restores rand().
    static void setRandomSource(RandomSource source);
    static int roll();

protected:
    // The marker picture for this unit's camp and home; null for none.
    virtual const char* footFlagPicture() const;
    // Builds the weapon slot from the description's "WeaponSlot" child.
    virtual bool loadWeaponSlot(GK::TMD::Node* node);
    // The hit's loot, experience and counters, paid once by the hit that kills.
    void payKill(LifeObj* attacker);
    bool dropAllowed(int chance);
    void readKeys(GK::TMD::Node* node, bool* ok);
    // On death: the AI leaves the camp's spread takers (see SpreadTakers).
    void leaveCampSpreads();

    // The root node holding the unit's picture and marks, and the blood bar above it; the position is
    // kept while the unit has no root node.
    ObjectView m_view{&m_bloodBar, kDefaultBloodBarHeight};
    std::unique_ptr<Avata> m_avata;
    WeaponSlot m_weaponSlot;
    VisionMask* m_vision = nullptr;
    std::unique_ptr<AI> m_ai;
    FarmerAIDelegate m_delegate;
    int m_homeId = -1;
    Blood* m_deadBlood = nullptr;
    SoundSlot m_deathSounds;
    bool m_warrior = false;
    int m_weaponIndex = 0;
    float m_guardX = -1.0f;
    float m_guardY = -1.0f;
    float m_moveSpeed = 1.0f;
    bool m_flying = false;
    bool m_exploded = false;
    bool m_ready = true;
    float m_corpseTime = kCorpseSeconds;
    int m_lastTargetId = -1;
    std::list<std::unique_ptr<Buff>> m_buffs;
    std::string m_headShotEffect;
    float m_headShotTimer = 0.0f;
    int m_exp = 0;
    int m_level = 1;
    float m_enmityDistFactor = 0.0f;
    bool m_preferNearest = false;
    int m_goldChance = 100;
    int m_redChance = 100;
    int m_goldMin = 0;
    int m_goldMax = 0;
    int m_redMin = 0;
    int m_redMax = 0;
    int m_deathShotIndex = -1;
    float m_deathShotDelay = 0.0f;
    int m_deathShotChance = 0;
    bool m_protectedObjective = false;
    std::string m_deathCondition;
    int m_produceLevel = -1;
    float m_lifeTime = -1.0f;
    int m_lifeTimeWeapon = -1;
    float m_mass = 0.0f;
    float m_arenaDamageFactor = 0.0f;
};
