// Level 1-3 of the campaign played to its end over the built data, headless and seeded, by a player who
// builds on both sites (a barracks and an archery, their populations raised, arrow towers placed): the
// mage and the priest of its layout fight beside the knight and the militia against the goblin casters
// the level brings (lightning, orb salvos, the boar hex, the drummer's calls), the mage's orbs burst, the
// priest's prayers heal, and the level is won.
#include "BattleFixture.h"
#include "KindCounters.h"
#include "ScriptedPlayer.h"

#include "app/RandomHelper.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "world/GameObj.h"
#include "battle/MissionEnd.h"
#include "nodes/GEDirector.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

class CasterCampaignContentTest : public contenttest::SteppedBattleFixture {};

// The living units of each type on the field.
std::map<std::string, int> livingByType(Battlefield* field, int camp) {
    std::map<std::string, int> types;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* unit = dynamic_cast<Farmer*>(object);
        if (unit != nullptr && unit->getCamp() == camp && !unit->isDead()) {
            ++types[unit->getTypeName()];
        }
    }
    return types;
}

TEST_F(CasterCampaignContentTest, TheMageAndThePriestHelpWinAshenFord) {
    ASSERT_TRUE(prepareCampaignPlay());
    RandomHelper::setClock([] { return std::time_t(31); });
    std::srand(31);
    contenttest::KindCounters counters;

    Battlefield* field = addBattlefield();
    ASSERT_TRUE(field->loadLevel("gate/campaign/1-3.level"));
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-3");
    field->start();
    step();
    const std::map<std::string, int> atStart = livingByType(field, kCampPlayer);
    EXPECT_EQ(atStart.count("mage.tmd"), 1u) << "a mage on the field";
    EXPECT_EQ(atStart.count("priest.tmd"), 1u) << "a priest on the field";

    scriptedplayer::ScriptedPlayer player(
        scriptedplayer::strongPlay({ge::GEPoint(420, 300), ge::GEPoint(360, 200), ge::GEPoint(480, 230)}));
    std::map<std::string, int> enemiesSeen;
    const int lastFrame = 30 * 300;
    int frame = 0;
    for (;
         frame < lastFrame && !field->getMissionEnd().isMissionCompleted() && !field->getMissionEnd().isMissionFailed();
         ++frame) {
        player.act(*field);
        step();
        if (frame % 30 == 0) {
            for (const auto& type : livingByType(field, kCampEnemy)) {
                enemiesSeen[type.first] = std::max(enemiesSeen[type.first], type.second);
            }
        }
    }
    ASSERT_LT(frame, lastFrame) << "level 1-3 was still on after five minutes";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    for (const char* type : {"orc_shaman.tmd", "goblin_warlock.tmd", "goblin_hexer.tmd", "goblin_drummer.tmd"}) {
        EXPECT_GT(enemiesSeen[type], 0) << type << " never came";
    }
    // Only the mage throws orbs here and only the priest heals (with its smite, the only seeker arrows).
    EXPECT_GT(counters.count("MagicBallBullet"), 0) << "the mage fought";
    EXPECT_GT(counters.count("SeekerArrowBullet"), 0) << "the priest smote";
    EXPECT_GT(counters.count("HarmBuff"), 0) << "the priest's prayers healed";
    // The casters of the level used their new kinds.
    for (const char* kind : {"LightningBullet", "IntervalMagicBallBullet"}) {
        EXPECT_GT(counters.count(kind), 0) << kind;
    }
    field->clearObjects();
}

} // namespace
