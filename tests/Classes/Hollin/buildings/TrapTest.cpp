/*
 * Exercises a tower from its text description through aiming, shooting, taking hits and leaving
 * the battlefield. The text helper builds a description, the fixture writes it to a temporary
 * resource tree beside small generated pictures, and its loader turns it into a placed tower that
 * the tests put on a held battlefield with unit targets. Shots take two routes: an update aims and
 * the picture then raises the event that fires, or a test calls the shot directly to skip aiming
 * and cooldown. A tower must be loaded, then made active, before it aims by itself. Global
 * settings and resource caches are shared between tests, so the fixture restores or clears them
 * afterwards.
 */
#include "buildings/Trap.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "EventReceiver.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/FieldIndex.h"
#include "world/VisionMask.h"
#include "nodes/GEScene.h"
#include "units/AI.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// The keys of a tower description in their order; `values` replaces or (with "") drops keys.
std::string towerText(const std::map<std::string, std::string>& values = {}, const std::string& slot = "") {
    // These defaults are the numbers the expectations below rely on: life 10 at 2 a shot gives
    // five shots, and a blood bar offset of 70 puts the bar at y 130 for a tower at y 60.
    const std::vector<std::pair<std::string, std::string>> keys = {{"attack_cost_hp", "2"},
                                                                   {"radius", "20"},
                                                                   {"weapon_off_x", "3.7"},
                                                                   {"weapon_off_y", "44.5"},
                                                                   {"head_shoot_off_x", "1"},
                                                                   {"head_shoot_off_y", "30"},
                                                                   {"be_attacked_radius", "18"},
                                                                   {"vision", "tower/vision.png"},
                                                                   {"display", "tower/look.gk"},
                                                                   {"blood_bar_y", "70"},
                                                                   {"max_life", "10"},
                                                                   {"defense", "0"},
                                                                   {"prior_attack_min_dist", "true"},
                                                                   {"attack_target_camp", "1"},
                                                                   {"attack_self", "false"},
                                                                   {"loot_factory", "1.5"},
                                                                   {"loot_red_factory", "0.5"}};
    std::string text = "<begin=Trap>\nname=tower\n";
    for (const auto& key : keys) {
        // Only keys from the list above reach the tower's own block. Other names in `values`, such
        // as attack_fly, vision_enmity and WeaponSlot, are skipped here and act further down.
        auto found = values.find(key.first);
        if (found == values.end()) {
            text += key.first + "=" + key.second + "\n";
        } else if (!found->second.empty()) {
            text += key.first + "=" + found->second + "\n";
        }
    }
    // The default weapon is added only when no slot text is given and `values` does not mention
    // WeaponSlot. Mentioning it with an empty slot text appends nothing, which yields a tower with
    // no slot at all.
    if (slot.empty() && values.count("WeaponSlot") == 0) {
        // These two settings belong to the weapon, not the tower, so they are spliced into the
        // Weapon block instead of the key list.
        const std::string fly = values.count("attack_fly") != 0 ? values.at("attack_fly") : "false";
        const std::string seen = values.count("vision_enmity") != 0 ? values.at("vision_enmity") : "0";
        // Minimum and maximum damage are both 7, so the damage of a shot is fixed and can be
        // compared exactly. The radius of 40 and the cooldown of 1 s set the distances and time
        // steps used in the tests.
        text += "<begin=WeaponSlot>\nname=slot\n<begin=SlotItem>\nname=item\nprobability=10\n<begin=Weapon>\n"
                "name=bow\ntype=1\nicon_normal=\nicon_selected=\nicon_stencil=\neffect=\nprepare_effect=\n"
                "vision_enmity=" +
                seen +
                "\nEASCF=false\ndamage_min=7\ndamage_max=7\nsingle_target=true\naddition_enmity=0\n"
                "anim=2\nattack_radius=40\nattack_cd=1\nattack_fly=" +
                fly +
                "\nfire_sound=\n<begin=SwordBullet>\nname=shot\nbuff_ratio=0\nmulti_hurt=false\n<end>\n<end>\n"
                "<end>\n<end>\n";
    } else {
        text += slot;
    }
    // The closing mark comes after the slot, so the slot is nested inside the Trap block.
    return text + "<end>\n";
}

