/*
 * Checks how an event finds its receiver by target name, what the dispatch returns, and what a
 * handler may do while it runs. Receivers enter a registry shared by the whole process, and their
 * destruction takes them out again, which lets the tests use local objects without cleaning up.
 * The recording receiver notes each delivery, so a test can tell an event that was dropped from
 * one that was delivered and answered with false.
 */
#include "EventReceiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what it receives and runs an optional action inside onEvent.
class Receiver : public GK::IEventReceiver {
public:
    // The event is recorded before the action runs, so it counts even when the action unregisters
    // the receiver or dispatches again. The action must not destroy the receiver, because `answer`
    // is read afterwards.
    bool onEvent(int sender, const GK::EventData& event) override {
        senders.push_back(sender);
        ids.push_back(event.eventId);
        if (inside) {
            inside(this, event);
        }
        return answer;
    }
    std::vector<int> senders;
    std::vector<int> ids;
    std::function<void(Receiver*, const GK::EventData&)> inside;
    bool answer = true;
};

// Deletes itself while it handles an event, as a one-shot receiver may.
class SelfDeleting : public GK::IEventReceiver {
public:
    explicit SelfDeleting(bool* deleted) : m_deleted(deleted) {}
    // The flag belongs to the test and not to the object, so it can still be read once the object
    // is gone.
    ~SelfDeleting() override { *m_deleted = true; }
    bool onEvent(int, const GK::EventData&) override {
        // Requires an object made with new. No member may be touched after this line, so the
        // result is a constant.
        delete this;
        return true;
    }

private:
    bool* m_deleted;
};

GK::EventData event(int id, const std::string& target) {
    GK::EventData data;
    data.eventId = id;
    data.eventTarget = target;
    return data;
}

TEST(EventReceiver, FirstRegistrationOfANameWinsAndSurvivesTheLoser) {
    Receiver first;
    ASSERT_TRUE(first.registerReceiver("ui"));
    {
        // The inner block ends the life of the refused receiver while the first is still
        // registered. Event 4, sent after the block, shows that this destruction did not remove
        // the name from its owner.
        Receiver second;
        EXPECT_FALSE(second.registerReceiver("ui"));
        EXPECT_FALSE(second.isRegistered());
        EXPECT_TRUE(GK::dispatchEvent(7, event(3, "ui")));
        EXPECT_TRUE(second.ids.empty());
    }
    first.answer = false;
    EXPECT_FALSE(GK::dispatchEvent(GK::getEventReceiverRegistry(), -1, event(4, "ui")))
        << "the receiver's answer is the result";
    EXPECT_EQ(first.ids, (std::vector<int>{3, 4}));
    EXPECT_EQ(first.senders, (std::vector<int>{7, -1}));
}

TEST(EventReceiver, DestroyedReceiverDropsItsEventsAndFreesItsName) {
    auto receiver = std::make_unique<Receiver>();
    ASSERT_TRUE(receiver->registerReceiver("map_event"));
    // Destroyed while still registered, with no unregister call before it.
    receiver.reset();
    EXPECT_FALSE(GK::dispatchEvent(1, event(2, "map_event")));
    Receiver next;
    EXPECT_TRUE(next.registerReceiver("map_event"));
    EXPECT_TRUE(GK::dispatchEvent(1, event(2, "map_event")));
    EXPECT_EQ(next.ids.size(), 1u);
}

TEST(EventReceiver, IdZeroIsAcceptedWithoutLookingAtTheTarget) {
    EXPECT_TRUE(GK::dispatchEvent(1, event(0, "")));
    EXPECT_TRUE(GK::dispatchEvent(1, event(0, "nobody")));
    // The same unknown target gives true with id 0 and false with id 5, so the id alone decides
    // the two calls above.
    EXPECT_FALSE(GK::dispatchEvent(1, event(5, "nobody")));
    EXPECT_FALSE(GK::dispatchEvent(nullptr, 1, event(5, "nobody")));
}

TEST(EventReceiver, RegisteringAgainKeepsTheFirstRegistration) {
    auto receiver = std::make_unique<Receiver>();
    ASSERT_TRUE(receiver->registerReceiver("system"));
    EXPECT_FALSE(receiver->registerReceiver("system"));
    // A different, free name is refused as well: a receiver holds one name at a time, and the
    // failed calls leave "system" in place.
    EXPECT_FALSE(receiver->registerReceiver("other"));
    EXPECT_TRUE(receiver->isRegistered());
    EXPECT_EQ(receiver->getReceiverName(), "system");
    receiver.reset();
    EXPECT_EQ(GK::getEventReceiverRegistry()->count("system"), 0u) << "no dangling entry after destruction";
}

TEST(EventReceiver, HandlersMayUnregisterDispatchAgainOrDeleteThemselves) {
    Receiver relay;
    Receiver sink;
    ASSERT_TRUE(relay.registerReceiver("relay"));
    ASSERT_TRUE(sink.registerReceiver("sink"));

    // Dispatching from inside onEvent reaches the other receiver before the outer call returns.
    relay.inside = [](Receiver*, const GK::EventData& e) {
        // Only id 1 is passed on, with sender 9 in place of 5, so the sink's record shows which
        // call reached it.
        if (e.eventId == 1) {
            GK::dispatchEvent(9, event(2, "sink"));
        }
    };
    EXPECT_TRUE(GK::dispatchEvent(5, event(1, "relay")));
    EXPECT_EQ(sink.ids, (std::vector<int>{2}));
    EXPECT_EQ(sink.senders, (std::vector<int>{9}));

    // Unregistering itself: this event is delivered, the next one is dropped.
    sink.inside = [](Receiver* self, const GK::EventData&) { self->unregisterReceiver(); };
    EXPECT_TRUE(GK::dispatchEvent(5, event(3, "sink")));
    EXPECT_FALSE(GK::dispatchEvent(5, event(4, "sink")));
    EXPECT_EQ(sink.ids, (std::vector<int>{2, 3}));

    // Deleting itself inside onEvent.
    bool deleted = false;
    auto* doomed = new SelfDeleting(&deleted);
    ASSERT_TRUE(doomed->registerReceiver("doomed"));
    // The receiver is gone by the time onEvent returns, so the dispatch must not use it after the
    // call, and still has to hand back its true.
    EXPECT_TRUE(GK::dispatchEvent(5, event(6, "doomed")));
    EXPECT_TRUE(deleted);
    // Destruction also freed the name, so the same event now finds nobody.
    EXPECT_FALSE(GK::dispatchEvent(5, event(6, "doomed")));
}

} // namespace
