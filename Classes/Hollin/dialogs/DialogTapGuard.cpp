#include "dialogs/DialogTapGuard.h"

#include "base/GEObject.h"
#include "nodes/GEDirector.h"
#include "platform/GETouch.h"
#include "platform/GETouchDelegate.h"
#include "platform/GETouchDispatcher.h"

#include <limits>
#include <set>

namespace CM {

namespace {

double secondsNow() {
    const ge::GETimeValue value = ge::GEDirector::sharedDirector()->now();
    return static_cast<double>(value.seconds) + static_cast<double>(value.microseconds) / 1e6;
}

// Sees every touch first and claims it without swallowing it, so that its end comes here too and the
// touch goes on to the handlers below as if the watcher were not there. One for the process, never freed
// (the dispatcher retains its handlers' delegates).
class TouchWatcher : public ge::GEObject, public ge::GETouchDelegate {
public:
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent*) override {
        m_down.insert(touch != nullptr ? touch->getID() : 0);
        m_lastTouch = secondsNow();
        m_touched = true;
        return true;
    }
    void geTouchEnded(ge::GETouch* touch, ge::GEEvent*) override { lift(touch); }
    void geTouchCancelled(ge::GETouch* touch, ge::GEEvent*) override { lift(touch); }

    bool tapping() const {
        const double since = secondsNow() - m_lastTouch;
        return !m_down.empty() || (m_touched && since >= 0.0 && since < DialogTapGuard::kBusySeconds);
    }
    // A new dispatcher (a new director) starts with no finger down and no touch seen.
    void forget() {
        m_down.clear();
        m_touched = false;
    }

private:
    void lift(ge::GETouch* touch) {
        m_down.erase(touch != nullptr ? touch->getID() : 0);
        m_lastTouch = secondsNow();
        m_touched = true;
    }

    std::set<int> m_down;
    double m_lastTouch = 0.0;
    bool m_touched = false;
};

TouchWatcher& watcher() {
    static TouchWatcher* s_watcher = new TouchWatcher();
    return *s_watcher;
}

bool watcherRegistered() {
    ge::GETouchDispatcher* dispatcher = ge::GEDirector::sharedDirector()->getTouchDispatcher();
    return dispatcher != nullptr && dispatcher->findHandler(&watcher()) != nullptr;
}

} // namespace

void DialogTapGuard::watchTouches() {
    ge::GETouchDispatcher* dispatcher = ge::GEDirector::sharedDirector()->getTouchDispatcher();
    if (dispatcher != nullptr && dispatcher->findHandler(&watcher()) == nullptr) {
        watcher().forget();
        dispatcher->addTargetedDelegate(&watcher(), std::numeric_limits<int>::min(), false);
    }
}

bool DialogTapGuard::playerIsTapping() {
    return watcherRegistered() && watcher().tapping();
}

bool DialogTapGuard::answeringTap() {
    ge::GETouchDispatcher* dispatcher = ge::GEDirector::sharedDirector()->getTouchDispatcher();
    return dispatcher != nullptr && dispatcher->isLocked();
}

void DialogTapGuard::opened() {
    m_guarded = !answeringTap() && playerIsTapping();
    m_shownAt = secondsNow();
}

void DialogTapGuard::contentShown() {
    m_shownAt = secondsNow();
}

bool DialogTapGuard::takesTaps() const {
    return !m_guarded || secondsNow() - m_shownAt >= kSeenSeconds;
}

} // namespace CM
