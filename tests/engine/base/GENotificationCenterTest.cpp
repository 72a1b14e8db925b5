/*
 * Tests how the shared notification center stores its observers: which registrations it accepts,
 * what removal matches, and who owns what. Nothing is posted here; the tests read the observer
 * array directly, through a helper that turns it into pairs of target and name. The center is a
 * single shared object, so the fixture purges it after each test.
 */
#include "base/GEArray.h"
#include "base/GENotificationCenter.h"

#include <gtest/gtest.h>

#include <utility>

using ge::GENotificationCenter;
using ge::GENotificationObserver;

namespace {

// The handlers are empty because the tests use only their addresses, as two distinguishable
// selectors.
class Listener : public ge::GEObject {
public:
    void onBackground(ge::GEObject*) {}
    void onForeground(ge::GEObject*) {}
};

// A pointer to a member of a derived class does not convert to one of the base class by itself,
// hence the cast. Such a selector may be called only on an object that really is a Listener.
const ge::SEL_CallFuncO kBackground = static_cast<ge::SEL_CallFuncO>(&Listener::onBackground);
const ge::SEL_CallFuncO kForeground = static_cast<ge::SEL_CallFuncO>(&Listener::onForeground);

class GENotificationCenterTest : public ::testing::Test {
protected:
    // Runs while the two listeners still exist. Observers hold plain pointers to their targets, so
    // a center left over would point at destroyed fixture members.
    void TearDown() override { GENotificationCenter::purgeNotificationCenter(); }

    // Keeps the order of the array, so the expectations below also check the order of
    // registration.
    static std::vector<std::pair<ge::GEObject*, std::string>> registered() {
        std::vector<std::pair<ge::GEObject*, std::string>> result;
        ge::GEArray* observers = GENotificationCenter::sharedNotificationCenter()->getObservers();
        for (unsigned int i = 0; i < observers->count(); ++i) {
            auto* o = static_cast<GENotificationObserver*>(observers->objectAtIndex(i));
            result.emplace_back(o->getTarget(), o->getName());
        }
        return result;
    }

    Listener first;
    Listener second;
};

} // namespace

TEST_F(GENotificationCenterTest, OneRegistrationPerTargetAndName) {
    GENotificationCenter* center = GENotificationCenter::sharedNotificationCenter();
    EXPECT_EQ(GENotificationCenter::sharedNotificationCenter(), center);
    ge::GEObject payload;

    std::string name = "event_come_to_background";
    center->addObserver(&first, kBackground, name.c_str(), &payload);
    name = "something else"; // the observer keeps its own copy of the name
    // Same target and same name as the first call: the registration is dropped, although selector
    // and object differ. The checks on the kept observer show that the first selector and payload
    // survive.
    center->addObserver(&first, kForeground, "event_come_to_background", nullptr);
    center->addObserver(&first, kForeground, "event_come_to_foreground", nullptr);
    center->addObserver(&second, kBackground, "event_come_to_background", nullptr);

    using Entry = std::pair<ge::GEObject*, std::string>;
    EXPECT_EQ(registered(), (std::vector<Entry>{{&first, "event_come_to_background"},
                                                {&first, "event_come_to_foreground"},
                                                {&second, "event_come_to_background"}}));
    auto* kept = static_cast<GENotificationObserver*>(center->getObservers()->objectAtIndex(0));
    EXPECT_TRUE(kept->getSelector() == kBackground);
    EXPECT_EQ(kept->getObject(), &payload);
    // Observers do not own their targets.
    EXPECT_EQ(first.retainCount(), 1u);

    center->removeObserver(&first, "event_come_to_background");
    // The next three calls match nothing: an unknown name, a target that never registered, and a
    // null name. Each must leave the list as it is.
    center->removeObserver(&first, "never added");
    center->removeObserver(&payload, "event_come_to_foreground");
    center->removeObserver(&first, nullptr);
    EXPECT_EQ(registered(),
              (std::vector<Entry>{{&first, "event_come_to_foreground"}, {&second, "event_come_to_background"}}));
}

TEST_F(GENotificationCenterTest, PurgeFreesTheObserversAndANewCenterStartsEmpty) {
    GENotificationCenter* center = GENotificationCenter::sharedNotificationCenter();
    center->addObserver(&first, kBackground, "event_come_to_background", nullptr);
    ge::GEArray* observers = center->getObservers();
    // Without this reference the purge would free the array, and the checks after it would read
    // freed memory.
    observers->retain();
    GENotificationCenter::purgeNotificationCenter();
    // The array outlives the center only through the extra reference taken above.
    EXPECT_EQ(observers->retainCount(), 1u);
    EXPECT_EQ(observers->count(), 1u);
    observers->release();

    EXPECT_EQ(GENotificationCenter::sharedNotificationCenter()->getObservers()->count(), 0u);

    testing::internal::CaptureStdout();
    // The null name is what gets refused, since a null object is accepted above. The refusal is
    // logged and nothing is stored.
    GENotificationCenter::sharedNotificationCenter()->addObserver(&first, kBackground, nullptr, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
    EXPECT_EQ(GENotificationCenter::sharedNotificationCenter()->getObservers()->count(), 0u);
}
