#pragma once
// CM::DialogLayer: the base of every modal dialog. A dimming layer over the whole window that takes
// every touch before any menu or layer of the scene (a swallowing targeted delegate at priority
// -129 while it is on the stage) and hands it only to the windows of its own content. A subclass
// builds its content in onInitDialog and lists the content's windows with collectWindows. The window
// list does not own its menus: the content, a child of the dialog, keeps them alive. create functions
// of subclasses return autoreleased dialogs, or null when onInitDialog fails. A dialog that opens on
// its own under the player's taps takes none until it has been seen (DialogTapGuard), and every dialog
// that comes on the stage tells opened(), so that what was open under it (a build menu) closes.

#include "app/Broadcast.h"
#include "dialogs/DialogTapGuard.h"
#include "nodes/GELayer.h"

#include <vector>

namespace ge {
class GEArray;
} // namespace ge

namespace CM {

class DialogLayer : public ge::GELayerColor {
public:
    // The touch priority of an open dialog: ahead of the engine menus (-128).
    static constexpr int kTouchPriority = -129;

    DialogLayer() = default;
    ~DialogLayer() override = default;

    // Black at opacity 125 over the window, then onInitDialog. False when either fails, so that a
    // dialog without its content is never shown: it would swallow every touch and lock the screen.
    bool init() override;
    // The subclass builds its content here; true.
    virtual bool onInitDialog();

    // Told when a dialog comes on the stage, with the dialog.
    static Broadcast<DialogLayer*>& opened();

    // Registers the dialog as the swallowing touch delegate at kTouchPriority, starts its tap guard and
    // tells opened().
    void onEnter() override;
    // Leaves the touch dispatcher and forgets a touch in progress; a dialog that holds the director's
    // pause gives it back (it went without being closed, with its scene), so the next screen does not
    // stay paused.
    void onExit() override;

    // routeTouchBegan. Always true: the touch never reaches what lies below the dialog.
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchMoved(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchCancelled(ge::GETouch* touch, ge::GEEvent* event) override;

    // Appends the menu of every GK::UIWindow among `children` and below them (depth first, a window
    // before the windows nested in it) to the window list. Null is an empty array.
    void collectWindows(ge::GEArray* children);

    // Whether a window took the touch now in progress.
    bool isTouchActive() const { return m_touchActive; }
    const std::vector<ge::GELayer*>& getWindows() const { return m_windows; }
    const DialogTapGuard& getTapGuard() const { return m_tapGuard; }

protected:
    // Where a beginning touch went.
    enum class Routed { kWindow, kOutside, kIgnored };

    // A touch that begins while the tap guard holds the dialog's taps back is swallowed and routed
    // nowhere (kIgnored). Otherwise the touch is offered to the windows in list order; the first that
    // takes it follows the touch to its end (kWindow). A touch no window takes is followed too (kOutside), so that its
    // end is swallowed as well and onOutsideTouchEnded runs. While one touch is followed another finger is routed
    // nowhere (kIgnored).
    Routed routeTouchBegan(ge::GETouch* touch, ge::GEEvent* event);
    // The end or cancel of a touch no window took; nothing here. Subclasses that close on such a touch
    // close here, when the whole touch has been swallowed.
    virtual void onOutsideTouchEnded() {}

    // Pauses the director while the dialog is open; the pause is given back once, by
    // releaseDirectorPause (the dialog's close) or when the dialog leaves the stage.
    void holdDirectorPause();
    // Resumes the director when this dialog paused it and has not given the pause back yet.
    void releaseDirectorPause();

private:
    // Forwards the end or the cancel of the followed touch and forgets it.
    void finishTouch(ge::GETouch* touch, ge::GEEvent* event, bool cancelled);

    std::vector<ge::GELayer*> m_windows;
    DialogTapGuard m_tapGuard;
    ge::GELayer* m_activeWindow = nullptr;
    bool m_touchActive = false;
    bool m_outsideTouch = false;
    int m_followedTouchId = 0;
    // Set while the director is paused by this dialog.
    bool m_holdsPause = false;
};

} // namespace CM
