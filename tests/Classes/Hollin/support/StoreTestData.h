#pragma once
// The store table the pay dialog reads ("cfg/store_appstore.cfg"), written small: one pack per entry
// with every key the reader needs.

#include "GameTestData.h"

#include <string>
#include <utility>
#include <vector>

namespace storetest {

// A pack of `crystals` at `price`, sold as "pack_<id>".
inline gametest::CDText pack(int id, const std::string& crystals, const std::string& price = "0.99") {
    return gametest::CDText{"Item",
                            {{"gc_id", "pack_" + std::to_string(id)},
                             {"gc_name", "Pack " + std::to_string(id)},
                             {"gc_price", price},
                             {"gc_crystals", crystals},
                             {"gc_desc", "crystals"},
                             {"gc_recommend", id == 1 ? "1" : "0"}},
                            {}};
}

// The table of the given packs' crystals, numbered from 1.
inline std::string table(const std::vector<std::string>& crystals) {
    gametest::CDText root{"Root", {{"name", "store"}}, {}};
    for (std::size_t i = 0; i < crystals.size(); ++i) {
        root.children.push_back(pack(static_cast<int>(i) + 1, crystals[i]));
    }
    return root.str();
}

// Five packs, as the battle's tests need some table.
inline std::string defaultTable() {
    return table({"100", "250", "500", "1200", "3000"});
}

} // namespace storetest
