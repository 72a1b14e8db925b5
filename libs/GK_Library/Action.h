#pragma once
// Action: the description object of one "Action" node of an action group. It names one of sixteen
// kinds ("move", "fade_in", "trigger", ...) with that kind's parameters, keeps a copy of its
// description for its whole life, and builds a new engine action from it on every build of its group
// (see ActionGroup). The engine action classes of the library's own kinds are nested in this class
// and declared in ActionKinds.h. Objects come out autoreleased (see Object); built engine actions are
// autoreleased.

#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"

#include <memory>
#include <string>

namespace ge {
class GEFiniteTimeAction;
} // namespace ge

namespace GK {

class Action : public Object {
public:
    // The library's engine actions (ActionKinds.h).
    class GKObjRef;
    class FlipX;
    class FlipY;
    class FadeIn;
    class FadeOut;
    class Event;
    class Trigger;
    class Remove;
    class Visible;
    class Stop;
    class Modify;
    class SpriteClearAnimation;
    class SpriteAnimate;

    Action();
    ~Action() override;

    // Keeps a copy of the CD object; "action_aud" (an integer, non-zero) marks the action to leave
    // its group after the first build. True.
    bool loadFromCD(const ObjectCD* object) override;
    // Keeps a copy of the node's first child (the node typed by the action kind, carrying the
    // parameters) and the description's directory; "action_aud" is a boolean here. False for a node
    // without a child.
    bool loadFromTMD(TMD::Node* node) override;
    // An action never applies actions itself: its group builds it.
    void applyAction() override {}
    const char* getTypeName() const override { return "Action"; }

    // A new engine action from the kept description (the TMD form when the action was loaded from a
    // node, else the CD form), or null after logging what is wrong with the description.
    ge::GEFiniteTimeAction* createCoreAction();
    ge::GEFiniteTimeAction* _createCoreActionFromTMD();
    ge::GEFiniteTimeAction* _createCoreActionFromCD();

    bool isRemoveAfterBuild() const { return m_removeAfterBuild; }
    // The folder of the description that held the action, which "path" of a frame animation is
    // relative to.
    const std::string& getDescriptionDirectory() const { return m_directory; }

private:
    ObjectCD m_cd;
    std::unique_ptr<TMD::Node> m_actionNode;
    std::string m_directory;
    std::string m_fileName;
    bool m_removeAfterBuild = false;
};

// "Action" nodes: the action reads its own node; no child objects are made.
class ActionObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Action"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
