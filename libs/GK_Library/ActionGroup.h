#pragma once
// ActionGroup: the description object of an "ActionGroup" node, which holds "Action" objects (and
// possibly nested groups) to be played one after another, as often as "repeat" says. An object runs
// the groups among its children when it applies its actions (Object::applyAction), a trigger when it
// fires; both build a group into one engine action with Object::_applyAction. Objects come out
// autoreleased (see Object).

#include "Object.h"
#include "ObjectMaker.h"

namespace GK {

class ActionGroup : public Object {
public:
    // "repeat": 1 (also when absent) plays the group once, n > 1 n times, -1 without end in practice
    // (4,294,967,295 times). 0 and values below -1 log "Error Repeat : [n]" and fail the load.
    bool loadFromCD(const ObjectCD* object) override;
    bool loadFromTMD(TMD::Node* node) override;
    // A group never applies actions to itself: its holder builds and runs it.
    void applyAction() override {}
    const char* getTypeName() const override { return "ActionGroup"; }

    int getRepeat() const { return m_repeat; }

private:
    int m_repeat = 1;
};

// "ActionGroup" nodes; a node without children is refused ("ActionGroup Must Include Actions").
class ActionGroupObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "ActionGroup"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
