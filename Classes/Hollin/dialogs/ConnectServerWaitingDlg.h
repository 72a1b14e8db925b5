#pragma once
// ConnectServerWaitingDlg: the modal notice shown while a server request waits for its reply
// ("logo/purchase_waiting.TMD"). It holds no window, so it swallows every touch. When no reply takes it
// away within its time-out it leaves and the retry dialog comes. The running scene owns it as a
// child; create() returns it autoreleased.

#include "dialogs/DialogLayer.h"

class ConnectServerWaitingDlg : public CM::DialogLayer {
public:
    static constexpr const char* kDescription = "logo/purchase_waiting.TMD";
    static constexpr float kTimeout = 10.0f;

    // Null (logged) when the description cannot be built.
    static ConnectServerWaitingDlg* create();

    // The description (cached) with its actions, and the time-out scheduled.
    bool onInitDialog() override;
    float getTimeout() const { return m_timeout; }

private:
    ConnectServerWaitingDlg() = default;
    void onTimeout(float dt);

    float m_timeout = kTimeout;
};
