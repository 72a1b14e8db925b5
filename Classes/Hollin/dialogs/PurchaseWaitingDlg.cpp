#include "dialogs/PurchaseWaitingDlg.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"

PurchaseWaitingDlg* PurchaseWaitingDlg::create() {
    auto* dialog = new PurchaseWaitingDlg();
    return ge::finishCreate(dialog, dialog->init());
}

bool PurchaseWaitingDlg::onInitDialog() {
    GK::Object* content = GK::createObjectFromFile(kDescription, 1);
    if (content == nullptr) {
        GK_LOG_ERROR(std::string("The purchase waiting dialog cannot be built: ") + kDescription, "store.gk");
        return false;
    }
    content->applyAction();
    addChild(content);
    schedule(static_cast<ge::SEL_SCHEDULE>(&PurchaseWaitingDlg::onTimeout), m_timeout);
    return true;
}

void PurchaseWaitingDlg::onTimeout(float) {
    // The clean-up unschedules the time-out as well, so it fires once.
    removeFromParentAndCleanup(true);
}
