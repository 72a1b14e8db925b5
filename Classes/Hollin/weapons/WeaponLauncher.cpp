/*
 * Loads a weapon's bullet descriptions and fires them. Loading builds one bullet per description
 * and keeps it as a pattern; it is never launched itself. Each shot makes an empty bullet of the
 * same kind, copies the pattern into it, hands over ids, damage and camp, and launches it.
 * Patterns are held by shared pointer, so the level's cache and several weapons can use the same
 * one, while each weapon keeps its own clone of the description node.
 */
#include "weapons/WeaponLauncher.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "nodes/GENode.h"
#include "weapons/Bullet.h"
#include "weapons/LoadedBulletCache.h"

namespace {

Weapon* makeLauncher(int slotIndex) {
    return new WeaponLauncher(slotIndex);
}

// A new, not yet loaded bullet of the config's kind; null, logged, for a kind nothing makes.
Bullet* makeBulletOfKind(const WeaponLauncher::BulletConfig& config) {
    const BulletCreator create = bulletKinds().find(config.kind);
    Bullet* bullet = create != nullptr ? create() : nullptr;
    if (bullet == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("bullet create failed! %s", config.kind.c_str()), "game.weapon");
    }
    return bullet;
}

} // namespace

void registerSlotWeapons() {
    setSlotWeaponMaker(&makeLauncher);
}

WeaponLauncher::~WeaponLauncher() {
    // The clones made in loadTMD belong to this weapon; a config from CD text has a null node, for
    // which delete does nothing. The loaded bullets go with their shared pointers.
    for (BulletConfig& config : m_bullets) {
        delete config.node;
    }
    m_fireSound.clear();
}

bool WeaponLauncher::loadTMD(GK::TMD::Node* node) {
    if (!Weapon::loadTMD(node)) {
        return false;
    }
    for (const auto& child : node->getChildren()) {
        BulletConfig config;
        config.kind = child->getType();
        config.node = GK::TMD::Node::clone(child.get());
        // A bullet that cannot be built would fail every firing of the weapon; the one built here is
        // the one every shot copies. Inside a level, a bullet node of a file read before is not read
        // again: the weapon shares the bullet loaded then.
        LoadedBulletCache* cache = LoadedBulletCache::current();
        // Without a current cache the key stays empty and is not used, and the weapon builds its
        // own bullet.
        const std::string key = cache != nullptr ? LoadedBulletCache::keyOf(child.get()) : std::string();
        config.loaded = cache != nullptr ? cache->find(key, config.kind) : nullptr;
        if (config.loaded == nullptr) {
            config.loaded.reset(generateBullet(config));
            if (cache != nullptr) {
                cache->keep(key, config.kind, config.loaded);
            }
        }
        // Stored before the check, so that on failure the destructor still finds the cloned node
        // and frees it.
        m_bullets.push_back(config);
        if (m_bullets.back().loaded == nullptr) {
            return false;
        }
    }
    GK::DescriptionReader reader(*node, "loadTMD");
    std::string fireSound;
    if (!reader.requireFloat("attack_radius", &m_attackRadius) ||
        !reader.requireFloat("attack_cd", &m_attackCooldown) || !reader.requireSwitch("attack_fly", &m_attackFly) ||
        !reader.requireString("fire_sound", fireSound)) {
        return false;
    }
    if (!fireSound.empty()) {
        m_fireSound.init(fireSound);
    }
    return true;
}

bool WeaponLauncher::onLoadCD(GK::ObjectCD* object) {
    GK::DescriptionReader reader(*object, "onLoadCD");
    std::string written;
    if (!reader.requireString("bullet", written)) {
        return false;
    }
    std::string path;
    GK::ObjectCD::resolvePath(path, object, written);
    GK::ObjectCD* bullet = GK::loadCDFile(path.c_str(), 1);
    if (bullet == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load weapon bullet failed! %s", written.c_str()), "game.weapon");
        return false;
    }
    BulletConfig config;
    if (!GK::DescriptionReader(*bullet, "onLoadCD").requireString("bullet_name", config.kind)) {
        return false;
    }
    // The node stays null in this form, which is how generateBullet knows to read the CD object
    // instead.
    config.cd = bullet;
    config.loaded.reset(generateBullet(config));
    m_bullets.push_back(config);
    if (m_bullets.back().loaded == nullptr) {
        return false;
    }
    int fly = 0;
    if (!reader.requireFloat("attack_radius", &m_attackRadius) ||
        !reader.requireFloat("attack_cd", &m_attackCooldown) || !reader.requireInt("attack_fly_farmer", &fly)) {
        return false;
    }
    // CD text writes this flag as a number, and any value but 0 turns it on.
    m_attackFly = fly != 0;
    std::string fireSound;
    if (reader.getString("fire_sound", fireSound)) {
        m_fireSound.init(fireSound);
    }
    return true;
}

void WeaponLauncher::preloadResources() {
    Weapon::preloadResources();
    // A described bullet's buff is its first child; a bullet of a CD file has none to preload.
    for (const BulletConfig& config : m_bullets) {
        if (config.loaded != nullptr) {
            config.loaded->preloadBuff();
        }
    }
}

// Reads the description from scratch and gives the caller a bullet to own, or null when the kind
// is unknown or the load fails. Used while loading; shots go through copyBullet.
Bullet* WeaponLauncher::generateBullet(const BulletConfig& config) {
    Bullet* bullet = makeBulletOfKind(config);
    if (bullet == nullptr) {
        return nullptr;
    }
    const bool loaded = config.node != nullptr ? bullet->loadTMD(config.node) : bullet->init(config.cd);
    if (!loaded) {
        delete bullet;
        return nullptr;
    }
    return bullet;
}

Bullet* WeaponLauncher::copyBullet(const BulletConfig& config) {
    Bullet* bullet = makeBulletOfKind(config);
    if (bullet == nullptr) {
        return nullptr;
    }
    // copyLoaded may refuse the pattern, as the kinds do when it is not of their own class; the
    // half-made bullet is then deleted.
    if (config.loaded == nullptr || !bullet->copyLoaded(*config.loaded)) {
        delete bullet;
        return nullptr;
    }
    return bullet;
}

// Fires every bullet of the weapon in description order. If one cannot be copied the result is
// false, but those before it have already been launched.
bool WeaponLauncher::fire(int targetId) {
    for (const BulletConfig& config : m_bullets) {
        Bullet* bullet = copyBullet(config);
        if (bullet == nullptr) {
            return false;
        }
        bullet->setSlotIndex(m_slotIndex);
        bullet->setTargetId(targetId);
        bullet->setOwnerId(m_ownerId);
        bullet->setAttackFly(m_attackFly);
        // Only kinds that fly something have a node; it is passed to the field before the launch
        // sets it on its way.
        if (ge::GENode* node = bullet->getNode()) {
            if (FieldStage* field = FieldStage::current()) {
                field->reorderObject(node, false);
            }
        }
        bullet->setDamage(m_damageMin, m_damageMax);
        bullet->setSameCamp(m_sameCamp);
        // Must stay the last use of the pointer: some kinds delete themselves inside launch, and
        // they need the ids and damage set above by then.
        bullet->launch();
    }
    return true;
}
