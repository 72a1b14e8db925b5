/*
 * Performs actions that take no time: showing, hiding or flipping the target, or calling a member
 * function on some object. Their effect lies in update, which ignores its time argument, so a step
 * of whatever length performs the action once in full. The node they work on is the target set at
 * the start, while a call action also retains the separate object it calls. Reversing gives the
 * opposite action where there is one, and otherwise a plain copy.
 */
#include "actions/GEActionInstant.h"

#include "base/GELog.h"
#include "nodes/GENode.h"
#include "nodes/GESprite.h"
#include "platform/SoundEngine.h"

namespace ge {

namespace {

// A call needs an object to call the function on.
bool checkCallTarget(const char* who, GEObject* selectorTarget, bool hasFunction) {
    // A missing function passes the check: the action is created and does nothing when it runs.
    // Only a function without an object is refused, and create then returns null before allocating
    // anything.
    if (hasFunction && !selectorTarget) {
        GELog("%s: a function without an object to call it on", who);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GEActionInstant

GEActionInstant::GEActionInstant() = default;

GEObject* GEActionInstant::copyWithZone(GEZone* zone) {
    return copyWithBase<GEFiniteTimeAction>(this, zone);
}

bool GEActionInstant::isDone() {
    // True from the beginning, even before the effect has happened, so whoever runs the action
    // must step or update it before asking.
    return true;
}

void GEActionInstant::step(float) {
    // The elapsed time is dropped and the end time 1 passed instead; calling step twice performs
    // the action twice.
    update(1.0f);
}

void GEActionInstant::update(float) {}

GEFiniteTimeAction* GEActionInstant::reverse() {
    // The default for actions without an opposite: a call action in a reversed sequence still
    // makes its call. The copy lets the original and its reverse run independently.
    return autoreleasedCopy(static_cast<GEFiniteTimeAction*>(this));
}

// ---------------------------------------------------------------------------------------------
// GEShow and GEHide

GEShow* GEShow::create() {
    return createAutoreleased<GEShow>();
}

GEObject* GEShow::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone);
}

void GEShow::update(float) {
    // Without a target, that is before the action has been started on a node, nothing happens.
    if (m_target) {
        m_target->setVisible(true);
    }
}

GEFiniteTimeAction* GEShow::reverse() {
    // The reverse hides the node whatever its visibility was before; the earlier state is not
    // recorded.
    return GEHide::create();
}

GEHide* GEHide::create() {
    return createAutoreleased<GEHide>();
}

GEObject* GEHide::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone);
}

void GEHide::update(float) {
    if (m_target) {
        m_target->setVisible(false);
    }
}

GEFiniteTimeAction* GEHide::reverse() {
    return GEShow::create();
}

// ---------------------------------------------------------------------------------------------
// GEFlipX and GEFlipY

GEFlipX* GEFlipX::create(bool flipX) {
    GEFlipX* flip = new GEFlipX();
    return finishCreate(flip, flip->initWithFlipX(flipX));
}

bool GEFlipX::initWithFlipX(bool flipX) {
    m_flipX = flipX;
    return true;
}

GEObject* GEFlipX::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone, [this](GEFlipX* copy) { copy->initWithFlipX(m_flipX); });
}

void GEFlipX::update(float) {
    // asSprite gives null for a node that is not a sprite, and the action then has no effect on
    // it.
    if (GESprite* sprite = (m_target ? m_target->asSprite() : nullptr)) {
        sprite->setFlipX(m_flipX);
    }
}

GEFiniteTimeAction* GEFlipX::reverse() {
    // The reverse sets the opposite flag and does not restore the old one: after create(true) on a
    // sprite that was already flipped, the reverse still leaves it unflipped.
    return GEFlipX::create(!m_flipX);
}

GEFlipY* GEFlipY::create(bool flipY) {
    GEFlipY* flip = new GEFlipY();
    return finishCreate(flip, flip->initWithFlipY(flipY));
}

bool GEFlipY::initWithFlipY(bool flipY) {
    m_flipY = flipY;
    return true;
}

GEObject* GEFlipY::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone, [this](GEFlipY* copy) { copy->initWithFlipY(m_flipY); });
}

void GEFlipY::update(float) {
    if (GESprite* sprite = (m_target ? m_target->asSprite() : nullptr)) {
        sprite->setFlipY(m_flipY);
    }
}

