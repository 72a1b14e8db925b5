#pragma once
// Weapons of the fighting objects: WeaponSlot, the owner's weighted list of weapons, and Weapon, which
// fires (its one concrete kind, WeaponLauncher in weapons/, sends the bullets configured for it),
// starts its cooldown on the battle clock, plays its fire sound and shows its effects. The owner owns
// its slot, the slot its weapons; fired bullets own themselves.

#include "app/Sound.h"
#include "units/EnmityBatch.h"

#include <string>
#include <vector>

class LifeObj;
class Weapon;

namespace GK {
class ObjectCD;
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

// How many bullet and buff descriptions have been read in this process, so that a battle can check
// that its shots read none.
int weaponDescriptionLoads();
void countWeaponDescriptionLoad();

// Makes the weapon of one slot item, not yet loaded, at its position in the slot. The concrete weapon
// stands above the units (weapons/WeaponLauncher), which hands its maker in at start through
// registerSlotWeapons(); until then a slot loads no weapon.
using SlotWeaponMaker = Weapon* (*)(int slotIndex);
void setSlotWeaponMaker(SlotWeaponMaker maker);

class WeaponSlot {
public:
    struct SlotEntry {
        Weapon* weapon = nullptr;
        int low = 0; // the half-open roll range [low, high); (-1, -1) is never rolled
        int high = 0;
    };

    WeaponSlot() = default;
    virtual ~WeaponSlot();
    WeaponSlot(const WeaponSlot&) = delete;
    WeaponSlot& operator=(const WeaponSlot&) = delete;

    // Builds one launcher per "SlotItem" child (its "probability" and first child, the weapon node),
    // starting from an empty slot. False, logged, at the first child that is not a "SlotItem", has no
    // probability or no weapon, or whose weapon does not load; the entries before it stay.
    bool loadTMD(GK::TMD::Node* node);
    // One roll in [0, total weight): the entry from startIndex on whose range holds it (skipping,
    // with skipCooling 1, cooling entries without rolling again); -1 when there is none.
    int selectWeapon(int skipCooling, unsigned int startIndex);
    void preloadAll();
    void clear();

    int getOwnerId() const { return m_ownerId; }
    void setOwnerId(int id) { m_ownerId = id; }
    int getTotalWeight() const { return m_totalWeight; }
    const std::vector<SlotEntry>& getEntries() const { return m_entries; }
    Weapon* getWeapon(int index) const;

private:
    void setEntry(int index, Weapon* weapon, int probability);

    int m_ownerId = -1;
    std::vector<SlotEntry> m_entries;
    int m_totalWeight = 0;
};

class Weapon {
public:
    explicit Weapon(int slotIndex) : m_slotIndex(slotIndex) {}
    // Fires "remove_effect" on the effects it showed.
    virtual ~Weapon();
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // A CD weapon file: "type" required, the rest optional (paths resolved against the file), then
    // onLoadCD.
    virtual bool load(const std::string& path);
    // A description node: every key required but "level" (paths as written).
    virtual bool loadTMD(GK::TMD::Node* node);
    // Builds and drops the effects (and, for a launcher, each bullet with its buff) so that their
    // descriptions are cached before the battle needs them.
    virtual void preloadResources();
    // fire; when it succeeds: cooldown, fire sound, fire effect at the owner.
    virtual void attack(int targetId);
    // The prepare effect above the owner's view.
    virtual void showPrepareEffect(int targetId);
    virtual void startCooldown();
    // Until the battle clock reaches the ready time.
    virtual bool isCoolingDown();
    virtual bool onLoadCD(GK::ObjectCD* object) = 0;
    virtual bool fire(int targetId) = 0;

    int getType() const { return m_type; }
    int getOwnerId() const { return m_ownerId; }
    void setOwnerId(int id) { m_ownerId = id; }
    int getSlotIndex() const { return m_slotIndex; }
    int getLevel() const { return m_level; }
    const std::string& getIconNormal() const { return m_iconNormal; }
    const std::string& getIconSelected() const { return m_iconSelected; }
    const std::string& getIconStencil() const { return m_iconStencil; }
    int getVisionEnmity() const { return m_visionEnmity; }
    const std::string& getEffect() const { return m_effect; }
    int getEffectObjectId() const { return m_effectObjectId; }
    const std::string& getPrepareEffect() const { return m_prepareEffect; }
    int getPrepareObjectId() const { return m_prepareObjectId; }
    int getDamageMin() const { return m_damageMin; }
    int getDamageMax() const { return m_damageMax; }
    float getAttackRadius() const { return m_attackRadius; }
    float getAttackCooldown() const { return m_attackCooldown; }
    // For buffs that change the weapon's numbers for a while.
    void setDamageRange(int damageMin, int damageMax) {
        m_damageMin = damageMin;
        m_damageMax = damageMax;
    }
    void setAttackCooldown(float seconds) { m_attackCooldown = seconds; }
    float getReadyTime() const { return m_readyTime; }
    bool getAttackFly() const { return m_attackFly; }
    // The owner view's action that starts the attack.
    int getAnim() const { return m_anim; }
    bool getSameCamp() const { return m_sameCamp; }
    bool isSingleTarget() const { return m_singleTarget; }
    int getAdditionEnmity() const { return m_additionEnmity; }
    SoundSlot& getFireSound() { return m_fireSound; }

    // The battle clock: the current battlefield's battle time, 0 without one.
    static float battleClock();
    // Whether `weapon` (null for none) can strike `target` for its height: a target that is not a
    // flying unit always, a flying unit only with a weapon that attacks flyers.
    static bool reaches(const Weapon* weapon, LifeObj* target);

protected:
    int m_type = 0;
    int m_ownerId = -1;
    int m_slotIndex;
    int m_level = 0;
    std::string m_iconNormal;
    std::string m_iconSelected;
    std::string m_iconStencil;
    int m_visionEnmity = 0;
    // The AIs that see a shot, kept between shots to spare an allocation per shot.
    EnmityBatch m_seenBy;
    std::string m_effect;
    int m_effectObjectId = -1;
    std::string m_prepareEffect;
    int m_prepareObjectId = -1;
    int m_damageMin = 0;
    int m_damageMax = 0;
    float m_attackRadius = 0.0f;
    float m_attackCooldown = 0.0f;
    float m_readyTime = 0.0f;
    bool m_attackFly = false;
    SoundSlot m_fireSound;
    int m_anim = 0;
    bool m_sameCamp = false;
    bool m_singleTarget = false;
    int m_additionEnmity = 0;
};
