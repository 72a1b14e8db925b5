#pragma once
// GEChunkPool: small records of one type handed out from chunks the pool owns and taken back for
// reuse. Records that a frame walks one after the other (the scheduler's update entries) then sit
// together in a few pages instead of scattered between the objects, so that the walk finds more of
// them in the cache. A record keeps whatever its last user left in it:
// the taker sets every field it reads. Records live as long as the pool.

#include <cstddef>
#include <memory>
#include <vector>

namespace ge {

template <typename T, size_t kChunkRecords = 256> class GEChunkPool {
public:
    // A free record; a new chunk is made when none is left.
    T* take() {
        if (m_free.empty()) {
            m_chunks.emplace_back(new T[kChunkRecords]);
            T* chunk = m_chunks.back().get();
            // Handed out from the chunk's start, in address order.
            for (size_t i = kChunkRecords; i-- > 0;) {
                m_free.push_back(&chunk[i]);
            }
        }
        T* record = m_free.back();
        m_free.pop_back();
        return record;
    }
    // Takes back a record of this pool; the last one given back is the next one taken.
    void give(T* record) { m_free.push_back(record); }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::vector<T*> m_free;
};

} // namespace ge
