/*
 * Two bullets that do all their work inside launch and then delete themselves, so a caller must
 * not touch them afterwards. The summoning one walks its entries and spawns units on a circle
 * around the owner or the target. The reviving one walks the ids in sight of the owner, replaces
 * matching corpses with freshly loaded units and stops when its count is used up. Both load from
 * CD text or from a node, or copy the settings of a bullet already loaded, and shots made by
 * copying start from the full count again.
 */
#include "weapons/SummonBullets.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Null for a negative id, for an id that is not found and for an object that is not a RoleObj, so
// callers need just one check.
RoleObj* findRole(int id) {
    return id >= 0 ? dynamic_cast<RoleObj*>(GameObjManager::getInstance()->find(id)) : nullptr;
}

} // namespace

// ---- SummonBullet ----

bool SummonBullet::init(GK::ObjectCD* object) {
    if (!Bullet::init(object)) {
        return false;
    }
    // The results of the getters are ignored: a missing key leaves the default, and an entry
    // without a count keeps 0 and is skipped at launch.
    for (const auto& child : object->children) {
        SummonItem item;
        child->getString("farmer", item.farmer);
        child->getInt("count", &item.count);
        child->getBool("target", &item.target);
        child->getInt("offset_radius", &item.offsetRadius);
        m_items.push_back(item);
    }
    return true;
}

bool SummonBullet::loadTMD(GK::TMD::Node* node) {
    if (!Bullet::loadTMD(node)) {
        return false;
    }
    // Children of other types are passed over, while a SummonType child that lacks one key fails
    // the whole load.
    for (const auto& child : node->getChildren()) {
        if (child->getType() != "SummonType") {
            continue;
        }
        SummonItem item;
        GK::DescriptionReader reader(*child, "loadTMD");
        if (!reader.requireString("farmer", item.farmer) || !reader.requireInt("count", &item.count) ||
            !reader.requireSwitch("target", &item.target) || !reader.requireInt("offset_radius", &item.offsetRadius)) {
            return false;
        }
        m_items.push_back(item);
    }
    return true;
}

bool SummonBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<SummonBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_items = same->m_items;
    return true;
}

void SummonBullet::launch() {
    FieldStage* field = FieldStage::current();
    for (const SummonItem& item : m_items) {
        RoleObj* target = findRole(m_targetId);
        RoleObj* owner = findRole(m_ownerId);
        // An unusable entry is skipped on its own, and the later ones still run. A missing target
        // matters only to entries centred on it; the owner is needed by all of them, because it
        // gives the camp.
        if (field == nullptr || owner == nullptr || (item.target && target == nullptr) || item.count <= 0) {
            continue;
        }
        RoleObj* centre = item.target ? target : owner;
        const float cx = centre->getPositionX();
        const float cy = centre->getPositionY();
        const int camp = owner->getCamp();
        for (int i = 0; i < item.count; ++i) {
            // A whole degree from 0 to 359 turned into radians: 90 becomes about 1.5708, which
            // puts the unit straight above the centre. Units stand on the circle itself, not
            // inside it, and an offset radius of 0 puts them all on the centre.
            const float angle = static_cast<float>(std::rand() % 360) * 6.28318f / 360.0f;
            const float radius = static_cast<float>(item.offsetRadius);
            field->spawnUnit(item.farmer, camp, cx + radius * std::cos(angle), cy + radius * std::sin(angle), -1, -1);
        }
    }
    // There is no flight to wait for, so the bullet ends here even when every entry was skipped.
    delete this;
}

// ---- ReliveBullet ----

bool ReliveBullet::init(GK::ObjectCD* object) {
    if (!Bullet::init(object)) {
        return false;
    }
    if (m_vision == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("ReliveBullet【%s】load 【bullet_vision】must exist!", m_name.c_str()),
                     "game.bullet");
        return false;
    }
    GK::DescriptionReader reader(*object, "init");
    if (!reader.requireInt("bullet_relive_cnt", &m_reliveCount)) {
        return false;
    }
    // Numbering must run on from 0: with types 0, 1 and 3 written, the search stops at 2 and type
    // 3 is not read.
    for (int i = 0;; ++i) {
        std::string type;
        if (!object->getString(GK::stringFormat("bullet_relive_type_%d", i).c_str(), type)) {
            break;
        }
        m_reliveTypes.push_back(type);
    }
    // The effect is optional, and an empty path is not resolved, because showEffect takes an empty
    // string to mean no effect.
    if (object->getString("bullet_relive_src_effect", m_srcEffect) && !m_srcEffect.empty()) {
        m_srcEffect = reader.resolvePath(m_srcEffect);
    }
    if (object->getString("bullet_relive_target_effect", m_targetEffect) && !m_targetEffect.empty()) {
        m_targetEffect = reader.resolvePath(m_targetEffect);
    }
    return true;
}

