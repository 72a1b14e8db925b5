/*
 * Fills an arena ranking board made of up to kRows numbered rows plus a separate row for the
 * player. Binding looks the labels up by name, lines the rows up and hides the rank-change group;
 * it has to come before a refresh, which writes only to labels already found. A refresh copies the
 * entries into the rows, highlights the player's row or shows the separate one, then reports the
 * change in rank and the current score. Labels that were not found are skipped throughout.
 */
#include "hud/ArenaLeaderboard.h"

#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/PlayerInfo.h"

#include "Object.h"
#include "StringUtils.h"
#include "UILabel.h"

// Scores are multiplied by this for display only: a stored 123 is shown as 1230.
const float gArenaScoreDisplayScale = 10.0f;

const ge::geColor3B ArenaLeaderboardSelf::kOwnColour = {255, 84, 0};
const ge::geColor3B ArenaLeaderboardSelf::kRowColour = {255, 255, 255};
const ge::geColor3B ArenaLeaderboardSelf::kRiseColour = {0, 255, 0};
const ge::geColor3B ArenaLeaderboardSelf::kFallColour = {255, 0, 0};

namespace {

// Names are looked up in the description's namespace.
constexpr int kNamespaceMode = 1;

// Null when the lookup gives nothing or gives an object that is not a label; `root` itself must
// not be null.
GK::UILabelBase* findLabel(GK::Object* root, const std::string& name) {
    return dynamic_cast<GK::UILabelBase*>(root->findObjectByName(name, kNamespaceMode));
}

void setText(GK::UILabelBase* label, const std::string& text) {
    if (label != nullptr) {
        label->setText(text);
    }
}

void setShown(ge::GENode* node, bool shown) {
    if (node != nullptr) {
        node->setVisible(shown);
    }
}

std::string scoreText(int score) {
    return GK::stringFormat("%d", static_cast<int>(static_cast<float>(score) * gArenaScoreDisplayScale));
}

} // namespace

// Any number outside 1 to kRows, not just 0, gives the player's own row, whereas rowAt gives null
// for those.
const ArenaLeaderboardSelf::Row& ArenaLeaderboardSelf::getRow(int row) const {
    return row >= 1 && row <= kRows ? m_rows[row - 1] : m_own;
}

ArenaLeaderboardSelf::Row* ArenaLeaderboardSelf::rowAt(int row) {
    if (row == 0) {
        return &m_own;
    }
    return row >= 1 && row <= kRows ? &m_rows[row - 1] : nullptr;
}

// Starts from a default object, so nothing found under an earlier root is kept. A null root still
// returns true and leaves the board unbound.
bool ArenaLeaderboardSelf::bind(GK::Object* root) {
    *this = ArenaLeaderboardSelf();
    if (root == nullptr) {
        return true;
    }
    for (int k = 1; k <= kRows; ++k) {
        Row& row = m_rows[k - 1];
        row.rank = findLabel(root, GK::stringFormat("rank%d", k));
        row.name = findLabel(root, GK::stringFormat("name%d", k));
        row.score = findLabel(root, GK::stringFormat("score%d", k));
    }
    m_own = {findLabel(root, "rank_me"), findLabel(root, "name_me"), findLabel(root, "score_me")};
    m_changeGroup = root->findObjectByName("rank_updown_group", kNamespaceMode);
    m_riseMarker = root->findObjectByName("rank_up_flag", kNamespaceMode);
    m_fallMarker = root->findObjectByName("rank_down_flag", kNamespaceMode);
    m_changeLabel = findLabel(root, "updown_label");
    m_currentScore = findLabel(root, "current_score");

    // Rows 2 to 10 stand below row 1 at the distance the description gives rows 1 and 2.
    if (m_rows[0].rank != nullptr && m_rows[1].rank != nullptr) {
        const int top = static_cast<int>(m_rows[0].rank->getPositionY());
        // Both values are cut to whole numbers: with row 1 at 300.5 and row 2 at 260.25, top is
        // 300 and step is 39, so row 2 moves to 261 and row 3 to 222.
        const int step = static_cast<int>(static_cast<float>(top) - m_rows[1].rank->getPositionY());
        for (int k = 2; k <= kRows; ++k) {
            const Row& above = m_rows[k - 2];
            Row& row = m_rows[k - 1];
            const float y = static_cast<float>(top - (k - 1) * step);
            GK::UILabelBase* const pairs[3][2] = {
                {row.rank, above.rank}, {row.name, above.name}, {row.score, above.score}};
            for (const auto& pair : pairs) {
                if (pair[0] == nullptr) {
                    continue;
                }
                // Going downwards matters: the label above already has its final x, so row 1's
                // columns carry down the board. With no label above, the label keeps its own x.
                const float x = pair[1] != nullptr ? pair[1]->getPositionX() : pair[0]->getPositionX();
                pair[0]->setPosition(x, y);
            }
        }
    }
    setRowColour(0, kOwnColour);
    GK::UILabelBase* const own[3][2] = {
        {m_own.rank, m_rows[0].rank}, {m_own.name, m_rows[0].name}, {m_own.score, m_rows[0].score}};
    // Only x is taken from row 1; the player's row keeps the height its description gives it.
    for (const auto& pair : own) {
        if (pair[0] != nullptr && pair[1] != nullptr) {
            pair[0]->setPositionX(pair[1]->getPositionX());
        }
    }
    setShown(m_changeGroup, false);
    return true;
}

