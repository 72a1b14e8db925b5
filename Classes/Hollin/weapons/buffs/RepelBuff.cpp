/*
 * Throws a unit away from its caster by running actions on the unit's node while a freeze hold is
 * on its AI. The numbers come from a description or from a loaded buff and must be in place before
 * the start. The start takes the hold, works out direction, distance and height, and launches the
 * move and the spin side by side. The end returns the hold and hands the node's final place to the
 * unit.
 */
#include "weapons/buffs/RepelBuff.h"

#include "DescriptionReader.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionEase.h"
#include "actions/GEActionMotion.h"
#include "world/FieldStage.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

#include <algorithm>
#include <cmath>

namespace {

// How far from the edge of the 800 x 480 field a knock-back may throw a unit.
constexpr float kFieldMargin = 10.0f;

// The push along `direction` (a unit vector) from `from`, shortened so that the unit lands on the field:
// a unit thrown off it could neither be seen nor reached, and would fight on from outside the screen.
float keptOnField(const ge::GEPoint& from, const ge::GEPoint& direction, float push) {
    // Shortens the shared push along one axis. At x 780 with a step of 1 and a push of 50, 830
    // passes the limit of 790, so the push becomes 10. A step of 0 is skipped, which avoids
    // dividing by it, and a unit already past the limit gets 0.
    auto limit = [&push](float position, float step, float low, float high) {
        if (step > 0.0f && position + step * push > high) {
            push = std::max(0.0f, (high - position) / step);
        } else if (step < 0.0f && position + step * push < low) {
            push = std::max(0.0f, (low - position) / step);
        }
    };
    limit(from.x, direction.x, kFieldMargin, FieldStage::kFieldWidth - kFieldMargin);
    // Starts from the push the x axis left, so the tighter limit wins and the direction stays the
    // same.
    limit(from.y, direction.y, kFieldMargin, FieldStage::kFieldHeight - kFieldMargin);
    return push;
}

} // namespace

bool RepelBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    GK::DescriptionReader reader(*node, "initTMD");
    if (!reader.requireFloat("power", &m_power) || !reader.requireInt("rotate_angle", &m_rotateAngle) ||
        !reader.requireFloat("jump_times", &m_jumpTimes) || !reader.requireFloat("jump_height", &m_jumpHeight)) {
        return false;
    }
    reader.getBool("fly_anim", &m_flyAnim);
    return true;
}

bool RepelBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<RepelBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    // m_holding is left out: a hold is returned by the buff that took it.
    m_flyAnim = same->m_flyAnim;
    m_rotateAngle = same->m_rotateAngle;
    m_jumpHeight = same->m_jumpHeight;
    m_jumpTimes = same->m_jumpTimes;
    m_power = same->m_power;
    return true;
}

void RepelBuff::onStart() {
    Farmer* target = findUnit(m_targetId);
    Farmer* caster = findUnit(m_casterId);
    if (target == nullptr || caster == nullptr || target->isDead() || target->getAI() == nullptr) {
        return;
    }
    target->getAI()->holdFrozen();
    // Set before the node is looked at, so that onEnd returns the hold even when nothing moves.
    m_holding = true;
    ge::GENode* node = target->getNode();
    if (node == nullptr) {
        return;
    }
    const float dx = node->getPositionX() - caster->getPositionX();
    const float dy = node->getPositionY() - caster->getPositionY();
    const float length = std::hypot(dx, dy);
    // A unit exactly on the caster has no direction; the zero vector avoids a division by 0 and
    // lets it hop in place.
    const ge::GEPoint direction = length > 0.0f ? ge::GEPoint(dx / length, dy / length) : ge::GEPoint(0.0f, 0.0f);
    // The mass counts against both push and height: power 120 and mass 30 leave a push of 90,
    // while a mass above the power leaves 0.
    const float push = keptOnField(node->getPosition(), direction, std::max(0.0f, m_power - target->getMass()));
    const float height = m_jumpHeight - target->getMass();
    const ge::GEPoint by(direction.x * push, direction.y * push);
    if (height > 0.0f && m_jumpHeight > 0.0f) {
        if (m_flyAnim && target->getAvata() != nullptr) {
            target->getAvata()->currentAction = kFlyAction;
            target->getAvata()->playAnim(1);
        }
        node->runAction(ge::GEJumpBy::create(m_duration, by, height, static_cast<unsigned int>(m_jumpTimes)));
    } else if (push > 0.0f) {
        node->runAction(ge::GEEaseExponentialOut::create(ge::GEMoveBy::create(m_duration, by)));
    } else {
        // Neither lifted nor pushed: no spin either, but the freeze lasts until onEnd.
        return;
    }
    if (m_rotateAngle != 0) {
        const float angle = static_cast<float>(push > 0.0f ? -m_rotateAngle : m_rotateAngle);
        // Turns over the buff's duration, then takes 0.1 more to come back upright.
        node->runAction(ge::GESequence::createWithTwoActions(ge::GERotateBy::create(m_duration, angle),
                                                             ge::GERotateTo::create(0.1f, 0.0f)));
    }
}

void RepelBuff::onEnd() {
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr || target->getAI() == nullptr) {
        return;
    }
    if (m_holding) {
        target->getAI()->releaseFrozen();
        m_holding = false;
    }
    target->getAI()->clearJobs();
    if (ge::GENode* node = target->getNode()) {
        target->setPosition(node->getPositionX(), node->getPositionY());
    }
}
