// The arena leaderboard panel: its rows are stacked below the first two as the description spaces
// them, the player's row is marked or the own row shown with the stored rank and score, the change
// since the last rank shows as a coloured number with its marker, and the marked row draws orange.
#include "hud/ArenaLeaderboard.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "base/GEAutoreleasePool.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/PlayerInfo.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gametest::CDText;

// Every value is text because a description holds attributes as strings. The text starts as "-",
// so the empty rank expected of an unranked player cannot be what the description itself wrote.
CDText boardLabel(const std::string& name, int x, int y) {
    return CDText{"UILabelTTF",
                  {{"name", name},
                   {"text", "-"},
                   {"font_name", "interface"},
                   {"font_size", "16"},
                   {"h_align", "left"},
                   {"v_align", "center"},
                   {"src_x", std::to_string(x)},
                   {"src_y", std::to_string(y)}},
                  {}};
}

// Rows 1 and 2 where the game's panel has them, rows 3 to 10 anywhere, the own row below.
std::string boardCD(bool withRiseMarker) {
    // The tree is built in memory and turned into description text at the end. The names must
    // match those the panel looks up, with rows counted from 1.
    CDText root{"Root", {{"name", "board"}}, {}};
    for (int k = 1; k <= 10; ++k) {
        // The heights of rows 1 and 2 give the spacing, 400 - 370 = 30. Row 3 is written at 5 * 3
        // = 15 but has to end at 340, so a row left where the description put it fails the bind
        // test.
        const int y = k == 1 ? 400 : (k == 2 ? 370 : 5 * k);
        // Row 2 gets x 6, 8 and 10 where row 1 has 40, 100 and 300. That mismatch lets the bind
        // test see that the columns come from row 1, even for the second row.
        root.children.push_back(boardLabel("rank" + std::to_string(k), k == 1 ? 40 : 3 * k, y));
        root.children.push_back(boardLabel("name" + std::to_string(k), k == 1 ? 100 : 4 * k, y));
        root.children.push_back(boardLabel("score" + std::to_string(k), k == 1 ? 300 : 5 * k, y));
    }
    // The own row has a height of its own, 40, which bind keeps, and x values of 1 to 3, which
    // bind replaces with those of row 1.
    root.children.push_back(boardLabel("rank_me", 1, 40));
    root.children.push_back(boardLabel("name_me", 2, 40));
    root.children.push_back(boardLabel("score_me", 3, 40));
    CDText change{"Group", {{"name", "rank_updown_group"}, {"src_x", "500"}}, {}};
    // Leaving the marker out gives a board on which refresh must show a rise without a
    // "rank_up_flag" to switch on.
    if (withRiseMarker) {
        change.children.push_back(CDText{"Group", {{"name", "rank_up_flag"}}, {}});
    }
    change.children.push_back(CDText{"Group", {{"name", "rank_down_flag"}}, {}});
    change.children.push_back(boardLabel("updown_label", 20, 0));
    root.children.push_back(change);
    root.children.push_back(boardLabel("current_score", 600, 450));
    return root.str();
}

std::string textOf(GK::UILabelBase* label) {
    auto* ttf = dynamic_cast<GK::UILabelTTF*>(label);
    return ttf != nullptr && ttf->getCoreLabel() != nullptr ? ttf->getCoreLabel()->getString() : "<none>";
}

// A missing label counts as a different colour, so an expectation of true fails instead of
// crashing.
bool sameColour(GK::UILabelBase* label, const ge::geColor3B& colour) {
    auto* ttf = dynamic_cast<GK::UILabelTTF*>(label);
    return ttf != nullptr && ttf->getCoreLabel() != nullptr && ttf->getCoreLabel()->getColor() == colour;
}

// Builds ten entries, rival0 with 100 down to rival9 with 91. The positions in playerAt count from
// 0 while the panel's rows count from 1, so {2} puts the player in row 3. They must lie in 0 to 9,
// as they index the vector directly.
std::vector<ArenaLeaderboardEntry> tenWith(const std::vector<int>& playerAt) {
    std::vector<ArenaLeaderboardEntry> entries;
    for (int i = 0; i < 10; ++i) {
        entries.push_back({"rival" + std::to_string(i), 100 - i});
    }
    for (int at : playerAt) {
        entries[static_cast<size_t>(at)].name = "Rook";
    }
    return entries;
}

