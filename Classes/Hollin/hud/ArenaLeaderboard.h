#pragma once
// The arena leaderboard panel of an arena battle: ten rows of rank, nickname and score, the player's
// own row, the arrow with the places risen or fallen since the last result and the running battle's
// arena score. ArenaLeaderboardSelf binds the labels of the arena's failure panel by name and fills
// them from each leaderboard reply of the login server. The battlefield of an arena level makes one
// per load and owns it; the labels belong to the panel's description.

#include "online/LoginServer.h"
#include "render/GETypes.h"

#include <string>
#include <vector>

namespace ge {
class GENode;
}

namespace GK {
class Object;
class UILabelBase;
} // namespace GK

// Every arena score is shown as the integer part of score times this.
extern const float gArenaScoreDisplayScale;

class ArenaLeaderboardBase {
public:
    virtual ~ArenaLeaderboardBase() = default;
    virtual bool bind(GK::Object* root) = 0;
    virtual void refresh(const std::vector<ArenaLeaderboardEntry>& entries) = 0;
};

class ArenaLeaderboardSelf : public ArenaLeaderboardBase {
public:
    static constexpr int kRows = 10;
    static const ge::geColor3B kOwnColour;
    static const ge::geColor3B kRowColour;
    static const ge::geColor3B kRiseColour;
    static const ge::geColor3B kFallColour;

    struct Row {
        GK::UILabelBase* rank = nullptr;
        GK::UILabelBase* name = nullptr;
        GK::UILabelBase* score = nullptr;
    };

    // Looks up every label ("rank%d", "name%d", "score%d" for rows 1 to 10, "rank_me", "name_me",
    // "score_me", "rank_updown_group", "rank_up_flag", "rank_down_flag", "updown_label",
    // "current_score"; a missing one is skipped wherever it is used), stacks rows 2 to 10 below row 1
    // at the distance of rows 1 and 2, colours the own row and hides the rank change. True.
    bool bind(GK::Object* root) override;
    // Fills the rows from the first ten entries, marks the player's row (by the stored nickname) or
    // shows the own row with the stored rank and score, shows the change since the last rank and the
    // running battle's score.
    void refresh(const std::vector<ArenaLeaderboardEntry>& entries) override;
    // The running battle's arena score in its label, which needs no reply of the server.
    void showCurrentScore();

    // Row 1..10, or 0 for the own row; nothing for other rows.
    void setRowColour(int row, const ge::geColor3B& colour);
    void setRowVisible(int row, bool shown);

    const Row& getRow(int row) const;

private:
    Row* rowAt(int row);

    Row m_rows[kRows];
    Row m_own;
    GK::Object* m_changeGroup = nullptr;
    GK::Object* m_riseMarker = nullptr;
    GK::Object* m_fallMarker = nullptr;
    GK::UILabelBase* m_changeLabel = nullptr;
    GK::UILabelBase* m_currentScore = nullptr;
};
