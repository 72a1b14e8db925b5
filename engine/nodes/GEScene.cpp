/*
 * Sets up a scene with its anchor at the centre and takes its content size from the director's
 * window size, read in init().
 */
#include "nodes/GEScene.h"

#include "nodes/GEDirector.h"

namespace ge {

GEScene::GEScene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(GEPoint(0.5f, 0.5f));
}

GEScene::~GEScene() = default;

GEScene* GEScene::create() {
    GEScene* scene = new GEScene();
    return finishCreate(scene, scene->init());
}

bool GEScene::init() {
    setContentSize(GEDirector::sharedDirector()->getWinSize());
    return true;
}

} // namespace ge
