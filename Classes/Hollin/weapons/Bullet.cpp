/*
 * The part all bullets share: reading the described values, copying them to each shot, and the
 * path of a hit. A kind's launch calls tryHit for one object or hitArea for a mask's cells; these
 * ask canHit, and hit then sends the damage message and calls checkBuff, which may attach a copy
 * of the loaded buff. Bullets keep ids, not pointers, for owner and target, and look them up when
 * needed, since either may be gone before an arrow lands.
 */
#include "weapons/Bullet.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "world/BuffHolder.h"
#include "world/GameObj.h"
#include "world/VisionMask.h"
#include "nodes/GENode.h"
#include "units/Buff.h"
#include "weapons/BuffKinds.h"
#include "units/Weapon.h"

#include <cstdlib>
#include <memory>
#include <vector>

LifeObj* Bullet::findLife(int id) {
    return GameObjManager::getInstance()->findLife(id);
}

// The owner must not be null; callers check findLife first.
ge::GEPoint Bullet::firePoint(LifeObj* owner) {
    return ge::GEPoint(owner->getPositionX() + owner->getWeaponOffsetX(),
                       owner->getPositionY() + owner->getWeaponOffsetY());
}

ge::GEPoint Bullet::aimPoint(LifeObj* target) {
    return ge::GEPoint(target->getPositionX() + target->getHeadShootOffsetX(),
                       target->getPositionY() + target->getHeadShootOffsetY());
}

ge::GEPoint Bullet::wholeAimPoint(LifeObj* target) {
    const ge::GEPoint aim = aimPoint(target);
    // The cast drops the fraction towards zero: 12.9 becomes 12 and -3.7 becomes -3.
    return ge::GEPoint(static_cast<float>(static_cast<int>(aim.x)), static_cast<float>(static_cast<int>(aim.y)));
}

void Bullet::releaseFlyer(ge::GENode* node) {
    // The cleanup must come before the release, which may destroy the node. A node that has a
    // parent or is running is left to its scene.
    if (node->getParent() == nullptr && !node->isRunning()) {
        node->cleanup();
    }
    node->release();
}

Bullet::~Bullet() = default;

bool Bullet::init(GK::ObjectCD* object) {
    if (object == nullptr) {
        return false;
    }
    countWeaponDescriptionLoad();
    m_name = object->file;
    object->getInt("buff_ratio", &m_buffRatio);
    object->getString("buff_file", m_buffFile);
    object->getBool("multi_hurt", &m_multiHurt);
    object->getString("vision", m_visionName);
    if (!m_visionName.empty()) {
        std::string resolved;
        GK::ObjectCD::resolvePath(resolved, object, m_visionName);
        m_vision = VisionMgr::getInstance()->getVision(resolved);
        // The second key is tried only when the first mask fails. If both fail the bullet still
        // loads, with a null mask and a log line.
        if (m_vision == nullptr) {
            object->getString("bullet_vision", m_visionName);
            GK::ObjectCD::resolvePath(resolved, object, m_visionName);
            m_vision = VisionMgr::getInstance()->getVision(resolved);
            if (m_vision == nullptr) {
                GK_LOG_INFO(
                    GK::stringFormat("bullet【%s】load vision %s failed!", object->file.c_str(), resolved.c_str()),
                    "game.bullet");
            }
        }
    }
    return true;
}

bool Bullet::loadTMD(GK::TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    countWeaponDescriptionLoad();
    const GK::TMD::Describe* owner = node->getOwner();
    m_name = owner != nullptr ? owner->getDirectory() + "//" + owner->getFileName() : "//";
    GK::DescriptionReader reader(*node, "loadTMD");
    if (!reader.requireInt("buff_ratio", &m_buffRatio) || !reader.requireSwitch("multi_hurt", &m_multiHurt)) {
        return false;
    }
    if (!node->getChildren().empty()) {
        // The bullet keeps its own clone, so the buff's description can outlive the node it was
        // read from. A buff the factory refuses leaves m_buff null without failing the load;
        // checkBuff then logs an error each time a roll succeeds.
        GK::TMD::Node* buffNode = GK::TMD::Node::clone(node->getChildren().front().get());
        m_buffNode.reset(buffNode);
        m_buff.reset(createBuffByName(buffNode));
    }
    reader.getString("vision", m_visionName);
    if (!m_visionName.empty()) {
        m_vision = VisionMgr::getInstance()->getVision(m_visionName);
        if (m_vision == nullptr) {
            GK_LOG_INFO(GK::stringFormat("bullet【%s】load vision failed!", m_name.c_str()), "game.bullet");
        }
    }
    return true;
}

