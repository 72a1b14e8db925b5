#include "app/Broadcast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Broadcast, SubscribersHearEachPublishInTheOrderTheySubscribedUntilTheyUnsubscribe) {
    Broadcast<int, const std::string&> news;
    std::vector<std::string> heard;
    int first = 0;
    int second = 0;
    news.subscribe(&first,
                   [&](int n, const std::string& what) { heard.push_back("first " + what + std::to_string(n)); });
    news.subscribe(&second,
                   [&](int n, const std::string& what) { heard.push_back("second " + what + std::to_string(n)); });
    news.publish(1, "a");
    news.unsubscribe(&first);
    news.publish(2, "b");
    // Again under the same key: one subscription, now last in the order.
    news.subscribe(&first,
                   [&](int n, const std::string& what) { heard.push_back("first " + what + std::to_string(n)); });
    news.subscribe(&first,
                   [&](int n, const std::string& what) { heard.push_back("again " + what + std::to_string(n)); });
    news.publish(3, "c");
    EXPECT_EQ(heard, (std::vector<std::string>{"first a1", "second a1", "second b2", "second c3", "again c3"}));
    EXPECT_TRUE(news.isSubscribed(&first));
    news.unsubscribe(&first);
    news.unsubscribe(&second);
    EXPECT_FALSE(news.isSubscribed(&first));
    news.publish(4, "d");
    EXPECT_EQ(heard.size(), 5u);
}

// A subscriber that goes while the news is told (a screen closing on it) must not be called after;
// one that comes in the meantime hears the next news only.
TEST(Broadcast, SubscriptionsChangedDuringAPublishTakeEffectAtOnce) {
    Broadcast<> news;
    std::vector<std::string> heard;
    int closer = 0;
    int closed = 0;
    int resubscribed = 0;
    int late = 0;
    news.subscribe(&closer, [&] {
        heard.push_back("closer");
        news.unsubscribe(&closed);
        news.subscribe(&late, [&] { heard.push_back("late"); });
    });
    news.subscribe(&closed, [&] { heard.push_back("closed"); });
    news.subscribe(&resubscribed, [&] {
        heard.push_back("resubscribed");
        news.subscribe(&resubscribed, [&] { heard.push_back("replacement"); });
    });
    news.publish();
    EXPECT_EQ(heard, (std::vector<std::string>{"closer", "resubscribed"}));
    heard.clear();
    news.unsubscribe(&closer);
    news.publish();
    EXPECT_EQ(heard, (std::vector<std::string>{"late", "replacement"}));
}

} // namespace
