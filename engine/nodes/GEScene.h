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

    // True for a transition scene, which drives the scene it hands over to itself: the director
    // then leaves the enter and exit calls of the scenes around it to the transition.
    virtual bool isTransitionScene() const { return false; }
};

} // namespace ge
