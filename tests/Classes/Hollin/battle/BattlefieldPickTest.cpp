// The battlefield's touch pick of units.
#include "battle/Battlefield.h"

#include "BattlefieldTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

namespace {

using battletest::HeldBattlefield;

// A unit whose view puts its hit point 20 above its position with a hit radius of 10.
class Body : public Farmer {
public:
    Body(int camp, float x, float y) : Farmer(camp) { setPosition(x, y); }
    float getBeAttackedOffsetX() override { return 0.0f; }
    float getBeAttackedOffsetY() override { return 20.0f; }
    float getBeAttackedRadius() override { return 10.0f; }
};

class BattlefieldPickTest : public testing::Test {
protected:
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
};

TEST_F(BattlefieldPickTest, TheLowestUnitTheFilterMayAttackUnderTheTouchIsPicked) {
    HeldBattlefield field;
    auto* hero = new Body(kCampPlayer, 300.0f, 300.0f);
    auto* a = new Body(kCampEnemy, 100.0f, 100.0f); // hit point (100, 120)
    auto* b = new Body(kCampEnemy, 105.0f, 90.0f);  // hit point (105, 110), lower on the screen
    auto* twin = new Body(kCampEnemy, 100.0f, 100.0f);
    auto* friendly = new Body(kCampPlayer, 100.0f, 126.0f);
    for (Farmer* unit : {hero, a, b, twin, friendly}) {
        field->addObject(unit);
    }
    struct Case {
        float x;
        float y;
        float extra;
        int picked;
    } cases[] = {
        {102.0f, 115.0f, 0.0f, b->getId()},  // inside both: the lower one
        {100.0f, 128.0f, 0.0f, a->getId()},  // inside a and its twin only: the first in the list
        {100.0f, 130.0f, 0.0f, -1},          // on the edge of a's circle: outside
        {100.0f, 140.0f, 0.0f, -1},          // the player's own unit is never picked
        {100.0f, 140.0f, 25.0f, b->getId()}, // the extra radius reaches both again
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field->pickFarmerAt(c.x, c.y, c.extra, hero), c.picked) << c.x << "," << c.y << " +" << c.extra;
    }
    EXPECT_EQ(field->pickFarmerAt(102.0f, 115.0f, 0.0f, nullptr), -1);
}

} // namespace
