/*
 * Registers objects under ids in the current battle, delivers messages between them by id, and
 * gives objects with life their shared behaviour. A message is looked up and handled at once by
 * the target's onMessage; for life objects it leads on to the attack, hit and life hooks, which do
 * nothing here and are meant for subclasses. Life changes go through setLife, which updates the
 * bar and marks death before the death hooks run.
 */
#include "world/GameObj.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "world/BattleStage.h"
#include "nodes/GENode.h"
#include "world/BuffHolder.h"

#include <algorithm>
#include <string>

// The id is read before the push because it must name the slot the push fills: leave finds that
// slot as id minus m_first. This runs from the GameObj constructor, when the subclass is not built
// yet, so only the pointer is stored.
int GameObjManager::enter(GameObj* object) {
    const int id = peekNextId();
    if (id < 0) {
        GK_LOG_ERROR("The battle has used up its " + std::to_string(int64_t{1} << BattleWorld::kIndexBits) +
                         " object ids: the new object gets none",
                     "game.objects");
        return -1;
    }
    m_objects.push_back(object);
    ++m_live;
    return id;
}

// The slot is emptied, not erased, so the later objects keep their places: with m_first 1000, id
// 1003 stays slot 3. The comparison keeps an object from clearing a slot that is not its own.
void GameObjManager::leave(int id, const GameObj* object) {
    if (object != nullptr && find(id) == object) {
        m_objects[static_cast<size_t>(id - m_first)] = nullptr;
        --m_live;
    }
}

// Refused once an object has entered, since moving m_first would shift the ids of existing slots.
// The id must be one of the 2^kIndexBits values just below m_end.
bool GameObjManager::setNextIdForTest(int id) {
    if (!m_objects.empty() || id < m_end - (int64_t{1} << BattleWorld::kIndexBits) || id >= m_end) {
        return false;
    }
    m_first = id;
    return true;
}

GameObj::GameObj() : m_id(GameObjManager::getInstance()->enter(this)) {}

// The object leaves the registry of the battle it was made in, even when another battle is current by
// now; nothing when that battle has gone, also when a later battle of the same generation holds the id.
GameObj::~GameObj() {
    if (BattleWorld* world = BattleWorld::ofId(m_id)) {
        world->objects().leave(m_id, this);
    }
}

// A cast across to an interface GameObj does not derive from; null unless the actual object's
// class has both.
BuffHolder* GameObj::asBuffHolder() {
    return dynamic_cast<BuffHolder*>(this);
}

int GameObj::onMessage(const GameObjMessage*) {
    return 0;
}

int GameObj::sendMessage(int targetId, int msgId, int p1, intptr_t p2) {
    return sendMessageTo(targetId, m_id, msgId, p1, p2);
}

// The receiver runs before this returns, and the message lives on this stack frame, so a receiver
// must not keep the pointer. A result of 0 can mean a missing target as well as an unhandled
// message.
int GameObj::sendMessageTo(int targetId, int senderId, int msgId, int p1, intptr_t p2) {
    GameObj* target = GameObjManager::getInstance()->find(targetId);
    if (target == nullptr) {
        return 0;
    }
    GameObjMessage message;
    message.senderId = senderId;
    message.msgId = msgId;
    message.p1 = p1;
    message.p2 = p2;
    return target->onMessage(&message);
}

void GameObj::update(float) {}
void GameObj::clearWaypoints() {}
void GameObj::previewWaypoint(const std::vector<ge::GEPoint>&) {}
void GameObj::addWaypoint(const std::vector<ge::GEPoint>&) {}
float GameObj::getCenterOffsetX() {
    return 0.0f;
}
float GameObj::getCenterOffsetY() {
    return 0.0f;
}

LifeObj::LifeObj() {
    setRemovalFadeTime(1.5f);
}

LifeObj::~LifeObj() = default;

void LifeObj::showBarForDamage() {
    if (m_barHidesWhenIdle) {
        m_bloodBarShowTime = kBloodBarShowSeconds;
        m_bloodBar.show();
    }
}

