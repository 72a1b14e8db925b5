#include "actions/GEActionInstant.h"

#include "nodes/GENode.h"
#include "nodes/GESprite.h"
#include "platform/GELog.h"
#include "platform/SoundEngine.h"

namespace ge {

namespace {

// A call needs an object to call the function on.
bool checkCallTarget(const char* who, GEObject* selectorTarget, bool hasFunction) {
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
    return true;
}

void GEActionInstant::step(float) {
    update(1.0f);
}

void GEActionInstant::update(float) {}

GEFiniteTimeAction* GEActionInstant::reverse() {
    return autoreleasedCopy(static_cast<GEFiniteTimeAction*>(this));
}

// ---------------------------------------------------------------------------------------------
// GEShow and GEHide

GEShow* GEShow::create() {
    GEShow* show = new GEShow();
    show->autorelease();
    return show;
}

GEObject* GEShow::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone);
}

void GEShow::update(float) {
    if (m_target) {
        m_target->setVisible(true);
    }
}

GEFiniteTimeAction* GEShow::reverse() {
    return GEHide::create();
}

GEHide* GEHide::create() {
    GEHide* hide = new GEHide();
    hide->autorelease();
    return hide;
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
    flip->initWithFlipX(flipX);
    flip->autorelease();
    return flip;
}

bool GEFlipX::initWithFlipX(bool flipX) {
    m_flipX = flipX;
    return true;
}

GEObject* GEFlipX::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone, [this](GEFlipX* copy) { copy->initWithFlipX(m_flipX); });
}

void GEFlipX::update(float) {
    if (GESprite* sprite = dynamic_cast<GESprite*>(m_target)) {
        sprite->setFlipX(m_flipX);
    }
}

GEFiniteTimeAction* GEFlipX::reverse() {
    return GEFlipX::create(!m_flipX);
}

GEFlipY* GEFlipY::create(bool flipY) {
    GEFlipY* flip = new GEFlipY();
    flip->initWithFlipY(flipY);
    flip->autorelease();
    return flip;
}

bool GEFlipY::initWithFlipY(bool flipY) {
    m_flipY = flipY;
    return true;
}

GEObject* GEFlipY::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone, [this](GEFlipY* copy) { copy->initWithFlipY(m_flipY); });
}

void GEFlipY::update(float) {
    if (GESprite* sprite = dynamic_cast<GESprite*>(m_target)) {
        sprite->setFlipY(m_flipY);
    }
}

GEFiniteTimeAction* GEFlipY::reverse() {
    return GEFlipY::create(!m_flipY);
}

// ---------------------------------------------------------------------------------------------
// GECallFunc

GECallFunc::~GECallFunc() {
    releaseSlot(m_selectorTarget);
}

GECallFunc* GECallFunc::create(GEObject* selectorTarget, SEL_CallFunc function) {
    if (!checkCallTarget("GECallFunc::create", selectorTarget, function != nullptr)) {
        return nullptr;
    }
    GECallFunc* action = new GECallFunc();
    action->initWithTarget(selectorTarget);
    action->m_callFunc = function;
    action->autorelease();
    return action;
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
    action->initWithTarget(selectorTarget, function);
    action->autorelease();
    return action;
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

void GECallFuncN::execute() {
    // Called through a local: GCC's vptr check misreads a member-pointer call on a base-class member.
    GEObject* selectorTarget = m_selectorTarget;
    if (m_callFuncN && selectorTarget) {
        (selectorTarget->*m_callFuncN)(m_target);
    }
}

GEObject* GECallFuncN::copyWithZone(GEZone* zone) {
    return copyWithBase<GECallFunc>(this, zone, [this](GECallFuncN* copy) { copy->m_callFuncN = m_callFuncN; });
}

// ---------------------------------------------------------------------------------------------
// GECallFuncND

GECallFuncND* GECallFuncND::create(GEObject* selectorTarget, SEL_CallFuncND function, void* data) {
    if (!checkCallTarget("GECallFuncND::create", selectorTarget, function != nullptr)) {
        return nullptr;
    }
    GECallFuncND* action = new GECallFuncND();
    action->initWithTarget(selectorTarget, function, data);
    action->autorelease();
    return action;
}

bool GECallFuncND::initWithTarget(GEObject* selectorTarget, SEL_CallFuncND function, void* data) {
    GECallFunc::initWithTarget(selectorTarget);
    m_callFuncND = function;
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
    return copyWithBase<GECallFuncN>(this, zone, [this](GECallFuncND* copy) {
        copy->m_callFuncND = m_callFuncND;
        copy->m_data = m_data;
    });
}

} // namespace ge
