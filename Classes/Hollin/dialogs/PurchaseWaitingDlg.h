#pragma once
// PurchaseWaitingDlg: the modal notice that blocks the screen while a purchase is under way. It shows
// "logo/purchase_waiting.TMD" and takes itself away after its time-out, should the purchase service
// never report the end. Whoever adds it owns it as a child; create() returns it autoreleased.

#include "dialogs/DialogLayer.h"

class PurchaseWaitingDlg : public CM::DialogLayer {
public:
    static constexpr const char* kDescription = "logo/purchase_waiting.TMD";
    // Seconds after which the dialog leaves its parent on its own.
    static constexpr float kTimeout = 300.0f;

    // Null (logged) when the description cannot be built.
    static PurchaseWaitingDlg* create();

    // The description (cached) with its actions, and the time-out scheduled.
    bool onInitDialog() override;

    float getTimeout() const { return m_timeout; }

private:
    PurchaseWaitingDlg() = default;
    void onTimeout(float dt);

    float m_timeout = kTimeout;
};
