// The runtime library's cast entry point, defined in the test program: the program's own definition is
// the one every call reaches, and it counts the call and hands it on to the library's.
#include "DynamicCastCount.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>

namespace {

std::atomic<long> g_searches{0};

using CastEntry = void* (*)(const void*, const __cxxabiv1::__class_type_info*, const __cxxabiv1::__class_type_info*,
                            std::ptrdiff_t);

CastEntry libraryCast() {
    static const CastEntry entry = reinterpret_cast<CastEntry>(dlsym(RTLD_NEXT, "__dynamic_cast"));
    if (entry == nullptr) {
        std::abort();
    }
    return entry;
}

} // namespace

namespace __cxxabiv1 {

extern "C" void* __dynamic_cast(const void* object, const __class_type_info* from, const __class_type_info* to,
                                std::ptrdiff_t hint) {
    g_searches.fetch_add(1, std::memory_order_relaxed);
    return libraryCast()(object, from, to, hint);
}

} // namespace __cxxabiv1

namespace testsupport {

long dynamicCastSearches() {
    return g_searches.load(std::memory_order_relaxed);
}

} // namespace testsupport
