#pragma once
// Arranging the save record in a test: `arrange(player)->crystals = 5;` copies the record, lets the
// statement change the copy and puts it back whole at the end of the statement
// (PlayerInfo::restore, which only this helper reaches). Nothing is written and none of the record's
// operations run, so a test can set any value, also one a load would correct; `writeRecord()` then
// writes the record as it stands to the slot's file, as the operations do after a change.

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

    // The record put in place as it is, nothing written.
    static void restore(PlayerInfo* player, const PlayerRecord& record) { player->restore(record); }
    // The record written to the current slot's file; the write's result.
    static bool write(PlayerInfo* player) { return player->write(); }

private:
    PlayerInfo* m_player;
    PlayerRecord m_record;
};

// The current record's arrangement, for one statement.
inline RecordArrangement arrange(PlayerInfo* player = PlayerInfo::getInstance()) {
    return RecordArrangement(player);
}

// The record as it stands written to the current slot's file (a failed write is logged): false when it
// cannot be written.
inline bool writeRecord(PlayerInfo* player = PlayerInfo::getInstance()) {
    return RecordArrangement::write(player);
}

// The record becomes `record`, whole; nothing is written.
inline void restoreRecord(const PlayerRecord& record, PlayerInfo* player = PlayerInfo::getInstance()) {
    RecordArrangement::restore(player, record);
}

} // namespace testsupport
