/*
 * Runs one fixed series of reports through each of the two analytics wrappers and compares the
 * journal its service kept, so the differences between the services show side by side. It also
 * checks where the application keys are looked up. An existing facade is kept whatever kind is
 * asked for next, so each test that creates one depends on starting without any.
 */
#include "online/DataInterface.h"

#include "AnalyticsService.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Journal = std::vector<std::string>;

// The same calls through either wrapper; the journal shows how each service received them.
void reportEverything(DataInterface* analytics) {
    analytics->setLogEnabled(true);
    analytics->start("k", "AppStore");
    analytics->onEnterBackground();
    analytics->onEnterForeground();
    analytics->beginLogPageView("MapScene");
    analytics->endLogPageView("MapScene");
    analytics->logEvent("Start");
    analytics->logEventWithLabel("Vote", "vote_appstore");
    // The static call reaches the service through the current facade, so it must land in the same
    // journal as the calls made on the object.
    DataInterface::logLabelledEvent("ResetCard", "Failed");
    analytics->logEventWithAttributes("MissionFailed", "MissionFailed", {{"gate", "gate/campaign/0.level"}});
    analytics->logEvent("Empty", "Empty", {});
}

TEST(DataInterface, TheFirstServiceTimesPagesAndSendsALabelAsAParameter) {
    EXPECT_EQ(DataInterface::getInstance(), nullptr);
    DataInterface::logLabelledEvent("WatchVideo", "WatchVideo"); // no facade yet: nothing, no crash
    DataInterface* analytics = DataInterface::createInstance(1);
    ASSERT_NE(dynamic_cast<FirstAnalyticsInterface*>(analytics), nullptr);
    EXPECT_EQ(DataInterface::getInstance(), analytics);
    reportEverything(analytics);
    // This service gets no channel, turns pages into timed events, and receives a label as a
    // parameter named after the event: Vote becomes {Vote=vote_appstore}.
    EXPECT_EQ(AnalyticsService::first()->getJournal(),
              (Journal{"log on", "crashReporting on", "start key=set", "timedBegin MapScene", "timedEnd MapScene {}",
                       "event Start", "event Vote {Vote=vote_appstore}", "event ResetCard {ResetCard=Failed}",
                       "event MissionFailed {gate=gate/campaign/0.level}", "event Empty {}"}));
    EXPECT_TRUE(AnalyticsService::second()->getJournal().empty());
    EXPECT_EQ(DataInterface::createInstance(2), analytics) << "another kind keeps the facade";
}

TEST(DataInterface, TheSecondServiceHasPageViewsLabelsAndTheChannel) {
    DataInterface* analytics = DataInterface::createInstance(0);
    ASSERT_NE(dynamic_cast<SecondAnalyticsInterface*>(analytics), nullptr);
    reportEverything(analytics);
    EXPECT_EQ(AnalyticsService::second()->getJournal(),
              (Journal{"log on", "start key=set policy=0 channel=AppStore", "pageBegin MapScene", "pageEnd MapScene",
                       "event Start", "event Vote label=vote_appstore", "event ResetCard label=Failed",
                       "event MissionFailed {gate=gate/campaign/0.level}", "event Empty {}"}));
    // The journal only says that a key was set, so its value is checked here.
    EXPECT_EQ(AnalyticsService::second()->getAppKey(), "k");
}

TEST(DataInterface, KeysComeFromTheEnvironmentBeforeTheSettingsFile) {
    testsupport::TempDir home;
    ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
    // Spaces around names and values must be dropped, and the comment and the line without an
    // equals sign skipped.
    home.write("services.cfg",
               "# analytics\n analytics_first_key = F1RST \nanalytics_second_key=S3COND\nbroken line\n");
    EXPECT_EQ(DataInterface::getApplicationKey(1), "F1RST");
    EXPECT_EQ(DataInterface::getApplicationKey(0), "S3COND");
    ::setenv("VEXHOLD_ANALYTICS_SECOND_KEY", "FROMENV", 1);
    // The variable wins over S3COND, which is still in the file.
    EXPECT_EQ(DataInterface::getApplicationKey(0), "FROMENV");
    std::remove((home.path() + "services.cfg").c_str());
    // F1RST was returned from the file before, so an earlier answer must not outlive the file.
    EXPECT_EQ(DataInterface::getApplicationKey(1), "") << "absent: an empty key";
}

} // namespace
