#pragma once
// GridCell: the ids filed in one cell of the battlefield's grid, ascending. A cell holds a handful of
// ids and is read far more often than changed (every sight search walks a dozen cells), so the ids
// sit in one sorted array rather than in tree nodes spread over memory. The field index owns its cells.

#include <cstddef>
#include <vector>

class GridCell {
public:
    using const_iterator = std::vector<int>::const_iterator;

    // Files the id once; filing it again changes nothing.
    void insert(int id);
    // Takes the id out; nothing for an id not filed.
    void erase(int id);
    size_t count(int id) const;
    void clear() { m_ids.clear(); }
    bool empty() const { return m_ids.empty(); }
    size_t size() const { return m_ids.size(); }
    const_iterator begin() const { return m_ids.begin(); }
    const_iterator end() const { return m_ids.end(); }

private:
    std::vector<int> m_ids;
};
