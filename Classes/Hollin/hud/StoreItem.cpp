/*
 * Turns a table file into a list of store packs, building the list aside and handing it over only
 * when every row was complete.
 */
#include "hud/StoreItem.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"

bool readStoreItems(const char* path, std::vector<StoreItem>& items) {
    GK::OwnedCD root(GK::loadCDFile(path, 0));
    if (root == nullptr) {
        GK_LOG_ERROR(std::string("The store table cannot be read: ") + path, "store.gk");
        return false;
    }
    std::vector<StoreItem> read;
    for (const auto& child : root->children) {
        GK::RequiredValues values(*child, "readStoreItems");
        StoreItem item;
        values.get("gc_id", item.productId);
        values.get("gc_name", item.name);
        values.get("gc_price", item.price);
        values.get("gc_crystals", item.crystals);
        values.get("gc_desc", item.description);
        values.get("gc_recommend", item.recommended);
        // One check covers all six reads of the row; the rows gathered so far are dropped with the
        // local list.
        if (!values.ok()) {
            return false;
        }
        read.push_back(std::move(item));
    }
    // Replaces the old contents rather than adding to them; a table with no rows succeeds and
    // leaves the list empty.
    items = std::move(read);
    return true;
}
