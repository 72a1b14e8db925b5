#pragma once
// PurchaseService: stand-in for the phone's in-app purchase service. This host sells nothing: a
// purchase started with buy() ends in a later frame with the outcome a test scripts (setOutcome) or the
// debug setting "purchase_result" names ("succeed", "restore", "fail", "never"); without either it
// fails, so no crystals are ever given away. A purchase the player stops waiting for is cancelled: it
// ends at once as a failure and nothing is charged. The delegate that hears of it is not owned; every
// call is journalled for the tests. One static instance.

#include <deque>
#include <string>
#include <vector>

// Told how a purchase goes: begin at once, then in a later frame end followed by one of the results.
// The service holds a plain pointer: a delegate that goes first takes itself out (setDelegate(nullptr)).
class IPurchaseDelegate {
public:
    virtual void onPurchaseBegin() = 0;
    virtual void onPurchaseEnd() = 0;
    virtual void onPurchaseSucceeded(const char* productId) = 0;
    virtual void onPurchaseRestored(const char* productId) = 0;
    virtual void onPurchaseFailed(const char* message) = 0;

protected:
    ~IPurchaseDelegate() = default;
};

class PurchaseService {
public:
    // How a purchase ends; kNever leaves it open for good (as a payment sheet nobody answers).
    enum Outcome { kSucceed = 0, kRestore = 1, kFail = 2, kNever = 3 };
    // The message of a scripted failure, and of a cancelled purchase.
    static constexpr const char* kFailureMessage = "No purchase service on this device";
    static constexpr const char* kCancelledMessage = "The purchase was cancelled";

    static PurchaseService* getInstance();

    // The one told of purchases; null for none.
    void setDelegate(IPurchaseDelegate* delegate) { m_delegate = delegate; }
    IPurchaseDelegate* getDelegate() const { return m_delegate; }
    // Told the end and result of a purchase when no delegate is set by then, so that a purchase paid
    // for after its panel closed is still delivered.
    void setFallbackDelegate(IPurchaseDelegate* delegate) { m_fallback = delegate; }
    // Attaches the transaction observer to the payment queue; asking again changes nothing.
    void attachObserver();
    bool isObserverAttached() const { return m_observerAttached; }

    // Starts buying `productId` (null or empty buys nothing): journalled, the delegate (if any) hears
    // onPurchaseBegin at once, and the purchase ends in a later frame with the scripted outcome.
    void buy(const char* productId);
    // Ends the oldest open purchase now with the scripted outcome: the delegate (else the fallback)
    // hears onPurchaseEnd and the result. False when no purchase is open or the outcome is kNever.
    bool finishPending();
    int getPendingCount() const { return static_cast<int>(m_pending.size()); }
    // The player gives up waiting: every open purchase ends now, nothing charged, whatever the outcome
    // (a "never" purchase too). For each, oldest first, the delegate (else the fallback) hears
    // onPurchaseEnd and onPurchaseFailed(kCancelledMessage). False when none was open.
    bool cancelPending();

    // The outcome of the next purchases; -1 returns to the "purchase_result" setting (else kFail).
    void setOutcome(int outcome) { m_outcome = outcome; }
    int getScriptedOutcome() const;

    // Every call, oldest first: "buy <id>", "observer", "succeeded <id>", "restored <id>",
    // "failed <message>", "cancelled <id>".
    const std::vector<std::string>& getJournal() const { return m_journal; }
    // Forgets the journal, the script, the open purchases, both delegates and the observer.
    void reset();

private:
    PurchaseService() = default;

    IPurchaseDelegate* m_delegate = nullptr;
    IPurchaseDelegate* m_fallback = nullptr;
    bool m_observerAttached = false;
    int m_outcome = -1;
    std::deque<std::string> m_pending;
    std::vector<std::string> m_journal;
};