bool ReliveBullet::loadTMD(GK::TMD::Node* node) {
    if (!Bullet::loadTMD(node)) {
        return false;
    }
    if (m_vision == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("ReliveBullet【%s】load vision failed!", m_name.c_str()), "game.bullet");
    }
    GK::DescriptionReader reader(*node, "loadTMD");
    if (!reader.requireInt("cnt", &m_reliveCount) || !reader.requireString("effect", m_srcEffect) ||
        !reader.requireString("target_effect", m_targetEffect)) {
        return false;
    }
    // The type is the child's name, not a key inside it. Without such children the list stays
    // empty and launch accepts any type.
    for (const auto& child : node->getChildren()) {
        if (child->getType() == "ReliveType") {
            m_reliveTypes.push_back(child->getName());
        }
    }
    return true;
}

bool ReliveBullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<ReliveBullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_reliveCount = same->m_reliveCount;
    m_reliveTypes = same->m_reliveTypes;
    m_srcEffect = same->m_srcEffect;
    m_targetEffect = same->m_targetEffect;
    return true;
}

// An effect that is not set or does not load is skipped quietly; the revival itself does not
// depend on it.
void ReliveBullet::showEffect(const std::string& file, ge::GENode* node) {
    if (file.empty() || node == nullptr) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(file.c_str(), 0);
    if (effect == nullptr) {
        return;
    }
    effect->applyAction();
    node->addChild(effect, static_cast<int>(node->getChildrenCount()));
}

void ReliveBullet::launch() {
    LifeObj* owner = findLife(m_ownerId);
    FieldStage* field = FieldStage::current();
    if (owner == nullptr || m_reliveCount < 1 || field == nullptr) {
        delete this;
        return;
    }
    const int camp = owner->getCamp();
    int cell = -1;
    FieldStage::cellIndexOf(owner->getPositionX(), owner->getPositionY(), &cell);
    // The list is ours: new units are filed into the grid as they come.
    const std::shared_ptr<const std::vector<int>> ids = FieldStage::idsInSight(cell, m_vision, m_ownerId);
    int revived = 0;
    for (int id : *ids) {
        if (m_reliveCount < 1) {
            break;
        }
        auto* dead = GameObjManager::getInstance()->findFarmer(id);
        // A corpse already taken (by another relive this frame) waits in the removal queue.
        if (dead == nullptr || !dead->isDead() || dead->getCamp() != camp || field->isRemovalQueued(dead)) {
            continue;
        }
        // Type names are compared exactly, and an empty list lets every type through.
        if (!m_reliveTypes.empty() &&
            std::find(m_reliveTypes.begin(), m_reliveTypes.end(), dead->getTypeName()) == m_reliveTypes.end()) {
            continue;
        }
        // The corpse is not woken up: a new unit is loaded from its description and takes over its
        // position before joining the field. The corpse is removed in either case, so a failed
        // load uses it up without lowering the count.
        auto* unit = new Farmer(camp);
        const bool loaded = unit->loadFile(dead->getDescriptionPath());
        if (loaded) {
            unit->setPosition(dead->getPositionX(), dead->getPositionY());
            field->addObject(unit);
        } else {
            // It was never added to the field, so it is still ours to delete.
            delete unit;
        }
        // The corpse leaves at the end of the frame: only the updating object may go at once.
        field->removeObject(dead, true, false);
        if (!loaded) {
            // Nothing came back: no effect, and it does not count.
            continue;
        }
        showEffect(m_targetEffect, unit->getNode());
        // With a count of 2 and three matching corpses, two come back and the third is left lying
        // for a later bullet.
        --m_reliveCount;
        ++revived;
    }
    // Shown once on the owner, however many units came back, and not at all when none did.
    if (revived > 0) {
        showEffect(m_srcEffect, owner->getNode());
    }
    delete this;
}
