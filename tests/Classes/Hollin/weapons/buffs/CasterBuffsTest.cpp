// Storage and fuse buffs: the forced weapon and the hero's marker, gathering, drawing and merging.
#include "DirectorFixture.h"
#include "BuffTestData.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "ObjectCD.h"
#include "UnitTestData.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/VisionMask.h"
#include "nodes/GEDirector.h"
#include "units/AVata.h"
#include "units/Hero.h"
#include "units/HeroSkillButton.h"
#include "units/Weapon.h"
#include "weapons/Bullet.h"
#include "weapons/buffs/FuseBuff.h"
#include "weapons/buffs/StorageBuff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using bufftest::buffNode;
using bufftest::BuffUnit;
using bufftest::makeBuff;

// Storage and fuse buffs act through the unit that carries them, so each test attaches one to a
// caster and steps that caster's update. The director comes from the base fixture; the resource
// folder and the sight mask are shared by the tests.
class CasterBuffsTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        Farmer::setCampCount(0, 0);
        Farmer::setCampCount(1, 0);
        root.write("sight.png", imagefixtures::encodeRgbaPng(5, 5, std::vector<uint8_t>(5 * 5 * 4, 0)));
        ASSERT_TRUE(sight.loadFromImage("sight.png"));
    }
    // The order is the reverse of the set-up: caches go first, then the autorelease pool, and the
    // base fixture takes the director down last, when nothing released here needs it any more.
    void TearDown() override {
        purgeAnimationCaches();
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    BuffUnit* place(battletest::HeldBattlefield& field, BuffUnit* unit, float x, float y) {
        unit->setPosition(x, y);
        unit->setVision(&sight);
        field->addObject(unit);
        return unit;
    }
    // Three units of type orc.tmd become one ogre. The duration of 100 is far beyond the few
    // seconds a test runs, so a fuse ends by merging or giving up unless a test shortens it.
    std::unique_ptr<GK::TMD::Node> fuseNode(const char* retries, const char* fuseBuff = "") {
        return buffNode("FuseBuff", "100",
                        {{"cfg", "orc.tmd"},
                         {"fuse_count", "3"},
                         {"fuse_dist", "30"},
                         {"fuse_farmer", "farmer/ogre.tmd"},
                         {"fuse_effect", ""},
                         {"fuse_buff", fuseBuff},
                         {"fuse_retry_count", retries}});
    }
    battletest::ResourceRoot root;
    VisionMask sight;
};

// Three orcs are needed and only two qualify. The five retries fall from 4 to 0 over the first
// five checks with the buff still attached; the sixth check finds none left and ends it.
TEST_F(CasterBuffsTest, AFuseShortOfUnitsSearchesOnceASecondAndGivesUpAtTheCheckAfterItsRetries) {
    battletest::HeldBattlefield field;
    BuffUnit* shaman = place(field, new BuffUnit(kCampEnemy, "shaman.tmd"), 200.0f, 200.0f);
    BuffUnit* first = place(field, new BuffUnit(kCampEnemy, "orc.tmd"), 210.0f, 200.0f);
    BuffUnit* second = place(field, new BuffUnit(kCampEnemy, "orc.tmd"), 190.0f, 200.0f);
    // Never gathered: another type name, a unit following something, a dead one, one without an AI.
    place(field, new BuffUnit(kCampEnemy, "goblin.tmd"), 200.0f, 210.0f);
    // The unit is already on the field when it is changed, so these units are passed over for
    // their state at the check, not for being absent.
    place(field, new BuffUnit(kCampEnemy, "orc.tmd"), 200.0f, 190.0f)->setFollowTarget(first->getId());
    place(field, new BuffUnit(kCampEnemy, "orc.tmd"), 205.0f, 205.0f)->setLife(0);
    place(field, new BuffUnit(kCampEnemy, "orc.tmd", false), 195.0f, 195.0f);
    auto description = fuseNode("5");
    auto* fuse = static_cast<FuseBuff*>(makeBuff(description.get(), shaman->getId(), shaman->getId()));
    ASSERT_NE(fuse, nullptr);
    shaman->addBuff(fuse);
    for (int check = 1; check <= 5; ++check) {
        shaman->update(1.0f);
        // This must stop the test at once: if the buff has ended, the fuse pointer read on the
        // next line may be gone.
        ASSERT_EQ(shaman->getBuffs().size(), 1u) << "gave up at check " << check;
        EXPECT_EQ(fuse->getRetriesLeft(), 5 - check);
    }
    std::vector<int> gathered = fuse->getGathered();
    // The order of gathering is not part of what is promised here, so a copy is sorted, and the
    // expected ids are in order of creation.
    std::sort(gathered.begin(), gathered.end());
    EXPECT_EQ(gathered, (std::vector<int>{first->getId(), second->getId()}));
    EXPECT_FALSE(first->hasFollowTarget()) << "units are drawn only once all are gathered";
    shaman->update(1.0f);
    EXPECT_TRUE(shaman->getBuffs().empty()) << "the sixth check gives up";
}

