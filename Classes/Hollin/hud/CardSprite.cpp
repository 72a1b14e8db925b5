#include "hud/CardSprite.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "actions/GEActionCamera.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "app/FontRegistry.h"
#include "nodes/GEDirector.h"
#include "platform/GEImage.h"
#include "platform/GETextRasterizer.h"
#include "platform/GETouch.h"
#include "render/GECamera.h"
#include "text/GELabelTTF.h"

#include <iterator>

namespace {

const char* const kTag = "game.hud";
constexpr float kCaptionWidth = CardSprite::kCaptionWidth;
constexpr float kCaptionHeight = CardSprite::kCaptionHeight;
// The caption's sizes, largest first: the smallest is the least a player reads.
constexpr float kCaptionFontSizes[] = {11.0f, 10.0f};
const ge::geColor3B kCaptionColour{255, 240, 210};

// Whether `caption` in `font` of `size` points, wrapped at the plate's width, fits the plate: every
// line starts on it and no ink (a word too long to wrap, a descender of the last line) leaves it.
bool fitsBand(const std::string& caption, const std::string& font, float size) {
    ge::GETextRasterizer* rasterizer = ge::GETextRasterizer::sharedTextRasterizer();
    const float scale = ge::GEDirector::sharedDirector()->getContentScaleFactor();
    const int width = static_cast<int>(kCaptionWidth * scale);
    const int height = static_cast<int>(kCaptionHeight * scale);
    ge::GETextLayout layout;
    if (rasterizer == nullptr || !rasterizer->layoutText(caption.c_str(), font.c_str(), static_cast<int>(size * scale),
                                                         width, height, ge::GEImage::kAlignCenter, &layout)) {
        return false;
    }
    return layout.textHeight <= height && layout.marginX == 0 && layout.marginY == 0;
}

// The largest caption size at which `caption` fits the band; the smallest when none does.
float captionFontSize(const std::string& caption, const std::string& font) {
    for (float size : kCaptionFontSizes) {
        if (fitsBand(caption, font, size)) {
            return size;
        }
    }
    return kCaptionFontSizes[std::size(kCaptionFontSizes) - 1];
}

// A picture of the card; null (logged) when its image cannot be loaded.
ge::GESprite* makeSide(const std::string& image, const char* which) {
    ge::GESprite* side = image.empty() ? nullptr : ge::GESprite::create(image.c_str());
    if (side == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The card's %s image cannot be loaded: [%s]", which, image.c_str()), kTag);
    }
    return side;
}

} // namespace

// The object the flip actions call back. The call actions retain their target, and the card retains its
// actions: were the card itself the target, neither would ever be freed. The relay only points at the
// card, and the card clears that pointer when it goes, so an action still running on a picture that
// outlives the card calls nothing.
class CardSprite::StepRelay : public ge::GEObject {
public:
    explicit StepRelay(CardSprite* card) : m_card(card) {}

    void openBegin() {
        if (m_card != nullptr) {
            m_card->onOpenBeginStep();
        }
    }
    void openEnd() {
        if (m_card != nullptr) {
            m_card->onOpenEndStep();
        }
    }
    void closeBegin() {
        if (m_card != nullptr) {
            m_card->onCloseBeginStep();
        }
    }
    void closeEnd() {
        if (m_card != nullptr) {
            m_card->onCloseEndStep();
        }
    }
    void detach() { m_card = nullptr; }

private:
    CardSprite* m_card;
};

CardSprite* CardSprite::create(const std::string& faceImage, const std::string& backImage, float flipTime, int closed,
                               const std::string& openEffect, const std::string& closeEffect) {
    auto* card = new CardSprite();
    return ge::finishCreate(card, card->init(faceImage, backImage, flipTime, closed, openEffect, closeEffect));
}

CardSprite::~CardSprite() {
    if (m_relay != nullptr) {
        m_relay->detach();
    }
    ge::releaseSlot(m_openAction);
    ge::releaseSlot(m_faceHideAction);
    ge::releaseSlot(m_backHideAction);
    ge::releaseSlot(m_closeAction);
    ge::releaseSlot(m_relay);
}

bool CardSprite::init(const std::string& faceImage, const std::string& backImage, float flipTime, int closed,
                      const std::string& openEffect, const std::string& closeEffect) {
    if (!ge::GESprite::init()) {
        return false;
    }
    m_opened = false;
    m_openEffect = openEffect;
    m_closeEffect = closeEffect;

    ge::GESprite* face = makeSide(faceImage, "face");
    ge::GESprite* back = makeSide(backImage, "back");
    if (face == nullptr || back == nullptr) {
        return false;
    }
    // Any value but 1 shows the face, as setSide reads it: a card never starts on no side at all.
    m_side = closed == 1 ? kSideBack : kSideFace;
    m_face = face;
    m_face->setPosition(ge::GEPoint(0.0f, 0.0f));
    m_face->setVisible(m_side == kSideFace);
    addChild(m_face, 0, kFaceTag);
    m_back = back;
    m_back->setPosition(ge::GEPoint(0.0f, 0.0f));
    m_back->setVisible(m_side == kSideBack);
    addChild(m_back, 0, kBackTag);

    if (m_relay == nullptr) {
        m_relay = new StepRelay(this);
    }
    const float half = flipTime * 0.5f;
    // The side coming up waits for the first half, appears edge-on (270 degrees) and turns flat.
    auto turnIn = [&](ge::SEL_CallFunc begin, ge::SEL_CallFunc end) {
        ge::GEFiniteTimeAction* action = ge::GESequence::create(
            ge::GEDelayTime::create(half), ge::GECallFunc::create(m_relay, begin), ge::GEShow::create(),
            ge::GEOrbitCamera::create(half, 1.0f, 0.0f, 270.0f, 90.0f, 0.0f, 0.0f),
            ge::GECallFunc::create(m_relay, end));
        action->retain();
        return action;
    };
    // The side going away turns edge-on during the first half and is hidden.
    auto turnOut = [&]() {
        ge::GEFiniteTimeAction* action =
            ge::GESequence::create(ge::GEOrbitCamera::create(half, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f),
                                   ge::GEHide::create(), ge::GEDelayTime::create(half));
        action->retain();
        return action;
    };
    ge::releaseSlot(m_openAction);
    ge::releaseSlot(m_faceHideAction);
    ge::releaseSlot(m_backHideAction);
    ge::releaseSlot(m_closeAction);
    m_openAction = turnIn(callfunc_selector(StepRelay::openBegin), callfunc_selector(StepRelay::openEnd));
    m_faceHideAction = turnOut();
    m_backHideAction = turnOut();
    m_closeAction = turnIn(callfunc_selector(StepRelay::closeBegin), callfunc_selector(StepRelay::closeEnd));
    return true;
}

