/*
 * Reads a table of one-byte cells laid over an 800 by 480 screen and looks up the cell under a
 * point. Loading checks the header and exact size before it changes a member, so refused data
 * leaves the earlier grid in place. Lookups use the cell size worked out at loading and give -1
 * while no grid is loaded.
 */
#include "battle/BlockGrid.h"

#include "Log.h"
#include "MemFile.h"
#include "Stream.h"

bool BlockGrid::load(const std::string& path) {
    GK::MemFile file;
    if (!GK::createAssetFile(file, path.c_str(), GK::kAssetFileFlags)) {
        return false;
    }
    const bool loaded = loadFromBytes(file.getBuffer(), file.getSize());
    file.close();
    if (!loaded) {
        GK_LOG_ERROR("block grid refused: " + path, "game.plot");
    }
    return loaded;
}

bool BlockGrid::loadFromBytes(const unsigned char* data, size_t size) {
    if (data == nullptr || size < static_cast<size_t>(kHeaderSize)) {
        return false;
    }
    const int32_t rows = static_cast<int32_t>(GK::readUInt32LE(data));
    const int32_t columns = static_cast<int32_t>(GK::readUInt32LE(data + 4));
    if (rows < 1 || rows > kMaxCount || columns < 1 || columns > kMaxCount) {
        return false;
    }
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    if (size != cells + kHeaderSize) {
        return false;
    }
    m_rows = rows;
    m_columns = columns;
    m_cells.assign(data + kHeaderSize, data + size);
    computeCellSize();
    return true;
}

void BlockGrid::computeCellSize() {
    m_cellWidth = 800.0f / static_cast<float>(m_columns);
    m_cellHeight = 480.0f / static_cast<float>(m_rows);
}

int BlockGrid::cellAt(const ge::GEPoint& point) const {
    if (m_cells.empty()) {
        return -1;
    }
    // Rows count from the top while y grows upward. With 24 rows of height 20, y = 470 gives 0.5,
    // and y = 490 gives -0.5, both row 0.
    const float rowValue = (480.0f - point.y) / m_cellHeight;
    const float columnValue = point.x / m_cellWidth;
    // Truncation toward zero keeps a point just above the screen in row 0, as the table reads it;
    // values beyond the int range are outside in any case.
    if (!(rowValue > -1.0f && rowValue < static_cast<float>(m_rows)) ||
        !(columnValue > -1.0f && columnValue < static_cast<float>(m_columns))) {
        return -1;
    }
    const int row = static_cast<int>(rowValue);
    const int column = static_cast<int>(columnValue);
    // Cells are signed, so a byte of 0xFF also returns -1, like a point outside.
    return static_cast<int8_t>(m_cells[static_cast<size_t>(row) * m_columns + column]);
}
