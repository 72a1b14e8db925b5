// The gate dialog over the map: the sub gate it opens on, the sub-gate buttons with their stars and
// marks, the difficulty buttons and the hard difficulty's lock, the reward with the configured ratio,
// the tips panel, the start of the selected level, and the row of stars drawn headless and read back.
#include "MapTestSupport.h"

#include "UIButton.h"
#include "UILabel.h"
#include "world/LevelSettings.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "hud/StarsGroup.h"
#include "text/GELabelTTF.h"
#include "text/GEMenuItem.h"
#include "RecordArrangement.h"

#include <algorithm>

using testsupport::arrange;

namespace {

using gametest::sceneJournal;
using maptest::MapFixture;

class GateSelectTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        ASSERT_NE(showMap(), nullptr);
    }
    // Sub-gate button n (1..5) of the dialog.
    GK::UIButton* subGateButton(int n) const {
        return dynamic_cast<GK::UIButton*>(inDialog("map_entry_" + std::to_string(n)));
    }
    GK::Object* inButton(int n, const std::string& name) const {
        GK::UIButton* button = subGateButton(n);
        return button != nullptr ? button->findObjectByName(name + "_" + std::to_string(n), 1) : nullptr;
    }
    // The stars shown on sub-gate button n; -1 without a star group.
    int starsOn(int n) const {
        GK::Object* group = inButton(n, "star_group");
        if (group == nullptr) {
            return -1;
        }
        if (group->getChildrenCount() == 0) {
            return 0;
        }
        auto* stars = dynamic_cast<StarsGroup*>(static_cast<ge::GENode*>(group->getChildren()->objectAtIndex(0)));
        return stars != nullptr ? stars->getCount() : -1;
    }
    std::string text(const std::string& name) const {
        auto* label = dynamic_cast<GK::UILabelTTF*>(inDialog(name));
        return label != nullptr ? label->getCoreLabel()->getString() : "<none>";
    }
    // The tips panel on the dialog's content, or null.
    GK::Object* tipsPanel() const {
        CommonDialog* dialog = MapLayer::getLive()->getGateDialog();
        return dynamic_cast<GK::Object*>(dialog->getContent()->getChildByTag(MapLayer::kTipsPanelTag));
    }
    static void open(int gate) { ASSERT_TRUE(raise(gate + 1)); }
};

TEST_F(GateSelectTest, TheDialogOpensOnTheSubGateOfTheGatesPlaceInTheProgress) {
    arrange(player)->progressGate = 1;
    arrange(player)->progressSubGate = 2;
    const struct Case {
        int gate;
        int currentGate;
        int currentSub;
        int opensOn;
    } cases[] = {
        {1, 0, 0, 2},  // the frontier gate: its progress sub gate
        {0, 1, 2, 1},  // below it: its last sub gate
        {2, 0, 0, 0},  // beyond it: the first
        {1, 1, 4, 4},  // the current gate keeps its sub gate
        {70, 1, 3, 0}, // an optional gate: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gate " << c.gate);
        lib->currentGate = c.currentGate;
        lib->currentSubGate = c.currentSub;
        open(c.gate);
        EXPECT_EQ(lib->currentGate, c.gate);
        EXPECT_EQ(lib->currentSubGate, c.opensOn);
        ASSERT_NE(MapLayer::getLive()->getGateDialog(), nullptr);
        EXPECT_EQ(MapLayer::getLive()->getGateDialog()->getZOrder(), MapLayer::kGateDialogTag);
        EXPECT_EQ(text("gate_name"), "Gate " + std::to_string(c.gate + 1));
    }
    // Each opening replaced the dialog before it.
    int dialogs = 0;
    for (unsigned i = 0; i < MapLayer::getLive()->getChildrenCount(); ++i) {
        dialogs += dynamic_cast<CommonDialog*>(
                       static_cast<ge::GENode*>(MapLayer::getLive()->getChildren()->objectAtIndex(i))) != nullptr;
    }
    EXPECT_EQ(dialogs, 1);
}

