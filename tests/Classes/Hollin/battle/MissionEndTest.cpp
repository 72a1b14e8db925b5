// The mission end on its own battlefield: what a level start puts back, the result panels it makes and
// lets go of, the heads-up layer a pause hides (or leaves to the level), and the pause flag that a
// battlefield's end clears.
#include "battle/MissionEnd.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "ObjectCD.h"
#include "data/GameLib.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "nodes/GEActionManager.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "nodes/GEDirector.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using battletest::HeldBattlefield;

// Drives a MissionEnd through the battlefield that owns it, using small panel descriptions that
// the fixture writes to its resource root before each test. The failure and completion panels are
// loaded from those files, become children of the battlefield, and are dropped again by
// clearPanels(). A pause works in two stages: setPaused() changes the flags at once, while the
// director itself stops only when a delayed call runs, so the tests step the action manager by
// hand. The panel-pause flag is read through a static call, not through one battlefield, so it has
// to be cleared when a level starts or a battlefield ends.
class MissionEndPartTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("logo/pause.gk", "<begin=Root>\nname=pause\n<end>\n");
        root.write("picture/digits.png", imagefixtures::encodeSolidPng(88, 12, 255, 255, 255));
        root.write(LevelLoader::kFailurePanelFile, leveltest::compileTMD("<begin=Root>\nname=over\n<end>\n"));
        root.write(LevelLoader::kArenaFailurePanelFile, leveltest::compileTMD("<begin=Root>\nname=arena\n<end>\n"));
        // The completion panel: ten result labels and the buttons the battle hides or shows.
        std::string completed = leveltest::completionPanel(10);
        std::string buttons;
        // Only btn_share_video is written hidden; the other seven start visible. Loading therefore
        // has to change the state in both directions, and btn_next, visible before and after,
        // shows that unrelated buttons are not touched.
        for (const char* name : {"btn_home_91", "btn_share_91", "btn_home_gamecenter", "btn_share_facebook",
                                 "btn_share_twitter", "btn_appstore_vote", "btn_share_video", "btn_next"}) {
            buttons += std::string("<begin=Group>\nname=") + name +
                       "\nvisible=" + (std::string(name) == "btn_share_video" ? "false" : "true") + "\n<end>\n";
        }
        // The last <end> closes the outermost group, so inserting in front of it makes the buttons
        // children of the panel's root, beside the result labels. Appended after it, they would
        // lie outside the panel.
        completed.insert(completed.rfind("<end>"), buttons);
        root.write(MissionEnd::kCompletionPanelFile, leveltest::compileTMD(completed));
    }
    void TearDown() override {
        // Objects still waiting in the autorelease pool are let go before the base fixture tears
        // down.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Gives "(none)" for a null object, another kind of label or one without its core label, so a
    // wrong label shows up as a failed comparison and not as a crash.
    static std::string labelText(GK::Object* label) {
        auto* atlas = dynamic_cast<GK::UILabelAtlas*>(label);
        return atlas != nullptr && atlas->getCoreLabel() != nullptr ? atlas->getCoreLabel()->getString() : "(none)";
    }
    battletest::ResourceRoot root;
};

TEST_F(MissionEndPartTest, ALevelStartPutsTheEndAndThePauseBack) {
    // The selected level is one whose victory gives crystals.
    root.write("cfg/map.data", gametest::defaultMapData().str());
    // The map was written just now; without clearing the cache, a description parsed earlier could
    // be used in its place.
    GK::clearCDCache();
    ASSERT_TRUE(GameLib::getInstance()->initMap("cfg/map.data"));
    GameLib::getInstance()->resetSelection();
    HeldBattlefield field;
    MissionEnd& end = field->getMissionEnd();
    end.missionCompleted();
    end.updateEndDelay(0.75f);
    // The arguments are the pause itself, whether the pause panel is asked for, and whether the
    // heads-up layer is toggled.
    end.setPaused(true, true, false);
    // These checks prove that the state is really dirty first: completed, paused by the panel and
    // with a reward above 0. Otherwise the expectations after startLevel() could pass without
    // anything having been reset.
    ASSERT_TRUE(end.isMissionCompleted());
    ASSERT_TRUE(MissionEnd::isPausedByPanel());
    ASSERT_GT(end.getCompletionReward(), 0);

    end.startLevel();
    EXPECT_FALSE(end.isMissionFailed());
    EXPECT_FALSE(end.isMissionCompleted());
    EXPECT_FALSE(end.isPaused());
    EXPECT_FALSE(MissionEnd::isPausedByPanel());
    EXPECT_FLOAT_EQ(end.getEndDelay(), MissionEnd::kEndDelaySeconds);
    EXPECT_EQ(end.getCompletionReward(), 0);
    end.missionFailed();
    EXPECT_TRUE(end.isMissionFailed()) << "the next level can fail, the last one's victory forgotten";
    // The pause panel's delayed call holds the battlefield until it has run.
    director->getActionManager()->update(0.0f);
    // The same two steps, 0 and then 0.6 s, do pause the director in
    // ABattlefieldThatGoesLeavesNoPanelPauseBehind. Here the delayed call runs as well, but
    // startLevel() came in between, so it must have no effect.
    director->getActionManager()->update(0.6f);
    EXPECT_FALSE(director->isPaused()) << "the level has started again: the late call does not pause";
}