GEFiniteTimeAction* GEFlipY::reverse() {
    // As for the horizontal flip, this is the opposite value, not the sprite's earlier one.
    return GEFlipY::create(!m_flipY);
}

// ---------------------------------------------------------------------------------------------
// GECallFunc

GECallFunc::~GECallFunc() {
    // Balances the retain in initWithTarget. Until then the object called cannot go away, even if
    // its other owners have released it.
    releaseSlot(m_selectorTarget);
}

GECallFunc* GECallFunc::create(GEObject* selectorTarget, SEL_CallFunc function) {
    if (!checkCallTarget("GECallFunc::create", selectorTarget, function != nullptr)) {
        return nullptr;
    }
    GECallFunc* action = new GECallFunc();
    // Set directly because initWithTarget takes only the object.
    action->m_callFunc = function;
    return finishCreate(action, action->initWithTarget(selectorTarget));
}

bool GECallFunc::initWithTarget(GEObject* selectorTarget) {
    retainInto(m_selectorTarget, selectorTarget);
    return true;
}

void GECallFunc::execute() {
    if (m_callFunc && m_selectorTarget) {
        (m_selectorTarget->*m_callFunc)();
    }
}

GEObject* GECallFunc::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone, [this](GECallFunc* copy) {
        // The copy calls the same object, not a copy of it, and holds its own retain on it.
        copy->initWithTarget(m_selectorTarget);
        copy->m_callFunc = m_callFunc;
    });
}

void GECallFunc::update(float) {
    execute();
}

// ---------------------------------------------------------------------------------------------
// GECallFuncN

GECallFuncN* GECallFuncN::create(GEObject* selectorTarget, SEL_CallFuncN function) {
    if (!checkCallTarget("GECallFuncN::create", selectorTarget, function != nullptr)) {
        return nullptr;
    }
    GECallFuncN* action = new GECallFuncN();
    return finishCreate(action, action->initWithTarget(selectorTarget, function));
}

unsigned int GECallFuncN::getClassTypeInfo() {
    static const unsigned int id = audio::typeNameHash("N2ge10GECallFuncE");
    return id;
}

bool GECallFuncN::initWithTarget(GEObject* selectorTarget, SEL_CallFuncN function) {
    GECallFunc::initWithTarget(selectorTarget);
    m_callFuncN = function;
    return true;
}

// Passes the node the action runs on, which may be another object than the one called. The base
// execute is not run, so m_callFunc plays no part here.
void GECallFuncN::execute() {
    // Called through a local: GCC's vptr check misreads a member-pointer call on a base-class member.
    GEObject* selectorTarget = m_selectorTarget;
    if (m_callFuncN && selectorTarget) {
        (selectorTarget->*m_callFuncN)(m_target);
    }
}

GEObject* GECallFuncN::copyWithZone(GEZone* zone) {
    // The base copy brings over the object to call, so only this class's function pointer is
    // added.
    return copyWithBase<GECallFunc>(this, zone, [this](GECallFuncN* copy) { copy->m_callFuncN = m_callFuncN; });
}

// ---------------------------------------------------------------------------------------------
// GECallFuncND

GECallFuncND* GECallFuncND::create(GEObject* selectorTarget, SEL_CallFuncND function, void* data) {
    if (!checkCallTarget("GECallFuncND::create", selectorTarget, function != nullptr)) {
        return nullptr;
    }
    GECallFuncND* action = new GECallFuncND();
    return finishCreate(action, action->initWithTarget(selectorTarget, function, data));
}

bool GECallFuncND::initWithTarget(GEObject* selectorTarget, SEL_CallFuncND function, void* data) {
    GECallFunc::initWithTarget(selectorTarget);
    m_callFuncND = function;
    // The pointer is stored as it is and cannot be retained, so the caller must keep the data
    // valid until the last call by this action or by its copies.
    m_data = data;
    return true;
}

void GECallFuncND::execute() {
    GEObject* selectorTarget = m_selectorTarget;
    if (m_callFuncND && selectorTarget) {
        (selectorTarget->*m_callFuncND)(m_target, m_data);
    }
}

GEObject* GECallFuncND::copyWithZone(GEZone* zone) {
    // Each level of the class chain copies its own fields: the object comes from GECallFunc, the
    // function and data from here. The data pointer is shared, not duplicated.
    return copyWithBase<GECallFuncN>(this, zone, [this](GECallFuncND* copy) {
        copy->m_callFuncND = m_callFuncND;
        copy->m_data = m_data;
    });
}

} // namespace ge
