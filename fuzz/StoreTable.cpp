// Fuzz entry: the bytes as the crystal store's pack table, read the way the pay dialog reads
// "cfg/store_appstore.cfg", then the packs' crystal counts converted as a purchase converts them.

#include "StringUtils.h"
#include "base/GEAutoreleasePool.h"
#include "hud/StoreItem.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("storetable", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    std::vector<StoreItem> items;
    if (readStoreItems(path.c_str(), items)) {
        for (const StoreItem& item : items) {
            GK::toInt(item.crystals);
        }
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
