#pragma once
// A test with a save slot of its own: the process's home folder (VEXHOLD_HOME) points at a
// temporary folder, the test data folder is installed and the game tables are read from it, and the
// record's slot is slot 1. The record itself is left as the last test left it: a test that needs a
// known record resets or loads it.

#include "GameTestData.h"
#include "ObjectCD.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gametest {

class SaveSlotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        player->setSlot(1);
    }

    testsupport::TempDir home;
    GameDataFolder data;
    PlayerInfo* player = PlayerInfo::getInstance();
};

} // namespace gametest
