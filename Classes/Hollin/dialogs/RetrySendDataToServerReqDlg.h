#pragma once
// RetrySendDataToServerReqDlg: the modal dialog offered when a server request failed or got no reply
// ("logo/req_retry_to_send_data_to_server.TMD"): its buttons raise "request_server_event" 1 (send the
// last request again) and 2 (close). RequestServerEvent, the receiver of those events, is registered
// by the first retry dialog and kept for the process. The running scene owns the dialog; the one on
// screen is getOpen() until it leaves the stage.

#include "dialogs/DialogLayer.h"

#include "EventReceiver.h"

class RetrySendDataToServerReqDlg : public CM::DialogLayer {
public:
    static constexpr const char* kDescription = "logo/req_retry_to_send_data_to_server.TMD";

    // Null (logged) when the description cannot be built.
    static RetrySendDataToServerReqDlg* create();
    // The dialog on screen, or null.
    static RetrySendDataToServerReqDlg* getOpen();
    // Takes the open dialog away (with clean-up); nothing without one.
    static void closeOpen();

    // The description (cached) with its actions and windows; becomes the open dialog and registers
    // the receiver when it is not yet.
    bool onInitDialog() override;
    // Stops being the open dialog.
    void onExit() override;

private:
    RetrySendDataToServerReqDlg() = default;
};

class RequestServerEvent : public GK::IEventReceiver {
public:
    static constexpr const char* kReceiverName = "request_server_event";
    enum Id { kResend = 1, kClose = 2 };

    // The process's receiver, registered on the first call.
    static RequestServerEvent* getInstance();

    // 1 closes the retry dialog and sends the last request again, 2 closes it; always handled.
    bool onEvent(int sender, const GK::EventData& event) override;
};