void CardSprite::writeCaption(ge::GESprite* face, const std::string& caption) {
    if (face == nullptr) {
        return;
    }
    if (ge::GENode* old = face->getChildByTag(kCaptionTag)) {
        old->removeFromParentAndCleanup(true);
    }
    if (caption.empty()) {
        return;
    }
    const std::string font = FontRegistry::getInstance()->getFontName("font1");
    ge::GELabelTTF* label = ge::GELabelTTF::create(caption.c_str(), font.c_str(), captionFontSize(caption, font),
                                                   ge::GESize(kCaptionWidth, kCaptionHeight),
                                                   ge::kGETextAlignmentCenter, ge::kGEVerticalTextAlignmentCenter);
    if (label == nullptr) {
        return;
    }
    label->setColor(kCaptionColour);
    label->setPosition(ge::GEPoint(face->getContentSize().width / 2, CardSprite::kCaptionMiddle));
    face->addChild(label, 1, kCaptionTag);
}

std::string CardSprite::getCaption(const ge::GESprite* face) {
    const auto* label = face != nullptr ? dynamic_cast<ge::GELabelTTF*>(face->getChildByTag(kCaptionTag)) : nullptr;
    return label != nullptr ? std::string(label->getString()) : std::string();
}

void CardSprite::stopFlip() {
    // The actions are kept for every flip: one still running would otherwise be stepped twice a frame.
    m_face->stopAction(m_openAction);
    m_face->stopAction(m_faceHideAction);
    m_back->stopAction(m_backHideAction);
    m_back->stopAction(m_closeAction);
}

void CardSprite::open() {
    if (m_face == nullptr || m_back == nullptr) {
        return;
    }
    stopFlip();
    m_face->runAction(m_openAction);
    m_back->runAction(m_backHideAction);
    m_side = kSideFlipping;
}

void CardSprite::close() {
    if (m_face == nullptr || m_back == nullptr) {
        return;
    }
    stopFlip();
    m_face->runAction(m_faceHideAction);
    m_back->runAction(m_closeAction);
    m_side = kSideFlipping;
}

void CardSprite::setSide(int closed) {
    if (m_face == nullptr || m_back == nullptr) {
        return;
    }
    m_side = closed == 1 ? kSideBack : kSideFace;
    m_face->setVisible(m_side == kSideFace);
    m_back->setVisible(m_side == kSideBack);
    // A side last turned away stands edge-on; shown at once it must lie flat again.
    m_face->getCamera()->restore();
    m_back->getCamera()->restore();
}

bool CardSprite::hitTest(ge::GETouch* touch) const {
    if (touch == nullptr || !isVisible() || (m_side != kSideFace && m_side != kSideBack)) {
        return false;
    }
    ge::GESprite* shown = m_side == kSideFace ? m_face : m_back;
    if (shown == nullptr) {
        return false;
    }
    const ge::GEPoint point = shown->convertToNodeSpace(touch->getLocation());
    const ge::GESize& size = shown->getContentSize();
    return point.x >= 0.0f && point.y >= 0.0f && point.x <= size.width && point.y <= size.height;
}

void CardSprite::showEffect(const std::string& path, ge::GESprite* side) {
    if (path.empty()) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(path.c_str(), 1);
    if (effect == nullptr || side == nullptr) {
        return;
    }
    side->addChild(effect);
    effect->collectTriggers();
    effect->applyAction();
}

void CardSprite::onOpenBeginStep() {
    if (m_delegate != nullptr) {
        m_delegate->onOpenBegin(this);
    }
}

void CardSprite::onOpenEndStep() {
    // The delegate may remove the card; it stays alive until this step is done with it.
    retain();
    m_side = kSideFace;
    showEffect(m_openEffect, m_face);
    if (m_delegate != nullptr) {
        m_delegate->onOpenEnd(this);
    }
    m_opened = true;
    release();
}

void CardSprite::onCloseBeginStep() {
    if (m_delegate != nullptr) {
        m_delegate->onCloseBegin(this);
    }
}

void CardSprite::onCloseEndStep() {
    m_side = kSideBack;
    showEffect(m_closeEffect, m_back);
    if (m_delegate != nullptr) {
        m_delegate->onCloseEnd(this);
    }
}
