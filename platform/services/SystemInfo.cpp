/*
 * Answers questions about the device and hands addresses to an opener function, keeping a journal
 * of opened addresses and alerts. Values set by calls come first, then settings, then the system
 * or a default. Review pages and mails are built into one address and go through openURL, the
 * single place that calls the opener. An alert is a remembered delegate plus a scheduled timer:
 * showAlert stores the delegate, the timer fetches the scripted answer, and answerAlert passes it
 * on.
 */
#include "SystemInfo.h"

#include "ServiceSettings.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GEObject.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

bool openWithSystem(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

bool interfaceIsUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    for (ifaddrs* entry = list; entry != nullptr && !up; entry = entry->ifa_next) {
        // An entry may carry a null address, so that is tested before the family is read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const int family = entry->ifa_addr->sa_family;
        // One IPv4 or IPv6 address on such an interface ends the loop. It shows that an interface
        // is configured, not that a distant host answers.
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

bool digitsOnly(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Gives the scripted answer to the pending alert one frame after it was shown. It runs every frame
// while an alert waits, so that an alert shown from an answer gets its own answer in the next frame,
// and leaves the scheduler once none waits.
class AlertAnswerTimer : public ge::GEObject {
public:
    void fire(float) {
        SystemInfo* info = SystemInfo::getInstance();
        info->answerAlert(info->getScriptedAnswer());
        ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
        if (info->getPendingDelegate() == nullptr && scheduler != nullptr)
            scheduler->unscheduleSelector(static_cast<ge::SEL_SCHEDULE>(&AlertAnswerTimer::fire), this);
    }
};

AlertAnswerTimer* answerTimer() {
    static AlertAnswerTimer* timer = new AlertAnswerTimer();
    return timer;
}

} // namespace

SystemInfo::SystemInfo() : m_opener(openWithSystem) {}

SystemInfo* SystemInfo::getInstance() {
    static SystemInfo instance;
    return &instance;
}

bool SystemInfo::isNetworkReachable() {
    if (m_reachability >= 0)
        return m_reachability != 0;
    const std::string setting = services::getSetting("network_reachable");
    if (setting == "0" || setting == "1")
        return setting == "1";
    return interfaceIsUp();
}

bool SystemInfo::openURL(const char* url) {
    if (url == nullptr || *url == '\0')
        return false;
    // Journalled before the opener runs, so a failed opening is recorded too.
    m_journal.push_back(std::string("openURL ") + url);
    if (!m_opener(url)) {
        ge::GELog("Could not open the address %s", url);
        return false;
    }
    return true;
}

std::string SystemInfo::getDocumentsPath() const {
    return ge::GEFileUtils::sharedFileUtils()->getWriteablePath();
}

bool SystemInfo::openAppStoreReview(const char* appId) {
    if (appId == nullptr || *appId == '\0')
        return false;
    // Digits need no percent-escaping, so an id that passes can go into the address as it is.
    if (!digitsOnly(appId)) {
        ge::GELog("The application id for the review page is not a number; nothing opened");
        return false;
    }
    std::string pattern = services::getSetting("appstore_review_url");
    const std::size_t slot = pattern.find("%s");
    if (slot == std::string::npos) {
        ge::GELog("No review page is configured for application %s: the setting appstore_review_url needs the "
                  "page's address with a place marker for the application id; nothing opened",
                  appId);
        return false;
    }
    // Swaps the two characters of the first "%s" as plain text, so other percent signs in the
    // setting survive: "page/%s?x=%20" with id 42 becomes "page/42?x=%20".
    return openURL(pattern.replace(slot, 2, appId).c_str());
}

std::string SystemInfo::percentEscape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Bytes are taken as unsigned so that those from 128 up still give table indexes 0 to 15: 0xC3
    // splits into 12 and 3 and is written %C3. A negative char would index before the table.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '@';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

void SystemInfo::sendMail(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                          const std::vector<std::string>& bcc, const std::string& subject, const std::string& body) {
    openMailURL(to, cc, bcc, subject, body);
}

void SystemInfo::openMailURL(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                             const std::vector<std::string>& bcc, const std::string& subject, const std::string& body) {
    auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& address : list) {
            text += (text.empty() ? "" : ",") + percentEscape(address);
        }
        return text;
    };
    std::string url = "mailto:" + joined(to);
    const std::pair<const char*, std::string> fields[] = {
        {"cc", joined(cc)}, {"bcc", joined(bcc)}, {"subject", percentEscape(subject)}, {"body", percentEscape(body)}};
    // With cc and bcc empty, subject "Hi you" and body "Ok", the tail becomes
    // ?subject=Hi%20you&body=Ok. A skipped field leaves the flag alone, so the "?" goes to the
    // first field written.
    bool first = true;
    for (const auto& field : fields) {
        if (field.second.empty())
            continue;
        url += (first ? "?" : "&") + std::string(field.first) + "=" + field.second;
        first = false;
    }
    openURL(url.c_str());
}

void SystemInfo::showAlert(const char* title, const char* message, const char* firstOther, const char* secondOther,
                           const char* cancel, SystemInfoDelegate* delegate) {
    (void)title;
    (void)firstOther;
    (void)secondOther;
    (void)cancel;
    // A null delegate leaves nothing pending: the alert is journalled, but answerAlert then
    // returns early and adds no "alertResult".
    m_pending = delegate;
    m_journal.push_back(std::string("showAlert ") + (message != nullptr ? message : ""));
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    if (scheduler != nullptr)
        scheduler->scheduleSelector(static_cast<ge::SEL_SCHEDULE>(&AlertAnswerTimer::fire), answerTimer(), 0.0f, false);
}

void SystemInfo::cancelAlert(SystemInfoDelegate* delegate) {
    // An owner whose alert was replaced by another's cannot drop the newer one, because the
    // pointers differ.
    if (delegate != nullptr && m_pending == delegate)
        m_pending = nullptr;
}

void SystemInfo::answerAlert(int result) {
    if (m_pending == nullptr)
        return;
    SystemInfoDelegate* delegate = m_pending;
    // Cleared before the call, so the delegate may show another alert from onAlertResult without
    // having it wiped afterwards.
    m_pending = nullptr;
    m_journal.push_back("alertResult " + std::to_string(result));
    delegate->onAlertResult(result);
}

int SystemInfo::getScriptedAnswer() const {
    // Values outside 0 to 2, -1 among them, fall through to the setting. There "1" becomes '1' -
    // '0' = 1, and other text ends in cancel.
    if (m_alertAnswer >= kFirstOther && m_alertAnswer <= kCancel)
        return m_alertAnswer;
    const std::string setting = services::getSetting("alert_answer");
    if (setting == "0" || setting == "1" || setting == "2")
        return setting[0] - '0';
    return kCancel;
}

void SystemInfo::setUrlOpener(UrlOpener opener) {
    m_opener = opener != nullptr ? opener : openWithSystem;
}

void SystemInfo::reset() {
    // The timer is not unscheduled here; if it is still scheduled, its next run finds nothing
    // pending, tells nobody and leaves the scheduler.
    m_pending = nullptr;
    m_reachability = -1;
    m_alertAnswer = -1;
    m_opener = openWithSystem;
    m_journal.clear();
}
