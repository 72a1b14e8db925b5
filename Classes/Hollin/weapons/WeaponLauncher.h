#pragma once
// WeaponLauncher: the one concrete kind of Weapon, which fires the bullets configured for it. Every
// slot item's weapon is one, made through the maker registerSlotWeapons() hands the units.

#include "units/Weapon.h"

#include <memory>
#include <string>
#include <vector>

class Bullet;

// Hands the units the slot weapons' maker (a new WeaponLauncher). A program that loads units calls it
// once at start, before the first slot loads: the game's start-up does; calling it again changes nothing.
void registerSlotWeapons();

namespace GK {
class ObjectCD;
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

class WeaponLauncher : public Weapon {
public:
    // One bullet a firing sends: its kind and its description, a private node copy or a cached CD, and
    // the bullet read from that description when the weapon loaded, which every shot copies.
    struct BulletConfig {
        std::string kind;
        GK::TMD::Node* node = nullptr;
        GK::ObjectCD* cd = nullptr;
        std::shared_ptr<Bullet> loaded;
    };

    explicit WeaponLauncher(int slotIndex) : Weapon(slotIndex) {}
    ~WeaponLauncher() override;

    // The weapon keys, one bullet per child node (typed by its kind), then "attack_radius",
    // "attack_cd", "attack_fly" and "fire_sound", all required. Every bullet must build.
    bool loadTMD(GK::TMD::Node* node) override;
    void preloadResources() override;
    // "bullet" (a CD bullet file naming its kind in "bullet_name"), "attack_radius", "attack_cd" and
    // "attack_fly_farmer" required; "fire_sound" optional.
    bool onLoadCD(GK::ObjectCD* object) override;
    // Makes (from the loaded bullets, reading no description), sets up and launches every configured
    // bullet in order; false at the first that cannot be made (the ones launched before fly on).
    bool fire(int targetId) override;

    // A new bullet of the config's kind loaded from its description; null, logged for an unknown
    // kind, when it cannot be made or loaded.
    static Bullet* generateBullet(const BulletConfig& config);
    // A new bullet of the config's kind copied from its loaded bullet; null, logged for an unknown
    // kind, when it cannot be made.
    static Bullet* copyBullet(const BulletConfig& config);

    const std::vector<BulletConfig>& getBullets() const { return m_bullets; }

private:
    std::vector<BulletConfig> m_bullets;
};
