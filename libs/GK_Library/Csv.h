#pragma once
// CSV: a comma-separated text asset read into a header (the cells of the first line) and rows of
// text cells, one row per further line; cells stay text. Fields may be quoted, with "" standing for
// one quote inside. The table owns its texts.

#include <string>
#include <vector>

namespace GK {

class Stream;

class CSV {
public:
    // Reads the asset (through the engine's file access) and parses it; false when it cannot be
    // read. Loading into a table that holds data appends to it.
    bool load(const char* path);
    // Reads every line of the stream: the first into the header, the others into rows.
    bool parse(Stream& stream);
    bool parseHeader(const std::string& line);
    // Appends one row, also an empty one for an empty line.
    bool parseLine(const std::string& line);
    // Reads the cell that begins at `start` into `cell`; returns the characters it spans (for a
    // quoted field, both quotes included), -1 at the end of the line, 0 for an unclosed quote
    // (logged "Invalid quotation!").
    int parseToken(const std::string& line, size_t start, std::string& cell);

    // The cell, or an empty text for a row or column that does not exist.
    const std::string& getCell(size_t column, size_t row) const;

    const std::vector<std::string>& getHeader() const { return m_header; }
    size_t getRowCount() const { return m_rows.size(); }
    const std::vector<std::string>& getRow(size_t row) const;

private:
    void splitCells(const std::string& line, std::vector<std::string>& cells);

    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace GK
