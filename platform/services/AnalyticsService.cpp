/*
 * Turns each analytics call into one line of text in the journal of the instance that received it.
 * Small helpers format the key state, switches and parameter maps, and the methods append the
 * result. Only start changes anything else: it stores the key and marks the service as started. No
 * method asks whether start came first, so earlier events are journalled too.
 */
#include "AnalyticsService.h"

namespace {

std::string keyState(const std::string& key) {
    return key.empty() ? "key=empty" : "key=set";
}

std::string onOff(bool on) {
    return on ? "on" : "off";
}

// The map is sorted, so entries come out in key order whatever order the caller added them: b=2
// and a=1 give {a=1,b=2}, and an empty map gives {}.
std::string formatParameters(const AnalyticsService::Parameters& parameters) {
    std::string text = "{";
    for (const auto& entry : parameters) {
        // The text already holds the opening brace, so a size above 1 means an entry precedes this
        // one and a comma is due.
        text += (text.size() > 1 ? "," : "") + entry.first + "=" + entry.second;
    }
    return text + "}";
}

} // namespace

// Never destroyed: the application reports its exit while static objects are being destroyed.
AnalyticsService* AnalyticsService::first() {
    static auto* service = new AnalyticsService();
    return service;
}

AnalyticsService* AnalyticsService::second() {
    static auto* service = new AnalyticsService();
    return service;
}

void AnalyticsService::start(const std::string& appKey) {
    m_appKey = appKey;
    m_started = true;
    m_journal.push_back("start " + keyState(appKey));
}

// The policy and channel go only into the journal; unlike the key, they are not kept in members.
void AnalyticsService::start(const std::string& appKey, int reportPolicy, const std::string& channel) {
    m_appKey = appKey;
    m_started = true;
    m_journal.push_back("start " + keyState(appKey) + " policy=" + std::to_string(reportPolicy) +
                        " channel=" + channel);
}

void AnalyticsService::setLogEnabled(bool enabled) {
    m_journal.push_back("log " + onOff(enabled));
}

void AnalyticsService::setCrashReportingEnabled(bool enabled) {
    m_journal.push_back("crashReporting " + onOff(enabled));
}

void AnalyticsService::beginPageView(const std::string& page) {
    m_journal.push_back("pageBegin " + page);
}

void AnalyticsService::endPageView(const std::string& page) {
    m_journal.push_back("pageEnd " + page);
}

void AnalyticsService::beginTimedEvent(const std::string& event) {
    m_journal.push_back("timedBegin " + event);
}

// Ends are not matched with begins: an end without a begin is journalled like any other.
void AnalyticsService::endTimedEvent(const std::string& event, const Parameters& parameters) {
    m_journal.push_back("timedEnd " + event + " " + formatParameters(parameters));
}

void AnalyticsService::logEvent(const std::string& event) {
    m_journal.push_back("event " + event);
}

void AnalyticsService::logEvent(const std::string& event, const std::string& label) {
    m_journal.push_back("event " + event + " label=" + label);
}

void AnalyticsService::logEvent(const std::string& event, const Parameters& parameters) {
    m_journal.push_back("event " + event + " " + formatParameters(parameters));
}
