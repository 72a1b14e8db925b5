/*
 * Wraps the platform's clock, mutex, heap and output for the library. Mutexes live in blocks of
 * the debugging allocator, so creating or destroying one changes the allocator's list and
 * counters, which no lock here protects. A block is laid out as header, caller's bytes, guard
 * word; the header links it into one list and keeps the size that freeing needs to find the guard.
 * Allocation and mutex creation failures go to sys_log, which builds one line on the stack, gives
 * its message part to the library's log and the whole line to the sinks.
 */
#include "System.h"

#include "Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/time.h>
#include <vector>

namespace GK {

namespace {

constexpr uint32_t kGuardWord = 0xbaadc0de;
constexpr size_t kSysLogBufferSize = 4096;

// Aligned like malloc's result, so the caller's bytes that follow it are too.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    const char* file;
    int line;
    size_t size;
    BlockHeader* prev;
    BlockHeader* next;
};

struct AllocatorState {
    // Counts the bytes callers asked for; headers and guard words are left out.
    size_t bytesInUse = 0;
    size_t blocksInUse = 0;
    size_t blocksTotal = 0;
    // Newest block first; its prev is null, which is how freeing recognises the head.
    BlockHeader* first = nullptr;
};

AllocatorState& allocator() {
    static AllocatorState state;
    return state;
}

std::vector<SysLogSink>& sysLogSinks() {
    static std::vector<SysLogSink> sinks;
    return sinks;
}

void formatV(char* buffer, size_t size, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    std::vsnprintf(buffer, size, format ? format : "", args);
    buffer[size - 1] = '\0';
}

} // namespace

int64_t sys_time_micros() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widened before multiplying, so a 32-bit tv_sec cannot overflow: 2 seconds and 5 microseconds
    // give 2000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

int64_t sys_time_ticks_per_second() {
    return 1000000;
}

void* sys_mutex_create() {
    void* block = sys_alloc_debug(__FILE__, __LINE__, sizeof(pthread_mutex_t));
    if (block == nullptr) {
        return nullptr;
    }
    pthread_mutex_t* mutex = new (block) pthread_mutex_t;
    int result = pthread_mutex_init(mutex, nullptr);
    if (result != 0) {
        sys_log("system", "failed to create a mutex (%d '%s')", result, std::strerror(result));
        // The mutex was never initialised, so only its memory goes back, without
        // pthread_mutex_destroy.
        sys_free_debug(block);
        return nullptr;
    }
    return mutex;
}

void sys_mutex_destroy(void* mutex) {
    if (mutex == nullptr) {
        return;
    }
    pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex));
    sys_free_debug(mutex);
}

int sys_mutex_lock(void* mutex) {
    return mutex ? pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex)) : EINVAL;
}

int sys_mutex_unlock(void* mutex) {
    return mutex ? pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex)) : EINVAL;
}

void* sys_alloc_debug(const char* file, int line, size_t size) {
    // The malloc below adds header and guard to size; without this test a size near SIZE_MAX would
    // wrap to a small block and the guard would be written far outside it.
    if (size > SIZE_MAX - sizeof(BlockHeader) - sizeof(kGuardWord)) {
        sys_log("mem", "cannot allocate %zu bytes (%s:%d)", size, file ? file : "", line);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size + sizeof(kGuardWord)));
    if (header == nullptr) {
        sys_log("mem", "out of memory for %zu bytes (%s:%d)", size, file ? file : "", line);
        return nullptr;
    }
    unsigned char* bytes = reinterpret_cast<unsigned char*>(header + 1);
    // Copied with memcpy because the guard directly follows the caller's bytes: with size 5 it
    // starts at offset 5, which is not aligned for a uint32_t.
    std::memcpy(bytes + size, &kGuardWord, sizeof(kGuardWord));

    AllocatorState& state = allocator();
    header->file = file;
    header->line = line;
    header->size = size;
    header->prev = nullptr;
    header->next = state.first;
    if (state.first != nullptr) {
        state.first->prev = header;
    }
    state.first = header;
    state.bytesInUse += size;
    state.blocksInUse += 1;
    state.blocksTotal += 1;
    return bytes;
}

void sys_free_debug(void* block) {
    if (block == nullptr) {
        return;
    }
    // Steps back over the header, so block must be a pointer that sys_alloc_debug returned and
    // that is not yet freed; header->size then locates the guard.
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    uint32_t guard = 0;
    std::memcpy(&guard, static_cast<unsigned char*>(block) + header->size, sizeof(guard));
    if (guard != kGuardWord) {
        sys_log("mem", "!! %p", block);
    }

    AllocatorState& state = allocator();
    state.bytesInUse -= header->size;
    state.blocksInUse -= 1;
    if (header->prev != nullptr) {
        header->prev->next = header->next;
    } else {
        state.first = header->next;
    }
    if (header->next != nullptr) {
        header->next->prev = header->prev;
    }
    // malloc returned the header's address, not block, so that is what free must get.
    std::free(header);
}

size_t sys_alloc_bytes_in_use() {
    return allocator().bytesInUse;
}
size_t sys_alloc_blocks_in_use() {
    return allocator().blocksInUse;
}
size_t sys_alloc_blocks_total() {
    return allocator().blocksTotal;
}

void sys_format(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatV(buffer, size, format, args);
    va_end(args);
}

void sys_log(const char* tag, const char* format, ...) {
    char text[kSysLogBufferSize];
    sys_format(text, sizeof(text), "[%08x][%s]: ", static_cast<unsigned>(std::time(nullptr)), tag ? tag : "");
    // The tag "mem" gives a 17-character prefix, leaving 4079 bytes for message and NUL. A tag
    // that fills the buffer leaves one byte, and the message is empty.
    size_t prefixLength = std::strlen(text);
    va_list args;
    va_start(args, format);
    formatV(text + prefixLength, sizeof(text) - prefixLength, format, args);
    va_end(args);
    // The library's log has its own time stamp and tag: it gets the message alone.
    GK_LOG_ERROR(text + prefixLength, tag);
    // A sink may unregister itself; it still sees this line, the next one no longer.
    const std::vector<SysLogSink> sinks = sysLogSinks();
    for (SysLogSink sink : sinks) {
        sink(text);
    }
}

void sys_log_register_sink(SysLogSink sink) {
    std::vector<SysLogSink>& sinks = sysLogSinks();
    if (sink != nullptr && std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) {
        sinks.push_back(sink);
    }
}

void sys_log_unregister_sink(SysLogSink sink) {
    std::vector<SysLogSink>& sinks = sysLogSinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

int sys_utf8_valid(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // Read as unsigned: where char is signed, a byte such as 0xe2 would be negative and pass the
    // test below 0x80. The bytes e2 82 ac are a lead asking for two continuation bytes, and both
    // match.
    const auto* byte = reinterpret_cast<const unsigned char*>(text);
    while (*byte != 0) {
        int continuation;
        if (*byte < 0x80) {
            continuation = 0;
        } else if ((*byte & 0xe0) == 0xc0) {
            continuation = 1;
        } else if ((*byte & 0xf0) == 0xe0) {
            continuation = 2;
        } else if ((*byte & 0xf8) == 0xf0) {
            continuation = 3;
        } else {
            return 0;
        }
        ++byte;
        // The NUL is no continuation byte, so a sequence cut by the end stops here without reading past it.
        for (int i = 0; i < continuation; ++i, ++byte) {
            if ((*byte & 0xc0) != 0x80) {
                return 0;
            }
        }
    }
    return 1;
}

} // namespace GK