int LifeObj::onMessage(const GameObjMessage* message) {
    switch (message->msgId) {
    // p1 is the id of the object to attack. The message counts as handled even when that target is
    // gone or dead.
    case GOMSG_ATTACK: {
        LifeObj* target = GameObjManager::getInstance()->findLife(message->p1);
        if (target != nullptr && !target->isDead()) {
            attack(target);
        }
        return 1;
    }
    // p1 is the damage. Life is not lowered here: that is left to onHit, which is empty in this
    // class.
    case GOMSG_DAMAGE: {
        // A dead attacker still counts; a sender that is not a life object hits without one.
        LifeObj* attacker = GameObjManager::getInstance()->findLife(message->senderId);
        showBarForDamage();
        onHit(attacker, message->p1);
        return 1;
    }
    // A heal of 30 at 90 of 100 ends at 100. It cannot revive, because setLife ignores the dead.
    case GOMSG_HEAL:
        showBarForDamage();
        // Widened so that a huge heal cannot overflow before the clamp.
        setLife(static_cast<int>(std::min<long long>(static_cast<long long>(m_life) + message->p1, m_lifeMax)));
        return 1;
    case GOMSG_ENTER_FIELD:
        if (!m_bornEffectShown) {
            showBornEffect();
            m_bornEffectShown = true;
        }
        return 0;
    default:
        return 0;
    }
}

// The time is tested before it is reduced, so with 0.1 left and a step of 0.2 the bar hides on the
// following update. A subclass that overrides this must call it to keep the bar hiding.
void LifeObj::update(float dt) {
    if (!m_barHidesWhenIdle) {
        return;
    }
    if (m_bloodBarShowTime <= 0.0f) {
        if (m_bloodBar.isVisible()) {
            m_bloodBar.hide();
        }
    } else {
        m_bloodBarShowTime -= dt;
    }
}

void LifeObj::onHit(LifeObj*, int) {}
void LifeObj::attack(LifeObj*) {}
void LifeObj::onDead() {}
void LifeObj::onLifeChanged() {}
void LifeObj::reservedHook(int) {}

void LifeObj::showBornEffect() {
    ge::GENode* view = getNode();
    if (m_bornEffect.empty() || view == nullptr) {
        return;
    }
    if (GK::Object* effect = GK::createObjectFromFile(m_bornEffect.c_str(), 1)) {
        effect->applyAction();
        view->addChild(effect);
    }
}

void LifeObj::applyVisible(bool visible) {
    if (ge::GENode* view = getNode()) {
        view->setVisible(visible);
    }
}

// While m_lifeMax is 0 any value clamps to 0 and kills the object, so the maximum has to be set
// first.
void LifeObj::setLife(int life) {
    life = std::max(0, std::min(life, m_lifeMax));
    if (m_dead) {
        return;
    }
    m_life = life;
    m_bloodBar.setValue(life);
    onLifeChanged();
    if (life == 0) {
        // Set ahead of the hooks, so a setLife called from within them returns early and death is
        // reported once.
        m_dead = true;
        onMarkedDead();
        onDead();
    }
}

float LifeObj::getLifePercent() const {
    return m_lifeMax > 0 ? float(std::min(m_life, m_lifeMax)) / float(m_lifeMax) * 100.0f : 0.0f;
}

// Life itself is not lowered to a smaller maximum. Only the bar and getLifePercent cut it, so 100
// life with a maximum of 80 reads as 100 percent.
void LifeObj::setLifeMax(int lifeMax) {
    m_lifeMax = std::max(lifeMax, 0);
    m_bloodBar.setMax(m_lifeMax);
    onLifeChanged();
}

// The own flag lets this setter add at most one hold however often it is called; holds taken
// elsewhere stay when it is switched off.
void LifeObj::setUntargetable(bool untargetable) {
    if (untargetable != m_ownUntargetable) {
        m_ownUntargetable = untargetable;
        if (untargetable) {
            holdUntargetable();
        } else {
            releaseUntargetable();
        }
    }
}

void LifeObj::releaseUntargetable() {
    if (m_untargetableHolds > 0) {
        --m_untargetableHolds;
    }
}

void LifeObj::setCamp(int camp) {
    if (camp == m_camp) {
        return;
    }
    // Stored before the field is told, so that refileCamp finds the new camp on the object.
    m_camp = camp;
    if (BattleStage* field = BattleStage::current()) {
        field->refileCamp(this);
    }
}

void LifeObj::setVisible(bool visible) {
    if (visible == m_visible) {
        return;
    }
    m_visible = visible;
    applyVisible(visible);
}