// Compiles the two boards once per test and owns the objects made from them. The player's state is
// static and outlives a test, so it is reset here and again in setRanks.
class ArenaLeaderboardTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        root.write("board.TMD", leveltest::compileTMD(boardCD(true)));
        root.write("bare.TMD", leveltest::compileTMD(boardCD(false)));
        // The account is set after the reset and has to equal the name tenWith writes, since the
        // tests expect the panel to find the player's row by that name.
        PlayerInfo::resetArena();
        PlayerInfo::setArenaAccount("Rook");
    }
    void TearDown() override {
        // Gives back the reference taken in make. This comes before the cache is cleared and the
        // pool popped, and all of it before the base fixture takes the director down.
        for (GK::Object* made : objects) {
            made->release();
        }
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    GK::Object* make(const char* path) {
        // The extra reference keeps the board alive until TearDown, whatever the autorelease pool
        // does meanwhile. A failed load is returned as null and not stored, so callers assert on
        // the result.
        GK::Object* made = GK::createObjectFromFile(path, 0);
        if (made != nullptr) {
            made->retain();
            objects.push_back(made);
        }
        return made;
    }
    // The rank is set twice on purpose: the first call supplies the rank that the second is
    // compared with. Setting 17 and then 20 makes the change -3. The reset in front keeps the
    // ranks of the previous case out of the comparison.
    static void setRanks(int last, int rank, int score) {
        PlayerInfo::resetArena();
        PlayerInfo::setArenaAccount("Rook");
        PlayerInfo::setArenaRank(last);
        PlayerInfo::setArenaRank(rank);
        PlayerInfo::setArenaScore(score);
    }

    testsupport::TempDir home;
    battletest::ResourceRoot root;
    // Holds one reference to each board made, released in TearDown.
    std::vector<GK::Object*> objects;
};

// Checks the state after bind alone, before any refresh has filled in names or scores.
TEST_F(ArenaLeaderboardTest, BindStacksTheRowsBelowTheFirstTwoAndHidesTheChange) {
    GK::Object* board = make("board.TMD");
    ASSERT_NE(board, nullptr);
    ArenaLeaderboardSelf panel;
    ASSERT_TRUE(panel.bind(board));
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const ArenaLeaderboardSelf::Row& row = panel.getRow(k);
        ASSERT_NE(row.rank, nullptr);
        ASSERT_NE(row.name, nullptr);
        ASSERT_NE(row.score, nullptr);
        // Row 1 stays at 400 and each further row sits 30 lower, so row 4 is expected at 400 - 3 *
        // 30 = 310 and row 10 at 130.
        const float y = static_cast<float>(400 - (k - 1) * 30);
        EXPECT_FLOAT_EQ(row.rank->getPositionY(), y);
        EXPECT_FLOAT_EQ(row.name->getPositionY(), y);
        EXPECT_FLOAT_EQ(row.score->getPositionY(), y);
        EXPECT_FLOAT_EQ(row.rank->getPositionX(), 40.0f);
        EXPECT_FLOAT_EQ(row.name->getPositionX(), 100.0f);
        EXPECT_FLOAT_EQ(row.score->getPositionX(), 300.0f);
    }
    // Index 0 is the player's own row, kept apart from the ten ranked rows 1 to 10.
    const ArenaLeaderboardSelf::Row& own = panel.getRow(0);
    EXPECT_FLOAT_EQ(own.name->getPositionX(), 100.0f) << "the own row lines up with row 1";
    EXPECT_FLOAT_EQ(own.name->getPositionY(), 40.0f) << "at its own height";
    EXPECT_TRUE(sameColour(own.rank, ArenaLeaderboardSelf::kOwnColour));
    // No ranks have been compared yet, so the change group must stay hidden until a refresh has
    // something to show.
    EXPECT_FALSE(board->findObjectByName("rank_updown_group", 1)->isVisible());
}

