// The pause of a battle as a player meets it, every tap through SDL's event queue: the heads-up
// display's pause button shows the pause panel whole, with its buttons, and each of its buttons does
// what it says: Resume plays on (and a second pause and resume as well), Restart starts the level
// again, Map leaves the battle for the world map, Quit goes to the main menu. The
// battle's drums are silent while the panel shows.
#include "GameRunFixture.h"

#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "battle/MissionEnd.h"
#include "hud/Notice.h"
#include "text/GELabelTTF.h"
#include "text/GEMenuItemSprite.h"

#include <SDL_mixer.h>

#include <string>

namespace {

using namespace gamerun;

class PauseContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        // The opening dialog: one tap shows its whole text, the second closes it.
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
        tap(400, 240);
        tap(400, 240);
        ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
        runFor(kFramesPerSecond);
        EXPECT_EQ(Mix_PlayingMusic(), 1) << "the drums play";
    }

    // The pause button's tap, then a second for the panel's own animation; the panel must then stand
    // whole, its buttons drawn, and the battle and the director stand still.
    GK::Object* pause() {
        GK::Object* panel = openPausePanel(field);
        if (panel == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(field->getMissionEnd().isPaused());
        GK::Object* dialog = findNamed(panel, "dialog");
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_FLOAT_EQ(dialog->getScaleX(), 1.0f) << "the panel's animation played to its end";
        }
        // The buttons' texts come from the language file.
        const struct {
            const char* label;
            unsigned text;
        } texts[] = {{"resume_text", 10462}, {"restart_text", 10463}, {"map_text", 10464}, {"quit_text", 10465}};
        for (const auto& text : texts) {
            auto* label = dynamic_cast<GK::UILabelTTF*>(findNamed(panel, text.label));
            EXPECT_TRUE(label != nullptr &&
                        label->getCoreLabel()->getString() == LanguageText::getInstance()->getText(text.text))
                << text.label;
        }
        for (const char* name : {"resume", "restart", "map", "quit"}) {
            auto* item = findNamed(panel, name);
            EXPECT_NE(item, nullptr) << name;
            auto* button = dynamic_cast<GK::UIButton*>(item);
            auto* picture = button != nullptr ? dynamic_cast<ge::GEMenuItemSprite*>(button->getMenuItem()) : nullptr;
            EXPECT_TRUE(picture != nullptr && picture->isVisible() && picture->getNormalImage() != nullptr &&
                        picture->getNormalImage()->getContentSize().width > 0.0f)
                << name << " is drawn with its picture";
        }
        EXPECT_EQ(Mix_PausedMusic(), 1) << "the drums are silent";
        const float pausedAt = field->getBattleTime();
        runFor(kFramesPerSecond);
        EXPECT_EQ(field->getBattleTime(), pausedAt) << "the battle waits";
        return panel;
    }

    // A tap on one of the panel's buttons, then half a second. A quick click brings the press and
    // the release in one frame, as a mouse does while the paused game draws four frames a second.
    void press(GK::Object* panel, const char* name, bool quick = false) {
        GK::Object* button = panel != nullptr ? findNamed(panel, name) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        if (quick) {
            const ge::GEPoint point = worldCentre(button);
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event event{};
                event.type = type;
                event.button.button = SDL_BUTTON_LEFT;
                event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                event.button.x = static_cast<int>(point.x);
                event.button.y = static_cast<int>(kDesignHeight - point.y);
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            }
            frame();
        } else {
            tap(worldCentre(button));
        }
        runFor(kFramesPerSecond / 2);
    }

    // The battle plays on: no panel, the battle's clock runs.
    void expectPlaying() {
        EXPECT_EQ(findNamed(runningScene(), "pause_panel"), nullptr) << "the panel went";
        EXPECT_FALSE(field->getMissionEnd().isPaused());
        EXPECT_FALSE(ge::GEDirector::sharedDirector()->isPaused());
        EXPECT_EQ(Mix_PausedMusic(), 0) << "the drums play on";
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        const float before = field->getBattleTime();
        runFor(kFramesPerSecond);
        EXPECT_GT(field->getBattleTime(), before) << "the battle plays on";
    }

    Battlefield* field = nullptr;
};

TEST_F(PauseContentTest, ResumePlaysOnTwice) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GK::Object* panel = pause();
        ASSERT_NE(panel, nullptr);
        press(panel, "resume", round == 1);
        expectPlaying();
    }
}

TEST_F(PauseContentTest, RestartStartsTheLevelAgain) {
    runFor(5 * kFramesPerSecond);
    const float before = field->getBattleTime();
    ASSERT_GT(before, 5.0f);
    press(pause(), "restart");
    field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    EXPECT_LT(field->getBattleTime(), before) << "the level started again";
    EXPECT_EQ(findNamed(runningScene(), "pause_panel"), nullptr);
    EXPECT_FALSE(ge::GEDirector::sharedDirector()->isPaused());
}

TEST_F(PauseContentTest, MapLeavesTheBattleForTheWorldMap) {
    press(pause(), "map");
    EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 3 * kFramesPerSecond))
        << "state " << game->getCurrentState();
    EXPECT_FALSE(ge::GEDirector::sharedDirector()->isPaused());
    EXPECT_EQ(runningScene()->getChildByTag(Notice::kTag), nullptr) << "no notice of a missing screen";
}

TEST_F(PauseContentTest, QuitGoesToTheMainMenu) {
    press(pause(), "quit");
    EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));
    EXPECT_FALSE(ge::GEDirector::sharedDirector()->isPaused());
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    // The slot was entered before, so it leads to the map.
    EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 3 * kFramesPerSecond))
        << "state " << game->getCurrentState();
}

} // namespace
