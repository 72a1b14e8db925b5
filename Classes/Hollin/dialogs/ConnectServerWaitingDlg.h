#pragma once
// ConnectServerWaitingDlg: the modal notice shown while a server request waits for its reply
// ("logo/purchase_waiting.TMD", whose line says the game waits for the server rather than for the
// store). It holds no window, so it swallows every touch. When no reply takes it away within kTimeout
// it leaves, the request waits no more and the retry dialog comes: ServerDialogs times the wait on the
// director's scheduler, so that the time-out does not hang on the notice or its scene. The running
// scene owns it as a child; create() returns it autoreleased.

#include "dialogs/DialogLayer.h"
#include "dialogs/PurchaseWaitingDlg.h"

#include <string>

class ConnectServerWaitingDlg : public CM::DialogLayer {
public:
    // The purchase's waiting notice, its line telling of the server.
    static constexpr const char* kDescription = PurchaseWaitingDlg::kDescription;
    // The label of the description that says what is awaited.
    static constexpr const char* kTextLabel = "purchase_waiting_text";
    // What the notice says while a server request waits.
    static constexpr unsigned kWaitingText = 21102;
    // Seconds a server request waits for its reply.
    static constexpr float kTimeout = 10.0f;

    // Null (logged) when the description cannot be built.
    static ConnectServerWaitingDlg* create();
    // Puts `text` on the waiting notice inside `dialog` (this one, or the purchase's notice built from
    // the same description); nothing when it has no such label.
    static void setNoticeText(ge::GENode* dialog, const std::string& text);

    // The description (cached) with its actions and the server's waiting text.
    bool onInitDialog() override;

private:
    ConnectServerWaitingDlg() = default;
};
