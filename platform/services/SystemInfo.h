#pragma once
// SystemInfo: the device's small services the screens reach: network reachability, web links and the
// store's review page, the documents folder, mail and the system alert with its answer. Mail opens a
// "mailto:" address through the URL opener (this host has no mail composer). This host draws no
// native alert: an alert is answered in a later frame by the scripted answer (cancel unless a test or
// the "alert_answer" setting says otherwise), so nothing ever blocks. Every call is journalled for the
// tests. One static instance; it holds only the pending alert's delegate, which it does not own.

#include <string>
#include <vector>

// Told the answer of a system alert. Owners that may go before the answer call
// SystemInfo::cancelAlert from their destructor.
class SystemInfoDelegate {
public:
    virtual void onAlertResult(int result) = 0;

protected:
    ~SystemInfoDelegate() = default;
};

class SystemInfo {
public:
    // An alert's answer: its first other button, its second other button, its cancel button.
    enum AlertResult { kFirstOther = 0, kSecondOther = 1, kCancel = 2 };
    // Opens a web or mail address with the system; false when it could not.
    using UrlOpener = bool (*)(const std::string& url);

    static SystemInfo* getInstance();

    // True when an interface other than loopback is up with an address, unless a script decides
    // (setReachability, or the setting "network_reachable" = 0 or 1).
    bool isNetworkReachable();
    // Opens the address through the URL opener (never a shell); null or empty opens nothing. True when
    // the opener took it.
    bool openURL(const char* url);
    // The folder older save files were kept in: the writable folder, ending in "/".
    std::string getDocumentsPath() const;
    // Opens the store's review page of an application: the setting "appstore_review_url" with its
    // "%s" replaced by the id. A null, empty or not digits-only id, or no such setting, opens nothing.
    // True when the page was opened.
    bool openAppStoreReview(const char* appId);

    // Composes a mail. This host has no composer of its own, so it falls back to openMailURL.
    void sendMail(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                  const std::vector<std::string>& bcc, const std::string& subject, const std::string& body);
    // Opens "mailto:" + the to list joined with ",", then the fields "cc", "bcc", "subject", "body" that
    // are not empty, the first after "?", the others after "&". Every address and value is
    // percent-escaped as UTF-8 on its own before joining, so a '&', '?', ',' or '=' in it stays text.
    void openMailURL(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                     const std::vector<std::string>& bcc, const std::string& subject, const std::string& body);
    // `text` percent-escaped as UTF-8: every byte but letters, digits, "-._~" and "@" becomes %XX.
    static std::string percentEscape(const std::string& text);

    // Shows an alert (any text may be null; a null first other button also leaves out the second)
    // and remembers `delegate` as the one told its answer, replacing an earlier pending delegate. The
    // answer comes in a later frame; with no running director it waits for answerAlert.
    void showAlert(const char* title, const char* message, const char* firstOther, const char* secondOther,
                   const char* cancel, SystemInfoDelegate* delegate);
    // Forgets `delegate` when it is the pending one.
    void cancelAlert(SystemInfoDelegate* delegate);
    // Answers the alert now: the pending delegate (if any) is cleared, then told `result`.
    void answerAlert(int result);
    SystemInfoDelegate* getPendingDelegate() const { return m_pending; }
    // The answer a shown alert gets: setAlertAnswer's, else the "alert_answer" setting's, else cancel.
    int getScriptedAnswer() const;

    // Scripting for tests and the host's debug settings.
    // -1 asks the interfaces again, 0 unreachable, 1 reachable.
    void setReachability(int reachable) { m_reachability = reachable; }
    // The answer given to the next alerts; -1 returns to the "alert_answer" setting (else cancel).
    void setAlertAnswer(int answer) { m_alertAnswer = answer; }
    // Null restores the system opener.
    void setUrlOpener(UrlOpener opener);

    // Every call, oldest first: "openURL <url>", "showAlert <message>", "alertResult <n>".
    const std::vector<std::string>& getJournal() const { return m_journal; }
    // Forgets the journal, the script and the pending alert.
    void reset();

private:
    SystemInfo();

    SystemInfoDelegate* m_pending = nullptr;
    int m_reachability = -1;
    int m_alertAnswer = -1;
    UrlOpener m_opener;
    std::vector<std::string> m_journal;
};
