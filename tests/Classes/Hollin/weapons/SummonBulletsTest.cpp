/*
 * Fires summoning and reviving bullets on a real field and works out who appeared by comparing the
 * unit ids before and after a shot. The fixture writes the unit and effect descriptions that its
 * node builders name, so a node from summonNode() or reliveNode() can be fired as it is. Units are
 * passed around as ids and turned into objects by farmerOf() when a check needs one. Snapshots
 * have to be taken after the test places its own units and before the shot, or those units would
 * count as newcomers.
 */
#include "weapons/SummonBullets.h"

#include "BulletTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "UnitTestData.h"
#include "base/GEArray.h"
#include "battle/FieldIndex.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace summontest {
namespace {

using bullettest::Counted;
using bullettest::makeNode;

Farmer* farmerOf(int id) {
    return dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id));
}

// Whether the node holds an object of that name among its children.
bool holdsEffect(ge::GENode* node, const std::string& name) {
    // A null node is treated as one without children, so a missing unit node gives false instead
    // of a crash.
    ge::GEArray* children = node != nullptr ? node->getChildren() : nullptr;
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        // Children that are no GK::Object have no such name to compare; the cast gives null for
        // them and they are passed over.
        auto* object = dynamic_cast<GK::Object*>(children->objectAtIndex(i));
        if (object != nullptr && object->getName() == name) {
            return true;
        }
    }
    return false;
}

class SummonBulletsTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        unittest::writeUnitResources(root);
        root.write("farmer/unit.gk", leveltest::compileTMD(unittest::unitText("", "")));
        root.write("fx/glow.gk", "<begin=Root>\nname=glow\n<end>\n");
        root.write("fx/call.gk", "<begin=Root>\nname=call\n<end>\n");
    }
    int spawn(float x, float y, int camp) {
        // A negative id means that no unit was placed. EXPECT_GE is used since the ASSERT macros
        // cannot stand in a function that returns a value.
        const int id = field->spawnUnit("farmer/unit.gk", camp, x, y, -1, -1);
        EXPECT_GE(id, 0);
        return id;
    }
    // Holds ids and not pointers, so a snapshot can still be compared after units have left the
    // field.
    std::set<int> unitIds() const {
        std::set<int> ids;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            ids.insert(object->getId());
        }
        return ids;
    }
    static std::unique_ptr<GK::TMD::Node> summonNode(const char* count, const char* target) {
        auto node = makeNode("SummonBullet", "summon", {{"buff_ratio", "-1"}, {"multi_hurt", "false"}});
        // release() hands the child over to the parent node, which the caller then holds through
        // the returned pointer.
        node->addChild(
            makeNode("SummonType", "guards",
                     {{"farmer", "farmer/unit.gk"}, {"count", count}, {"target", target}, {"offset_radius", "60"}})
                .release());
        return node;
    }
    static std::unique_ptr<GK::TMD::Node> reliveNode(int count, const std::vector<std::string>& types = {}) {
        auto node = makeNode("ReliveBullet", "relive",
                             {{"buff_ratio", "-1"},
                              {"multi_hurt", "false"},
                              {"vision", "masks/3.png"},
                              {"cnt", std::to_string(count)},
                              {"effect", "fx/call.gk"},
                              {"target_effect", "fx/glow.gk"}});
        // With no types the node gets no ReliveType child, and the relive is not narrowed to
        // certain units.
        for (const std::string& type : types) {
            node->addChild(makeNode("ReliveType", type, {}).release());
        }
        return node;
    }
};

TEST_F(SummonBulletsTest, SummonsStandOnTheCircleInTheOwnersCamp) {
    const int owner = spawn(300, 200, kCampPlayer);
    const int target = spawn(500, 200, kCampEnemy);
    int deleted = 0;
    // Makes rand() repeat from run to run; the position check below looks only at the distance, so
    // it does not rest on this seed.
    std::srand(7);
    const std::set<int> before = unitIds();
    ASSERT_TRUE(fire(new Counted<SummonBullet>(&deleted), *summonNode("4", "false"), owner, target));
    std::vector<int> made;
    for (int id : unitIds()) {
        if (before.count(id) == 0) {
            made.push_back(id);
        }
    }
    ASSERT_EQ(made.size(), 4u);
    for (int id : made) {
        Farmer* unit = farmerOf(id);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getCamp(), kCampPlayer);
        // Both (360, 200) and (300, 260) are 60 from the owner and would pass. The target stands
        // 200 away, so a circle of 60 around it comes no nearer than 140 and would fail.
        EXPECT_NEAR(std::hypot(unit->getPositionX() - 300.0f, unit->getPositionY() - 200.0f), 60.0f, 1e-3f) << id;
    }
    EXPECT_EQ(deleted, 1);

    // Around the target: nothing once the target is gone, although the owner lives.
    const size_t count = unitIds().size();
    // No unit has the id 99999. The launch still succeeds and the bullet is still deleted; only
    // the unit count stays the same.
    ASSERT_TRUE(fire(new Counted<SummonBullet>(&deleted), *summonNode("2", "true"), owner, 99999));
    EXPECT_EQ(unitIds().size(), count);
    ASSERT_TRUE(fire(new Counted<SummonBullet>(&deleted), *summonNode("2", "true"), owner, target));
    EXPECT_EQ(unitIds().size(), count + 2);
    EXPECT_EQ(deleted, 3);

    // CD text: every child object is an entry, whatever its type.
    root.write("shots/summon.cd", "<begin=SummonBullet>\n<begin=SummonType>\nfarmer=farmer/unit.gk\ncount=1\n<end>\n"
                                  "<begin=Other>\nname=x\n<end>\n<end>\n");
    GK::ObjectCD* cd = GK::loadCDFile("shots/summon.cd", 0);
    ASSERT_NE(cd, nullptr);
    SummonBullet fromCD;
    EXPECT_TRUE(fromCD.init(cd));
    EXPECT_EQ(fromCD.getItems().size(), 2u);
    // The CD is freed by the test, after the bullet read from it has been checked.
    GK::freeCD(cd);
}

