/*
 * Stretches a layer laid out in design units by the same factors that IGameLayer::scaleTouches
 * divides touches by, so both agree.
 */
#include "app/IGameScene.h"

#include "app/Game.h"
#include "nodes/GELayer.h"

void IGameScene::fitLayer(ge::GELayer* layer) {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Game::getDesignScale(&scaleX, &scaleY);
    layer->setScaleX(scaleX);
    layer->setScaleY(scaleY);
    layer->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    layer->setPosition(ge::GEPoint(0.0f, 0.0f));
}
