#pragma once
// The fixture of the tests that play the harness's seeded battle: the director running, the game settings
// the battle needs in place for the test and given back after it, and what a test may have switched for
// its battle (plain searches, the units' random source) and the descriptions it loaded undone.

#include "BattleHarness.h"
#include "DirectorFixture.h"
#include "SeededBattle.h"
#include "app/GameSettings.h"
#include "battle/FieldIndex.h"
#include "units/Farmer.h"

namespace battletest {

class SeededBattleFixture : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        m_saved = gameSettings();
        seededbattle::applySettings();
    }
    void TearDown() override {
        gameSettings() = m_saved;
        FieldIndex::setIndexedSearches(true);
        Farmer::setRandomSource(nullptr);
        harness::emptyAssetCaches();
        DirectorFixture::TearDown();
    }

private:
    GameSettings m_saved;
};

} // namespace battletest
