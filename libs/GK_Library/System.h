#pragma once
// The operating-system layer under the online clients: a microsecond clock, a mutex, a debugging
// allocator with a guard word, the system log (into the library's log and its own sinks), and the
// UTF-8 validity check. Plain functions; none throws. Memory from sys_alloc_debug goes back through
// sys_free_debug only.

#include <cstddef>
#include <cstdint>

namespace GK {

// The time of day in microseconds (seconds since 1970 x 1,000,000 + microseconds).
int64_t sys_time_micros();
// Ticks of sys_time_micros in one second: 1,000,000.
int64_t sys_time_ticks_per_second();

// A POSIX mutex in a block from sys_alloc_debug; null (and a system-log line) when it cannot be made.
// sys_mutex_destroy takes null. Lock and unlock return the platform's result (0 on success), EINVAL
// for a null mutex. The mutex may be shared between threads; creating and destroying it may not,
// because the allocator under it is unguarded.
void* sys_mutex_create();
void sys_mutex_destroy(void* mutex);
int sys_mutex_lock(void* mutex);
int sys_mutex_unlock(void* mutex);

// Debugging allocator: every block carries its source file and line and is followed by the guard
// word 0xbaadc0de. Freeing a block whose guard was overwritten logs "!! <pointer>" under "mem" and
// frees it all the same. Null when the size cannot be allocated. Calls come from one thread at a time.
void* sys_alloc_debug(const char* file, int line, size_t size);
void sys_free_debug(void* block);
// The allocator's counters: bytes and blocks now in use, and blocks ever allocated.
size_t sys_alloc_bytes_in_use();
size_t sys_alloc_blocks_in_use();
size_t sys_alloc_blocks_total();

// Formats into `buffer`, cut to fit; the last byte of the buffer is always NUL. Does nothing when
// `size` is 0.
void sys_format(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The system log, for the failures of this layer: the message goes to the library's log as an error
// under `tag` (Log.h: filtered, sent to its sink or the console), and the line "[%08x][tag]: message",
// with the time in seconds since 1970, at most 4,095 characters, is handed to every registered sink in
// order of registration.
using SysLogSink = void (*)(const char* text);
void sys_log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Registering a sink twice has no further effect; removing one that is not registered does nothing.
void sys_log_register_sink(SysLogSink sink);
void sys_log_unregister_sink(SysLogSink sink);

// 1 when every sequence up to the NUL is ASCII or a lead byte 110xxxxx, 1110xxxx or 11110xxx followed
// by one, two or three bytes 10xxxxxx; 0 at the first byte that fits none, and for a null text.
// Overlong forms pass. Used to show a growing text only when no character in it is cut in half.
int sys_utf8_valid(const char* text);

} // namespace GK