TEST_F(SummonBulletsTest, RelivesTakeTheFirstDeadAlliesOnceEach) {
    const int owner = spawn(200, 200, kCampPlayer);
    std::vector<int> dead;
    for (const auto& at :
         std::vector<std::pair<float, float>>{{180, 200}, {210, 200}, {230, 200}, {200, 180}, {200, 220}}) {
        dead.push_back(spawn(at.first, at.second, kCampPlayer));
    }
    const int deadEnemy = spawn(205, 205, kCampEnemy);
    const int living = spawn(195, 195, kCampPlayer);
    for (int id : dead) {
        // Life 0 leaves a corpse on the field, where the sight query below still finds it.
        farmerOf(id)->setLife(0);
    }
    farmerOf(deadEnemy)->setLife(0);
    int deleted = 0;

    // Types that none of them has: nobody comes back, no effect.
    ASSERT_TRUE(fire(new Counted<ReliveBullet>(&deleted), *reliveNode(2, {"troll"}), owner, -1));
    // This has to be checked before a relive succeeds, since the owner holds the effect from then
    // on.
    EXPECT_FALSE(holdsEffect(farmerOf(owner)->getNode(), "call"));

    // The query's order decides which two come back.
    int cell = -1;
    Battlefield::cellIndexOf(200, 200, &cell);
    std::vector<int> order;
    // The query also returns units that cannot be revived here, so the list keeps only the dead
    // allies, in the order the query gave them.
    for (int id : *Battlefield::idsInSight(cell, VisionMgr::getInstance()->getVision("masks/3.png"), owner)) {
        if (std::find(dead.begin(), dead.end(), id) != dead.end()) {
            order.push_back(id);
        }
    }
    // Later lines index up to order[2], so a shorter list must end the test here.
    ASSERT_EQ(order.size(), 5u);
    const std::set<int> before = unitIds();
    ASSERT_TRUE(fire(new Counted<ReliveBullet>(&deleted), *reliveNode(2), owner, -1));
    std::vector<Farmer*> revived;
    for (int id : unitIds()) {
        // A revived unit is a new object with a new id; the corpse it came from is queued for
        // removal.
        if (before.count(id) == 0) {
            revived.push_back(farmerOf(id));
        }
    }
    ASSERT_EQ(revived.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The revived come in id order, which need not match the order of the corpses, so each
        // line checks one list alone.
        EXPECT_TRUE(field->isRemovalQueued(farmerOf(order[static_cast<size_t>(i)])));
        EXPECT_FALSE(revived[static_cast<size_t>(i)]->isDead());
        EXPECT_EQ(revived[static_cast<size_t>(i)]->getCamp(), kCampPlayer);
        EXPECT_TRUE(holdsEffect(revived[static_cast<size_t>(i)]->getNode(), "glow"));
    }
    EXPECT_FALSE(field->isRemovalQueued(farmerOf(order[2])));
    EXPECT_FALSE(field->isRemovalQueued(farmerOf(deadEnemy))) << "the enemy dead stay dead";
    EXPECT_FALSE(field->isRemovalQueued(farmerOf(living)));
    EXPECT_TRUE(holdsEffect(farmerOf(owner)->getNode(), "call"));

    // In the same frame, a corpse already taken is passed over; one whose description no longer loads
    // brings nobody back and does not count, and the next one is taken.
    farmerOf(order[2])->setDescriptionPath("farmer/none.gk");
    const std::set<int> middle = unitIds();
    // Asks for five: order[0] and order[1] are already queued, order[2] fails to load, and
    // order[3] and order[4] come back, which makes two.
    ASSERT_TRUE(fire(new Counted<ReliveBullet>(&deleted), *reliveNode(5), owner, -1));
    int more = 0;
    for (int id : unitIds()) {
        more += middle.count(id) == 0 ? 1 : 0;
    }
    EXPECT_EQ(more, 2) << "the fourth and fifth; the third failed, the first two were taken";
    // The corpse is used up even though nobody came back from it.
    EXPECT_TRUE(field->isRemovalQueued(farmerOf(order[2])));
    EXPECT_EQ(deleted, 3);
}

} // namespace
} // namespace summontest
