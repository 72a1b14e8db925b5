/*
 * Carries out the library's own action kinds while they run. Each create hands out an autoreleased
 * action, and the work happens in update, where t is the progress from 0 to 1; the instant kinds
 * ignore it. Most updates first ask whether the target is a description object and otherwise treat
 * it as a plain engine node or do nothing. Kinds that address objects by name resolve them at
 * update time, through the target's namespace, the owner's or both, so the named object need not
 * exist when the action is built.
 */
#include "ActionKinds.h"

#include "Particle.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "nodes/GEAnimation.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "particles/GEParticleSystemQuad.h"

namespace GK {

namespace {

// The caller gets no ownership: an action that is neither retained nor run goes away with the
// autorelease pool.
template <class T> T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// The object registered under `name` in the namespace of `scope`; null when either is missing.
Object* findInScope(const Object* scope, const std::string& name) {
    // Callers can pass a null scope and treat it just like a name that was not found.
    return scope ? scope->findObjectByName(name, 1) : nullptr;
}

// A flip of a description object's whole tree, or of an engine sprite.
template <void (Object::*FlipObject)(bool), void (ge::GESprite::*FlipSprite)(bool)>
void flipTarget(ge::GENode* target, bool flip) {
    if (Object* object = Object::fromNode(target)) {
        (object->*FlipObject)(flip);
    } else if (auto* sprite = target->asSprite()) {
        (sprite->*FlipSprite)(flip);
    }
}

// A fade's opacity: the computed value truncated toward zero, its low eight bits handed on, to a
// description object's whole tree or to an engine sprite.
void applyFadeOpacity(ge::GENode* target, float value) {
    // The mask wraps and does not clamp: 127.5 becomes 127, while 382 becomes 126.
    const auto opacity = static_cast<unsigned char>(truncateToInt(value) & 0xff);
    if (Object* object = Object::fromNode(target)) {
        object->setOpacityRecursive(opacity);
    } else if (auto* sprite = target->asSprite()) {
        sprite->setOpacity(opacity);
    }
}

// The fades' start opacity and change from fractions of full opacity, truncated toward zero.
void fadeRange(float from, float to, int* start, int* change) {
    *start = truncateToInt(static_cast<double>(from) * 255.0);
    *change = truncateToInt((static_cast<double>(to) - static_cast<double>(from)) * 255.0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GKObjRef

Action::GKObjRef::~GKObjRef() {
    if (m_owner) {
        m_owner->release();
    }
}

// The new owner is retained before the old one is released. In the other order, setting the same
// owner again could destroy it in between. Null drops the reference.
void Action::GKObjRef::setOwner(Object* owner) {
    if (owner) {
        owner->retain();
    }
    if (m_owner) {
        m_owner->release();
    }
    m_owner = owner;
}

// ---------------------------------------------------------------------------------------------
// Flips

Action::FlipX* Action::FlipX::create(bool flip) {
    FlipX* action = new FlipX();
    action->initWithFlipX(flip);
    return autoreleased(action);
}

void Action::FlipX::update(float) {
    // The stored state is applied as it is, so a repeated update changes nothing further.
    flipTarget<&Object::setFlipX, &ge::GESprite::setFlipX>(m_target, m_flipX);
}

Action::FlipY* Action::FlipY::create(bool flip) {
    FlipY* action = new FlipY();
    action->initWithFlipY(flip);
    return autoreleased(action);
}

void Action::FlipY::update(float) {
    flipTarget<&Object::setFlipY, &ge::GESprite::setFlipY>(m_target, m_flipY);
}

// ---------------------------------------------------------------------------------------------
// Fades

Action::FadeIn* Action::FadeIn::create(float duration, float from, float to) {
    FadeIn* action = new FadeIn();
    action->initWithDuration(duration);
    // Start and change are truncated separately, so the end can fall one step short: 0.25 to 0.75
    // gives start 63 and change 127, which ends at 190, although 0.75 of 255 truncates to 191.
    fadeRange(from, to, &action->m_startOpacity, &action->m_opacityChange);
    return autoreleased(action);
}

void Action::FadeIn::update(float t) {
    // Runs from the start value up by the change: with 0 and 255, t = 0.5 gives 127.5, applied as
    // 127.
    applyFadeOpacity(m_target, static_cast<float>(m_startOpacity) + static_cast<float>(m_opacityChange) * t);
}

Action::FadeOut* Action::FadeOut::create(float duration, float from, float to) {
    FadeOut* action = new FadeOut();
    action->initWithDuration(duration);
    fadeRange(from, to, &action->m_startOpacity, &action->m_opacityChange);
    return autoreleased(action);
}

void Action::FadeOut::update(float t) {
    // The same range in reverse: with start 0 and change 255, t = 0 gives 255, t = 0.25 gives 191
    // and t = 1 gives 0. A range of 0.25 to 0.75 thus fades from 190 down to 63.
    applyFadeOpacity(m_target, static_cast<float>(m_startOpacity) + static_cast<float>(m_opacityChange) * (1.0f - t));
}

// ---------------------------------------------------------------------------------------------
// Event

Action::Event* Action::Event::create(int senderId, const EventData& event) {
    Event* action = new Event();
    action->m_senderId = senderId;
    action->m_event = event;
    return autoreleased(action);
}

void Action::Event::update(float) {
    dispatchEvent(m_senderId, m_event);
}

// ---------------------------------------------------------------------------------------------
// Trigger

Action::Trigger* Action::Trigger::create(const std::string& objectName, const std::string& triggerName) {
    Trigger* action = new Trigger();
    action->m_objectName = objectName;
    action->m_triggerName = triggerName;
    return autoreleased(action);
}

// The owner's namespace is used just when the target is no description object. If the target is
// one and the name is missing from its namespace, the owner is not tried and nothing fires.
void Action::Trigger::update(float) {
    Object* scope = Object::fromNode(m_target);
    if (!scope) {
        scope = m_owner;
    }
    if (Object* found = findInScope(scope, m_objectName)) {
        Object::callTrigger(found->getObjectId(), m_triggerName);
    }
}

// ---------------------------------------------------------------------------------------------
// Remove and Visible: the node it runs on, or a name looked up in its namespace, then the owner's.

namespace {

// Calls act at most once. An empty name means the target itself. For a name such as "door", the
// target's namespace is searched first and the owner's second, so an object near the target hides
// one of the same name near the owner. A name found in neither is silently ignored.
template <typename Act> void actOnNamedOrTarget(ge::GENode* target, Object* owner, const std::string& name, Act act) {
    if (name.empty() && target) {
        act(target);
        return;
    }
    if (Object* object = Object::fromNode(target)) {
        if (Object* found = findInScope(object, name)) {
            act(found);
            return;
        }
    }
    if (Object* found = findInScope(owner, name)) {
        act(found);
    }
}

} // namespace

Action::Remove* Action::Remove::create(const std::string& targetName) {
    Remove* action = new Remove();
    action->m_targetName = targetName;
    return autoreleased(action);
}

Action::Remove* Action::Remove::createWithNode(ge::GENode* node) {
    Remove* action = create("");
    // The target is set by hand and the name is empty, so update removes this very node without
    // any lookup.
    action->setTarget(node);
    return action;
}

void Action::Remove::update(float) {
    actOnNamedOrTarget(m_target, m_owner, m_targetName,
                       [](ge::GENode* node) { node->removeFromParentAndCleanup(true); });
}

Action::Visible* Action::Visible::create(bool visible, const std::string& targetName) {
    Visible* action = new Visible();
    action->m_visible = visible;
    action->m_targetName = targetName;
    return autoreleased(action);
}

void Action::Visible::update(float) {
    // A local copy lets the lambda capture the value alone and not the whole action.
    const bool visible = m_visible;
    actOnNamedOrTarget(m_target, m_owner, m_targetName, [visible](ge::GENode* node) { node->setVisible(visible); });
}

// ---------------------------------------------------------------------------------------------
// Stop

Action::Stop* Action::Stop::create(const std::string& targetName) {
    Stop* action = new Stop();
    action->m_targetName = targetName;
    return autoreleased(action);
}

void Action::Stop::update(float) {
    // A name is looked up in the owner's namespace alone, unlike in Remove and Visible, which try
    // the target's first. Without a name, a target that is no description object is left
    // untouched.
    Object* object = m_targetName.empty() ? Object::fromNode(m_target) : findInScope(m_owner, m_targetName);
    if (object) {
        object->stopAllActionsRecursive();
    }
}

// ---------------------------------------------------------------------------------------------
// Modify

Action::Modify* Action::Modify::create(const std::string& targetName) {
    Modify* action = new Modify();
    action->m_targetName = targetName;
    return autoreleased(action);
}

void Action::Modify::selectPosition(float x, float y) {
    // The flag tells a chosen (0, 0) from a position that was never selected, which update must
    // leave alone. Rotation and scale have flags for the same reason.
    m_changePosition = true;
    m_x = x;
    m_y = y;
}

void Action::Modify::selectRotation(float angle) {
    m_changeRotation = true;
    m_angle = angle;
}

void Action::Modify::selectScale(float scaleX, float scaleY) {
    m_changeScale = true;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void Action::Modify::update(float) {
    // Having an owner selects the lookup by name, which buildModify arranges by setting one just
    // for a named target. If the name is not found, the target is not used instead and nothing
    // changes.
    Object* object = m_owner ? findInScope(m_owner, m_targetName) : Object::fromNode(m_target);
    if (!object) {
        return;
    }
    if (m_changePosition) {
        object->setPosition(m_x, m_y);
    }
    if (m_changeRotation) {
        object->setRotation(m_angle);
    }
    if (m_changeScale) {
        object->setScaleX(m_scaleX);
        object->setScaleY(m_scaleY);
    }
}

// ---------------------------------------------------------------------------------------------
// Sprite animations

Action::SpriteClearAnimation* Action::SpriteClearAnimation::create() {
    return autoreleased(new SpriteClearAnimation());
}

void Action::SpriteClearAnimation::update(float) {
    // Targets that are no Sprite are ignored. For a Sprite, the core sprite is created anew after
    // the cleanup, which replaces whatever frame the animation last showed.
    if (Sprite* sprite = dynamic_cast<Sprite*>(m_target)) {
        sprite->cleanup();
        sprite->createCoreSprite();
    }
}

Action::SpriteAnimate* Action::SpriteAnimate::create(ge::GEAnimation* animation) {
    SpriteAnimate* action = new SpriteAnimate();
    // Initialising from an animation reports a result, unlike the setup in the creates above, so
    // it is passed to finishCreate along with the action.
    return ge::finishCreate(action, action->initWithAnimation(animation));
}

void Action::SpriteAnimate::update(float t) {
    Sprite* sprite = dynamic_cast<Sprite*>(m_target);
    // Fetched on each update and not stored, because the core sprite can be created anew while the
    // animation runs.
    ge::GESprite* core = sprite ? sprite->getCoreSprite() : nullptr;
    if (!core) {
        return;
    }
    // A null frame means that nothing new is due at this t, and the frame already shown stays.
    if (ge::GEAnimationFrame* frame = nextFrameDue(t)) {
        core->setDisplayFrame(frame->getSpriteFrame());
    }
}

Action::ParticleAnimate* Action::ParticleAnimate::create(ge::GEAnimation* animation) {
    ParticleAnimate* action = new ParticleAnimate();
    return ge::finishCreate(action, action->initWithAnimation(animation));
}

void Action::ParticleAnimate::update(float t) {
    ge::GEAnimationFrame* frame = nextFrameDue(t);
    auto* particle = dynamic_cast<Particle*>(m_target);
    // Batched particles keep their texture; this animation changes just systems that are not
    // batched.
    if (frame == nullptr || particle == nullptr || particle->isBatch()) {
        return;
    }
    ge::GEParticleSystemQuad* system = particle->getParticleSystem();
    ge::GESpriteFrame* spriteFrame = frame->getSpriteFrame();
    ge::GETexture2D* texture = spriteFrame != nullptr ? spriteFrame->getTexture() : nullptr;
    if (system != nullptr && texture != nullptr) {
        // The frame's rectangle goes along with the texture, so frames that share one large
        // texture each show their own part.
        system->setTextureWithRect(texture, spriteFrame->getRect());
    }
}

} // namespace GK
