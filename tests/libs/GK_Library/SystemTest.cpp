/*
 * Exercises the system layer: clock, mutex, debug allocator, bounded formatting, log and UTF-8
 * check. Allocation counters and the list of log sinks are shared by the whole process, so tests
 * compare counters with values read at their start and take out the sinks they add. SysLogCapture
 * collects what the sinks receive, while LogCapture collects what reaches the library's own log.
 */
#include "System.h"

#include "LogCapture.h"
#include "SysLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SysTime, MicrosecondClockFollowsTheTimeOfDay) {
    EXPECT_EQ(GK::sys_time_ticks_per_second(), 1000000);
    int64_t wall =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    int64_t start = GK::sys_time_micros();
    // The two clocks are read one after the other, so they may differ a little; a wrong epoch or
    // unit would miss by far more than one second.
    EXPECT_LT(std::llabs(start - wall), 1000000) << "seconds since 1970 in microseconds";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int64_t elapsed = GK::sys_time_micros() - start;
    // The lower bound is 1 ms under the sleep to allow for clock granularity. The upper one is
    // loose because a busy machine may wake the thread late.
    EXPECT_GE(elapsed, 19000);
    EXPECT_LT(elapsed, 2000000);
}

TEST(SysMutex, SecondLockerWaitsForTheUnlock) {
    size_t blocksBefore = GK::sys_alloc_blocks_in_use();
    void* mutex = GK::sys_mutex_create();
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GK::sys_alloc_blocks_in_use(), blocksBefore + 1) << "the mutex lives in a debug block";

    ASSERT_EQ(GK::sys_mutex_lock(mutex), 0);
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        GK::sys_mutex_lock(mutex);
        acquired = true;
        GK::sys_mutex_unlock(mutex);
    });
    // Gives the other thread time to reach the lock. If it starts late, the check below still
    // passes, so a slow machine cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired) << "the other thread got in while the mutex was held";
    EXPECT_EQ(GK::sys_mutex_unlock(mutex), 0);
    // The join must come before the destroy: after it, the other thread has finished its unlock
    // and no longer touches the mutex.
    other.join();
    EXPECT_TRUE(acquired);

    GK::sys_mutex_destroy(mutex);
    EXPECT_EQ(GK::sys_alloc_blocks_in_use(), blocksBefore);
    GK::sys_mutex_destroy(nullptr);
    EXPECT_NE(GK::sys_mutex_lock(nullptr), 0);
    EXPECT_NE(GK::sys_mutex_unlock(nullptr), 0);
}

