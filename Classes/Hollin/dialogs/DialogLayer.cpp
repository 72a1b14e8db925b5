/*
 * Dims the screen, takes the touches and passes them to the listed windows. init() makes the layer
 * and calls onInitDialog(), where a subclass fills the window list through collectWindows();
 * onEnter() and onExit() join and leave the touch dispatcher. routeTouchBegan() picks who gets a
 * touch and records its ID, and moves and ends are matched against that record until finishTouch()
 * clears it. A hold on the director's pause is tracked beside this and ends with the dialog's time
 * on the stage at the latest.
 */
#include "dialogs/DialogLayer.h"

#include "UIMenu.h"
#include "UIWindow.h"
#include "base/GEArray.h"
#include "nodes/GEDirector.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"

namespace CM {

namespace {

// 125 of 255, so the scene below is darkened by about 49 percent.
constexpr GLubyte kDimOpacity = 125;

} // namespace

bool DialogLayer::init() {
    const ge::GESize& size = ge::GEDirector::sharedDirector()->getWinSize();
    if (!initWithColor(ge::geColor4B{0, 0, 0, kDimOpacity}, size.width, size.height)) {
        return false;
    }
    return onInitDialog();
}

bool DialogLayer::onInitDialog() {
    return true;
}

Broadcast<DialogLayer*>& DialogLayer::opened() {
    static Broadcast<DialogLayer*> s_opened;
    return s_opened;
}

void DialogLayer::onEnter() {
    ge::GELayer::onEnter();
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    m_tapGuard.opened();
    // Published last, so listeners hear of a dialog that is already registered for touches and has
    // its guard set.
    opened().publish(this);
}

void DialogLayer::onExit() {
    ge::GELayer::onExit();
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    // Once out of the dispatcher the dialog will not hear the end of a touch in progress; if these
    // stayed set, routeTouchBegan() would ignore every new touch after the dialog came back on the
    // stage.
    m_activeWindow = nullptr;
    m_touchActive = false;
    m_outsideTouch = false;
    releaseDirectorPause();
}

void DialogLayer::holdDirectorPause() {
    ge::GEDirector::sharedDirector()->pause();
    // A flag, not a count: one release ends the hold, however often it was taken.
    m_holdsPause = true;
}

void DialogLayer::releaseDirectorPause() {
    if (m_holdsPause) {
        m_holdsPause = false;
        ge::GEDirector::sharedDirector()->resume();
    }
}

void DialogLayer::collectWindows(ge::GEArray* children) {
    if (children == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* object = GK::Object::fromNode(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (object == nullptr) {
            continue;
        }
        if (auto* window = dynamic_cast<GK::UIWindow*>(object)) {
            if (window->getMenu() != nullptr) {
                m_windows.push_back(window->getMenu());
            }
        }
        // Runs for windows without a menu too: they are not listed themselves, but windows nested
        // in them are still found.
        collectWindows(object->getChildren());
    }
}

bool DialogLayer::geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) {
    routeTouchBegan(touch, event);
    return true;
}

DialogLayer::Routed DialogLayer::routeTouchBegan(ge::GETouch* touch, ge::GEEvent* event) {
    // While finger 3 is followed, finger 5 is turned away here, and its moves and end later fail
    // the ID check.
    if (m_touchActive || m_outsideTouch || !m_tapGuard.takesTaps()) {
        return Routed::kIgnored;
    }
    m_followedTouchId = touch != nullptr ? touch->getID() : 0;
    // A window's handler may close the dialog; it stays alive until the routing is done.
    retain();
    for (ge::GELayer* window : m_windows) {
        if (window->geTouchBegan(touch, event)) {
            m_activeWindow = window;
            m_touchActive = true;
            break;
        }
    }
    m_outsideTouch = !m_touchActive;
    // Worked out before release(), which may destroy the dialog and its fields.
    const Routed routed = m_touchActive ? Routed::kWindow : Routed::kOutside;
    release();
    return routed;
}

void DialogLayer::geTouchMoved(ge::GETouch* touch, ge::GEEvent* event) {
    if (!m_touchActive || m_activeWindow == nullptr || (touch != nullptr && touch->getID() != m_followedTouchId)) {
        return;
    }
    m_activeWindow->geTouchMoved(touch, event);
}

void DialogLayer::geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) {
    finishTouch(touch, event, false);
}

void DialogLayer::geTouchCancelled(ge::GETouch* touch, ge::GEEvent* event) {
    finishTouch(touch, event, true);
}

void DialogLayer::finishTouch(ge::GETouch* touch, ge::GEEvent* event, bool cancelled) {
    if ((!m_touchActive && !m_outsideTouch) || (touch != nullptr && touch->getID() != m_followedTouchId)) {
        return;
    }
    // The touch is copied out and forgotten before a handler runs, so a handler that closes the
    // dialog or leads back here finds no touch in progress and the end is not delivered twice.
    ge::GELayer* window = m_activeWindow;
    const bool outside = m_outsideTouch;
    m_activeWindow = nullptr;
    m_touchActive = false;
    m_outsideTouch = false;
    // A button raising its event here, or the subclass, may close the dialog (and its content).
    retain();
    if (outside) {
        onOutsideTouchEnded();
    } else if (window != nullptr && cancelled) {
        window->geTouchCancelled(touch, event);
    } else if (window != nullptr) {
        window->geTouchEnded(touch, event);
    }
    release();
}

} // namespace CM
