/*
 * Loads a table of one-byte cells spread over the 800 x 480 field and answers walking questions
 * from it: what a point stands on, whether a straight line is open and where to head next. Table
 * rows run downward while y grows upward, so conversions subtract y from 480. The way finder tries
 * the straight line first, then searches the cells and straightens the result with the same line
 * test. Route keeps the last answer between calls.
 */
#include "world/BlockGrid.h"

#include "Log.h"
#include "MemFile.h"
#include "Stream.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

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
    // A count with its top bit set turns negative in the cast and is refused here too.
    if (rows < 1 || rows > kMaxCount || columns < 1 || columns > kMaxCount) {
        return false;
    }
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    // The size must match exactly: 20 rows of 30 columns need 600 bytes after the header. The
    // fields are written only past this check, so a refused table leaves the earlier one in place.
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
    // The byte is read as signed, so values from 128 up come out negative.
    return static_cast<int8_t>(m_cells[static_cast<size_t>(row) * m_columns + column]);
}

int BlockGrid::cellIndex(const ge::GEPoint& point) const {
    if (m_cells.empty()) {
        return -1;
    }
    const float rowValue = (480.0f - point.y) / m_cellHeight;
    const float columnValue = point.x / m_cellWidth;
    // Stricter than cellAt: with 20 rows, y 485 gives a row value of about -0.2, which is row 0
    // there but outside here.
    if (!(rowValue >= 0.0f && rowValue < static_cast<float>(m_rows)) ||
        !(columnValue >= 0.0f && columnValue < static_cast<float>(m_columns))) {
        return -1;
    }
    return static_cast<int>(rowValue) * m_columns + static_cast<int>(columnValue);
}

// Needs a loaded table, since it divides by the column count. With 30 columns and 20 rows, index
// 31 is row 1, column 1, and its centre is (40, 444).
ge::GEPoint BlockGrid::cellCentre(int index) const {
    const int row = index / m_columns;
    const int column = index % m_columns;
    return ge::GEPoint((static_cast<float>(column) + 0.5f) * m_cellWidth,
                       480.0f - (static_cast<float>(row) + 0.5f) * m_cellHeight);
}

bool BlockGrid::isLineOpen(const ge::GEPoint& from, const ge::GEPoint& to) const {
    if (m_cells.empty()) {
        return true;
    }
    const int fromCell = cellIndex(from);
    const int toCell = cellIndex(to);
    // Ground outside the table does not block, nor do the two end cells, so a unit standing on a
    // blocked cell can still leave it.
    auto blocks = [&](int column, int row) {
        if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) {
            return false;
        }
        const int cell = row * m_columns + column;
        return cell != fromCell && cell != toCell && !isOpenCell(cell);
    };
    // Every cell the segment passes through, in order (a walk over the grid lines it crosses); where it
    // passes exactly through a corner, both cells beside the corner count as passed.
    const float x0 = from.x / m_cellWidth;
    const float y0 = (480.0f - from.y) / m_cellHeight;
    const float x1 = to.x / m_cellWidth;
    const float y1 = (480.0f - to.y) / m_cellHeight;
    int column = static_cast<int>(std::floor(x0));
    int row = static_cast<int>(std::floor(y0));
    const int lastColumn = static_cast<int>(std::floor(x1));
    const int lastRow = static_cast<int>(std::floor(y1));
    const int stepColumn = x1 > x0 ? 1 : -1;
    const int stepRow = y1 > y0 ? 1 : -1;
    const float dx = std::fabs(x1 - x0);
    const float dy = std::fabs(y1 - y0);
    const float infinity = std::numeric_limits<float>::infinity();
    // The share of the segment, from 0 to 1, at which it meets the next column line. From x0 2.25
    // to x1 4.25 the first crossing is at 0.75 / 2 = 0.375 and the next one 0.5 later, at 0.875.
    // Infinity means that no such line is ever crossed.
    float nextColumnAt =
        dx > 0.0f ? (stepColumn > 0 ? std::floor(x0) + 1.0f - x0 : x0 - std::floor(x0)) / dx : infinity;
    float nextRowAt = dy > 0.0f ? (stepRow > 0 ? std::floor(y0) + 1.0f - y0 : y0 - std::floor(y0)) / dy : infinity;
    const float columnSpan = dx > 0.0f ? 1.0f / dx : infinity;
    const float rowSpan = dy > 0.0f ? 1.0f / dy : infinity;
    // The cell distance plus 2 bounds the walk, so it ends even if rounding makes it miss the last
    // cell.
    for (int steps = std::abs(lastColumn - column) + std::abs(lastRow - row) + 2; steps > 0; --steps) {
        if (blocks(column, row)) {
            return false;
        }
        if ((column == lastColumn && row == lastRow) || (nextColumnAt > 1.0f && nextRowAt > 1.0f)) {
            break;
        }
        if (nextColumnAt < nextRowAt) {
            column += stepColumn;
            nextColumnAt += columnSpan;
        } else if (nextRowAt < nextColumnAt) {
            row += stepRow;
            nextRowAt += rowSpan;
        } else {
            if (blocks(column + stepColumn, row) || blocks(column, row + stepRow)) {
                return false;
            }
            column += stepColumn;
            row += stepRow;
            nextColumnAt += columnSpan;
            nextRowAt += rowSpan;
        }
    }
    return true;
}