TEST(SysAlloc, CountersFollowBlocksFreedInAnyOrder) {
    size_t bytes = GK::sys_alloc_bytes_in_use();
    size_t blocks = GK::sys_alloc_blocks_in_use();
    size_t total = GK::sys_alloc_blocks_total();

    void* a = GK::sys_alloc_debug(__FILE__, __LINE__, 10);
    // A request for 0 bytes still gives a real block: it is not null, it adds one to the block
    // count and it has to be freed.
    void* b = GK::sys_alloc_debug(__FILE__, __LINE__, 0);
    void* c = GK::sys_alloc_debug(__FILE__, __LINE__, 33);
    ASSERT_TRUE(a && b && c);
    // Whatever the allocator keeps in front of the caller's bytes, the pointer handed out must
    // suit any standard type.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % alignof(std::max_align_t), 0u);
    std::memset(a, 0x5a, 10);
    std::memset(c, 0xa5, 33);
    // 10 + 0 + 33 = 43: the byte counter follows the requested sizes, without guard words or other
    // bookkeeping.
    EXPECT_EQ(GK::sys_alloc_bytes_in_use(), bytes + 43);
    EXPECT_EQ(GK::sys_alloc_blocks_in_use(), blocks + 3);
    EXPECT_EQ(GK::sys_alloc_blocks_total(), total + 3);

    // Unlinking the middle, then the head, then the last block: a wrong link would touch freed memory.
    gktest::SysLogCapture log;
    GK::sys_free_debug(b);
    GK::sys_free_debug(c);
    GK::sys_free_debug(a);
    GK::sys_free_debug(nullptr);
    EXPECT_EQ(GK::sys_alloc_bytes_in_use(), bytes);
    EXPECT_EQ(GK::sys_alloc_blocks_in_use(), blocks);
    EXPECT_EQ(GK::sys_alloc_blocks_total(), total + 3) << "the total never goes down";
    // A damaged guard would log a line on free, so an empty log shows that filling the blocks to
    // their exact sizes stayed inside them.
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST(SysAlloc, OverrunPastTheEndIsReportedAndTheBlockStillFreed) {
    size_t blocks = GK::sys_alloc_blocks_in_use();
    auto* block = static_cast<unsigned char*>(GK::sys_alloc_debug(__FILE__, __LINE__, 16));
    ASSERT_NE(block, nullptr);
    // The overrun is noticed only if it changes the guard, so this relies on the guard byte at
    // that place not being 0.
    block[16] = 0; // one byte past the end lands on the guard word

    gktest::SysLogCapture log;
    GK::sys_free_debug(block);
    char expected[64];
    // The report names the address the caller was given, not the start of the underlying
    // allocation.
    std::snprintf(expected, sizeof(expected), "[mem]: !! %p", static_cast<void*>(block));
    ASSERT_EQ(log.lines().size(), 1u) << log.all();
    EXPECT_NE(log.lines()[0].find(expected), std::string::npos) << log.all();
    EXPECT_EQ(GK::sys_alloc_blocks_in_use(), blocks);
}

TEST(SysAlloc, ImpossibleSizeGivesNullAndALine) {
    gktest::SysLogCapture log;
    size_t blocks = GK::sys_alloc_blocks_in_use();
    // Adding bookkeeping bytes to such a size would wrap around: SIZE_MAX - 8 plus 9 is 0. The
    // allocator has to refuse before that sum turns into a small allocation.
    EXPECT_EQ(GK::sys_alloc_debug(__FILE__, __LINE__, SIZE_MAX), nullptr);
    EXPECT_EQ(GK::sys_alloc_debug(__FILE__, __LINE__, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(GK::sys_alloc_blocks_in_use(), blocks);
    EXPECT_EQ(log.countContaining("[mem]: cannot allocate"), 2u) << log.all();
}

TEST(SysFormat, CutsToTheBufferAndAlwaysTerminates) {
    struct Case {
        size_t size;
        const char* expected;
    };
    // The full text has 10 characters and needs 11 bytes with its terminator, so 11 is the exact
    // fit, 10 loses the last character and 1 leaves room for the terminator alone.
    const Case cases[] = {{16, "abcdefghi0"}, {11, "abcdefghi0"}, {10, "abcdefghi"}, {4, "abc"}, {1, ""}};
    for (const Case& c : cases) {
        // One byte more than the largest size, so that buffer[c.size] is still a valid index for
        // size 16.
        char buffer[17];
        std::memset(buffer, '#', sizeof(buffer));
        GK::sys_format(buffer, c.size, "%s%d", "abcdefghi", 0);
        EXPECT_EQ(std::memcmp(buffer, c.expected, std::strlen(c.expected) + 1), 0) << "size " << c.size;
        // With size 16 the text ends at index 10, yet index 15 must be zero too, although it was
        // filled with '#'.
        EXPECT_EQ(buffer[c.size - 1], '\0') << "size " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past size " << c.size;
    }
    char untouched = '#';
    GK::sys_format(&untouched, 0, "%s", "x");
    EXPECT_EQ(untouched, '#') << "a zero-size buffer is not written";
}

// Sinks are plain function pointers with no context argument, so they record into a global; the
// prefix tells which one ran.
std::vector<std::string> g_sinkCalls;
void firstSink(const char* text) {
    g_sinkCalls.push_back(std::string("first ") + text);
}
void secondSink(const char* text) {
    g_sinkCalls.push_back(std::string("second ") + text);
}

TEST(SysLog, LinesCarryTimeAndTagAndReachEverySinkInOrder) {
    g_sinkCalls.clear();
    GK::sys_log_register_sink(&firstSink);
    GK::sys_log_register_sink(&secondSink);
    // Registering the same sink again adds no second entry, and the single unregister below is
    // enough to remove it.
    GK::sys_log_register_sink(&firstSink);
    std::time_t before = std::time(nullptr);
    GK::sys_log("net", "port %d %s", 8001, "open");
    std::time_t after = std::time(nullptr);
    GK::sys_log_unregister_sink(&firstSink);
    GK::sys_log("net", "second only");
    GK::sys_log_unregister_sink(&secondSink);
    GK::sys_log("net", "nobody listens");

    // The first message reaches two sinks, the second message one and the third none, which makes
    // three calls.
    ASSERT_EQ(g_sinkCalls.size(), 3u);
    ASSERT_EQ(g_sinkCalls[0].compare(0, 6, "first "), 0) << "sinks run in order of registration, once each";
    ASSERT_EQ(g_sinkCalls[1].compare(0, 7, "second "), 0);
    EXPECT_EQ(g_sinkCalls[1].substr(7), g_sinkCalls[0].substr(6));
    const std::string line = g_sinkCalls[0].substr(6);
    unsigned stamp = 0;
    char rest[64] = {};
    // The stamp is read as hexadecimal seconds and must lie between the two time readings. The
    // opening bracket is at index 0 and the digits at 1 to 8, so the closing bracket is at 9.
    ASSERT_EQ(std::sscanf(line.c_str(), "[%8x][net]: %63[^\n]", &stamp, rest), 2) << line;
    EXPECT_EQ(line[9], ']') << "eight hexadecimal digits: " << line;
    EXPECT_GE(stamp, static_cast<unsigned>(before));
    EXPECT_LE(stamp, static_cast<unsigned>(after));
    EXPECT_STREQ(rest, "port 8001 open");
    EXPECT_NE(g_sinkCalls[2].find("][net]: second only"), std::string::npos) << g_sinkCalls[2];
}

TEST(SysLog, EveryLineReachesTheLibrarysLogWithOrWithoutASink) {
    gktest::LogCapture log;
    GK::sys_log("net", "port %d %s", 8001, "refused");
    ASSERT_EQ(log.entries().size(), 1u) << "no sink registered: " << log.all();
    EXPECT_EQ(log.entries()[0].level, "ERR");
    // The library's log puts the tag behind the message, while the sink line carries it in front.
    EXPECT_EQ(log.entries()[0].line.find(">>ERR:port 8001 refused ([net]"), 0u) << log.all();

    gktest::SysLogCapture sink;
    GK::sys_log("mem", "out of memory");
    ASSERT_EQ(sink.lines().size(), 1u);
    EXPECT_NE(sink.lines()[0].find("][mem]: out of memory"), std::string::npos) << sink.all();
    ASSERT_EQ(log.entries().size(), 2u) << "a sink does not take the line from the log: " << log.all();
    EXPECT_EQ(log.entries()[1].line.find(">>ERR:out of memory ([mem]"), 0u) << log.all();
}

TEST(SysLog, LongMessageIsCutToTheBuffer) {
    gktest::SysLogCapture log;
    GK::sys_log("system", "%s", std::string(5000, 'x').c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    // The limit covers the whole line: the stamp takes 10 characters and the tag with its colon
    // and space another 10, so 4075 of the 5000 x's remain.
    EXPECT_EQ(line.size(), 4095u);
    EXPECT_EQ(line.find("][system]: xxx"), 9u);
    EXPECT_EQ(line.back(), 'x');
}

TEST(SysUtf8, ValidityTable) {
    struct Case {
        const char* text;
        int valid;
    };
    // Some texts are split into adjacent literals because a hexadecimal escape swallows any hex
    // digit after it, here the letters a and b.
    const Case cases[] = {
        {"", 1},
        {"abc", 1},
        {"\xc3\xa9", 1},         // é
        {"caf\xc3\xa9!", 1},     // a two-byte sequence inside ASCII
        {"\xe2\x82\xac", 1},     // €, three bytes
        {"\xf0\x9f\x98\x80", 1}, // an emoji, four bytes
        {"\xc0\x80", 1},         // overlong forms are not rejected
        {"\xe9", 0},             // a lone Latin-1 byte
        {"ab\xe9", 0},           // ... at the end
        {"\xc3", 0},             // a sequence cut by the end of the text
        {"\xe2\x82", 0},         // three-byte sequence missing its last byte
        {"\xf0\x9f\x98", 0},     // four-byte sequence missing its last byte
        {"\xe2\x82"
         "a",
         0},         // ASCII where a continuation belongs
        {"\x80", 0}, // a continuation byte without a lead
        {"a\xbf"
         "b",
         0},                         //
        {"\xf8\x88\x80\x80\x80", 0}, // five-byte lead
        {"\xfe", 0},                 //
        {"\xff", 0},                 //
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x", 1},
    };
    for (const Case& c : cases) {
        std::string hex;
        for (const char* p = c.text; *p; ++p) {
            char part[4];
            // Without the cast a negative char would be widened to an int such as ffffffc3. Two
            // digits, a space and the terminator fill the four bytes.
            std::snprintf(part, sizeof(part), "%02x ", static_cast<unsigned char>(*p));
            hex += part;
        }
        EXPECT_EQ(GK::sys_utf8_valid(c.text), c.valid) << "bytes: " << hex;
    }
    EXPECT_EQ(GK::sys_utf8_valid(nullptr), 0);
}

} // namespace
