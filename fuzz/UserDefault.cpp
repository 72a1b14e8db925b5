// Fuzz target: the user-defaults file. Each input is the file as found at start; the store is loaded
// (recovering or setting the file aside as needed), read, changed, flushed and loaded again.

#include "FuzzSupport.h"
#include "base/GEFileUtils.h"
#include "platform/GEUserDefault.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

size_t entriesIn(const std::string& folder) {
    std::error_code error;
    size_t count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string home = fuzzsupport::scratchFolder() + "home/";
    setenv("VEXHOLD_HOME", home.c_str(), 1);
    fuzzsupport::writeScratchFile("home/UserDefault.xml", data, size);

    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    const std::string name = store->getStringForKey("name", "none");
    store->getIntegerForKey("rank", 0);
    store->getBoolForKey("IsVoted", false);
    store->setStringForKey("name", name + " & <again>");
    store->setIntegerForKey("rank", 6);
    store->flush();
    // Changes after a flush are checked element by element before the next write.
    store->setStringForKey("name", "second <flush> & \"quotes\"");
    store->setIntegerForKey("rank", 7);
    store->flush();
    ge::GEUserDefault::purgeSharedUserDefault();

    // The store written above must read back as it was left, strictly: nothing more is set aside.
    const size_t entries = entriesIn(home);
    store = ge::GEUserDefault::sharedUserDefault();
    if (store->getIntegerForKey("rank", 0) != 7 ||
        store->getStringForKey("name", "") != "second <flush> & \"quotes\"" || entriesIn(home) != entries) {
        __builtin_trap();
    }
    ge::GEUserDefault::purgeSharedUserDefault();
    fuzzsupport::emptyFolder(home);
    return 0;
}
