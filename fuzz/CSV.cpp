// Fuzz target: CSV tables parsed from memory, then every cell read back.

#include "Csv.h"
#include "FuzzSupport.h"
#include "MemFile.h"

#include <cstddef>
#include <cstdint>

// Parses the input as a table and sums cell sizes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GK::MemFile file;
    if (!fuzzsupport::openAsAsset(file, "fuzz/table.csv", data, size)) {
        return 0;
    }
    GK::CSV table;
    table.parse(file);
    size_t cells = 0;
    for (size_t row = 0; row < table.getRowCount(); ++row) {
        // The bound is inclusive, so a row of three cells is also asked for column 3, one past its
        // last.
        for (size_t column = 0; column <= table.getRow(row).size(); ++column) {
            cells += table.getCell(column, row).size();
        }
    }
    return cells == SIZE_MAX ? 1 : 0;
}