TEST_F(MissionEndPartTest, TheFailurePanelSaysWhyTheLevelWasLostWhenTheGameKnows) {
    // The cause line is written hidden with a dash for text, so a visible line with the right
    // words can only come from missionFailed(). For kUnexplained it has to stay hidden.
    root.write("logo/over_cause.TMD",
               leveltest::compileTMD("<begin=Root>\nname=over\n<begin=UILabelTTF>\nname=over_cause\ntext=-\n"
                                     "font_name=interface\nfont_size=17\nvisible=0\n<end>\n<end>\n"));
    LanguageText* texts = LanguageText::getInstance();
    // The texts go straight into the shared LanguageText instance, which is why the test clears it
    // at the end.
    texts->setText(MissionEnd::kKeepFellText, "The keep fell.");
    texts->setText(MissionEnd::kWardFellText, "The ward fell.");
    const struct Case {
        DefeatCause cause;
        bool shown;
        const char* text;
    } cases[] = {{DefeatCause::kKeepFell, true, "The keep fell."},
                 {DefeatCause::kWardFell, true, "The ward fell."},
                 {DefeatCause::kUnexplained, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cause));
        HeldBattlefield field;
        MissionEnd& end = field->getMissionEnd();
        ASSERT_TRUE(end.loadPanels("logo/over_cause.TMD"));
        end.missionFailed(c.cause);
        // A second cause of the same defeat changes nothing: the first one lost the level.
        end.missionFailed(DefeatCause::kUnexplained);
        auto* line =
            dynamic_cast<GK::UILabelTTF*>(end.getFailurePanel()->findObjectByName(MissionEnd::kDefeatCauseLabel, 1));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->isVisible(), c.shown);
        if (c.shown) {
            ASSERT_NE(line->getCoreLabel(), nullptr);
            EXPECT_STREQ(line->getCoreLabel()->getString(), c.text);
        }
        end.clearPanels();
    }
    texts->clear();
}