// Each case takes a fresh board and panel, sets the player's state, refreshes once and then checks
// the ten rows, the own row, the change group and the current score in turn.
TEST_F(ArenaLeaderboardTest, RefreshMarksThePlayerOrShowsTheOwnRowWithTheChangeSinceTheLastRank) {
    const struct Case {
        const char* what;
        std::vector<int> playerAt;
        // A smaller rank is better, so going from 20 to 17 is a rise shown as "3" without a sign,
        // and from 17 to 20 a fall shown as "-3". Equal ranks show no change at all.
        int last, rank, score;
        // With the player at positions 4 and 6, rows 5 and 7 both carry the name, yet just the
        // first of them, row 5, is marked.
        int markedRow; // 0: the own row shows
        bool changeShown, rise;
        const char* change;
        const char* board;
    } cases[] = {
        {"third, unchanged", {2}, 3, 3, 50, 3, false, false, "", "board.TMD"},
        {"outside, fallen 3", {}, 17, 20, 123, 0, true, false, "-3", "board.TMD"},
        {"outside, risen 3", {}, 20, 17, 123, 0, true, true, "3", "board.TMD"},
        {"twice in the ten, risen", {4, 6}, 9, 5, 90, 5, true, true, "4", "board.TMD"},
        {"no rise marker", {1}, 4, 2, 95, 2, true, true, "2", "bare.TMD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GK::Object* board = make(c.board);
        ASSERT_NE(board, nullptr);
        ArenaLeaderboardSelf panel;
        panel.bind(board);
        setRanks(c.last, c.rank, c.score);
        // The counter can only be added to, so the difference to its present value is added. It
        // ends at 12 whatever an earlier case left, and the panel must then show 120.
        Achievement::addCounter(kCounterArenaScore, 12 - Achievement::getCounter(kCounterArenaScore),
                                kCounterKeepNegative);
        panel.refresh(tenWith(c.playerAt));

        for (int k = 1; k <= 10; ++k) {
            const ArenaLeaderboardSelf::Row& row = panel.getRow(k);
            EXPECT_EQ(textOf(row.rank), std::to_string(k));
            // Entry k - 1 holds 100 - (k - 1), so row 1 reads 1000 and row 10 reads 910.
            EXPECT_EQ(textOf(row.score), std::to_string((100 - (k - 1)) * 10)) << "scores show ten times";
            EXPECT_TRUE(sameColour(row.name, k == c.markedRow ? ArenaLeaderboardSelf::kOwnColour
                                                              : ArenaLeaderboardSelf::kRowColour))
                << "row " << k;
        }
        const ArenaLeaderboardSelf::Row& own = panel.getRow(0);
        // The own row appears when none of the ten is the player's. Its texts are written even
        // while it is hidden, which is why the three checks below run for every case.
        EXPECT_EQ(own.rank->isVisible(), c.markedRow == 0);
        EXPECT_EQ(own.name->isVisible(), c.markedRow == 0);
        EXPECT_EQ(textOf(own.rank), std::to_string(c.rank));
        EXPECT_EQ(textOf(own.name), "Rook");
        EXPECT_EQ(textOf(own.score), std::to_string(c.score * 10));

        GK::Object* group = board->findObjectByName("rank_updown_group", 1);
        ASSERT_EQ(group->isVisible(), c.changeShown);
        if (c.changeShown) {
            // The group is expected beside the player, wherever that is: at the own row's height
            // of 40 when outside the ten, or at 280 for marked row 5.
            GK::UILabelBase* at = c.markedRow == 0 ? own.name : panel.getRow(c.markedRow).name;
            EXPECT_FLOAT_EQ(group->getPositionY(), at->getPositionY()) << "the change stands at the player's row";
            auto* label = dynamic_cast<GK::UILabelBase*>(board->findObjectByName("updown_label", 1));
            EXPECT_EQ(textOf(label), c.change);
            EXPECT_TRUE(
                sameColour(label, c.rise ? ArenaLeaderboardSelf::kRiseColour : ArenaLeaderboardSelf::kFallColour));
            // The bare board yields null here and skips the check. The fall marker exists on both
            // boards, so it is tested without a guard.
            if (GK::Object* up = board->findObjectByName("rank_up_flag", 1)) {
                EXPECT_EQ(up->isVisible(), c.rise);
            }
            EXPECT_EQ(board->findObjectByName("rank_down_flag", 1)->isVisible(), !c.rise);
        }
        auto* current = dynamic_cast<GK::UILabelBase*>(board->findObjectByName("current_score", 1));
        EXPECT_EQ(textOf(current), "120");
    }
}

TEST_F(ArenaLeaderboardTest, ThePlayersRowDrawsOrangeAndTheOthersWhite) {
    // The design size equals the kWidth by kHeight area, so the label heights 200 and 100 can be
    // used unchanged when pixels are read back.
    view->setDesignResolutionSize(kWidth, kHeight, ge::kResolutionExactFit);
    // This board has nothing but two name labels, so bind and refresh must also cope with absent
    // ranks, scores, own row and change group.
    CDText text{"Root", {{"name", "board"}}, {}};
    for (int k = 1; k <= 2; ++k) {
        CDText label = boardLabel("name" + std::to_string(k), 20, k == 1 ? 200 : 100);
        // Larger letters have strokes wide enough to contain pixels in the full text colour. At
        // size 16 smoothed edges could dim them all.
        label.set("font_size", "40");
        text.children.push_back(label);
    }
    root.write("two.TMD", leveltest::compileTMD(text.str()));
    GK::Object* board = make("two.TMD");
    ASSERT_NE(board, nullptr);
    ArenaLeaderboardSelf panel;
    panel.bind(board);
    setRanks(1, 1, 0);
    panel.refresh({{"Rook", 5}, {"Rival", 4}});

    ge::GEScene* scene = ge::GEScene::create();
    // An opaque black ground adds nothing to the pixel sums, so whatever is bright in a band comes
    // from the text.
    scene->addChild(ge::GELayerColor::create(ge::geColor4B{0, 0, 0, 255}));
    scene->addChild(board);
    director->runWithScene(scene);
    frameAt(0.0);
    // The brightest pixel of each name's band: orange in the player's row, white in the other.
    auto brightest = [&](int y) {
        testsupport::RGBA best{0, 0, 0, 0};
        for (const testsupport::RGBA& pixel : readRect(20, y - 15, 200, 30)) {
            if (pixel.r + pixel.g + pixel.b > best.r + best.g + best.b) {
                best = pixel;
            }
        }
        return best;
    };
    const testsupport::RGBA own = brightest(200);
    const testsupport::RGBA other = brightest(100);
    // Orange is told from white by its low green and blue, as red is high in both rows.
    EXPECT_GT(own.r, 200) << own;
    EXPECT_LT(own.g, 130) << own;
    EXPECT_LT(own.b, 40) << own;
    EXPECT_GT(other.r, 200) << other;
    EXPECT_GT(other.g, 200) << other;
    EXPECT_GT(other.b, 200) << other;
    // Takes the board out of the scene while the test's own reference still holds it, so TearDown
    // releases a board without a parent.
    scene->removeChild(board, true);
}

} // namespace

