#pragma once
// IGameLayer: the main layer of every screen. It hands its screen touches in design units, lets the
// network clients be polled every frame before the screen's own update, and reports the screen's page
// view to analytics (begun once the screen's onInit succeeded, ended when the layer leaves the
// stage). The network clients and analytics stand above app: they come in through eachFrame and
// setPageViewReporter (scene/GameStartup). Screens derive from it and are made with new, init, then
// autorelease.

#include "app/Broadcast.h"
#include "nodes/GELayer.h"

#include <functional>

class IGameLayer : public ge::GELayer {
public:
    IGameLayer() = default;
    ~IGameLayer() override = default;

    // The engine layer's init, then onInit; only when both succeed is tick scheduled for every frame
    // and the page view begun. False otherwise, with nothing scheduled.
    bool init() override;
    // Ends the page view, then the engine layer's exit.
    void onExit() override;

    // Every frame: eachFrame is published (the live game server's, the service server's and the login
    // server's clients are polled), then onUpdate.
    void tick(float dt);
    static Broadcast<>& eachFrame();

    // Begins (begin true) or ends a screen's page view; at the beginning the answer tells whether a
    // page view was begun, and only one that was is ended. Without a reporter no page view is begun.
    using PageViewReporter = std::function<bool(const char* page, bool begin)>;
    static void setPageViewReporter(PageViewReporter reporter);

    // The engine's touch callbacks: each rescales the touches (scaleTouches), then calls the
    // matching onTouches... hook.
    void geTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;
    void geTouchesMoved(ge::GESet* touches, ge::GEEvent* event) override;
    void geTouchesEnded(ge::GESet* touches, ge::GEEvent* event) override;
    void geTouchesCancelled(ge::GESet* touches, ge::GEEvent* event) override;

    // For every touch: its previous location becomes its current location, and its current location
    // is divided by the design scale. Locations keep the view's orientation (origin top left).
    static void scaleTouches(ge::GESet* touches);

protected:
    // The screen's own per-frame work.
    virtual void onUpdate(float) {}
    // The screen's set-up; false fails the layer's init.
    virtual bool onInit() = 0;
    virtual void onTouchesBegan(ge::GESet*, ge::GEEvent*) {}
    virtual void onTouchesMoved(ge::GESet*, ge::GEEvent*) {}
    virtual void onTouchesEnded(ge::GESet*, ge::GEEvent*) {}
    virtual void onTouchesCancelled(ge::GESet*, ge::GEEvent*) {}
    // The analytics page name of the screen; null for a screen that reports no page view.
    virtual const char* getPageName() const { return nullptr; }

private:
    bool m_pageViewBegun = false;
};
