// The loading screen starts the battle while its own fade in still runs, as it does on a machine that
// stalls: played through SDL's event queue on the whole game. The battle becomes the running scene,
// entered: its clock runs and it answers the player's taps.
#include "GameRunFixture.h"

#include "actions/GETransition.h"
#include "battle/MissionEnd.h"

namespace {

using namespace gamerun;

class BattleStartedDuringTransitionContentTest : public GameRunFixture {
protected:
    void onFrame() override {
        if (loading != nullptr && runningScene() == loading) {
            loadingRanAlone = true;
        }
    }

    ge::GEScene* loading = nullptr;
    bool loadingRanAlone = false;
};

TEST_F(BattleStartedDuringTransitionContentTest,
       ABattleStartedBeforeTheLoadingScreensFadeHandedOverRunsAndAnswersTaps) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    // A new slot: its first entry goes to the loading screen through a fade of a second.
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateLoading; }, 3 * kFramesPerSecond));
    loading = game->getCurrentScene()->getScene();
    auto* fade = dynamic_cast<ge::GETransitionScene*>(runningScene());
    ASSERT_NE(fade, nullptr) << "the fade into the loading screen runs";
    EXPECT_EQ(fade->getInScene(), loading);
    // A frame starts the clocks of the fade's actions and of the loading screen's own.
    frame();
    ASSERT_EQ(runningScene(), fade);
    EXPECT_FALSE(fade->isFinished());

    // The machine stalls for two and a half seconds in one frame: the fade's second and the loading
    // screen's two seconds both pass in it, and the loading screen starts the battle before the fade
    // could hand over to it.
    now += 2.5;
    frame();
    ASSERT_EQ(game->getCurrentState(), Game::kStateBattle) << "the loading screen started the battle";
    EXPECT_FALSE(loadingRanAlone) << "the fade never handed over to the loading screen";
    ge::GEScene* battle = runningScene();
    ASSERT_EQ(battle, game->getCurrentScene()->getScene());
    EXPECT_TRUE(battle->isRunning()) << "the battle's scene is entered";
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);

    // The battle's clock runs, until the opening dialog pauses the battle.
    ASSERT_TRUE(runUntil([&] { return field->getBattleTime() > 0.2f; }, kFramesPerSecond))
        << "battle time " << field->getBattleTime();
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    ASSERT_TRUE(field->getMissionEnd().isPaused());
    const float paused = field->getBattleTime();
    runFor(kFramesPerSecond);
    EXPECT_EQ(field->getBattleTime(), paused);

    // Taps answer: the first shows the dialog's whole text, the second closes it and the battle goes
    // on; the pause button opens the pause panel.
    tap(400, 240);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    EXPECT_GT(field->getBattleTime(), paused + 0.5f);
    GK::Object* panel = openPausePanel(field);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(field->getMissionEnd().isPaused());
}

} // namespace