// The tower's picture: its root is "guard_tower", and its "open_fire" raises event 1 to "guard_tower"
// from inside it at once.
const char* const kLook = "<begin=Root>\nname=guard_tower\n<begin=Group>\nname=archer\n<end>\n"
                          "<begin=Trigger>\ntrigger_name=open_fire\n<begin=ActionGroup>\n<begin=Action>\n"
                          "action_type=event\nevent_id=1\nevent_target=guard_tower\n<end>\n<end>\n<end>\n<end>\n";

// A unit target: a life object of kind 0 that counts the hits it takes.
FakeLife* unitAt(float x, float y, int camp = kCampEnemy) {
    // The caller owns the new unit until it is added to a field; a unit that never joins one has
    // to be deleted by the test.
    auto* unit = new FakeLife(x, y);
    unit->setKind(kKindUnit);
    unit->setCamp(camp);
    return unit;
}

// A flying unit of the enemy.
class Flyer : public Farmer {
public:
    // Sets the flying flag directly, so the unit counts as a flyer from the start without any
    // movement or update.
    Flyer(float x, float y) : Farmer(kCampEnemy) {
        m_flying = true;
        setPosition(x, y);
    }
};

// Gives each test a running scene, known game settings and the resource files a tower needs to
// load. Tests replace just the description text, so a load that fails does so because of the
// change made there.
class TrapTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        director->runWithScene(ge::GEScene::create());
        // The settings are one global object, so a full copy is kept before the two changes below
        // and written back in TearDown.
        m_saved = gameSettings();
        // With a floor of 1, a hit weaker than the defence still costs one life; the hit table in
        // the last test depends on it.
        gameSettings().min_damage = 1;
        gameSettings().extend_enmity = 1.0f;
        std::vector<uint8_t> black(5 * 5 * 4, 0);
        // Starts at 3 and steps by 4 to set only the alpha bytes: indices 3, 7 and so on up to 99
        // of the 100 bytes, making 25 opaque black pixels.
        for (size_t i = 3; i < black.size(); i += 4) {
            black[i] = 255;
        }
        root.write("tower/vision.png", imagefixtures::encodeRgbaPng(5, 5, black));
        root.write("tower/look.gk", kLook);
        root.write("tower/slot.png", imagefixtures::encodeSolidPng(40, 6, 90, 90, 90));
        root.write("tower/bar.png", imagefixtures::encodeSolidPng(38, 4, 200, 40, 40));
        // Written under the path constant that the tower class itself names, and in compiled form,
        // unlike the picture file above, which stays plain text.
        root.write(Trap::kBloodBarFile,
                   leveltest::compileTMD("<begin=Root>\nname=bb_tower\n<begin=Sprite>\nname=slot\n"
                                         "path=tower/slot.png\n<end>\n<begin=Sprite>\nname=bar\npath=tower/bar.png\n"
                                         "<end>\n<end>\n"));
    }
    void TearDown() override {
        // The settings, the vision manager and the two description caches outlive a single test.
        // Without this reset, files cached by one test could be served to the next, which writes
        // different content under the same names. The base class goes last, mirroring SetUp, where
        // it goes first.
        gameSettings() = m_saved;
        VisionMgr::getInstance()->clear();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // A tower read from the CD text as a description, placed at (x, y); null when it does not load.
    Trap* tower(const std::string& text, float x = 100.0f, float y = 100.0f) {
        // Each call overwrites the same file, so a test can build several towers one after another
        // from different texts.
        root.write("tower/t.cd", text);
        GK::ObjectCD* tree = GK::loadCDFile("tower/t.cd", 0);
        if (tree == nullptr) {
            return nullptr;
        }
        GK::TMD::Describe describe;
        describe.loadFromCD(tree);
        // The tree is released before the tower loads, so the describe object has to hold its own
        // data by then; the tower never sees the tree.
        GK::freeCD(tree);
        auto* trap = new Trap();
        // A failed load still leaves an allocated tower, which is deleted here so that the caller
        // gets either a complete tower or null. A tower that is returned belongs to the caller
        // until it joins a field.
        if (!trap->loadTMD(describe.getRoot())) {
            delete trap;
            return nullptr;
        }
        trap->setPosition(x, y);
        trap->setCamp(kCampPlayer);
        return trap;
    }
    battletest::ResourceRoot root;
    GameSettings m_saved;
};

