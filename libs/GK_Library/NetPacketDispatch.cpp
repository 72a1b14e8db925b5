#include "NetPacketDispatch.h"

#include "System.h"

namespace GK {

NetPacketDispatch::NetPacketDispatch() : m_mutex(sys_mutex_create()) {}

NetPacketDispatch::~NetPacketDispatch() {
    sys_mutex_destroy(m_mutex);
}

int NetPacketDispatch::enqueue(const NetPacket& packet, int tag) {
    sys_mutex_lock(m_mutex);
    m_queue.emplace_back(packet, tag);
    sys_mutex_unlock(m_mutex);
    return 1;
}

void NetPacketDispatch::drain() {
    if (handler == nullptr) {
        return;
    }
    std::list<NetAction> taken;
    sys_mutex_lock(m_mutex);
    taken.swap(m_queue);
    sys_mutex_unlock(m_mutex);
    for (NetAction& action : taken) {
        handler(&action, context);
    }
}

size_t NetPacketDispatch::getQueuedCount() const {
    sys_mutex_lock(m_mutex);
    const size_t count = m_queue.size();
    sys_mutex_unlock(m_mutex);
    return count;
}

void NetPacketDispatch::clear() {
    sys_mutex_lock(m_mutex);
    m_queue.clear();
    sys_mutex_unlock(m_mutex);
}

} // namespace GK
