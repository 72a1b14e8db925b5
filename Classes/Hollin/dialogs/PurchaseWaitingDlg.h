#pragma once
// PurchaseWaitingDlg: the modal notice that blocks the screen while a purchase is under way. It shows
// "logo/purchase_waiting.TMD" and takes itself away after its time-out, should the purchase service
// never report the end. The pay dialog's notice also offers the way out of a purchase that never
// ends: its cancel button ("logo/purchase_cancel.TMD", "store_event" 9998) and its time-out cancel the
// open purchases through the purchase service, whose failure callback then tells the player that
// nothing was bought. Whoever adds it owns it as a child; the create functions return it autoreleased.

#include "dialogs/DialogLayer.h"

class PurchaseWaitingDlg : public CM::DialogLayer {
public:
    static constexpr const char* kDescription = "logo/purchase_waiting.TMD";
    static constexpr const char* kCancelDescription = "logo/purchase_cancel.TMD";
    // Seconds after which the dialog leaves its parent on its own.
    static constexpr float kTimeout = 300.0f;

    // The notice alone, for a wait its owner ends itself. Null (logged) when the description cannot be
    // built.
    static PurchaseWaitingDlg* create();
    // The notice with its cancel button, for a purchase; null (logged) when either description cannot
    // be built.
    static PurchaseWaitingDlg* createCancellable();

    // The description (cached) with its actions, the cancel button's window when it has one, and the
    // time-out scheduled.
    bool onInitDialog() override;

    float getTimeout() const { return m_timeout; }
    bool isCancellable() const { return m_cancellable; }
    // Stops waiting for the purchase: the purchase service cancels what is open (its delegate takes
    // this notice away); a notice still on the stage afterwards leaves by itself. The dialog may be
    // gone when this returns.
    void cancelPurchase();

private:
    PurchaseWaitingDlg() = default;
    void onTimeout(float dt);

    float m_timeout = kTimeout;
    bool m_cancellable = false;
};