// Returns the goal itself when an end is outside the table, both ends share a cell, the line is
// open or no way exists; otherwise a turning point on the way.
ge::GEPoint BlockGrid::nextStepToward(const ge::GEPoint& from, const ge::GEPoint& to) const {
    const int fromCell = cellIndex(from);
    const int toCell = cellIndex(to);
    if (fromCell == -1 || toCell == -1 || fromCell == toCell || isLineOpen(from, to)) {
        return to;
    }
    // Breadth first from the goal, so that each cell learns its next step toward it.
    const int cells = m_rows * m_columns;
    std::vector<int> next(static_cast<size_t>(cells), -1);
    auto open = [&](int index) { return index == fromCell || index == toCell || isOpenCell(index); };
    std::deque<int> queue{toCell};
    // -1 marks a cell not reached yet; the goal points to itself, so it is not entered again.
    next[static_cast<size_t>(toCell)] = toCell;
    while (!queue.empty() && next[static_cast<size_t>(fromCell)] == -1) {
        const int cell = queue.front();
        queue.pop_front();
        const int row = cell / m_columns;
        const int column = cell % m_columns;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row + dr;
                const int c = column + dc;
                if ((dr == 0 && dc == 0) || r < 0 || r >= m_rows || c < 0 || c >= m_columns) {
                    continue;
                }
                const int neighbour = r * m_columns + c;
                if (next[static_cast<size_t>(neighbour)] != -1 || !open(neighbour)) {
                    continue;
                }
                // A diagonal step needs both cells beside it open: no cutting a corner of the bank.
                if (dr != 0 && dc != 0 && (!open(row * m_columns + c) || !open(r * m_columns + column))) {
                    continue;
                }
                // The first cell to reach a neighbour stays its next step, which gives the fewest
                // steps, a diagonal counting as one.
                next[static_cast<size_t>(neighbour)] = cell;
                queue.push_back(neighbour);
            }
        }
    }
    if (next[static_cast<size_t>(fromCell)] == -1) {
        return to;
    }
    // The farthest cell of the way seen in a straight line; the first step when none further is.
    ge::GEPoint via = cellCentre(next[static_cast<size_t>(fromCell)]);
    for (int cell = next[static_cast<size_t>(fromCell)]; cell != toCell; cell = next[static_cast<size_t>(cell)]) {
        const int after = next[static_cast<size_t>(cell)];
        // The last leg aims at the exact goal point instead of the centre of its cell.
        const ge::GEPoint point = after == toCell ? to : cellCentre(after);
        if (!isLineOpen(from, point)) {
            break;
        }
        via = point;
    }
    return via;
}

ge::GEPoint BlockGrid::Route::next(const BlockGrid& grid, const ge::GEPoint& from, const ge::GEPoint& to) {
    const int fromCell = grid.cellIndex(from);
    const int toCell = grid.cellIndex(to);
    // Worked out again in another cell, or where the way to the turn, seen from this point of the cell,
    // would touch blocked ground.
    if (fromCell != m_fromCell || toCell != m_toCell || (!m_direct && !grid.isLineOpen(from, m_via))) {
        m_fromCell = fromCell;
        m_toCell = toCell;
        m_via = grid.nextStepToward(from, to);
        // Also true when no way was found, as the goal comes back then too; the search is not
        // repeated until one of the two cells changes.
        m_direct = m_via.equals(to);
    }
    // A way straight to the goal follows the goal as it moves within its cell.
    return m_direct ? to : m_via;
}
