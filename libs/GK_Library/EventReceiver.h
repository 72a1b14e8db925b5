#pragma once
// Named event receivers: an object derived from IEventReceiver registers under a unique name in one
// process-wide registry, and dispatchEvent hands an EventData addressed to that name to its
// onEvent, synchronously. The registry does not own the receivers; a receiver leaves it when it
// unregisters or is destroyed.

#include <map>
#include <string>

namespace GK {

// An event as raised: an id (0 means "no event"), the name of the target receiver and text
// properties.
struct EventData {
    int eventId = 0;
    std::string eventTarget;
    std::map<std::string, std::string> properties;
};

class IEventReceiver;
using EventReceiverRegistry = std::map<std::string, IEventReceiver*>;

class IEventReceiver {
public:
    IEventReceiver() = default;
    IEventReceiver(const IEventReceiver&) = delete;
    IEventReceiver& operator=(const IEventReceiver&) = delete;
    virtual ~IEventReceiver();

    // Enters this receiver under `name`; false when the name is taken (the receiver stays
    // unregistered) or when this receiver is already registered (it keeps its registration).
    virtual bool registerReceiver(const std::string& name);
    // Leaves the registry when registered; otherwise does nothing.
    virtual void unregisterReceiver();
    // Handles one event; `sender` is the raising object's id, -1 for events not tied to an object.
    virtual bool onEvent(int sender, const EventData& event) = 0;

    bool isRegistered() const { return m_registered; }
    const std::string& getReceiverName() const { return m_name; }

private:
    void leaveRegistry();

    bool m_registered = false;
    std::string m_name;
};

// The process-wide registry; null once it has been destroyed at process exit.
EventReceiverRegistry* getEventReceiverRegistry();

// Id 0: true, nothing delivered. A target held by no receiver (or a null registry): false, the
// event is dropped. Otherwise the receiver's onEvent result. A receiver may dispatch further
// events, unregister or delete itself inside onEvent.
bool dispatchEvent(EventReceiverRegistry* registry, int sender, const EventData& event);
// The same through the process-wide registry.
bool dispatchEvent(int sender, const EventData& event);

} // namespace GK
