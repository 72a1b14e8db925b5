#pragma once
// Arranging the save record in a test: `arrange(player)->crystals = 5;` copies the record, lets the
// statement change the copy and puts it back whole at the end of the statement
// (PlayerInfo::restore). Nothing is saved and none of the record's operations run, so a test can set
// any value, also one a load would correct.

#include "data/PlayerInfo.h"

namespace testsupport {

class RecordArrangement {
public:
    explicit RecordArrangement(PlayerInfo* player) : m_player(player), m_record(player->record()) {}
    ~RecordArrangement() { m_player->restore(m_record); }
    RecordArrangement(const RecordArrangement&) = delete;
    RecordArrangement& operator=(const RecordArrangement&) = delete;

    PlayerRecord* operator->() { return &m_record; }
    PlayerRecord& operator*() { return m_record; }

private:
    PlayerInfo* m_player;
    PlayerRecord m_record;
};

// The current record's arrangement, for one statement.
inline RecordArrangement arrange(PlayerInfo* player = PlayerInfo::getInstance()) {
    return RecordArrangement(player);
}

} // namespace testsupport
