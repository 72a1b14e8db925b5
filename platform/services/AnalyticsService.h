#pragma once
// AnalyticsService: stand-in for the two outside usage-analytics services the game reports to. This
// host sends nothing anywhere: each service keeps a journal of the calls it received, one text per
// call, which tests read. Application keys are kept but never journalled ("key=set" or
// "key=empty"). Two instances, first() and second(), made on first use and never destroyed.

#include <map>
#include <string>
#include <vector>

class AnalyticsService {
public:
    using Parameters = std::map<std::string, std::string>;

    static AnalyticsService* first();
    static AnalyticsService* second();

    // "start key=<set|empty>" or, with a channel, "start key=<set|empty> policy=<n> channel=<c>".
    void start(const std::string& appKey);
    void start(const std::string& appKey, int reportPolicy, const std::string& channel);
    void setLogEnabled(bool enabled);                                           // "log on" / "log off"
    void setCrashReportingEnabled(bool enabled);                                // "crashReporting on" / "off"
    void beginPageView(const std::string& page);                                // "pageBegin <page>"
    void endPageView(const std::string& page);                                  // "pageEnd <page>"
    void beginTimedEvent(const std::string& event);                             // "timedBegin <event>"
    void endTimedEvent(const std::string& event, const Parameters& parameters); // "timedEnd <event> {k=v,...}"
    void logEvent(const std::string& event);                                    // "event <event>"
    void logEvent(const std::string& event, const std::string& label);          // "event <event> label=<label>"
    void logEvent(const std::string& event, const Parameters& parameters);      // "event <event> {k=v,...}"

    bool isStarted() const { return m_started; }
    const std::string& getAppKey() const { return m_appKey; }
    const std::vector<std::string>& getJournal() const { return m_journal; }
    void clearJournal() { m_journal.clear(); }

private:
    AnalyticsService() = default;

    std::string m_appKey;
    bool m_started = false;
    std::vector<std::string> m_journal;
};
