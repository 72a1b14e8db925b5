#pragma once
// CommonTMDDlg: the standard message box, any number at a time. Its description holds "ID_CLOSE",
// "ID_OK", "ID_CANCEL" and the label "ID_INFORMATION", each shown or hidden by a button mask; the
// label shows the content map's "information". It can pause the director, close on a touch outside
// its windows, ignore touches for a while after it opens and show a success or failure effect. The
// delegate (not owned; set by the creator after create) hears of outside touches and of close().
// create() returns the dialog autoreleased; the caller adds it to the running scene.

#include "dialogs/DialogLayer.h"

#include <map>
#include <string>

namespace GK {
class Object;
} // namespace GK

// Told what happens to a CommonTMDDlg. Never deleted through this interface.
class ICommonTMDDlgDelegate {
public:
    // A touch began on the dialog and no window of it took the touch.
    virtual void onTouchOutside() = 0;
    // The dialog is closing (close()); not told when the dialog goes with its scene.
    virtual void onClose() = 0;

protected:
    ~ICommonTMDDlgDelegate() = default;
};

class CommonTMDDlg : public CM::DialogLayer {
public:
    // The standard message box's description.
    static constexpr const char* kDescriptionFile = "logo/common_tmd_dlg.TMD";
    // Bits of the button mask.
    enum Button { kButtonClose = 1, kButtonOk = 2, kButtonCancel = 4, kButtonInformation = 8 };
    // Effect kinds: none, "logo/common_effect_succeed.TMD", "logo/common_effect_failed.TMD".
    enum Effect { kEffectNone = 0, kEffectSucceed = 1, kEffectFailed = 2 };

    // The dialog of `path`; null when its description does not load.
    static CommonTMDDlg* create(const std::string& path, const std::map<std::string, std::string>& contentMap,
                                int buttonMask, bool pauseDirector, bool closeOnTouch, float touchLockSeconds,
                                int effectKind);
    // The standard information box: the description of `path` showing `text` alone (mask 8), no pause,
    // closing on a touch outside its windows, touches locked for `touchLockSeconds`, with `effectKind`;
    // added to `parent` at `z`. A box of the same description that still shows the same text there is
    // not stacked: that one is returned. Null without a parent or when the box cannot be made.
    static CommonTMDDlg* showInformation(ge::GENode* parent, int z, const std::string& path, const std::string& text,
                                         float touchLockSeconds, int effectKind);
    ~CommonTMDDlg() override;

    // The prompt inviting the player to share for the first time, kept by whoever opens it: one at a
    // time, not retained; a dialog in the slot empties it when it goes, whatever removed it.
    static void setFirstShareTips(CommonTMDDlg* dialog) { s_firstShareTips = dialog; }
    static CommonTMDDlg* getFirstShareTips() { return s_firstShareTips; }
    // Takes the first-share prompt off its parent with cleanup (without close(): the delegate is not
    // told), empties the slot, and ends the analytics page view "FirstShareScene".
    static void closeFirstShareTips();

    // Swallowed unseen while touches are locked. Otherwise the windows first; a touch none of them
    // takes goes to the delegate's onTouchOutside, and closes the dialog when it ends if the dialog
    // closes on touch.
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchMoved(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) override;
    // Loads the description (cached; a subclass may set the content instead and pass an empty path),
    // applies the mask and the information text (and the tap hint of a box without buttons), pauses the director when
    // asked (until close() or until it leaves the stage with its scene, which tells the delegate nothing), locks
    // touches for the lock time and adds the effect. False (logged) when the description does not load.
    bool onInitDialog() override;

    // Resumes the director when the dialog paused it, tells the delegate and takes the dialog off its
    // parent. A second call does nothing.
    void close();

    bool areTouchesEnabled() const { return m_touchesEnabled; }
    // The content map's "information" (the text shown), empty without one.
    std::string getInformation() const;
    GK::Object* getContent() const { return m_content; }

    ICommonTMDDlgDelegate* delegate = nullptr;

protected:
    CommonTMDDlg() = default;
    void onOutsideTouchEnded() override;
    // Copies the creation arguments; create() and subclasses' create functions call it before init.
    void setup(const std::string& path, const std::map<std::string, std::string>& contentMap, int buttonMask,
               bool pauseDirector, bool closeOnTouch, float touchLockSeconds, int effectKind);

    std::string m_path;
    GK::Object* m_content = nullptr;

private:
    // Scheduled with the lock time: touches flow again, once.
    void unlockTouches(float dt);
    // The description's "ID_TAP_HINT" (when it has one) shows while a touch would close a dialog that
    // shows none of its buttons: the player is told how it goes away.
    void showTapHint();
    void showEffect();

    bool m_pauseDirector = false;
    bool m_closeOnTouch = false;
    int m_buttonMask = kButtonClose | kButtonOk | kButtonCancel | kButtonInformation;
    std::map<std::string, std::string> m_contentMap;
    float m_touchLockSeconds = 0.0f;
    bool m_touchesEnabled = true;
    int m_effectKind = kEffectNone;
    bool m_closed = false;

    static CommonTMDDlg* s_firstShareTips;
};