TEST_F(GateSelectTest, SubGateButtonsShowTheirStateAndStars) {
    // Gate 1 is the frontier at its third level; its first two were won with 4 and 0 stars on normal.
    arrange(player)->progressGate = 1;
    arrange(player)->progressSubGate = 2;
    lib->setStars(1, 0, 1, 4);
    lib->setStars(1, 1, 0, 3);
    open(1);
    struct Button {
        bool visible;
        bool enabled;
        int stars;
        bool finished;
        bool number;
        bool marked;
        bool locked = false;
    };
    const std::vector<Button> expected = {
        {true, true, 4, true, true, false},  // won with stars
        {true, true, 0, false, true, false}, // won on another difficulty: open, no stars
        {true, true, 0, false, true, true},  // the frontier, selected
        // Locked: under the grey mark, enabled all the same, so that a tap is told what unlocks it.
        {true, true, 0, false, false, false, true},
        {true, true, 0, false, false, false, true},
    };
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(testing::Message() << "button " << n);
        const Button& e = expected[static_cast<size_t>(n - 1)];
        GK::UIButton* button = subGateButton(n);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisible(), e.visible);
        EXPECT_EQ(button->getMenuItem()->isEnabled(), e.enabled);
        EXPECT_EQ(starsOn(n), e.stars);
        EXPECT_EQ(inButton(n, "gate_finished_bg")->isVisible(), e.finished);
        EXPECT_EQ(inButton(n, "number")->isVisible(), e.number);
        EXPECT_EQ(inButton(n, "select_effect")->isVisible(), e.marked);
        EXPECT_EQ(inButton(n, "locked_mark")->isVisible(), e.locked);
    }

    // Gate 2 has three sub gates: buttons 4 and 5 go. Below the frontier every sub gate counts as won.
    arrange(player)->progressGate = 3;
    arrange(player)->progressSubGate = 0;
    open(2);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(testing::Message() << "gate 2, button " << n);
        EXPECT_EQ(subGateButton(n)->isVisible(), n <= 3);
        if (n <= 3) {
            EXPECT_TRUE(subGateButton(n)->getMenuItem()->isEnabled());
        }
    }
}

