/*
 * Shows effects from description files on a battlefield and checks where they end up. The same
 * call is made first without a battlefield, where it gives null, and then on a held one, with and
 * without a place and with triggers asked for or not. Calls that can't load an effect must leave
 * the object layer as it was.
 */
#include "world/BattleEffects.h"

#include "BattlefieldTestSupport.h"
#include "Object.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

namespace {

using battletest::HeldBattlefield;

class BattleEffectsTest : public testing::Test {
protected:
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

TEST_F(BattleEffectsTest, FieldEffectsArePlacedStartedAndFiledAtTheirDepthOrOnTop) {
    // The file holds a trigger, so whether the object has a trigger table depends on the call's
    // last argument alone.
    root.write("fx/spark.gk", "<begin=Root>\nname=spark\n<begin=Trigger>\ntrigger_name=remove_effect\n<end>\n<end>\n");
    const ge::GEPoint at(120.0f, 300.0f);
    EXPECT_EQ(showEffectOnField("fx/spark.gk", &at, false, true), nullptr) << "no battlefield";

    HeldBattlefield field;
    ge::GENode* objects = field->getLayer(Battlefield::kLayerObjects);
    GK::Object* placed = showEffectOnField("fx/spark.gk", &at, false, true);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), objects);
    EXPECT_FLOAT_EQ(placed->getPositionX(), 120.0f);
    EXPECT_FLOAT_EQ(placed->getPositionY(), 300.0f);
    // The depth falls as y rises, so an effect lower on the field is drawn in front of one higher
    // up.
    EXPECT_EQ(placed->getZOrder(), Battlefield::kDepthBase - 300) << "filed at the depth of its place";
    EXPECT_NE(placed->getTriggerTable(), nullptr) << "triggers collected";

    GK::Object* top = showEffectOnField("fx/spark.gk", nullptr, true, false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getParent(), objects);
    EXPECT_EQ(top->getZOrder(), Battlefield::kOnTopZ);
    EXPECT_FLOAT_EQ(top->getPositionX(), 0.0f) << "left where it was made";
    EXPECT_EQ(top->getTriggerTable(), nullptr) << "triggers not asked for";

    EXPECT_EQ(showEffectOnField("", &at, false, false), nullptr);
    EXPECT_EQ(showEffectOnField("fx/none.gk", &at, false, false), nullptr);
    // Only the two effects that were made are children; the failed calls added nothing.
    EXPECT_EQ(objects->getChildrenCount(), 2u);
}

} // namespace
