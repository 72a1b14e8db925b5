#include "dialogs/ConnectServerWaitingDlg.h"

#include "online/ServerBase.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"

ConnectServerWaitingDlg* ConnectServerWaitingDlg::create() {
    auto* dialog = new ConnectServerWaitingDlg();
    return ge::finishCreate(dialog, dialog->init());
}

bool ConnectServerWaitingDlg::onInitDialog() {
    GK::Object* content = GK::createObjectFromFile(kDescription, 1);
    if (content == nullptr) {
        GK_LOG_ERROR(std::string("The server waiting dialog cannot be built: ") + kDescription, "Network");
        return false;
    }
    content->applyAction();
    addChild(content);
    schedule(static_cast<ge::SEL_SCHEDULE>(&ConnectServerWaitingDlg::onTimeout), m_timeout);
    return true;
}

void ConnectServerWaitingDlg::onTimeout(float) {
    // The clean-up unschedules the time-out, so it fires once; the dialog may be gone after it, so
    // nothing of it is touched afterwards.
    removeFromParentAndCleanup(true);
    showRetryDialog();
}
