#pragma once
// RetrySendDataToServerReqDlg: the modal dialog offered when a server request failed or got no reply
// ("logo/req_retry_to_send_data_to_server.TMD"): its buttons raise "request_server_event" 1 (send the
// request again) and 2 (close). The dialog carries what its resend does (the login server's last
// request, or another request such as a redeem code) and may say why in place of the description's
// line. RequestServerEvent, the receiver of those events, is registered by the first retry dialog and
// kept for the process. The running scene owns the dialog; the one on screen is getOpen() until it
// leaves the stage.

#include "dialogs/DialogLayer.h"

#include "EventReceiver.h"

#include <functional>
#include <string>

class RetrySendDataToServerReqDlg : public CM::DialogLayer {
public:
    static constexpr const char* kDescription = "logo/req_retry_to_send_data_to_server.TMD";
    // The label of the description that says what failed.
    static constexpr const char* kTextLabel = "req_retry_text";

    // Null (logged) when the description cannot be built. An empty `text` keeps the description's.
    static RetrySendDataToServerReqDlg* create(const std::string& text, std::function<void()> resend);
    // The dialog on screen, or null.
    static RetrySendDataToServerReqDlg* getOpen();
    // Takes the open dialog away (with clean-up); nothing without one.
    static void closeOpen();
    // Takes the open dialog away and runs its resend; nothing without one.
    static void resendOpen();

    // The description (cached) with its actions, windows and text; becomes the open dialog and
    // registers the receiver when it is not yet.
    bool onInitDialog() override;
    // Stops being the open dialog.
    void onExit() override;

private:
    RetrySendDataToServerReqDlg() = default;

    std::string m_text;
    std::function<void()> m_resend;
};

class RequestServerEvent : public GK::IEventReceiver {
public:
    static constexpr const char* kReceiverName = "request_server_event";
    enum Id { kResend = 1, kClose = 2 };

    // The process's receiver, registered on the first call.
    static RequestServerEvent* getInstance();

    // 1 closes the retry dialog and sends its request again, 2 closes it; always handled.
    bool onEvent(int sender, const GK::EventData& event) override;
};
