#pragma once
// GEScene is the root node of a screen; the director runs one scene at a time and retains it while
// it runs or waits on the scene stack. A scene fills the window and its position names its
// lower-left corner. create() returns an autoreleased scene.

#include "nodes/GENode.h"

namespace ge {

class GEScene : public GENode {
public:
    GEScene();
    ~GEScene() override;

    static GEScene* create();
    // Content size = the director's window size.
    bool init() override;

    // Transitions. A transition scene runs in place of the scene it replaces while it animates the
    // change to the scene it brings in: it enters the scene it brings in and drives the exit of the
    // scene it replaces itself, so the director leaves those calls to it. The director also tells it
    // which scene it replaces and ends it at the switch that leaves it, whenever that comes.
    virtual bool isTransitionScene() const { return false; }
    // The scene a transition brings in; null for any other scene.
    virtual GEScene* getIncomingScene() const { return nullptr; }
    // Called by the director as a transition starts to run: `running` (null when none runs) is the
    // scene it replaces, whose exit it then drives. Nothing for any other scene.
    virtual void setOutgoingScene(GEScene* /*running*/) {}
    // Called by the director at the switch that leaves a running transition, before its exit: it ends
    // at once where it had not (its animation stops, both scenes stand at rest) and hands over, so that
    // its exit leaves the scene it brought in entered. Nothing for any other scene.
    virtual void finishTransition() {}
};

} // namespace ge