// The buff and its node are shared with the loaded bullet, not duplicated. Damage range, camp and
// flying rules, ids and slot are not described values, so they must be set on each shot
// separately.
bool Bullet::copyLoaded(const Bullet& loaded) {
    m_multiHurt = loaded.m_multiHurt;
    m_visionName = loaded.m_visionName;
    m_vision = loaded.m_vision;
    m_buffRatio = loaded.m_buffRatio;
    m_buffFile = loaded.m_buffFile;
    m_buffNode = loaded.m_buffNode;
    m_buff = loaded.m_buff;
    m_name = loaded.m_name;
    return true;
}

void Bullet::preloadBuff() {
    if (m_buff != nullptr) {
        m_buff->preload();
    }
}

bool Bullet::canHitId(int id) {
    return id >= 0 && canHit(findLife(id));
}

bool Bullet::canHit(LifeObj* target) {
    if (target == nullptr || target->isDead()) {
        return false;
    }
    LifeObj* owner = findLife(m_ownerId);
    // With the owner gone its camp is unknown, so this test is skipped and the shot can still
    // land.
    if (owner != nullptr && owner->getCamp() == target->getCamp() && !m_sameCamp) {
        return false;
    }
    // Only buff holders can be flying; any other object that got this far can be hit.
    if (auto* unit = target->asBuffHolder()) {
        if (unit->isFlying()) {
            return m_attackFly;
        }
    }
    return true;
}

int Bullet::rollDamage() {
    if (m_damageMax <= m_damageMin) {
        return m_damageMin;
    }
    // With a range of 10 to 15 the remainder is 0 to 4, giving 10 to 14. The early return above
    // also keeps the divisor from being zero.
    return m_damageMin + std::rand() % (m_damageMax - m_damageMin);
}

void Bullet::hit(int id) {
    if (id < 0) {
        return;
    }
    GameObj::sendMessageTo(id, m_ownerId, GOMSG_DAMAGE, rollDamage(), 0);
    // Passes the id, not a pointer, so the unit is looked up afresh after the damage message.
    checkBuff(id);
}

bool Bullet::tryHit(int id) {
    LifeObj* target = findLife(id);
    if (target == nullptr || !canHit(target)) {
        return false;
    }
    hit(target->getId());
    return true;
}

bool Bullet::hitArea(const ge::GEPoint& point) {
    int cell = -1;
    FieldStage::cellIndexOf(point.x, point.y, &cell);
    // The list is ours: hits may query the grid again.
    const std::shared_ptr<const std::vector<int>> ids = FieldStage::idsInSight(cell, m_vision, m_ownerId);
    bool hitAny = false;
    for (int id : *ids) {
        if (tryHit(id)) {
            hitAny = true;
        }
    }
    return hitAny;
}

void Bullet::checkBuff(int id) {
    // Leaving early for a ratio below 1 also covers the default of -1.
    if (m_buffNode == nullptr || m_buffRatio < 1) {
        return;
    }
    GameObj* object = GameObjManager::getInstance()->find(id);
    BuffHolder* unit = object != nullptr ? object->asBuffHolder() : nullptr;
    if (unit == nullptr) {
        return;
    }
    // The roll runs from 1 to 100 and passes when it is not above the ratio: a ratio of 30 passes
    // on 1 to 30, and 100 always passes.
    const int roll = std::rand() % 100 + 1;
    if (m_buffRatio < roll) {
        return;
    }
    // Each receiver gets its own copy, because the loaded buff is shared by every bullet made from
    // the same description.
    Buff* buff = m_buff != nullptr ? createBuffLike(*m_buff) : nullptr;
    if (buff == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("check buff create buff %s failed!", m_buffFile.c_str()), "Debug.Bullet");
        return;
    }
    // Slot, caster and target are filled in before addBuff, which hands the buff over to the unit;
    // it must not be used here afterwards.
    buff->setWeaponSlotIndex(m_slotIndex);
    buff->setCasterId(m_ownerId);
    buff->setTargetId(id);
    unit->addBuff(buff);
}
