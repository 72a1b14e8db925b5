#include "hud/Notice.h"

#include "ActionKinds.h"
#include "app/FontRegistry.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"

namespace {

constexpr float kBandHeight = 64.0f;
constexpr float kBandY = 208.0f;
constexpr float kTextMargin = 24.0f;
constexpr const char* kFont = "font1";
constexpr ge::geColor4B kBandColour = {0, 0, 0, 200};

} // namespace

ge::GENode* Notice::show(const std::string& text, ge::GEScene* scene) {
    if (scene == nullptr) {
        scene = ge::GEDirector::sharedDirector()->getRunningScene();
    }
    if (scene == nullptr) {
        return nullptr;
    }
    ge::GELayerColor* band = ge::GELayerColor::create(kBandColour, Game::kDesignWidth, kBandHeight);
    const std::string font = FontRegistry::getInstance()->getFontName(kFont);
    ge::GELabelTTF* label =
        ge::GELabelTTF::create(text.c_str(), font.c_str(), static_cast<float>(gameSettings().dialog_font_size),
                               ge::GESize(Game::kDesignWidth - 2 * kTextMargin, kBandHeight),
                               ge::kGETextAlignmentCenter, ge::kGEVerticalTextAlignmentCenter);
    if (band == nullptr || label == nullptr) {
        return nullptr;
    }
    // The newest notice takes the place of one still shown, so that two never stand over each other.
    dismiss(scene);
    band->setPosition(0.0f, kBandY);
    label->setPosition(Game::kDesignWidth / 2, kBandHeight / 2);
    band->addChild(label);
    scene->addChild(band, kZOrder, kTag);
    // The text goes with its band; the band, once faded, leaves the scene.
    label->runAction(ge::GESequence::createWithTwoActions(ge::GEDelayTime::create(kShownSeconds),
                                                          ge::GEFadeOut::create(kFadeSeconds)));
    band->runAction(ge::GESequence::create(ge::GEDelayTime::create(kShownSeconds), ge::GEFadeOut::create(kFadeSeconds),
                                           GK::Action::Remove::createWithNode(band), nullptr));
    return band;
}

void Notice::dismiss(ge::GEScene* scene) {
    if (scene == nullptr) {
        scene = ge::GEDirector::sharedDirector()->getRunningScene();
    }
    if (ge::GENode* shown = scene != nullptr ? scene->getChildByTag(kTag) : nullptr) {
        shown->removeFromParentAndCleanup(true);
    }
}

void Notice::carryOver(ge::GEScene* from, ge::GEScene* to) {
    ge::GENode* band = from != nullptr && to != nullptr && from != to ? from->getChildByTag(kTag) : nullptr;
    if (band == nullptr) {
        return;
    }
    band->retain();
    // Its actions stay with it: they pause while it is off the stage and run on in the new scene.
    band->removeFromParentAndCleanup(false);
    to->addChild(band, kZOrder, kTag);
    band->release();
}
