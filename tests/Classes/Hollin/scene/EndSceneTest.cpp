// The end screen over a small data folder, headless: half a second of nothing, then the closing level
// without hero or heads-up display and with the sound effects muted until the screen is gone; its
// script's "system" event SETID_GOTO_MAIN takes the game to the main menu, and so does a closing level that does not
// load.
#include "scene/EndScene.h"

#include "DirectorFixture.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "actions/GETransition.h"
#include "app/Game.h"
#include "app/Sound.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "nodes/GEScene.h"
#include "units/Hero.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class EndSceneTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        gametest::registerRecordingScenes();
        Game::registerScene(Game::kStateEnd, [] { return static_cast<IGameScene*>(new EndScene()); });
        data.install();
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
    }
    void TearDown() override {
        director->purgeDirector();
        purged = true;
        Game::registerScene(Game::kStateEnd, nullptr);
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        // The switches are the process's: the next test starts with the sound on.
        Sound::setEffectsMuted(false);
        Sound::setMusicMuted(false);
        DirectorFixture::TearDown();
    }

    // The closing level with the parts of the test levels; its script waits a second, then raises
    // "system" SETID_GOTO_MAIN (1) and waits on.
    void writeClosingLevel() {
        const auto write = [this](const std::string& path, const std::string& bytes) {
            data.writeEncoded(path, bytes);
        };
        leveltest::writeLevelParts(write, "the_end");
        write("gate/campaign/the_end.plot",
              leveltest::compileTMD("<begin=Root>\n<begin=Empty>\nname=quiet\nduration=1\n<end>\n"
                                    "<begin=Event>\ntarget_name=system\nevent_id=1\nduration=30\n<end>\n<end>\n"));
        write(EndLayer::kClosingLevelPath, leveltest::levelFile("the_end").str());
    }
    // The end screen's layer, after the game changed to it.
    EndLayer* showEndScreen() {
        game.changeState(Game::kStateEnd);
        auto* scene = dynamic_cast<EndScene*>(game.getCurrentScene());
        return scene != nullptr ? scene->getLayer() : nullptr;
    }
    // Frames 0.1 s apart until `done` holds; false when it does not within `frames` frames.
    bool runUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) {
            frameAt(now + 0.1);
        }
        return done();
    }

    gametest::GameDataFolder data;
    Game game;
};

TEST_F(EndSceneTest, TheClosingLevelPlaysAfterHalfASecondWithoutEffectsAndItsScriptReturnsToTheMenu) {
    writeClosingLevel();
    EndLayer* layer = showEndScreen();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(game.getCurrentScene()->getTransitionKind(), 18);
    EXPECT_FLOAT_EQ(game.getCurrentScene()->getTransitionDuration(), 2.0f);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(Sound::isEffectsMuted());

    // Nothing of the level for half a second.
    ASSERT_TRUE(runUntil([&] { return layer->getElapsed() > 0.0f; }, 5));
    while (layer->getElapsed() + 0.1f < EndLayer::kLevelDelay) {
        frameAt(now + 0.1);
        ASSERT_EQ(layer->getBattlefield(), nullptr) << "at " << layer->getElapsed() << " s";
        ASSERT_EQ(layer->getChildrenCount(), 0u);
    }
    ASSERT_TRUE(runUntil([&] { return layer->getBattlefield() != nullptr; }, 3));
    EXPECT_GE(layer->getElapsed(), EndLayer::kLevelDelay);
    Battlefield* field = layer->getBattlefield();
    EXPECT_EQ(field, Battlefield::current());
    EXPECT_EQ(field->getParent(), layer);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "the_end");
    EXPECT_TRUE(field->isRunWhilePaused());
    EXPECT_FALSE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_FALSE(field->getHero()->getNode()->isVisible());
    EXPECT_TRUE(Sound::isEffectsMuted());

    // The script's event leaves for the main menu with the screen's two-second fade.
    ASSERT_TRUE(runUntil([&] { return game.getCurrentState() == Game::kStateMain; }, 30));
    frameAt(now + 0.1);
    auto* fade = dynamic_cast<ge::GETransitionFade*>(director->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
    EXPECT_TRUE(Sound::isEffectsMuted()) << "the end screen still fades out";
    ge::GEScene* menu = game.getCurrentScene()->getScene();
    ASSERT_TRUE(runUntil([&] { return director->getRunningScene() == menu; }, 40));
    frameAt(now + 0.1);
    EXPECT_FALSE(Sound::isEffectsMuted()) << "the end layer is gone and the effects are back";
    EXPECT_EQ(Battlefield::current(), nullptr);
}

TEST_F(EndSceneTest, SoundThePlayerTurnedOffBeforeTheEndStaysOffAfterIt) {
    writeClosingLevel();
    // The main menu's sound button: effects and music off together.
    Sound::setEffectsMuted(true);
    Sound::setMusicMuted(true);
    ASSERT_NE(showEndScreen(), nullptr);
    ASSERT_TRUE(runUntil([&] { return game.getCurrentState() == Game::kStateMain; }, 30));
    ge::GEScene* menu = game.getCurrentScene()->getScene();
    ASSERT_TRUE(runUntil([&] { return director->getRunningScene() == menu; }, 40));
    frameAt(now + 0.1);
    EXPECT_TRUE(Sound::isEffectsMuted()) << "the effects stay off, as the button says, with the music";
    EXPECT_TRUE(Sound::isMusicMuted());
}

TEST_F(EndSceneTest, AClosingLevelThatDoesNotLoadIsLoggedAndTheGameGoesToTheMainMenu) {
    EndLayer* layer = showEndScreen();
    ASSERT_NE(layer, nullptr);
    gktest::LogCapture log;
    ASSERT_TRUE(runUntil([&] { return game.getCurrentState() == Game::kStateMain; }, 10)) << log.all();
    EXPECT_EQ(log.countContaining("ERR", "The closing level gate/campaign/the_end.level does not load"), 1u)
        << log.all();
}

} // namespace
