/*
 * Carries a screen's main layer from set-up to exit. init schedules tick and begins the page view,
 * tick publishes the frame broadcast before the screen's own update, and onExit ends what init
 * began. Touches pass through scaleTouches before a hook sees them. The reporter and the broadcast
 * are shared by all layers, so a reporter set after a layer's init misses that layer's beginning.
 */
#include "app/IGameLayer.h"

#include "app/Game.h"
#include "base/GESet.h"
#include "platform/GETouch.h"

#include <utility>

namespace {

IGameLayer::PageViewReporter& pageViewReporter() {
    static IGameLayer::PageViewReporter reporter;
    return reporter;
}

} // namespace

void IGameLayer::setPageViewReporter(PageViewReporter reporter) {
    pageViewReporter() = std::move(reporter);
}

bool IGameLayer::init() {
    // The short circuit keeps onInit from running on a layer whose engine init failed.
    if (!ge::GELayer::init() || !onInit()) {
        return false;
    }
    schedule(schedule_selector(IGameLayer::tick));
    const char* page = getPageName();
    if (page && pageViewReporter()) {
        m_pageViewBegun = pageViewReporter()(page, true);
    }
    return true;
}

void IGameLayer::onExit() {
    if (m_pageViewBegun) {
        // Cleared before the reporter is called, so a second exit ends nothing twice.
        m_pageViewBegun = false;
        if (pageViewReporter()) {
            pageViewReporter()(getPageName(), false);
        }
    }
    ge::GELayer::onExit();
}

Broadcast<>& IGameLayer::eachFrame() {
    // Never deleted, so the broadcast stays valid while other statics are destroyed at process
    // exit.
    static auto* news = new Broadcast<>();
    return *news;
}

void IGameLayer::tick(float dt) {
    eachFrame().publish();
    onUpdate(dt);
}

void IGameLayer::geTouchesBegan(ge::GESet* touches, ge::GEEvent* event) {
    scaleTouches(touches);
    onTouchesBegan(touches, event);
}

void IGameLayer::geTouchesMoved(ge::GESet* touches, ge::GEEvent* event) {
    scaleTouches(touches);
    onTouchesMoved(touches, event);
}

void IGameLayer::geTouchesEnded(ge::GESet* touches, ge::GEEvent* event) {
    scaleTouches(touches);
    onTouchesEnded(touches, event);
}

void IGameLayer::geTouchesCancelled(ge::GESet* touches, ge::GEEvent* event) {
    scaleTouches(touches);
    onTouchesCancelled(touches, event);
}

void IGameLayer::scaleTouches(ge::GESet* touches) {
    if (!touches) {
        return;
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Game::getDesignScale(&scaleX, &scaleY);
    for (ge::GEObject* object : *touches) {
        if (auto* touch = dynamic_cast<ge::GETouch*>(object)) {
            const ge::GEPoint location = touch->getLocationInView();
            // With a scale of 2 a view x of 300 becomes 150. A second pass over the same set would
            // divide again, so each callback makes just one.
            touch->setTouchInfo(touch->getID(), location.x / scaleX, location.y / scaleY);
        }
    }
}