// The fuse is taken through gathering, one merge check that meets a dead unit, and an end by time.
// Units already drawn must be free again afterwards, since otherwise they would go on following a
// fuse that no longer exists.
TEST_F(CasterBuffsTest, ALostUnitIsDroppedAndAnEarlyEndReleasesTheFollowers) {
    battletest::HeldBattlefield field;
    root.write("buff/mark.cfg", "<begin=Buff>\nname=AttributeBuff\nduration=100\nreplace=true\n<end>\n");
    BuffUnit* shaman = place(field, new BuffUnit(kCampEnemy, "shaman.tmd"), 200.0f, 200.0f);
    std::vector<BuffUnit*> orcs;
    for (float x : {210.0f, 230.0f, 250.0f}) {
        orcs.push_back(place(field, new BuffUnit(kCampEnemy, "orc.tmd"), x, 200.0f));
    }
    auto description = fuseNode("5", "buff/mark.cfg");
    // Three steps of 1 reach 3, so the third one passes 2.5 and ends the buff.
    description->setValue("duration", "2.5");
    auto* fuse = static_cast<FuseBuff*>(makeBuff(description.get(), shaman->getId(), shaman->getId()));
    shaman->addBuff(fuse);
    // Read after the fuse has been made, so a later rise would mean that the mark buff's file is
    // opened during battle.
    const int loads = weaponDescriptionLoads();
    shaman->update(1.0f); // gathers all three
    // A copy, because the next update takes the dead unit out of the fuse's own list. The three
    // roles below follow this list rather than the order of placing, as the check walks the list.
    const std::vector<int> gathered = fuse->getGathered();
    ASSERT_EQ(gathered.size(), 3u);
    auto unitOf = [](int id) { return dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id)); };
    Farmer* drawn = unitOf(gathered[0]);
    Farmer* lost = unitOf(gathered[1]);
    Farmer* waiting = unitOf(gathered[2]);
    lost->setLife(0);
    shaman->update(1.0f); // draws the first, finds the second dead and stops there
    // Only the dead unit leaves the list; the others keep their order, and the one behind it waits
    // for a later check.
    EXPECT_EQ(fuse->getGathered(), (std::vector<int>{gathered[0], gathered[2]}));
    EXPECT_TRUE(drawn->hasFollowTarget());
    ASSERT_EQ(drawn->getBuffs().size(), 1u);
    EXPECT_EQ(drawn->getBuffs().front()->getCasterId(), shaman->getId());
    EXPECT_EQ(drawn->getBuffs().front()->getName(), "AttributeBuff");
    EXPECT_EQ(weaponDescriptionLoads(), loads) << "the drawn unit's buff was read with the fuse";
    EXPECT_FALSE(waiting->hasFollowTarget());
    EXPECT_EQ(fuse->getRetriesLeft(), 5) << "a merge check renews the retries";
    shaman->update(1.0f); // ends before any merge
    EXPECT_TRUE(shaman->getBuffs().empty());
    EXPECT_FALSE(drawn->hasFollowTarget());
    // The caster dies as part of a merge, so a fuse that runs out of time must leave it alive.
    EXPECT_FALSE(shaman->isDead());
}

