#include "dialogs/PurchaseWaitingDlg.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "PurchaseService.h"

PurchaseWaitingDlg* PurchaseWaitingDlg::create() {
    auto* dialog = new PurchaseWaitingDlg();
    return ge::finishCreate(dialog, dialog->init());
}

PurchaseWaitingDlg* PurchaseWaitingDlg::createCancellable() {
    auto* dialog = new PurchaseWaitingDlg();
    dialog->m_cancellable = true;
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
    if (m_cancellable) {
        // Without its way out the notice would lock the screen for as long as the purchase lasts.
        GK::Object* cancel = GK::createObjectFromFile(kCancelDescription, 1);
        if (cancel == nullptr) {
            GK_LOG_ERROR(std::string("The purchase cancel button cannot be built: ") + kCancelDescription, "store.gk");
            return false;
        }
        cancel->applyAction();
        addChild(cancel);
        collectWindows(cancel->getChildren());
    }
    schedule(static_cast<ge::SEL_SCHEDULE>(&PurchaseWaitingDlg::onTimeout), m_timeout);
    return true;
}

void PurchaseWaitingDlg::cancelPurchase() {
    // Kept alive through the service's callbacks, which take the notice off its parent.
    retain();
    PurchaseService::getInstance()->cancelPending();
    if (getParent() != nullptr) {
        removeFromParentAndCleanup(true);
    }
    release();
}

void PurchaseWaitingDlg::onTimeout(float) {
    if (m_cancellable) {
        cancelPurchase();
        return;
    }
    // The clean-up unschedules the time-out as well, so it fires once.
    removeFromParentAndCleanup(true);
}
