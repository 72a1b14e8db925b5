#pragma once
// StoreItem: one crystal pack the store sells, a row of the store table ("cfg/store_appstore.cfg"),
// and the reader of that table. The pay dialogs share one table the process reads once (PayDialog).

#include <string>
#include <vector>

struct StoreItem {
    std::string productId;    // "gc_id": the purchase service's name of the pack
    std::string name;         // "gc_name"
    std::string price;        // "gc_price": shown as written
    std::string crystals;     // "gc_crystals": shown as written, a decimal count when granted
    std::string description;  // "gc_desc": kept, not shown
    bool recommended = false; // "gc_recommend": kept, not shown
};

// Reads every child object of the table at `path`, in file order, into `items`. A file that cannot be
// read, or a child missing a key (logged "Cannot Find The Value:[key]" with its file and line), gives
// false and leaves `items` as it was: a table is taken whole or not at all.
bool readStoreItems(const char* path, std::vector<StoreItem>& items);