TEST_F(MissionEndPartTest, ThePanelsOfTheLevelAreMadeHiddenOnTheFieldAndLetGo) {
    struct Case {
        const char* failureFile;
        const char* failureName;
    } cases[] = {{LevelLoader::kFailurePanelFile, "over"}, {LevelLoader::kArenaFailurePanelFile, "arena"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failureFile);
        HeldBattlefield field;
        MissionEnd& end = field->getMissionEnd();
        // A leftover value is planted before the load, so the 0 expected afterwards shows that
        // loadPanels() resets the counters.
        end.getResultCounters()[3].setValue(77);
        ASSERT_TRUE(end.loadPanels(c.failureFile));
        GK::Object* failure = end.getFailurePanel();
        GK::Object* completion = end.getCompletionPanel();
        ASSERT_NE(failure, nullptr);
        ASSERT_NE(completion, nullptr);
        EXPECT_EQ(failure->getName(), c.failureName);
        // Both panels hang directly on the battlefield, not on one of its layers, and stay hidden
        // until the level's end needs them.
        for (GK::Object* panel : {failure, completion}) {
            EXPECT_EQ(panel->getParent(), field.get());
            EXPECT_EQ(panel->getZOrder(), MissionEnd::kPanelZ);
            EXPECT_FALSE(panel->isVisible());
        }
        for (const char* hidden : {"btn_home_91", "btn_share_91", "btn_home_gamecenter", "btn_share_facebook",
                                   "btn_share_twitter", "btn_appstore_vote"}) {
            EXPECT_FALSE(completion->findObjectByName(hidden, 1)->isVisible()) << hidden;
        }
        EXPECT_TRUE(completion->findObjectByName("btn_share_video", 1)->isVisible());
        EXPECT_TRUE(completion->findObjectByName("btn_next", 1)->isVisible()) << "other buttons are left alone";
        // Indexes count from 0 but the names count from 1: index 0 is score_1 and index 9 is
        // score_10.
        for (int i = 0; i < MissionEnd::kResultCount; ++i) {
            ASSERT_NE(end.getResultLabel(i), nullptr);
            EXPECT_EQ(end.getResultLabel(i)->getName(), "score_" + std::to_string(i + 1));
        }
        EXPECT_EQ(end.getResultCounters()[3].getShown(), 0) << "the numbers start from 0";

        // The labels follow their numbers, and are all written once at the first step.
        end.getResultLabel(0)->setVisible(true);
        // Counter 0 keeps its 0, yet its label must still read "0" after the step, so writing only
        // changed numbers would not be enough. Counter 9 goes from 0 to 5, and a single step of
        // 0.1 s is enough to show it.
        end.getResultCounters()[9].setValue(5);
        end.updateResultCounters(0.1f);
        EXPECT_EQ(labelText(end.getResultLabel(0)), "0");
        EXPECT_EQ(labelText(end.getResultLabel(9)), "5");

        end.clearPanels();
        EXPECT_EQ(end.getFailurePanel(), nullptr);
        EXPECT_EQ(end.getCompletionPanel(), nullptr);
        // The labels belong to the completion panel, so their pointers must be forgotten along
        // with it.
        EXPECT_EQ(end.getResultLabel(0), nullptr);
        // The battlefield keeps other children, such as its layers, so the total count says
        // nothing; only children that are GK::Object are counted, as the two panels were.
        unsigned int panels = 0;
        for (unsigned int i = 0; i < field->getChildrenCount(); ++i) {
            panels +=
                dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(field->getChildren()->objectAtIndex(i))) != nullptr
                    ? 1
                    : 0;
        }
        EXPECT_EQ(panels, 0u) << "both panels left the battlefield";
    }
}

TEST_F(MissionEndPartTest, APauseHidesTheHeadsUpLayerOnlyWhenAskedAndWhenTheLevelShowsIt) {
    struct Case {
        bool toggleHud;
        bool hideUi;
        bool visibleWhilePaused;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "toggle " << c.toggleHud << ", level hides its display " << c.hideUi);
        HeldBattlefield field;
        // The settings are copied, changed in one field and set again, so everything else in them
        // keeps its value.
        LevelSettings settings = field->getLevelLoader().getSettings();
        settings.hideUi = c.hideUi;
        field->getLevelLoader().setSettings(settings);
        ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
        MissionEnd& end = field->getMissionEnd();
        // Not asked to toggle, the pause leaves the layer visible. Asked, it hides the layer,
        // unless the level's hideUi is set: then the pause leaves the layer's visibility alone,
        // and it stays visible here.
        end.setPaused(true, false, c.toggleHud);
        EXPECT_TRUE(end.isPaused());
        EXPECT_EQ(hud->isVisible(), c.visibleWhilePaused);
        EXPECT_FALSE(MissionEnd::isPausedByPanel()) << "no panel asked for";
        end.setPaused(false, false, c.toggleHud);
        EXPECT_FALSE(end.isPaused());
        EXPECT_TRUE(hud->isVisible());
    }
}

TEST_F(MissionEndPartTest, ABattlefieldThatGoesLeavesNoPanelPauseBehind) {
    {
        HeldBattlefield field;
        field->getMissionEnd().setPaused(true, true, true);
        // The flag is already set before the action manager has taken a step; the director's own
        // pause follows only after the delayed call below.
        ASSERT_TRUE(MissionEnd::isPausedByPanel());
        EXPECT_TRUE(MissionEnd::isPausedByPanel()) << "the battlefield reports the same flag";
        // The panel's delayed call holds the battlefield until it has run and its action is gone.
        ge::GEActionManager* actions = director->getActionManager();
        actions->update(0.0f);
        actions->update(0.6f);
        ASSERT_TRUE(director->isPaused());
        ASSERT_TRUE(MissionEnd::isPausedByPanel());
        // Emptying the pool inside the block releases what the finished action left there, so that
        // the battlefield can really end with the block and clear the flag checked after it.
        ge::GEPoolManager::sharedPoolManager()->pop();
    }
    EXPECT_FALSE(MissionEnd::isPausedByPanel());
    EXPECT_FALSE(MissionEnd::isPausedByPanel());
}

} // namespace
