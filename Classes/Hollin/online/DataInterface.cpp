/*
 * Gives the game one current analytics facade and passes its calls to one of two services.
 * createInstance chooses the facade and ties achievement grants to it; until then there is no
 * current one, and logLabelledEvent drops its events. The two facade classes hold no state here:
 * they only adapt the shared interface to what each service accepts.
 */
#include "online/DataInterface.h"

#include "AnalyticsService.h"
#include "ServiceSettings.h"
#include "StringUtils.h"
#include "base/GELog.h"
#include "data/Achievement.h"
#include "data/GameInfo.h"

#include <vector>

namespace {

DataInterface* s_instance = nullptr;

// Every facade ever made. None is deleted: callers may hold a replaced one, and the application's
// destructor reports the exit through the facade while static objects are being destroyed.
std::vector<DataInterface*>& allFacades() {
    // The list is allocated and never freed, so no static destructor can take it away during exit.
    static auto* facades = new std::vector<DataInterface*>();
    return *facades;
}

AnalyticsService* firstService() {
    return AnalyticsService::first();
}

AnalyticsService* secondService() {
    return AnalyticsService::second();
}

} // namespace

DataInterface* DataInterface::createInstance(int kind) {
    // Kind 0 selects the second service and kind 1 the first. Any other kind changes nothing and
    // returns the current facade, which may be null.
    if (kind == 0) {
        s_instance = new SecondAnalyticsInterface();
    } else if (kind == 1) {
        s_instance = new FirstAnalyticsInterface();
    } else {
        return s_instance;
    }
    allFacades().push_back(s_instance);
    // Every grant of an achievement is an event of the current facade (one subscription, renewed).
    Achievement::granted().subscribe(&s_instance, [](const AchievementInfo& record) {
        s_instance->logEventWithLabel(
            "Achievement", GK::stringFormat("ID:%d (%s level:%d)", record.index, record.name.c_str(), record.level));
    });
    return s_instance;
}

DataInterface* DataInterface::getInstance() {
    // The message is only a log line: the caller still receives null. existingInstance gives the
    // same answer silently.
    if (!s_instance) {
        ge::GELog("Datafactory is null!.........");
    }
    return s_instance;
}

DataInterface* DataInterface::existingInstance() {
    return s_instance;
}

void DataInterface::logLabelledEvent(const std::string& event, const std::string& label) {
    if (s_instance) {
        s_instance->logEventWithLabel(event, label);
    }
}

std::string DataInterface::getApplicationKey(int kind) {
    // Every kind other than 0 gets the first service's key, though createInstance accepts only 0
    // and 1.
    return services::getSetting(kind == 0 ? "analytics_second_key" : "analytics_first_key");
}

void FirstAnalyticsInterface::setLogEnabled(bool enabled) {
    firstService()->setLogEnabled(enabled);
    firstService()->setCrashReportingEnabled(true);
}

// This service's start takes no channel, so the argument is dropped.
void FirstAnalyticsInterface::start(const std::string& appKey, const std::string&) {
    firstService()->start(appKey);
}

void FirstAnalyticsInterface::beginLogPageView(const std::string& page) {
    // Page views are recorded as timed events here, so the end call must use the same page name as
    // the begin call.
    firstService()->beginTimedEvent(page);
}

void FirstAnalyticsInterface::endLogPageView(const std::string& page) {
    firstService()->endTimedEvent(page, {});
}

void FirstAnalyticsInterface::logEvent(const std::string& event) {
    firstService()->logEvent(event);
}

void FirstAnalyticsInterface::logEvent(const std::string& event, const std::string& label) {
    // A label travels as a single parameter whose key is the event's own name.
    firstService()->logEvent(event, AnalyticsService::Parameters{{event, label}});
}

// The label is ignored in this form; only the attributes are sent.
void FirstAnalyticsInterface::logEvent(const std::string& event, const std::string&, const Attributes& attributes) {
    firstService()->logEvent(event, attributes);
}

void SecondAnalyticsInterface::setLogEnabled(bool enabled) {
    secondService()->setLogEnabled(enabled);
}

void SecondAnalyticsInterface::start(const std::string& appKey, const std::string& channel) {
    secondService()->start(appKey, 0, channel);
}

void SecondAnalyticsInterface::beginLogPageView(const std::string& page) {
    secondService()->beginPageView(page);
}

void SecondAnalyticsInterface::endLogPageView(const std::string& page) {
    secondService()->endPageView(page);
}

void SecondAnalyticsInterface::logEvent(const std::string& event) {
    secondService()->logEvent(event);
}

void SecondAnalyticsInterface::logEvent(const std::string& event, const std::string& label) {
    secondService()->logEvent(event, label);
}

// As with the first service, the label is left out when attributes are given.
void SecondAnalyticsInterface::logEvent(const std::string& event, const std::string&, const Attributes& attributes) {
    secondService()->logEvent(event, attributes);
}
