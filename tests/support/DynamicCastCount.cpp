// The runtime library's cast entry point, defined in the test program: the program's own definition is
// the one every call reaches, and it hands each call on to the library's. It counts only the calls made
// from the program's own code (the engine, the library and the game are linked into it), not those of
// the shared runtimes, such as the undefined-behaviour checker's look-ups of class trees.
#include "DynamicCastCount.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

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

// The addresses of the program's executable code.
struct CodeRange {
    uintptr_t begin = UINTPTR_MAX;
    uintptr_t end = 0;
    bool holds(uintptr_t address) const { return address >= begin && address < end; }
};

const CodeRange& programCode() {
    static const CodeRange range = [] {
        CodeRange found;
        // The first object listed is the program itself; stop after it.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                auto* code = static_cast<CodeRange*>(data);
                for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
                        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                        code->begin = std::min(code->begin, begin);
                        code->end = std::max(code->end, static_cast<uintptr_t>(begin + segment.p_memsz));
                    }
                }
                return 1;
            },
            &found);
        return found;
    }();
    return range;
}

} // namespace

namespace __cxxabiv1 {

extern "C" void* __dynamic_cast(const void* object, const __class_type_info* from, const __class_type_info* to,
                                std::ptrdiff_t hint) {
    if (programCode().holds(reinterpret_cast<uintptr_t>(__builtin_return_address(0)))) {
        g_searches.fetch_add(1, std::memory_order_relaxed);
    }
    return libraryCast()(object, from, to, hint);
}

} // namespace __cxxabiv1

namespace testsupport {

long dynamicCastSearches() {
    return g_searches.load(std::memory_order_relaxed);
}

} // namespace testsupport
