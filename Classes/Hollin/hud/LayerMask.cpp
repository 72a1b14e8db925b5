#include "hud/LayerMask.h"

#include "Image.h"
#include "Log.h"
#include "hud/BuildMenuState.h"
#include "nodes/GEDirector.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "world/MissionStage.h"

LayerMask* LayerMask::create(const std::string& file) {
    auto* layer = new LayerMask();
    return ge::finishCreate(layer, layer->ge::GELayer::init() && layer->init(file));
}

LayerMask::~LayerMask() {
    if (m_mask != nullptr) {
        m_mask->release();
    }
}

bool LayerMask::init(const std::string& file) {
    if (file == kLostControl) {
        m_lostControl = true;
        setTouchEnabled(true);
        return true;
    }
    auto* mask = new GK::Image();
    if (!mask->initWithImageFile(file.c_str())) {
        mask->release();
        GK_LOG_ERROR("MaskImage cannot be read! " + file, "LayerMask");
        return false;
    }
    // Decoded pictures always carry four channels; only one decoded from a picture with an alpha
    // channel (or transparency) is marked premultiplied.
    if (!mask->hasAlpha() || !mask->isPremultipliedAlpha()) {
        mask->release();
        GK_LOG_ERROR("MaskImage must has Alpha! " + file, "LayerMask");
        return false;
    }
    if (mask->getWidth() != 800 || mask->getHeight() != 480) {
        mask->release();
        GK_LOG_ERROR("MaskImage must 800 x 480 " + file, "LayerMask");
        return false;
    }
    m_mask = mask;
    // What the mask blocks is seen dimmed: the picture drawn in black, each pixel as dark as it is
    // opaque, so its transparent hole stays clear.
    if (ge::GESprite* shade = ge::GESprite::create(file.c_str())) {
        shade->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        shade->setPosition(0.0f, 0.0f);
        shade->setColor(ge::geColor3B{0, 0, 0});
        addChild(shade, 0, kShadeTag);
    }
    setTouchEnabled(true);
    return true;
}

void LayerMask::registerWithTouchDispatcher() {
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool LayerMask::geTouchBegan(ge::GETouch* touch, ge::GEEvent*) {
    const ge::GEPoint location = touch->getLocation();
    return blocksPoint(location.x, location.y);
}

bool LayerMask::blocksPoint(float x, float y) const {
    // A result or pause panel takes its taps; so does a build menu the player has open: a lesson laid
    // over it never leaves the player unable to choose or to tap away from it.
    const MissionStage* stage = MissionStage::current();
    if ((stage != nullptr && stage->isPausedByPanel()) || BuildMenuState::instance().isMenuOpen()) {
        return false;
    }
    if (m_lostControl || m_mask == nullptr) {
        return true;
    }
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(480.0f - y);
    if (column < 0 || column > 799 || row < 0 || row > 479) {
        return true;
    }
    return m_mask->getData()[(row * 800 + column) * 4 + 3] != 0;
}
