#pragma once
// The receive queue of one server connection: the connection enqueues every whole frame it cuts, and
// the per-frame drain hands the queued messages, in arrival order, to the one handler its owner set.
// The queue is taken over under the mutex and handled outside it, so a handler may send, connect or
// close freely (and cause new enqueues, which the next drain delivers).

#include "NetPacket.h"

#include <cstdint>
#include <list>

namespace GK {

using NetPacketHandler = void (*)(NetAction* action, void* context);

class NetPacketDispatch {
public:
    NetPacketDispatch();
    virtual ~NetPacketDispatch();
    NetPacketDispatch(const NetPacketDispatch&) = delete;
    NetPacketDispatch& operator=(const NetPacketDispatch&) = delete;

    // Appends a copy of the packet with the connection's tag; 1.
    int enqueue(const NetPacket& packet, int tag);
    // Without a handler the queue is kept as it is; otherwise every queued action goes to it.
    void drain();
    size_t getQueuedCount() const;
    // Drops every queued action, and the rest of a batch a drain is handing out when a handler calls
    // it (a connection that is closed or replaced leaves nothing behind for the next).
    void clear();

    NetPacketHandler handler = nullptr;
    void* context = nullptr;

private:
    uint64_t currentGeneration() const;

    void* m_mutex = nullptr;
    std::list<NetAction> m_queue;
    // Counts the clears, so that a drain sees one made by a handler.
    uint64_t m_generation = 0;
};

} // namespace GK
