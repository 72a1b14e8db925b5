#include "EventReceiver.h"

namespace GK {

namespace {

EventReceiverRegistry* g_registry = nullptr;

// Owns the map; its destructor clears the global pointer so that receivers destroyed later in the
// process's exit find no registry instead of a destroyed one.
struct RegistryHolder {
    EventReceiverRegistry map;
    RegistryHolder() { g_registry = &map; }
    ~RegistryHolder() { g_registry = nullptr; }
};

} // namespace

EventReceiverRegistry* getEventReceiverRegistry() {
    static RegistryHolder holder;
    return g_registry;
}

IEventReceiver::~IEventReceiver() {
    leaveRegistry();
}

bool IEventReceiver::registerReceiver(const std::string& name) {
    // A receiver holds one name: asking again (under any name) keeps the registration it has, so
    // that its destructor still removes it and the registry never keeps a dangling pointer.
    if (m_registered) {
        return false;
    }
    EventReceiverRegistry* registry = getEventReceiverRegistry();
    if (registry == nullptr || registry->count(name) > 0) {
        m_registered = false;
        return false;
    }
    (*registry)[name] = this;
    m_registered = true;
    m_name = name;
    return true;
}

void IEventReceiver::unregisterReceiver() {
    leaveRegistry();
}

void IEventReceiver::leaveRegistry() {
    if (!m_registered) {
        return;
    }
    m_registered = false;
    EventReceiverRegistry* registry = getEventReceiverRegistry();
    if (registry == nullptr) {
        return;
    }
    auto found = registry->find(m_name);
    if (found != registry->end() && found->second == this) {
        registry->erase(found);
    }
}

bool dispatchEvent(EventReceiverRegistry* registry, int sender, const EventData& event) {
    if (event.eventId == 0) {
        return true;
    }
    if (registry == nullptr) {
        return false;
    }
    auto found = registry->find(event.eventTarget);
    if (found == registry->end()) {
        return false;
    }
    return found->second->onEvent(sender, event);
}

bool dispatchEvent(int sender, const EventData& event) {
    return dispatchEvent(getEventReceiverRegistry(), sender, event);
}

} // namespace GK
