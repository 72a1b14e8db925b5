/*
 * Keeps received packets in a list until a drain delivers them, with one mutex around the list and
 * its clear counter. A drain takes the whole list as a local batch and compares the counter before
 * each handler call, which is how it notices a clear. The handler and its context are read without
 * the mutex.
 */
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
    // Read under the same lock as the swap, so that a clear made at any moment after it shows up
    // as a changed counter.
    const uint64_t generation = m_generation;
    sys_mutex_unlock(m_mutex);
    for (NetAction& action : taken) {
        if (currentGeneration() != generation) {
            // A handler cleared the queue (its connection closed or was replaced): the rest of the
            // batch belongs to a connection that is gone.
            break;
        }
        handler(&action, context);
    }
}

uint64_t NetPacketDispatch::currentGeneration() const {
    sys_mutex_lock(m_mutex);
    const uint64_t generation = m_generation;
    sys_mutex_unlock(m_mutex);
    return generation;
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
    ++m_generation;
    sys_mutex_unlock(m_mutex);
}

} // namespace GK