// Refreshes the same panel twice, first with a partly filled board and then with a full one, to
// show that hidden rows do not stay hidden.
TEST_F(ArenaLeaderboardTest, NamelessEntriesLeaveTheirRowsEmptyAndAnUnrankedPlayerShowsNoRank) {
    GK::Object* board = make("board.TMD");
    ASSERT_NE(board, nullptr);
    ArenaLeaderboardSelf panel;
    panel.bind(board);
    // Three players on the board; the server fills the other rows with nameless entries.
    std::vector<ArenaLeaderboardEntry> entries = tenWith({});
    // Positions 3 to 9 become nameless, which empties rows 4 to 10 and leaves rows 1 to 3 showing.
    for (size_t i = 3; i < entries.size(); ++i) {
        entries[i] = {"", 0};
    }
    // No rank is set after the reset, which is what makes the player unranked.
    PlayerInfo::resetArena();
    PlayerInfo::setArenaAccount("Rook");
    panel.refresh(entries);
    for (int k = 1; k <= 10; ++k) {
        const ArenaLeaderboardSelf::Row& row = panel.getRow(k);
        for (GK::UILabelBase* label : {row.rank, row.name, row.score}) {
            EXPECT_EQ(label->isVisible(), k <= 3) << "row " << k;
        }
    }
    const ArenaLeaderboardSelf::Row& own = panel.getRow(0);
    // The player is not among the entries, so the own row shows even without a rank to put in it.
    EXPECT_TRUE(own.name->isVisible());
    EXPECT_EQ(textOf(own.rank), "") << "no rank before the first ranking";

    // A full board later shows every row again.
    panel.refresh(tenWith({}));
    for (int k = 1; k <= 10; ++k) {
        EXPECT_TRUE(panel.getRow(k).rank->isVisible()) << "row " << k;
        EXPECT_EQ(textOf(panel.getRow(k).rank), std::to_string(k));
    }
}
