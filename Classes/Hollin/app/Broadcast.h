#pragma once
// Broadcast: news that a lower folder publishes and the higher folders subscribe to, so that the lower
// one never calls up (the order of the folders is drawn in README.md). The publisher owns the
// broadcast; a subscriber subscribes where it is made and unsubscribes when it goes, under a key of its
// own (itself). Publishing calls the subscribers in the order they subscribed; one unsubscribed during
// a publish (by itself or another) is not called any more, one subscribed during it waits for the next.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <typename... Args> class Broadcast {
public:
    using Handler = std::function<void(Args...)>;

    // A second subscription under the same key replaces the first (and goes to the end of the order).
    void subscribe(const void* key, Handler handler) {
        unsubscribe(key);
        m_subscribers.push_back({key, ++m_lastSerial, std::move(handler)});
    }

    void unsubscribe(const void* key) {
        m_subscribers.erase(std::remove_if(m_subscribers.begin(), m_subscribers.end(),
                                           [key](const Subscriber& subscriber) { return subscriber.key == key; }),
                            m_subscribers.end());
    }

    bool isSubscribed(const void* key) const {
        return std::any_of(m_subscribers.begin(), m_subscribers.end(),
                           [key](const Subscriber& subscriber) { return subscriber.key == key; });
    }

    void publish(Args... args) const {
        // The handlers may change the subscriptions: they run from a copy, each while it is still there.
        const std::vector<Subscriber> subscribers = m_subscribers;
        for (const Subscriber& subscriber : subscribers) {
            const uint64_t serial = subscriber.serial;
            if (std::any_of(m_subscribers.begin(), m_subscribers.end(),
                            [serial](const Subscriber& current) { return current.serial == serial; })) {
                subscriber.handler(args...);
            }
        }
    }

private:
    struct Subscriber {
        const void* key;
        // Tells a subscription from a later one under the same key.
        uint64_t serial;
        Handler handler;
    };

    std::vector<Subscriber> m_subscribers;
    uint64_t m_lastSerial = 0;
};