TEST_F(GateSelectTest, ChoosingASubGateOrDifficultyRefreshesTheDialogOnlyOnAChange) {
    arrange(player)->progressGate = 2;
    open(1);
    ASSERT_EQ(lib->currentSubGate, 4);
    EXPECT_EQ(text("sub_gate_name"), "Level 2-5");
    EXPECT_TRUE(inButton(5, "select_effect")->isVisible());

    ASSERT_TRUE(raise(MapEvent::kFirstSubGate + 1));
    EXPECT_EQ(lib->currentSubGate, 1);
    EXPECT_EQ(text("sub_gate_name"), "Level 2-2");
    EXPECT_EQ(text("gate_desc"), "Description 2");
    EXPECT_TRUE(inButton(2, "select_effect")->isVisible());
    EXPECT_FALSE(inButton(5, "select_effect")->isVisible());
    GK::Object* shot = inDialog("gate_screenshot");
    EXPECT_EQ(shot->getChildrenCount(), 1u) << "one screenshot, the earlier one gone";

    // The same sub gate again: nothing moves (the mark's growth is not restarted).
    frameAt(now + 0.125);
    frameAt(now + 1.0);
    GK::Object* mark = inButton(2, "select_effect");
    ASSERT_FLOAT_EQ(mark->getScale(), 1.0f);
    ASSERT_TRUE(raise(MapEvent::kFirstSubGate + 1));
    EXPECT_FLOAT_EQ(mark->getScale(), 1.0f);
    EXPECT_EQ(mark->numberOfRunningActions(), 0u);

    // Difficulties: the chosen one's button is shown as chosen (disabled).
    const struct Case {
        int event;
        int difficulty;
    } cases[] = {{MapEvent::kEasy, 0}, {MapEvent::kHard, 2}, {MapEvent::kNormal, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        ASSERT_TRUE(raise(c.event));
        EXPECT_EQ(lib->difficulty, c.difficulty);
        const char* names[] = {"gate_easy", "gate_normal", "gate_hard"};
        for (int d = 0; d < 3; ++d) {
            auto* button = dynamic_cast<GK::UIButton*>(inDialog(names[d]));
            EXPECT_EQ(button->getMenuItem()->isEnabled(), d != c.difficulty) << names[d];
        }
        // The visible sub-gate buttons pop in from twice their size.
        EXPECT_FLOAT_EQ(subGateButton(1)->getScale(), 2.0f);
        frameAt(now + 0.125);
        frameAt(now + 1.0);
        EXPECT_NEAR(subGateButton(1)->getScale(), 1.0f, 1e-4);
        EXPECT_NEAR(subGateButton(1)->getMenuItem()->getScale(), 1.0f, 1e-4);
    }
    ASSERT_TRUE(raise(MapEvent::kNormal));
    EXPECT_FLOAT_EQ(subGateButton(1)->getScale(), 1.0f) << "the chosen difficulty again changes nothing";
}

TEST_F(GateSelectTest, TheHardDifficultyWaitsForAFinishedCampaignAndTheFirstGateIsNormalOnly) {
    arrange(player)->progressGate = 2;
    const struct Case {
        int playthroughs;
        int gate;
        int difficultyBefore;
        bool easy;
        bool hard;
        int difficulty;
    } cases[] = {
        {0, 1, 0, true, false, 0},
        {1, 1, 2, true, true, 2},
        {1, 0, 2, false, false, 1},
        {0, 0, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.playthroughs << ", gate " << c.gate);
        Achievement::addCounter(kCounterPlaythroughs, c.playthroughs - Achievement::getCounter(kCounterPlaythroughs),
                                kCounterKeepNegative);
        lib->difficulty = c.difficultyBefore;
        open(c.gate);
        EXPECT_EQ(inDialog("gate_easy")->isVisible(), c.easy);
        EXPECT_TRUE(inDialog("gate_normal")->isVisible());
        EXPECT_EQ(inDialog("gate_hard")->isVisible(), c.hard);
        EXPECT_EQ(lib->difficulty, c.difficulty);
    }
}

TEST_F(GateSelectTest, TheRewardShowsTheCurrentDifficultyTimesTheRatio) {
    arrange(player)->progressGate = 2;
    const struct Case {
        bool valid;
        float ratio;
        int difficulty;
        const char* shown;
    } cases[] = {
        {true, 1.5f, 0, "37"}, {true, 1.5f, 2, "37"}, {false, 1.5f, 1, "25"},
        {true, 1.0f, 1, "25"}, {true, 0.5f, 0, "12"},
    };
    const char* labels[] = {"easy_reward_crystals", "normal_reward_crystals", "hard_reward_crystals"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valid << " x" << c.ratio << " difficulty " << c.difficulty);
        gameSettings().gate_reward_crystal_ratio_is_valid = c.valid;
        gameSettings().gate_reward_crystal_ratio = c.ratio;
        Achievement::addCounter(kCounterPlaythroughs, 1, kCounterKeepNegative);
        lib->currentGate = 1;
        lib->currentSubGate = 2; // the sub gate worth 25
        lib->difficulty = c.difficulty;
        open(1);
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(inDialog(labels[d])->isVisible(), d == c.difficulty) << labels[d];
        }
        EXPECT_EQ(text(labels[c.difficulty]), c.shown);
    }
}

TEST_F(GateSelectTest, BlankTipsKeepThePanelShownBefore) {
    arrange(player)->progressGate = 2;
    open(1);
    ASSERT_TRUE(raise(MapEvent::kFirstSubGate)); // "Watch the river"
    GK::Object* panel = tipsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getZOrder(), MapLayer::kTipsPanelZ);
    auto tipsText = [&] {
        auto* label = dynamic_cast<GK::UILabelTTF*>(tipsPanel()->findObjectByName("gate_tips", 1));
        return label != nullptr ? std::string(label->getCoreLabel()->getString()) : std::string("<none>");
    };
    EXPECT_EQ(tipsText(), "Watch the river");
    const struct Case {
        int subGate;
        const char* tips;
        bool samePanel;
    } cases[] = {
        {1, "Watch the river", true}, {2, "Watch the river", true}, {3, "t", false}, {0, "Watch the river", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub gate " << c.subGate);
        GK::Object* before = tipsPanel();
        ASSERT_TRUE(raise(MapEvent::kFirstSubGate + c.subGate));
        EXPECT_EQ(tipsPanel() == before, c.samePanel);
        EXPECT_EQ(tipsText(), c.tips);
        int panels = 0;
        ge::GENode* content = MapLayer::getLive()->getGateDialog()->getContent();
        for (unsigned i = 0; i < content->getChildrenCount(); ++i) {
            panels +=
                static_cast<ge::GENode*>(content->getChildren()->objectAtIndex(i))->getTag() == MapLayer::kTipsPanelTag;
        }
        EXPECT_EQ(panels, 1);
    }
}

