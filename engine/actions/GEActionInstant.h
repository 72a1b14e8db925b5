#pragma once
// Actions that do their work at once, in their first step: show or hide a node, flip a sprite, or
// call a member function (GECallFunc, GECallFuncN, GECallFuncND). Run alone they act in the frame after runAction;
// inside a sequence, when the sequence reaches them. create functions return autoreleased actions; a
// call-function action retains the object it calls.

#include "nodes/GEAction.h"

namespace ge {

// The member-function pointers the call-function actions take, from a method of any GEObject class.
#define callfunc_selector(_SELECTOR) (static_cast<ge::SEL_CallFunc>(&_SELECTOR))
#define callfuncN_selector(_SELECTOR) (static_cast<ge::SEL_CallFuncN>(&_SELECTOR))
#define callfuncND_selector(_SELECTOR) (static_cast<ge::SEL_CallFuncND>(&_SELECTOR))

// An action of no duration: every step is update(1), and it is done at once. Classes deriving from it
// replace `update`; their copies and reverses are plain GEActionInstant objects, which do nothing.
class GEActionInstant : public GEFiniteTimeAction {
public:
    GEActionInstant();

    GEObject* copyWithZone(GEZone* zone) override;
    bool isDone() override;
    void step(float dt) override;
    void update(float t) override;
    // An autoreleased copy.
    GEFiniteTimeAction* reverse() override;
};

// Makes its node visible.
class GEShow : public GEActionInstant {
public:
    static GEShow* create();

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // A GEHide.
    GEFiniteTimeAction* reverse() override;
};

// Makes its node invisible.
class GEHide : public GEActionInstant {
public:
    static GEHide* create();

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // A GEShow.
    GEFiniteTimeAction* reverse() override;
};

// Sets the horizontal flip of its sprite; a node that is not a sprite is left alone. Classes deriving
// from it replace `update`; their copies and reverses are plain GEFlipX objects.
class GEFlipX : public GEActionInstant {
public:
    static GEFlipX* create(bool flipX);
    bool initWithFlipX(bool flipX);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // A GEFlipX of the opposite flag.
    GEFiniteTimeAction* reverse() override;

protected:
    bool m_flipX = false;
};

// Sets the vertical flip of its sprite; a node that is not a sprite is left alone. Classes deriving
// from it replace `update`; their copies and reverses are plain GEFlipY objects.
class GEFlipY : public GEActionInstant {
public:
    static GEFlipY* create(bool flipY);
    bool initWithFlipY(bool flipY);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // A GEFlipY of the opposite flag.
    GEFiniteTimeAction* reverse() override;

protected:
    bool m_flipY = false;
};

// Calls a member function without argument on its selector target. The call happens inside the
// action's update, so the function may run, stop or remove any action, its own included.
class GECallFunc : public GEActionInstant {
public:
    ~GECallFunc() override;

    static GECallFunc* create(GEObject* selectorTarget, SEL_CallFunc function);

    // Retains the new selector target and releases the old one; true.
    virtual bool initWithTarget(GEObject* selectorTarget);
    // Calls the function, when one is set.
    virtual void execute();

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;

    GEObject* getTargetCallback() const { return m_selectorTarget; }

protected:
    GEObject* m_selectorTarget = nullptr;
    SEL_CallFunc m_callFunc = nullptr;
};

// Calls a member function with the node that runs the action.
class GECallFuncN : public GECallFunc {
public:
    static GECallFuncN* create(GEObject* selectorTarget, SEL_CallFuncN function);

    // The hash of GECallFunc's type name, shared by the call-function classes that take the node.
    virtual unsigned int getClassTypeInfo();
    using GECallFunc::initWithTarget;
    virtual bool initWithTarget(GEObject* selectorTarget, SEL_CallFuncN function);

    void execute() override;
    GEObject* copyWithZone(GEZone* zone) override;

protected:
    SEL_CallFuncN m_callFuncN = nullptr;
};

// Calls a member function with the node that runs the action and a data word it does not own.
class GECallFuncND : public GECallFuncN {
public:
    static GECallFuncND* create(GEObject* selectorTarget, SEL_CallFuncND function, void* data);

    using GECallFuncN::initWithTarget;
    virtual bool initWithTarget(GEObject* selectorTarget, SEL_CallFuncND function, void* data);

    void execute() override;
    GEObject* copyWithZone(GEZone* zone) override;

protected:
    SEL_CallFuncND m_callFuncND = nullptr;
    void* m_data = nullptr;
};

} // namespace ge
