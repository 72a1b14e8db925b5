// A dialog that comes on show while the player is tapping, in the real game through SDL's event queue: a
// message box opening while a finger holds a build menu's button closes the menu without building and
// takes no tap until it has been seen; a plot dialog opening under a player's taps (a restarted level's
// opening dialog) neither shows its whole text nor closes until it has been on show long enough, nor
// closes at the tap right after the one that showed its text; one opening while he is idle takes his taps
// at once.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/DialogTapGuard.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "script/PlotDialog.h"

namespace dialogtaps {

using namespace gamerun;

// The empty site on the north bank, by the top edge of the screen.
const ge::GEPoint kSite(380.0f, 420.0f);
// Open ground south of the river, far from every site and building.
const ge::GEPoint kField(650.0f, 150.0f);
constexpr const char* kMessageBox = "logo/common_tmd_dlg.TMD";

class DialogUnderTapsContentTest : public GameRunFixture {
protected:
    // Level 1-1 entered, its battle on show.
    Battlefield* enterFirstLevel() {
        NextLevelInfo::instance().levelPath = "gate/campaign/1-1.level";
        game->changeState(Game::kStateBattle);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond));
        return Battlefield::current();
    }
    // One half of a tap through SDL's queue, handed on in a frame of its own.
    void press(const ge::GEPoint& at, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<int>(std::lround(at.x));
        event.button.y = static_cast<int>(std::lround(kDesignHeight - at.y));
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        frame();
    }
    bool dialogShown(Battlefield* field) const {
        return field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount() > 0;
    }
};

TEST_F(DialogUnderTapsContentTest, AMessageBoxOverAHeldMenuButtonClosesTheMenuWithoutBuildingAndWaitsToBeSeen) {
    Battlefield* field = enterFirstLevel();
    ASSERT_NE(field, nullptr);
    // Past the opening dialog, read as a player reads it.
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused(); }, 3 * kFramesPerSecond));
    while (field->getMissionEnd().isPaused() && now < 2000.0) {
        runFor(kFramesPerSecond);
        tap(400, 240);
    }
    ASSERT_FALSE(field->getMissionEnd().isPaused());

    tap(kSite);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen());
    ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
    ASSERT_NE(menu, nullptr);
    GK::UIWidget* build = nullptr;
    for (int id : menu->getButtonIds()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        if (button != nullptr && button->getName().rfind("build_", 0) == 0 && build == nullptr) {
            build = button;
        }
    }
    ASSERT_NE(build, nullptr);
    const int gold = field->getPurse().getMoney();

    // The finger is on the button when the box opens on its own (a frame's step, not the tap).
    press(worldCentre(build->getMenuItem()), true);
    ASSERT_TRUE(CM::DialogTapGuard::playerIsTapping());
    CommonTMDDlg* box =
        CommonTMDDlg::showInformation(runningScene(), 100, kMessageBox, "news", 0.0f, CommonTMDDlg::kEffectNone);
    ASSERT_NE(box, nullptr);
    box->retain();
    EXPECT_TRUE(box->getTapGuard().isGuarded()) << "it opened under the player's finger";
    EXPECT_FALSE(menu->isVisible()) << "the menu under the box closed";
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());
    press(worldCentre(build->getMenuItem()), false);
    runFor(2);
    EXPECT_GE(field->getPurse().getMoney(), gold) << "the held button did not build";
    EXPECT_FALSE(menu->isVisible());

    // The second tap of the player's gesture lands on the box and is held back; once seen, a tap closes it.
    tap(kField);
    EXPECT_NE(box->getParent(), nullptr) << "a tap before the box was seen does not close it";
    runFor(static_cast<int>(CM::DialogTapGuard::kSeenSeconds * kFramesPerSecond));
    tap(kField);
    EXPECT_EQ(box->getParent(), nullptr) << "a tap once it has been seen closes it";
    box->release();
}

TEST_F(DialogUnderTapsContentTest, APlotDialogUnderAPlayersTapsWaitsToBeSeenBeforeItsTextAndItsClose) {
    // The player plays on from the opening dialog (read at leisure) and restarts the level from the pause
    // panel: the level's opening dialog comes again while his taps are still going.
    Battlefield* field = enterFirstLevel();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([&] { return dialogShown(field); }, 5 * kFramesPerSecond));
    tap(400, 240);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !dialogShown(field); }, 3));
    ASSERT_NE(openPausePanel(field), nullptr);
    tapNamed("restart");
    // He taps on about the field while the level starts again, until its opening dialog comes.
    int frames = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            field = Battlefield::current();
            if (field != nullptr && dialogShown(field)) {
                return true;
            }
            if (++frames % 5 == 0) {
                tap(kField);
            }
            return false;
        },
        kOpeningDialogFrames));
    ASSERT_TRUE(field->getMissionEnd().isPaused());
    // His next taps, in the dialog's first moments, neither show the whole text nor close it.
    tap(400, 240);
    tap(400, 240);
    EXPECT_TRUE(dialogShown(field));
    EXPECT_FALSE(PlotDialogText::isIdle()) << "the text is still being typed";
    // Once seen, a tap shows the whole text; the tap right after it does not close the dialog.
    runFor(static_cast<int>(CM::DialogTapGuard::kSeenSeconds * kFramesPerSecond));
    tap(400, 240);
    EXPECT_TRUE(PlotDialogText::isIdle()) << "the whole text shows";
    tap(400, 240);
    EXPECT_TRUE(dialogShown(field)) << "the text that appeared at once is seen before a tap closes the dialog";
    runFor(static_cast<int>(CM::DialogTapGuard::kSeenSeconds * kFramesPerSecond));
    tap(400, 240);
    EXPECT_TRUE(runUntil([&] { return !dialogShown(field); }, 3));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
}

TEST_F(DialogUnderTapsContentTest, APlotDialogOpeningWhileThePlayerIsIdleTakesHisTapsAtOnce) {
    Battlefield* field = enterFirstLevel();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([&] { return dialogShown(field); }, 5 * kFramesPerSecond));
    tap(400, 240);
    EXPECT_TRUE(PlotDialogText::isIdle()) << "the first tap shows the whole text";
    tap(400, 240);
    EXPECT_TRUE(runUntil([&] { return !dialogShown(field); }, 3)) << "the second closes the dialog";
}

} // namespace dialogtaps