// A fuse buff file whose fuse names the file itself loads, its nesting cut off, instead of reading
// itself without end.
TEST_F(CasterBuffsTest, AFuseWhoseBuffIsItselfLoadsWithABoundedNesting) {
    root.write("buff/loop.cfg", "<begin=Buff>\nname=FuseBuff\nduration=5\nreplace=true\ncfg=orc.tmd\nfuse_count=3\n"
                                "fuse_dist=30\nfuse_farmer=farmer/ogre.tmd\nfuse_effect=\nfuse_buff=buff/loop.cfg\n"
                                "fuse_retry_count=2\n<end>\n");
    // The counter is a running total, so only the difference counts: one read for the outer file
    // and one for each permitted level inside it.
    const int loads = weaponDescriptionLoads();
    // No unit takes this buff over, so the test owns it and frees it.
    std::unique_ptr<Buff> fuse(createBuff("buff/loop.cfg"));
    ASSERT_NE(fuse, nullptr);
    EXPECT_EQ(fuse->getName(), "FuseBuff");
    EXPECT_EQ(weaponDescriptionLoads() - loads, 1 + FuseBuff::kMaxFuseNesting);
}

// The orcs stand 10, 20 and 15 points from the shaman, all within the fuse distance of 30, so the
// first update gathers them and the second merges them without any having to be drawn in.
TEST_F(CasterBuffsTest, AMergeKillsTheGatheredAndTheCasterAndLeavesOneUnitOfTheCastersCamp) {
    // The merge creates a real unit from farmer/ogre.tmd, so that file and the resources it relies
    // on must exist before the second update.
    unittest::writeUnitResources(root);
    root.write("farmer/ogre.tmd", leveltest::compileTMD(unittest::unitText("", "")));
    battletest::HeldBattlefield field;
    BuffUnit* shaman = place(field, new BuffUnit(kCampEnemy, "shaman.tmd"), 200.0f, 200.0f);
    std::vector<BuffUnit*> orcs;
    for (float x : {210.0f, 220.0f, 185.0f}) {
        orcs.push_back(place(field, new BuffUnit(kCampEnemy, "orc.tmd"), x, 200.0f));
    }
    auto description = fuseNode("5");
    auto* fuse = static_cast<FuseBuff*>(makeBuff(description.get(), shaman->getId(), shaman->getId()));
    shaman->addBuff(fuse);
    shaman->update(1.0f);
    for (BuffUnit* orc : orcs) {
        EXPECT_FALSE(orc->isDead()) << "gathering and merging never share a tick";
    }
    shaman->update(1.0f);
    EXPECT_TRUE(shaman->isDead());
    for (BuffUnit* orc : orcs) {
        EXPECT_TRUE(orc->isDead());
    }
    std::vector<Farmer*> ogres;
    int cell = -1;
    Battlefield::cellIndexOf(200.0f, 200.0f, &cell);
    // The new unit is not handed back by the merge, so it is looked for around the caster's cell.
    // Its type name is the file name without the folder. Exactly one may turn up: a merge per orc
    // would leave three.
    for (int id : *Battlefield::idsInSight(cell, &sight, -1)) {
        auto* unit = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id));
        if (unit != nullptr && unit->getTypeName() == "ogre.tmd") {
            ogres.push_back(unit);
        }
    }
    ASSERT_EQ(ogres.size(), 1u);
    EXPECT_EQ(ogres[0]->getCamp(), kCampEnemy);
    // The ogre takes the caster's place, not the middle of the orcs, which would be x = (210 + 220
    // + 185) / 3 = 205.
    EXPECT_FLOAT_EQ(ogres[0]->getPositionX(), 200.0f);
    EXPECT_FLOAT_EQ(ogres[0]->getPositionY(), 200.0f);
}

