#pragma once
// The fixture of a test that opens one of the game's screens: the game over a data folder and a home
// folder of the test's own, started by the first screen a test opens (its first scene run on the
// director), and a new game in slot 1 arranged by the test before each screen opens. A test of a
// screen registers that screen's scene in its SetUp and writes the pictures and descriptions it needs
// into `data`; the frames run on the fixture's clock.

#include "AssetCodec.h"
#include "DesignTouch.h"
#include "DirectorFixture.h"
#include "GameTestData.h"
#include "RecordArrangement.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "ObjectCD.h"
#include "TestSupport.h"
#include "app/Game.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

class GameScreenFixture : public DirectorFixture {
protected:
    using Prepare = std::function<void(PlayerRecord&)>;

    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        DirectorFixture::SetUp();
        gametest::registerRecordingScenes();
    }
    void TearDown() override {
        closeGame();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        DirectorFixture::TearDown();
    }
    // Closes any dialog and ends every scene; for a test that clears what a scene holds only after it.
    void closeGame() {
        if (!purged) {
            CommonDialog::close();
            director->purgeDirector();
            purged = true;
        }
    }

    // Starts the game once; false (with the failure added) when it does not start.
    bool startGame() {
        if (m_started) {
            return true;
        }
        if (!game.onInit()) {
            ADD_FAILURE() << game.getInitFailure();
            return false;
        }
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
        m_started = true;
        return true;
    }
    // Writes `tables` as the game's tables and reads them: by starting the game the first time, into
    // the game library after. False (with the failure added) when they do not load.
    bool loadTables(const gametest::CDText& tables) {
        data.writeEncoded("cfg/game.data", tables.str());
        GK::clearCDCache();
        if (!m_started) {
            return startGame();
        }
        if (!GameLib::getInstance()->init("cfg/game.data")) {
            ADD_FAILURE() << "the game tables do not load";
            return false;
        }
        return true;
    }
    // Back on the main menu, a new game in slot 1 that `prepare` arranges (saved when `save`), then the
    // screen of `state`; true when the game shows it after the transition. The game must be started.
    bool enterWithNewGame(int state, const Prepare& prepare = nullptr, bool save = false) {
        if (game.getCurrentState() != Game::kStateMain) {
            game.changeState(Game::kStateMain);
            settle();
        }
        player->setSlot(1);
        EXPECT_TRUE(player->reset());
        if (prepare) {
            prepare(*arrange(player));
        }
        if (save) {
            EXPECT_TRUE(writeRecord(player));
        }
        game.changeState(state);
        settle();
        return game.getCurrentState() == state;
    }
    // The game over `tables`, then the screen of `state` as enterWithNewGame opens it.
    bool openWithTables(const gametest::CDText& tables, int state, const Prepare& prepare = nullptr) {
        return loadTables(tables) && enterWithNewGame(state, prepare);
    }

    // Frames until any transition has ended and the scene left behind is gone; a test whose screen
    // animates on a clock of its own steps by that clock instead.
    virtual void settle() {
        for (int i = 0; i < 24; ++i) {
            frameAt(now + 0.125);
        }
    }
    // A tap at the design point `at` (origin bottom left) through the touch dispatcher.
    void tap(const ge::GEPoint& at) { gametest::tapAtDesignPoint(at); }
    // The record saved in slot 1, decoded (all zero, with the failure added, when the file is not one).
    PlayerRecord savedRecord() const {
        PlayerRecord record{};
        const std::string stored = readFile(home.path() + "KTB_PlayerInfo_1");
        EXPECT_EQ(stored.size(), sizeof(PlayerRecord));
        if (stored.size() == sizeof(PlayerRecord)) {
            GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(stored.data()),
                                 reinterpret_cast<unsigned char*>(&record), sizeof(record));
        }
        return record;
    }

    TempDir home;
    gametest::GameDataFolder data;
    Game game;
    PlayerInfo* player = PlayerInfo::getInstance();

private:
    bool m_started = false;
};

} // namespace testsupport