TEST_F(GateSelectTest, TheStartNeedsTheGatesFirstSubGateOpen) {
    arrange(player)->progressGate = 1;
    arrange(player)->progressSubGate = 0;
    NextLevelInfo::instance().levelPath.clear();
    sceneJournal().clear();
    // Gate 2, beyond the frontier: the dialog opens, the start does nothing.
    open(2);
    ASSERT_TRUE(raise(MapEvent::kStartGate));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap);
    EXPECT_TRUE(NextLevelInfo::instance().levelPath.empty());
    EXPECT_NE(MapLayer::getLive()->getGateDialog(), nullptr);

    // Gate 1 on easy, its open first sub gate: the loading screen, with the level chosen.
    open(1);
    ASSERT_TRUE(raise(MapEvent::kEasy));
    ASSERT_TRUE(raise(MapEvent::kStartGate));
    EXPECT_EQ(NextLevelInfo::instance().levelPath, "gate/2-1.level");
    EXPECT_EQ(game.getCurrentState(), Game::kStateLoading);
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_EQ(std::count(sceneJournal().begin(), sceneJournal().end(), "init 12"), 1);

    // Without a dialog the start does nothing.
    ASSERT_NE(showMap(), nullptr);
    ASSERT_TRUE(raise(MapEvent::kStartGate));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap);
}

TEST_F(GateSelectTest, AStarsGroupDrawsAtMostFiveStarsCentredOnTheArcOfTheirOffsets) {
    // The configured star is the fixture's red square of 6 x 6 (MapFixture).
    ASSERT_EQ(gameSettings().getImagePath(COMMON_STAR), "ui/star.png");
    const float xs[5] = {-60.0f, -30.0f, 0.0f, 30.0f, 60.0f};
    const float ys[5] = {0.0f, 20.0f, 40.0f, 20.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        gameSettings().star_offset_x[static_cast<size_t>(i)] = xs[i];
        gameSettings().star_offset_y[static_cast<size_t>(i)] = ys[i];
    }
    // Where the stars stand: five on the five offsets, fewer centred (four halfway between them).
    const struct Case {
        int asked;
        int drawn;
        std::vector<ge::GEPoint> places;
    } cases[] = {
        {7, 5, {{-60, 0}, {-30, 20}, {0, 40}, {30, 20}, {60, 0}}},
        {5, 5, {{-60, 0}, {-30, 20}, {0, 40}, {30, 20}, {60, 0}}},
        {4, 4, {{-45, 10}, {-15, 30}, {15, 30}, {45, 10}}},
        {3, 3, {{-30, 20}, {0, 40}, {30, 20}}},
        {1, 1, {{0, 40}}},
        {0, 0, {}},
        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " stars");
        ge::GEScene* scene = ge::GEScene::create();
        StarsGroup* group = StarsGroup::create(c.asked);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getCount(), c.drawn);
        group->setPosition(400.0f, 200.0f);
        scene->addChild(group);
        director->replaceScene(scene);
        frameAt(now + 0.125);
        clear(0.0f, 0.0f, 0.0f);
        frameAt(now + 0.125);
        for (const ge::GEPoint& place : c.places) {
            EXPECT_TRUE(testsupport::pixelNear(
                readPixel(400 + static_cast<int>(place.x), 200 + static_cast<int>(place.y)), {255, 0, 0, 255}))
                << "a star at " << place.x << ", " << place.y;
        }
        if (c.drawn < 5) {
            EXPECT_FALSE(testsupport::pixelNear(readPixel(340, 200), {255, 0, 0, 255})) << "the row is centred";
        }
        EXPECT_FALSE(testsupport::pixelNear(readPixel(415, 200), {255, 0, 0, 255})) << "nothing between the stars";
    }
}

} // namespace
