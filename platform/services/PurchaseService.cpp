/*
 * Takes purchases into a queue and ends them, oldest first, with an outcome that is looked up at
 * the moment each one ends. buy() adds to the queue and schedules a timer, which calls
 * finishPending until it returns false; cancelPending empties the queue without regard to the
 * outcome. Each ending is journalled and told to the delegate, or to the fallback when no delegate
 * is set.
 */
#include "PurchaseService.h"

#include "ServiceSettings.h"

#include "base/GEObject.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

namespace {

// Ends the open purchases one frame after they were started, as the platform's sheet would later.
class PurchaseTimer : public ge::GEObject {
public:
    void fire(float) {
        PurchaseService* service = PurchaseService::getInstance();
        // Stops when the queue is empty or the outcome is kNever. In the second case the purchases
        // stay open until finishPending is called under another outcome or they are cancelled.
        while (service->finishPending()) {
        }
    }
};

PurchaseTimer* purchaseTimer() {
    static PurchaseTimer* timer = new PurchaseTimer();
    return timer;
}

} // namespace

PurchaseService* PurchaseService::getInstance() {
    static PurchaseService instance;
    return &instance;
}

void PurchaseService::attachObserver() {
    if (m_observerAttached)
        return;
    m_observerAttached = true;
    m_journal.push_back("observer");
}

void PurchaseService::buy(const char* productId) {
    if (productId == nullptr || *productId == '\0')
        return;
    m_journal.push_back(std::string("buy ") + productId);
    // Queued before the delegate hears of it, so a cancelPending() made from onPurchaseBegin finds
    // this purchase.
    m_pending.push_back(productId);
    if (m_delegate != nullptr)
        m_delegate->onPurchaseBegin();
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    if (scheduler != nullptr)
        scheduler->scheduleSelector(static_cast<ge::SEL_SCHEDULE>(&PurchaseTimer::fire), purchaseTimer(), 0.0f, false,
                                    0);
}

bool PurchaseService::finishPending() {
    const int outcome = getScriptedOutcome();
    if (m_pending.empty() || outcome == kNever)
        return false;
    const std::string productId = m_pending.front();
    // Removed before any callback runs, so a delegate that buys or cancels while being told cannot
    // end this purchase a second time. The copied id outlives the queue entry.
    m_pending.pop_front();
    // The delegate is asked again for each call: one may go while it is told the end.
    auto told = [this] { return m_delegate != nullptr ? m_delegate : m_fallback; };
    if (IPurchaseDelegate* delegate = told())
        delegate->onPurchaseEnd();
    IPurchaseDelegate* delegate = told();
    switch (outcome) {
    case kSucceed:
        m_journal.push_back("succeeded " + productId);
        if (delegate != nullptr)
            delegate->onPurchaseSucceeded(productId.c_str());
        break;
    case kRestore:
        m_journal.push_back("restored " + productId);
        if (delegate != nullptr)
            delegate->onPurchaseRestored(productId.c_str());
        break;
    default:
        m_journal.push_back(std::string("failed ") + kFailureMessage);
        if (delegate != nullptr)
            delegate->onPurchaseFailed(kFailureMessage);
        break;
    }
    return true;
}

bool PurchaseService::cancelPending() {
    if (m_pending.empty()) {
        return false;
    }
    // Checks the live queue, so a purchase started from one of the callbacks is cancelled in the
    // same call.
    while (!m_pending.empty()) {
        const std::string productId = m_pending.front();
        m_pending.pop_front();
        m_journal.push_back("cancelled " + productId);
        // Asked again for each call, as at a scripted end: one may go while it is told the end.
        auto told = [this] { return m_delegate != nullptr ? m_delegate : m_fallback; };
        if (IPurchaseDelegate* delegate = told())
            delegate->onPurchaseEnd();
        if (IPurchaseDelegate* delegate = told())
            delegate->onPurchaseFailed(kCancelledMessage);
    }
    return true;
}

int PurchaseService::getScriptedOutcome() const {
    // A scripted value from 0 to 3 goes before the setting. With any other, such as -1, the
    // setting decides, and text that matches none of the three names below means kFail.
    if (m_outcome >= kSucceed && m_outcome <= kNever)
        return m_outcome;
    const std::string setting = services::getSetting("purchase_result");
    if (setting == "succeed")
        return kSucceed;
    if (setting == "restore")
        return kRestore;
    if (setting == "never")
        return kNever;
    return kFail;
}

void PurchaseService::reset() {
    m_delegate = nullptr;
    m_fallback = nullptr;
    m_observerAttached = false;
    m_outcome = -1;
    // A timer already scheduled may still fire after this; it finds the queue empty and does
    // nothing.
    m_pending.clear();
    m_journal.clear();
}