// Neither case may show a marker, each for its own reason: the first caster is not the hero, and
// the second is the hero but uses slot index 0, which has no skill button. The weapon is forced in
// both.
TEST_F(CasterBuffsTest, StorageForcesTheWeaponUntilItFiresAndMarksOnlyAHeroSkillButton) {
    // The marker's file exists, so a missing marker below comes from the buff's choice and not
    // from a failed load.
    root.write("picture/hero_storage_skillbutton.TMD", leveltest::compileTMD("<begin=Root>\nname=marker\n<end>\n"));
    struct Case {
        bool hero;
        int slotIndex;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.hero ? "hero" : "unit") << " slot index " << c.slotIndex);
        battletest::HeldBattlefield field(harness::BattleStage::kLaidOut);
        BuffUnit* caster = place(field, new BuffUnit(kCampPlayer, "knight.tmd"), 100.0f, 100.0f);
        auto slot = bufftest::oneWeaponSlot(1, 1, 1.0f);
        ASSERT_TRUE(caster->getWeaponSlot().loadTMD(slot.get()));
        if (c.hero) {
            field->setHeroId(caster->getId());
        }
        const auto hudChildren = field->getLayer(3)->getChildrenCount();
        auto description = buffNode("StorageBuff", "30", {{"storage", "0"}});
        Buff* storage = makeBuff(description.get(), caster->getId(), caster->getId());
        ASSERT_NE(storage, nullptr);
        // Set before the buff is attached, as the marker is decided then. The forced weapon comes
        // from the storage key instead: in the first case the slot index is 1 and the skill weapon
        // is still 0.
        storage->setWeaponSlotIndex(c.slotIndex);
        caster->addBuff(storage);
        EXPECT_EQ(caster->getAI()->getSkillWeapon(), 0);
        EXPECT_EQ(field->getLayer(3)->getChildrenCount(), hudChildren) << "a marker was shown";
        caster->setWeaponIndex(0);
        caster->fireWeapon(-1);
        // Firing frees the weapon choice at once, with -1 meaning that none is forced; the buff
        // itself leaves the list at the next update.
        EXPECT_EQ(caster->getAI()->getSkillWeapon(), -1);
        caster->update(0.1f);
        EXPECT_TRUE(caster->getBuffs().empty()) << "the charged shot ends the storage buff";
    }
    auto noStorage = buffNode("StorageBuff", "1", {});
    EXPECT_EQ(createBuffByName(noStorage.get()), nullptr);
}

// The marker is a child of the heads-up layer while the button sits inside a panel, so the
// button's place has to be converted: panel x 300 plus 60 within it gives 360, and y stays 20.
// Copying the button's own position would put the marker at x 60.
TEST_F(CasterBuffsTest, TheHerosStorageMarkerStandsOverTheSkillButtonOfItsWeapon) {
    unittest::writeUnitResources(root);
    root.write("ui/skill.png", imagefixtures::encodeSolidPng(40, 40, 255, 255, 255));
    root.write("ui/stencil.png", imagefixtures::encodeSolidPng(40, 40, 255, 255, 255));
    root.write("picture/hero_storage_skillbutton.TMD", leveltest::compileTMD("<begin=Root>\nname=marker\n<end>\n"));
    // Index 0 is the plain attack without a picture, so the buttons start at index 1: whirl is
    // button 0 and shout, at index 2, is button 1.
    const std::string slot = "<begin=WeaponSlot>\nname=slot\n" + unittest::slotItem("attack", "", 1.0f, 0) +
                             unittest::slotItem("whirl", "ui/skill.png", 2.0f, 1) +
                             unittest::slotItem("shout", "ui/skill.png", 4.0f, 1) + "<end>\n";
    battletest::HeldBattlefield field(harness::BattleStage::kLaidOut);
    Hero hero;
    ASSERT_TRUE(unittest::loadUnit(hero, root, "farmer/hero.gk", unittest::heroText(10, "", slot.c_str())));
    // The hero is a local object that is not added to the field; this id is what makes the field
    // treat it as the hero.
    field->setHeroId(hero.getId());
    // The buttons sit in a row in a panel of the heads-up layer, 60 apart: the second at (360, 20).
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    ge::GENode* panel = ge::GENode::create();
    panel->setPosition(300.0f, 20.0f);
    hud->addChild(panel);
    field->createHeroSkillButtons(panel);
    ASSERT_NE(field->getHeroSkillButton(1), nullptr);
    ASSERT_EQ(field->getHeroSkillButton(1)->getParent(), panel);

    // Counted after the panel and its buttons are in place, so the marker alone can raise it.
    const auto hudChildren = hud->getChildrenCount();
    auto description = buffNode("StorageBuff", "30", {{"storage", "2"}});
    Buff* storage = makeBuff(description.get(), hero.getId(), hero.getId());
    ASSERT_NE(storage, nullptr);
    // The weapon of slot index 2 is the second skill.
    storage->setWeaponSlotIndex(2);
    hero.addBuff(storage);
    ASSERT_EQ(hud->getChildrenCount(), hudChildren + 1) << "the marker is shown";
    auto* marker = static_cast<ge::GENode*>(hud->getChildren()->lastObject());
    EXPECT_FLOAT_EQ(marker->getPositionX(), 360.0f);
    EXPECT_FLOAT_EQ(marker->getPositionY(), 20.0f);
    // The buff is ended while the layer holding its marker still exists, before the hero and then
    // the field go out of scope.
    hero.clearBuffs();
}

} // namespace
