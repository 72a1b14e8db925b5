/*
 * Splits comma-separated text into cells and answers look-ups by column and row. Text passes from
 * load through parse, which hands the first line to parseHeader and the later ones to parseLine;
 * both go through splitCells, which walks a line with parseToken. Results are appended to m_header
 * and m_rows, and nothing here empties them.
 */
#include "Csv.h"

#include "Log.h"
#include "MemFile.h"

namespace GK {

namespace {

// A static text, because getCell returns a reference that must outlive the call.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

} // namespace

bool CSV::load(const char* path) {
    MemFile file;
    if (!createAssetFile(file, path, kAssetFileFlags)) {
        return false;
    }
    parse(file);
    file.close();
    return true;
}

bool CSV::parse(Stream& stream) {
    std::string line;
    bool first = true;
    while (!stream.eof()) {
        stream.readLine(line);
        if (first) {
            parseHeader(line);
            first = false;
        } else {
            parseLine(line);
        }
    }
    return true;
}

bool CSV::parseHeader(const std::string& line) {
    splitCells(line, m_header);
    return true;
}

bool CSV::parseLine(const std::string& line) {
    std::vector<std::string> cells;
    splitCells(line, cells);
    m_rows.push_back(std::move(cells));
    return true;
}

void CSV::splitCells(const std::string& line, std::vector<std::string>& cells) {
    size_t position = 0;
    std::string cell;
    while (position < line.size()) {
        int spanned = parseToken(line, position, cell);
        if (spanned < 0) {
            break;
        }
        cells.push_back(cell);
        // The extra 1 steps over the comma. For a,,b the cells start at 0, 2 and 3, the middle one
        // spanning 0 characters; a comma that ends the line adds no further cell.
        position += static_cast<size_t>(spanned) + 1;
    }
}

int CSV::parseToken(const std::string& line, size_t start, std::string& cell) {
    cell.clear();
    if (start >= line.size()) {
        return -1;
    }
    if (line[start] != '"') {
        size_t comma = line.find(',', start);
        size_t end = comma == std::string::npos ? line.size() : comma;
        cell.assign(line, start, end - start);
        return static_cast<int>(cell.size());
    }
    // Only quotes are examined here, so a comma inside a quoted field stays in the cell.
    for (size_t i = start + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c != '"') {
            cell += c;
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            cell += '"';
            ++i;
            continue;
        }
        // The span counts characters of the line, not of the cell: "a""b" gives the
        // three-character cell a"b but spans 6.
        return static_cast<int>(i - start + 1);
    }
    GK_LOG_ERROR("Invalid quotation!", "CSV");
    return 0;
}

const std::string& CSV::getCell(size_t column, size_t row) const {
    if (row >= m_rows.size() || column >= m_rows[row].size()) {
        return emptyText();
    }
    return m_rows[row][column];
}

// The reference points into m_rows, so a later parseLine may invalidate it.
const std::vector<std::string>& CSV::getRow(size_t row) const {
    static const std::vector<std::string> empty;
    return row < m_rows.size() ? m_rows[row] : empty;
}

} // namespace GK
