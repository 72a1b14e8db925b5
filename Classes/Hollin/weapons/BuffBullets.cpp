/*
 * Bullets that carry a buff and no damage of their own. The weapon's loaded bullet reads the
 * description through init or loadTMD, and each shot takes those values through copyLoaded. The
 * launch then picks the receivers, passes each id to the base checkBuff, which makes the roll, and
 * ends with the bullet deleting itself. The owner and target ids must therefore be set before the
 * launch, and the bullet must not be touched after it.
 */
#include "weapons/BuffBullets.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "weapons/LoadedCopy.h"

#include <memory>
#include <vector>

// ---- SINGLETON_BUFF_Bullet ----

bool SINGLETON_BUFF_Bullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && GK::DescriptionReader(*object, "init").requireBool("target_is_me", &m_targetIsMe);
}

bool SINGLETON_BUFF_Bullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) &&
           GK::DescriptionReader(*node, "loadTMD").requireSwitch("target_is_me", &m_targetIsMe);
}

bool SINGLETON_BUFF_Bullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<SINGLETON_BUFF_Bullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_targetIsMe = same->m_targetIsMe;
    return true;
}

void SINGLETON_BUFF_Bullet::launch() {
    const int id = m_targetIsMe ? m_ownerId : m_targetId;
    if (findLife(id) != nullptr) {
        checkBuff(id);
    }
    // Reached with or without a receiver, so the bullet is freed on both paths; it must have been
    // made with new.
    delete this;
}

// ---- AOE_BUFF_Bullet ----

bool AOE_BUFF_Bullet::loadArea(const GK::DescriptionReader& reader) {
    const bool cd = reader.isCD();
    std::string image;
    if (!reader.requireString(cd ? "aoe" : "vision", image)) {
        return false;
    }
    if (cd) {
        if (!reader.requireBool("aoe_camp", &m_sameCampOnly) || !reader.requireBool("exclude_me", &m_excludeMe)) {
            return false;
        }
        // Only a CD path is resolved against its description; a node's path is loaded as written.
        image = reader.resolvePath(image);
    } else if (!reader.requireSwitch("same_camp", &m_sameCampOnly) ||
               !reader.requireSwitch("exclude_me", &m_excludeMe)) {
        return false;
    }
    return m_areaMask.loadFromImage(image);
}

bool AOE_BUFF_Bullet::init(GK::ObjectCD* object) {
    return Bullet::init(object) && loadArea(GK::DescriptionReader(*object, "init"));
}

bool AOE_BUFF_Bullet::loadTMD(GK::TMD::Node* node) {
    return Bullet::loadTMD(node) && loadArea(GK::DescriptionReader(*node, "loadTMD"));
}

bool AOE_BUFF_Bullet::copyLoaded(const Bullet& loaded) {
    const auto* same = loadedAs<AOE_BUFF_Bullet>(loaded);
    if (same == nullptr || !Bullet::copyLoaded(loaded)) {
        return false;
    }
    m_areaMask = same->m_areaMask;
    m_excludeMe = same->m_excludeMe;
    m_sameCampOnly = same->m_sameCampOnly;
    return true;
}

void AOE_BUFF_Bullet::launch() {
    LifeObj* owner = findLife(m_ownerId);
    if (owner != nullptr) {
        // Read once before the loop, so the owner's pointer is not needed while buffs are being
        // handed out.
        const int camp = owner->getCamp();
        int cell = -1;
        FieldStage::cellIndexOf(owner->getPositionX(), owner->getPositionY(), &cell);
        // The list is ours: a buff may query the grid again.
        const std::shared_ptr<const std::vector<int>> ids =
            FieldStage::idsInSight(cell, &m_areaMask, m_excludeMe ? m_ownerId : -1);
        for (int id : *ids) {
            LifeObj* unit = findLife(id);
            // Each id is looked up again because an earlier buff may have changed the field.
            // Comparing the two booleans covers both modes: for an owner of camp 1, a unit of camp
            // 2 gives false, which passes only when m_sameCampOnly is false.
            if (unit != nullptr && !unit->isDead() && (unit->getCamp() == camp) == m_sameCampOnly) {
                checkBuff(id);
            }
        }
    }
    delete this;
}
