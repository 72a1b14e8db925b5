#pragma once
// BlockGrid: the level's walkability table over the 800 x 480 design screen, loaded from a binary
// "X.block" file (little-endian rows and columns, then one byte a cell, top row first). Owned by the
// battlefield for the level's duration.

#include "base/GEGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

class BlockGrid {
public:
    static constexpr int kMaxCount = 1000;
    static constexpr int kHeaderSize = 8;

    // False for a missing file, counts outside 1 .. 1000, or a size other than rows x columns + 8.
    bool load(const std::string& path);
    // The same over bytes in memory (the file's contents).
    bool loadFromBytes(const unsigned char* data, size_t size);
    void computeCellSize();
    // The cell's value as a signed byte (255 reads -1), or -1 outside the grid.
    int cellAt(const ge::GEPoint& point) const;

    int getRows() const { return m_rows; }
    int getColumns() const { return m_columns; }
    float getCellWidth() const { return m_cellWidth; }
    float getCellHeight() const { return m_cellHeight; }

private:
    int32_t m_rows = 10;
    int32_t m_columns = 10;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    std::vector<uint8_t> m_cells;
};
