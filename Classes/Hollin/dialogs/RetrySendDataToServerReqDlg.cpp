#include "dialogs/RetrySendDataToServerReqDlg.h"

#include "online/ServerBase.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"

namespace {

RetrySendDataToServerReqDlg*& openDialog() {
    static RetrySendDataToServerReqDlg* dialog = nullptr;
    return dialog;
}

} // namespace

RetrySendDataToServerReqDlg* RetrySendDataToServerReqDlg::create() {
    auto* dialog = new RetrySendDataToServerReqDlg();
    return ge::finishCreate(dialog, dialog->init());
}

RetrySendDataToServerReqDlg* RetrySendDataToServerReqDlg::getOpen() {
    return openDialog();
}

void RetrySendDataToServerReqDlg::closeOpen() {
    RetrySendDataToServerReqDlg* dialog = openDialog();
    openDialog() = nullptr;
    if (dialog != nullptr) {
        dialog->removeFromParentAndCleanup(true);
    }
}

bool RetrySendDataToServerReqDlg::onInitDialog() {
    GK::Object* content = GK::createObjectFromFile(kDescription, 1);
    if (content == nullptr) {
        GK_LOG_ERROR(std::string("The retry dialog cannot be built: ") + kDescription, "Network");
        return false;
    }
    content->applyAction();
    addChild(content);
    collectWindows(content->getChildren());
    openDialog() = this;
    RequestServerEvent::getInstance();
    return true;
}

void RetrySendDataToServerReqDlg::onExit() {
    if (openDialog() == this) {
        openDialog() = nullptr;
    }
    CM::DialogLayer::onExit();
}

RequestServerEvent* RequestServerEvent::getInstance() {
    static RequestServerEvent* receiver = [] {
        auto* made = new RequestServerEvent();
        made->registerReceiver(kReceiverName);
        return made;
    }();
    return receiver;
}

bool RequestServerEvent::onEvent(int, const GK::EventData& event) {
    switch (event.eventId) {
    case kResend:
        RetrySendDataToServerReqDlg::closeOpen();
        IServerBase::resendLast();
        break;
    case kClose:
        RetrySendDataToServerReqDlg::closeOpen();
        break;
    default:
        break;
    }
    return true;
}
