/*
 * Keeps hold of the one retry dialog that is open and brings two receiver events to it. A dialog
 * enters the shared slot once its description has been built, and leaves it through closeOpen or,
 * however else it goes off the stage, through onExit. A resend event runs from
 * RequestServerEvent::onEvent to resendOpen, which takes the dialog away and then calls the
 * function that create was given.
 */
#include "dialogs/RetrySendDataToServerReqDlg.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "UILabel.h"

#include <utility>

namespace {

RetrySendDataToServerReqDlg*& openDialog() {
    static RetrySendDataToServerReqDlg* dialog = nullptr;
    return dialog;
}

} // namespace

RetrySendDataToServerReqDlg* RetrySendDataToServerReqDlg::create(const std::string& text,
                                                                 std::function<void()> resend) {
    auto* dialog = new RetrySendDataToServerReqDlg();
    // Text and resend are stored before init(), because onInitDialog reads m_text.
    dialog->m_text = text;
    dialog->m_resend = std::move(resend);
    return ge::finishCreate(dialog, dialog->init());
}

RetrySendDataToServerReqDlg* RetrySendDataToServerReqDlg::getOpen() {
    return openDialog();
}

void RetrySendDataToServerReqDlg::closeOpen() {
    RetrySendDataToServerReqDlg* dialog = openDialog();
    // The slot is emptied before the removal, so an onExit that the removal sets off finds nothing
    // of its own to clear.
    openDialog() = nullptr;
    if (dialog != nullptr) {
        dialog->removeFromParentAndCleanup(true);
    }
}

void RetrySendDataToServerReqDlg::resendOpen() {
    RetrySendDataToServerReqDlg* dialog = openDialog();
    if (dialog == nullptr) {
        return;
    }
    // Taken before the dialog goes: the resend may open a new retry dialog.
    const std::function<void()> resend = dialog->m_resend;
    closeOpen();
    if (resend) {
        resend();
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
    if (!m_text.empty()) {
        if (auto* label = dynamic_cast<GK::UILabelBase*>(content->findObjectByName(kTextLabel, 1))) {
            label->setText(m_text);
        }
    }
    openDialog() = this;
    RequestServerEvent::getInstance();
    return true;
}

void RetrySendDataToServerReqDlg::onExit() {
    // By now the slot may be null or hold a newer dialog; the comparison keeps an old dialog's
    // exit from dropping the newer one.
    if (openDialog() == this) {
        openDialog() = nullptr;
    }
    CM::DialogLayer::onExit();
}

RequestServerEvent* RequestServerEvent::getInstance() {
    // The static's initialiser runs once, so later dialogs do not register a second receiver.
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
        RetrySendDataToServerReqDlg::resendOpen();
        break;
    case kClose:
        RetrySendDataToServerReqDlg::closeOpen();
        break;
    default:
        break;
    }
    return true;
}
