#pragma once
// DataInterface: the game's one interface to usage analytics (page views and named events). Behind
// it one of two wrappers drives one of two outside services; the game's language chooses which at
// start-up. createInstance makes the facade object, which lives until the process ends (it is never
// deleted). The services' application keys are deployment settings (getApplicationKey). From the
// first facade on, every achievement granted is logged as an event "Achievement".

#include <map>
#include <string>

class DataInterface {
public:
    using Attributes = std::map<std::string, std::string>;

    // Kind 0 creates the wrapper of the second service, kind 1 that of the first, and makes it the
    // facade; any other kind creates nothing. Returns the facade (null when none was created yet).
    static DataInterface* createInstance(int kind);
    // The facade; null, after the log line "Datafactory is null!.........", when none exists.
    static DataInterface* getInstance();
    // The same without the log line: for code that runs whether or not the game ever started.
    static DataInterface* existingInstance();
    // Logs the event with the label on the facade while one exists; nothing otherwise (no log line).
    static void logLabelledEvent(const std::string& event, const std::string& label);
    // The application key of the service of `kind` (0 second, 1 first) from the settings
    // "analytics_second_key" and "analytics_first_key"; empty when not set.
    static std::string getApplicationKey(int kind);

    virtual ~DataInterface() = default;

    virtual void setLogEnabled(bool enabled) = 0;
    virtual void start(const std::string& appKey, const std::string& channel) = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;
    // A screen became visible / goes away.
    virtual void beginLogPageView(const std::string& page) = 0;
    virtual void endLogPageView(const std::string& page) = 0;
    virtual void logEvent(const std::string& event) = 0;
    virtual void logEvent(const std::string& event, const std::string& label) = 0;
    // The label is not sent by either service.
    virtual void logEvent(const std::string& event, const std::string& label, const Attributes& attributes) = 0;

    // The forms the game code names.
    void logEventWithLabel(const std::string& event, const std::string& label) { logEvent(event, label); }
    void logEventWithAttributes(const std::string& event, const std::string& label, const Attributes& attributes) {
        logEvent(event, label, attributes);
    }
};

// The first service: page views are timed events, a label travels as the parameter event = label,
// crash reporting is always on, the channel is not passed.
class FirstAnalyticsInterface : public DataInterface {
public:
    void setLogEnabled(bool enabled) override;
    void start(const std::string& appKey, const std::string& channel) override;
    void onEnterBackground() override {}
    void onEnterForeground() override {}
    void beginLogPageView(const std::string& page) override;
    void endLogPageView(const std::string& page) override;
    void logEvent(const std::string& event) override;
    void logEvent(const std::string& event, const std::string& label) override;
    void logEvent(const std::string& event, const std::string& label, const Attributes& attributes) override;
};

// The second service: its own page views and labels, started with report policy 0 and the channel.
class SecondAnalyticsInterface : public DataInterface {
public:
    void setLogEnabled(bool enabled) override;
    void start(const std::string& appKey, const std::string& channel) override;
    void onEnterBackground() override {}
    void onEnterForeground() override {}
    void beginLogPageView(const std::string& page) override;
    void endLogPageView(const std::string& page) override;
    void logEvent(const std::string& event) override;
    void logEvent(const std::string& event, const std::string& label) override;
    void logEvent(const std::string& event, const std::string& label, const Attributes& attributes) override;
};
