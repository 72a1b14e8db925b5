#pragma once
// The library's own engine actions, nested in Action: each derives from an engine action and replaces
// only its update, so starting, stepping, timing and stopping are the engine's, and a copy or a
// reverse is a plain engine action without the behaviour below. What they add is knowledge of the
// description objects: a flip, fade or stop reaches a whole object tree, names are looked up in an
// object's namespace when the action runs (not when it is built), events go to the named receivers,
// triggers fire, and sprite objects get their frames. create functions return autoreleased actions.
// Actions that look names up retain the object whose namespace they search (GKObjRef).

#include "Action.h"
#include "EventReceiver.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionInstant.h"
#include "actions/GEAnimate.h"

#include <string>

namespace GK {

// The description object whose namespace resolves the names an action looks up: the Action it was
// built from. Retained, so an action that left its group at the build (and was freed there otherwise)
// is still there when its engine action runs.
class Action::GKObjRef {
public:
    GKObjRef() = default;
    ~GKObjRef();
    GKObjRef(const GKObjRef&) = delete;
    GKObjRef& operator=(const GKObjRef&) = delete;

    void setOwner(Object* owner);
    Object* getOwner() const { return m_owner; }

protected:
    Object* m_owner = nullptr;
};

// Flips a description object (its virtual setFlipX, which reaches its object children and a sprite
// object's image) or an engine sprite; other nodes are left alone.
class Action::FlipX : public ge::GEFlipX {
public:
    static FlipX* create(bool flip);
    void update(float t) override;
};

class Action::FlipY : public ge::GEFlipY {
public:
    static FlipY* create(bool flip);
    void update(float t) override;
};

// Opacity from `from` x 255 to `to` x 255 (fractions of full opacity) over the duration, handed to a
// description object's setOpacityRecursive or an engine sprite's setOpacity as its low eight bits.
class Action::FadeIn : public ge::GEFadeIn {
public:
    static FadeIn* create(float duration, float from, float to);
    void update(float t) override;

protected:
    int m_startOpacity = 0;
    int m_opacityChange = 0;
};

// Opacity from `to` x 255 back to `from` x 255.
class Action::FadeOut : public ge::GEFadeOut {
public:
    static FadeOut* create(float duration, float from, float to);
    void update(float t) override;

protected:
    int m_startOpacity = 0;
    int m_opacityChange = 0;
};

// Raises an event through the named receivers, from the object of `senderId`.
class Action::Event : public ge::GEActionInstant {
public:
    static Event* create(int senderId, const EventData& event);
    void update(float t) override;

    int getSenderId() const { return m_senderId; }
    const EventData& getEventData() const { return m_event; }

protected:
    int m_senderId = -1;
    EventData m_event;
};

// Fires the trigger `triggerName` of the object `objectName`, looked up in the namespace of the
// node the action runs on when that is a description object, else in the owner's.
class Action::Trigger : public ge::GEActionInstant, public Action::GKObjRef {
public:
    static Trigger* create(const std::string& objectName, const std::string& triggerName);
    void update(float t) override;

protected:
    std::string m_objectName;
    std::string m_triggerName;
};

// Removes with cleanup the node it runs on (empty name), or the named object: looked up in the
// namespace of the node it runs on, then in the owner's.
class Action::Remove : public ge::GEActionInstant, public Action::GKObjRef {
public:
    static Remove* create(const std::string& targetName);
    // A remove of an empty name whose target is `node` already; as the last action of a sequence run
    // on that node, it removes the node.
    static Remove* createWithNode(ge::GENode* node);
    void update(float t) override;

protected:
    std::string m_targetName;
};

// Shows or hides the node it runs on, or the named object, found as Remove finds it.
class Action::Visible : public ge::GEActionInstant, public Action::GKObjRef {
public:
    static Visible* create(bool visible, const std::string& targetName);
    void update(float t) override;

protected:
    bool m_visible = true;
    std::string m_targetName;
};

// Stops every action of an object tree: the named object of the owner's namespace (the namespace of
// the node it runs on is not consulted), or, without a name, the description object it runs on.
class Action::Stop : public ge::GEActionInstant, public Action::GKObjRef {
public:
    static Stop* create(const std::string& targetName);
    void update(float t) override;

protected:
    std::string m_targetName;
};

// Sets the selected properties (position, rotation, scale, in that order) of the named object of the
// owner's namespace when an owner is set, else of the description object it runs on.
class Action::Modify : public ge::GEActionInstant, public Action::GKObjRef {
public:
    // Nothing selected, every value 0.
    static Modify* create(const std::string& targetName);
    void selectPosition(float x, float y);
    void selectRotation(float angle);
    void selectScale(float scaleX, float scaleY);
    void update(float t) override;

protected:
    bool m_changePosition = false;
    bool m_changeRotation = false;
    bool m_changeScale = false;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_angle = 0.0f;
    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
    std::string m_targetName;
};

// Ends a sprite object's animation: the object is cleaned up (its actions and its children's stop)
// and gets an empty engine sprite as its core sprite. Other nodes are left alone.
class Action::SpriteClearAnimation : public ge::GEActionInstant {
public:
    static SpriteClearAnimation* create();
    void update(float t) override;
};

// Plays an animation on the core sprite of the sprite object it runs on, with the engine's frame rule;
// nothing happens while the object has no core sprite or is not a sprite object. The animation must
// not restore the original frame (the node it runs on is not an engine sprite).
class Action::SpriteAnimate : public ge::GEAnimate {
public:
    static SpriteAnimate* create(ge::GEAnimation* animation);
    void update(float t) override;
};

} // namespace GK