void ArenaLeaderboardSelf::setRowColour(int row, const ge::geColor3B& colour) {
    Row* labels = rowAt(row);
    if (labels == nullptr) {
        return;
    }
    for (GK::UILabelBase* label : {labels->rank, labels->name, labels->score}) {
        if (label != nullptr) {
            label->setColor(colour);
        }
    }
}

void ArenaLeaderboardSelf::setRowVisible(int row, bool shown) {
    Row* labels = rowAt(row);
    if (labels == nullptr) {
        return;
    }
    for (GK::UILabelBase* label : {labels->rank, labels->name, labels->score}) {
        setShown(label, shown);
    }
}

void ArenaLeaderboardSelf::refresh(const std::vector<ArenaLeaderboardEntry>& entries) {
    const std::string nickname = PlayerInfo::getArenaAccount();
    // Entries beyond kRows are ignored, which keeps the index into m_rows in range.
    const size_t used = entries.size() < static_cast<size_t>(kRows) ? entries.size() : static_cast<size_t>(kRows);
    int found = -1;
    for (size_t i = 0; i < used; ++i) {
        const int row = static_cast<int>(i) + 1;
        // A board with fewer players than rows fills the rest with nameless entries: those rows stay
        // empty rather than show a rank and a score of no one.
        const bool taken = !entries[i].name.empty();
        setRowVisible(row, taken);
        if (!taken) {
            continue;
        }
        // Clears the highlight an earlier refresh may have left on this row.
        setRowColour(row, kRowColour);
        setText(m_rows[i].rank, GK::stringFormat("%d", row));
        setText(m_rows[i].name, entries[i].name);
        setText(m_rows[i].score, scoreText(entries[i].score));
        // Only the first entry with the player's name counts. Nameless entries were skipped above,
        // so an empty nickname matches nothing.
        if (found < 0 && entries[i].name == nickname) {
            found = static_cast<int>(i);
        }
    }
    for (size_t i = used; i < static_cast<size_t>(kRows); ++i) {
        setRowVisible(static_cast<int>(i) + 1, false);
    }
    if (found >= 0) {
        setRowColour(found + 1, kOwnColour);
    }
    // The separate row is shown only when the player is not among the listed entries; its texts
    // are filled in either case.
    setRowVisible(0, found < 0);

    int score = 0;
    int rank = 0;
    int lastRank = 0;
    PlayerInfo::getArenaStats(&score, &rank, &lastRank);
    // A player not ranked yet (rank 0 or below) shows no number.
    setText(m_own.rank, rank > 0 ? GK::stringFormat("%d", rank) : std::string());
    setText(m_own.name, nickname);
    setText(m_own.score, scoreText(score));

    if (lastRank == rank) {
        setShown(m_changeGroup, false);
    } else {
        setShown(m_changeGroup, true);
        // The change group stands level with the row that shows the player, on the board or below
        // it.
        GK::UILabelBase* nameLabel = found >= 0 ? m_rows[found].name : m_own.name;
        if (m_changeGroup != nullptr && nameLabel != nullptr) {
            m_changeGroup->setPositionY(nameLabel->getPositionY());
        }
        // A smaller rank is better, so a positive change is a rise: from 12 to 9 gives 3 in green,
        // from 5 to 8 gives -3 in red, minus sign included.
        const int change = lastRank - rank;
        setShown(m_riseMarker, change > 0);
        setShown(m_fallMarker, change < 0);
        setText(m_changeLabel, GK::stringFormat("%d", change));
        if (m_changeLabel != nullptr) {
            m_changeLabel->setColor(change > 0 ? kRiseColour : kFallColour);
        }
    }
    showCurrentScore();
}

// Reads the achievement counter, not the score from the arena stats, and needs no entries, so it
// can update this label without a full refresh.
void ArenaLeaderboardSelf::showCurrentScore() {
    setText(m_currentScore, scoreText(Achievement::getCounter(kCounterArenaScore)));
}
