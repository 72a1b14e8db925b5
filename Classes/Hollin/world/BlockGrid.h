#pragma once
// BlockGrid: the level's walkability table over the 800 x 480 design screen, loaded from a binary
// "X.block" file (little-endian rows and columns, then one byte a cell, top row first). Owned by the
// battlefield for the level's duration. It also finds a walker's way round blocked ground (a river is
// crossed at its fords): nextStepToward and, for a walker that asks every frame, Route.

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

    // Where a walker at `from` heads next on its way to `to`: `to` itself when the straight line between
    // them stays on open ground (value 0) or no way round exists; otherwise the farthest point of the
    // shortest way over open cells (eight neighbours, no corner cut) that it sees in a straight line,
    // such as the near end of a ford. The cells under both ends count as open (a unit standing in the
    // water finds its way out); ground outside the grid does not block.
    ge::GEPoint nextStepToward(const ge::GEPoint& from, const ge::GEPoint& to) const;
    // True when every cell the segment passes through lies outside the grid, is open, or holds an end.
    bool isLineOpen(const ge::GEPoint& from, const ge::GEPoint& to) const;

    // nextStepToward for a walker asking every frame: the answer is worked out again only when the
    // walker or its goal has entered another cell, or the turn it heads for is no longer in straight sight.
    class Route {
    public:
        ge::GEPoint next(const BlockGrid& grid, const ge::GEPoint& from, const ge::GEPoint& to);

    private:
        int m_fromCell = -2;
        int m_toCell = -2;
        ge::GEPoint m_via;
        bool m_direct = true;
    };

    int getRows() const { return m_rows; }
    int getColumns() const { return m_columns; }
    float getCellWidth() const { return m_cellWidth; }
    float getCellHeight() const { return m_cellHeight; }

private:
    // The cell index of the point, -1 outside the grid.
    int cellIndex(const ge::GEPoint& point) const;
    ge::GEPoint cellCentre(int index) const;
    bool isOpenCell(int index) const { return m_cells[static_cast<size_t>(index)] == 0; }

    int32_t m_rows = 10;
    int32_t m_columns = 10;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    std::vector<uint8_t> m_cells;
};