TEST_F(TrapTest, ADescriptionSetsTheTowerAndEveryMissingPartFailsTheLoad) {
    HeldBattlefield field;
    {
        // The file is stored as arrow.TMD but asked for as arrow.trap below; the type name and
        // description path that come back show the name of the file really read.
        root.write("tower/arrow.TMD", leveltest::compileTMD(towerText()));
        Trap trap;
        EXPECT_EQ(trap.getKind(), kKindBuilding) << "a tower is a building until it is loaded";
        ASSERT_TRUE(trap.loadFile("tower/arrow.trap")) << "the binary form is read whatever the extension";
        EXPECT_EQ(trap.getKind(), kKindTower);
        EXPECT_FALSE(trap.isActive());
        EXPECT_EQ(trap.getTypeName(), "arrow.TMD");
        EXPECT_EQ(trap.getDescriptionPath(), "tower/arrow.TMD");
        EXPECT_EQ(trap.getLife(), 10);
        EXPECT_EQ(trap.getLifeMax(), 10);
        EXPECT_EQ(trap.getBloodBar().getMax(), 10);
        EXPECT_FLOAT_EQ(trap.getDefence(), 0.0f);
        EXPECT_FLOAT_EQ(trap.getRadius(), 20.0f);
        // The weapon offset itself keeps its fraction. The point where the tower is attacked is
        // derived from it by dropping the fraction: 3.7 becomes 3 and 44.5 becomes 44.
        EXPECT_FLOAT_EQ(trap.getWeaponOffsetY(), 44.5f);
        EXPECT_FLOAT_EQ(trap.getBeAttackedOffsetX(), 3.0f) << "the weapon offset, truncated";
        EXPECT_FLOAT_EQ(trap.getBeAttackedOffsetY(), 44.0f);
        EXPECT_FLOAT_EQ(trap.getHeadShootOffsetY(), 30.0f);
        EXPECT_FLOAT_EQ(trap.getBeAttackedRadius(), 18.0f);
        EXPECT_FLOAT_EQ(trap.getLootFactor(), 1.5f);
        EXPECT_FLOAT_EQ(trap.getRedStoneLootFactor(), 0.5f);
        EXPECT_EQ(trap.getAttackCost(), 2);
        EXPECT_EQ(trap.getTargetCamp(), kCampEnemy);
        EXPECT_TRUE(trap.prefersNearest());
        EXPECT_FALSE(trap.isAttackSelf());
        ASSERT_NE(trap.getCurrentWeapon(), nullptr);
        EXPECT_EQ(trap.getCurrentWeapon()->getOwnerId(), trap.getId());
        ASSERT_NE(trap.getDisplay(), nullptr);
        EXPECT_EQ(trap.getDisplay()->getName(), "guard_tower");
        // The tower can be found again from the id of its picture's root object, which is how an
        // event raised by the picture gets back to its tower.
        EXPECT_EQ(Trap::findByDisplay(trap.getDisplay()->getObjectId()), &trap);
        trap.setPosition(50.0f, 60.0f);
        EXPECT_FLOAT_EQ(trap.getDisplay()->getPositionY(), 60.0f);
        // The bar follows the tower at the described height: 60 plus blood_bar_y 70 is 130.
        EXPECT_FLOAT_EQ(trap.getBloodBar().getPositionY(), 130.0f);
        EXPECT_FALSE(Trap().loadFile("tower/none.trap"));
    }

    // Each row breaks one part of a valid description, by dropping a key, naming a file that does
    // not exist or replacing the slot. A missing slot and a slot without items end in the same
    // error.
    struct Case {
        std::map<std::string, std::string> values;
        std::string slot;
        const char* error;
    } cases[] = {
        {{{"attack_cost_hp", ""}}, "", "Can't found the value:[attack_cost_hp]"},
        {{{"be_attacked_radius", ""}}, "", "Can't found the value:[be_attacked_radius]"},
        {{{"vision", ""}}, "", "Can't found the value:[vision]"},
        {{{"vision", "tower/none.png"}}, "", "Vision load failed! tower/none.png"},
        {{{"display", "tower/none.gk"}}, "", "Renderable obj load failed! tower/none.gk"},
        {{{"WeaponSlot", ""}}, "", "No Weapon slot!"},
        {{}, "<begin=WeaponSlot>\nname=empty\n<end>\n", "No Weapon slot!"},
        {{{"blood_bar_y", ""}}, "", "Can't found the value:[blood_bar_y]"},
        {{{"max_life", ""}}, "", "Can't found the value:[max_life]"},
        {{{"prior_attack_min_dist", ""}}, "", "Can't found the value:[prior_attack_min_dist]"},
        {{{"attack_target_camp", ""}}, "", "Can't found the value:[attack_target_camp]"},
        {{{"attack_self", ""}}, "", "Can't found the value:[attack_self]"},
        {{{"loot_red_factory", ""}}, "", "Can't found the value:[loot_red_factory]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A new capture for each row keeps the count to that row's load, so the check for exactly
        // one match also catches an error logged twice.
        gktest::LogCapture log;
        EXPECT_EQ(tower(towerText(c.values, c.slot)), nullptr);
        EXPECT_EQ(log.countContaining("ERR", c.error), 1u) << log.all();
    }
}

// The tower stands at x 100 and the candidates on the same y, so the offsets in the table are the
// distances. Only the whole part of the best distance is kept: after 10.7 the best is 10, which
// 10.3 does not beat but 9.9 does.
TEST_F(TrapTest, ATowerAimsAtTheNearestUnitOfItsTargetCampInRangeByTheWholeNumberRule) {
    HeldBattlefield field;
    // Two candidates filed in one cell in this order, the second after the first.
    struct Pick {
        float first;
        float second;
        bool nearestFirst;
        bool secondIsNewer; // the second arrives after the first is the target
        int chosen;         // 1, 2, or 0 for none
    } picks[] = {
        {10.7f, 10.3f, true, false, 1},                                 // best becomes 10: 10.3 does not beat it
        {10.7f, 9.9f, true, false, 2},  {30.0f, 5.0f, false, true, 1},  // kept while in range and alive
        {30.0f, 5.0f, true, true, 2},   {41.0f, 45.0f, true, false, 0}, // out of the weapon's range
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(testing::Message() << p.first << " then " << p.second << " nearest first " << p.nearestFirst);
        Trap* trap = tower(towerText({{"prior_attack_min_dist", p.nearestFirst ? "true" : "false"}}));
        ASSERT_NE(trap, nullptr);
        field->addObject(trap);
        FakeLife* first = unitAt(100.0f + p.first, 100.0f);
        FakeLife* second = unitAt(100.0f + p.second, 100.0f);
        field->addObject(first);
        if (p.secondIsNewer) {
            // Aims once while the first unit is alone, so it is already the target when the second
            // arrives. With nearest first off, the unit at 30 is kept although the newcomer is at
            // 5; with it on, the newcomer wins.
            EXPECT_TRUE(trap->findTarget());
            EXPECT_EQ(trap->getTargetId(), first->getId());
        }
        field->addObject(second);
        // An id of -1 means no target, so the same value also tells whether the search should
        // report success.
        const int expected = p.chosen == 1 ? first->getId() : p.chosen == 2 ? second->getId() : -1;
        EXPECT_EQ(trap->findTarget(), expected != -1);
        EXPECT_EQ(trap->getTargetId(), expected);
        for (GameObj* object :
             {static_cast<GameObj*>(trap), static_cast<GameObj*>(first), static_cast<GameObj*>(second)}) {
            // Empties the field between rows; a leftover unit could otherwise be picked as the
            // target in the next one.
            field->removeObject(object, true, true);
        }
    }

    // Who may be a target at all.
    Trap* plain = tower(towerText());
    Trap* archer = tower(towerText({{"attack_fly", "true"}}));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(archer, nullptr);
    FakeLife* god = unitAt(0.0f, 0.0f);
    god->setUntargetable(true);
    FakeLife* building = unitAt(0.0f, 0.0f);
    building->setKind(kKindBuilding);
    FakeLife* dead = unitAt(0.0f, 0.0f);
    dead->setLife(0);
    // The two flags are the expected answers of the tower without attack_fly and the one with it;
    // they differ only for the flyer.
    struct Candidate {
        const char* what;
        LifeObj* unit;
        bool plain;
        bool archer;
    } candidates[] = {
        {"an enemy unit", unitAt(0.0f, 0.0f), true, true},
        {"a unit of the player", unitAt(0.0f, 0.0f, kCampPlayer), false, false},
        {"an untargetable unit", god, false, false},
        {"a building", building, false, false},
        {"a dead unit", dead, false, false},
        {"a flyer", new Flyer(0.0f, 0.0f), false, true},
        {"nothing", nullptr, false, false},
    };
    // The units stand at the origin, about 141 away from towers at (100, 100) with a weapon range
    // of 40. The enemy unit is still accepted, so this check judges what a unit is and leaves
    // distance to the search.
    for (const Candidate& c : candidates) {
        EXPECT_EQ(plain->canTarget(c.unit), c.plain) << c.what;
        EXPECT_EQ(archer->canTarget(c.unit), c.archer) << c.what;
        delete c.unit;
    }
    // Neither tower was added to the field, so the test deletes them itself.
    delete plain;
    delete archer;
}

TEST_F(TrapTest, ATowerDropsAKeptTargetItMayNoLongerAimAt) {
    // A tower that keeps its target would stand idle, firing no shot, while a unit charmed over to its own
    // camp or made untargetable stays in range; it aims at the next enemy instead.
    struct Change {
        const char* what;
        void (*apply)(FakeLife*);
    } changes[] = {
        {"won over to the tower's camp", [](FakeLife* unit) { unit->setCamp(kCampPlayer); }},
        {"made untargetable", [](FakeLife* unit) { unit->setUntargetable(true); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Built inside the loop, so each change starts on a new field with no units from the
        // previous one.
        HeldBattlefield field;
        Trap* trap = tower(towerText({{"prior_attack_min_dist", "false"}}));
        ASSERT_NE(trap, nullptr);
        // Both units are inside the range of 40, and this one stays the nearer at 10 against 30. A
        // switch to the other can therefore come only from the change applied to it, not from
        // distance.
        FakeLife* kept = unitAt(110.0f, 100.0f);
        FakeLife* next = unitAt(130.0f, 100.0f);
        for (GameObj* object :
             {static_cast<GameObj*>(trap), static_cast<GameObj*>(kept), static_cast<GameObj*>(next)}) {
            field->addObject(object);
        }
        trap->setActive(true);
        trap->update(0.1f);
        ASSERT_EQ(trap->getTargetId(), kept->getId());
        change.apply(kept);
        // A step of 1 s covers the whole cooldown started by the first update, so the tower is due
        // to act again.
        trap->update(1.0f);
        EXPECT_EQ(trap->getTargetId(), next->getId());
    }
}

TEST_F(TrapTest, AnArmedTowerFiresOnItsPicturesEventAndPaysItsLifePerShot) {
    HeldBattlefield field;
    Trap* trap = tower(towerText());
    ASSERT_NE(trap, nullptr);
    FakeLife* enemy = unitAt(120.0f, 100.0f);
    field->addObject(trap);
    field->addObject(enemy);

    // Five steps of 0.5 s make 2.5 s, well past the 1 s cooldown, with an enemy 20 away. The lack
    // of a shot is therefore due to the tower being inactive, not to waiting or range.
    for (int frame = 0; frame < 5; ++frame) {
        trap->update(0.5f);
        frameAt(now + 0.5);
    }
    EXPECT_EQ(trap->getTargetId(), -1) << "an inactive tower never aims";
    EXPECT_EQ(enemy->hits, 0);

    // Armed: it aims at once, its picture's "open_fire" raises the event that fires, and the next shot
    // waits for the weapon's cooldown of 1 s.
    trap->setActive(true);
    // The step that aims starts the cooldown in full: the timer reads 1.0 and the 0.1 of this step
    // is not taken off. The hit is checked after the next frame has run.
    trap->update(0.1f);
    EXPECT_EQ(trap->getTargetId(), enemy->getId());
    EXPECT_FLOAT_EQ(trap->getFireTimer(), 1.0f);
    frameAt(now + 0.1);
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(enemy->lastDamage, 7);
    EXPECT_EQ(trap->getLife(), 8) << "a shot costs 2 life";
    // The cooldown is used up in two halves: after the first 0.5 s the count stays at 1, after the
    // second the next shot lands.
    trap->update(0.5f);
    frameAt(now + 0.5);
    EXPECT_EQ(enemy->hits, 1);
    trap->update(0.5f);
    frameAt(now + 0.1);
    EXPECT_EQ(enemy->hits, 2);

    // A shot at a target of its own camp or a dead one is no shot and costs nothing.
    enemy->setCamp(kCampPlayer);
    // Called directly, past the cooldown and the picture. The target's camp is checked again at
    // the moment of the shot, so a target valid when chosen can still be refused. The camp is then
    // set back so later shots count.
    trap->fire();
    enemy->setCamp(kCampEnemy);
    EXPECT_EQ(enemy->hits, 2);
    // Two paid shots so far: 10 less 2 and 2 leaves 6, and the refused one took nothing.
    EXPECT_EQ(trap->getLife(), 6);

    // Life 6 at 2 a shot: the third shot from here is its last.
    trap->fire();
    trap->fire();
    EXPECT_FALSE(trap->isDead());
    // Life goes 6, 4, 2, 0. The shot that uses up the last life still hits, which brings the count
    // to 5, and the tower dies and turns inactive in the same call.
    trap->fire();
    EXPECT_TRUE(trap->isDead());
    EXPECT_FALSE(trap->isActive());
    EXPECT_EQ(enemy->hits, 5);
    trap->fire();
    EXPECT_EQ(enemy->hits, 5) << "a dead tower does not shoot";
    // Dying does not take the tower off the field by itself; the field's update does, and a step
    // of zero length is enough.
    field->update(0.0f);
    EXPECT_FALSE(field->getFieldIndex().contains(trap)) << "a dead tower leaves at the end of the frame";

    // Cost 0 shoots for free; "attack_self" aims the weapon at the tower and forgets the target.
    Trap* free = tower(towerText({{"attack_cost_hp", "0"}}));
    Trap* self = tower(towerText({{"attack_self", "true"}, {"attack_cost_hp", "1"}}));
    ASSERT_NE(free, nullptr);
    ASSERT_NE(self, nullptr);
    for (Trap* t : {free, self}) {
        field->addObject(t);
        t->setActive(true);
        // The target is set by hand, so no update or aiming is needed before the shot.
        t->setTargetId(enemy->getId());
        t->fire();
    }
    // Only the free tower's shot reaches the enemy, taking the count from 5 to 6. The other tower
    // pays its cost of 1 and ends at 9.
    EXPECT_EQ(enemy->hits, 6);
    EXPECT_EQ(free->getLife(), 10);
    EXPECT_EQ(self->getTargetId(), -1);
    EXPECT_EQ(self->getLife(), 9);
}

TEST_F(TrapTest, TheFireEventFindsItsTowerByIdAndHitsPassRestrainAndDefence) {
    HeldBattlefield field;
    // Life 100 leaves room for the shot and the hits below without the tower dying, and a non-zero
    // vision_enmity lets a unit that sees the shot build up enmity.
    Trap* trap = tower(towerText({{"defense", "5"}, {"max_life", "100"}, {"vision_enmity", "6"}}));
    ASSERT_NE(trap, nullptr);
    FakeLife* enemy = unitAt(120.0f, 100.0f);
    field->addObject(trap);
    field->addObject(enemy);
    // An enemy unit that sees the tower shoot takes it as a threat.
    auto* watcher = new Flyer(90.0f, 110.0f);
    // The unit owns the AI, while the AI is given the unit's own delegate to work through.
    watcher->setAI(std::make_unique<AI>(watcher->getAIDelegate()));
    field->addObject(watcher);
    trap->setActive(true);
    trap->setTargetId(enemy->getId());

    GK::Object* picture = trap->getDisplay();
    // An extra reference keeps the picture and its archer alive after the tower is removed, so the
    // last part can still send events from them. It is given back at the end of the test.
    picture->retain();
    // Events are sent from this inner object, not from the root that carries the receiver's name,
    // so delivery has to climb from child to parent.
    GK::Object* archer = picture->findObjectByName("archer", 0);
    ASSERT_NE(archer, nullptr);
    GK::EventData fire;
    fire.eventId = Trap::kFireEventId;
    fire.eventTarget = Trap::kReceiverName;
    GK::EventData other = fire;
    other.eventId = 2;
    EXPECT_TRUE(GK::dispatchEvent(archer->getObjectId(), fire)) << "found through the parents";
    EXPECT_EQ(enemy->hits, 1);
    ASSERT_EQ(watcher->getAI()->getEnmity().size(), 1u);
    EXPECT_EQ(watcher->getAI()->getTopTarget(), trap->getId());
    // The result says that a tower received the event, not that it fired: an event with another id
    // is accepted but leaves the hit count at 1.
    EXPECT_TRUE(GK::dispatchEvent(archer->getObjectId(), other));
    EXPECT_EQ(enemy->hits, 1);
    // Built from the same file, so its root has the receiver's name too. The name alone is not
    // enough, because no tower is registered for this object's id.
    GK::Object* stray = GK::createObjectFromFile("tower/look.gk", 0);
    ASSERT_NE(stray, nullptr);
    EXPECT_FALSE(GK::dispatchEvent(stray->getObjectId(), fire)) << "a picture without a tower";
    EXPECT_FALSE(GK::dispatchEvent(-1, fire)) << "an event without a sender";

    // Hits: restrain 1, defence 5, the minimum 1; no attacker does nothing.
    struct Hit {
        LifeObj* attacker;
        int raw;
        int loss;
    } hits[] = {{enemy, 20, 15}, {enemy, 3, 1}, {nullptr, 50, 0}};
    // Starting from 98 after the one paid shot: 20 less 5 takes 15, leaving 83; 3 less 5 falls
    // below the minimum and is raised to 1, leaving 82; the hit without an attacker leaves 82.
    for (const Hit& h : hits) {
        const int before = trap->getLife();
        trap->onHit(h.attacker, h.raw);
        EXPECT_EQ(before - trap->getLife(), h.loss) << h.raw;
    }

    // The picture outlives the tower (it fades on its layer): its event finds no tower and fires nothing.
    field->removeObject(trap, true, true);
    EXPECT_FALSE(GK::dispatchEvent(archer->getObjectId(), fire));
    EXPECT_EQ(enemy->hits, 1);
    picture->release();
}

} // namespace
