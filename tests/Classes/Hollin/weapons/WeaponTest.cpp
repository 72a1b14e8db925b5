/*
 * Checks the chain from a weapon slot to its weapons, their bullets and the buffs these hand out,
 * on small descriptions built in code. Loading is tried with good and broken nodes, then
 * selection, cooldown, damage, the choice of targets and the timing of buffs. Random choices are
 * made predictable by seeding rand() right before the call that rolls. Fake units record the hits
 * and buffs they receive, and a counting buff records its calls. The registries of buff kinds and
 * of the slot weapon maker are global, so a test that changes the maker has to put it back.
 */
#include "units/Buff.h"
#include "weapons/BuffKinds.h"
#include "world/BuffHolder.h"
#include "weapons/Bullet.h"
#include "weapons/SwordBullet.h"
#include "weapons/WeaponLauncher.h"

#include "BattlefieldTestSupport.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "WeaponTestData.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// A unit that may fly and keeps the buffs it is given, ticking them as a unit's buff list does.
class FakeUnit : public FakeLife, public BuffHolder {
public:
    using FakeLife::FakeLife;
    bool isFlying() const override { return flying; }
    void addBuff(Buff* buff) override {
        // The unit owns the buff from here on; it is stored first and then started, and goes with
        // the unit.
        buffs.emplace_back(buff);
        buff->start();
    }
    bool flying = false;
    std::vector<std::unique_ptr<Buff>> buffs;
};

// A buff kind that counts its ticks and its time.
class CountingBuff : public Buff {
public:
    // Keeps one entry for each call, so the size of the list is the number of ticks.
    void tick(float elapsed) override { ticks.push_back(elapsed); }
    void onStart() override { ++starts; }
    void onEnd() override { ++ends; }
    std::vector<float> ticks;
    int starts = 0;
    int ends = 0;
};

using weapontest::makeNode;
using weapontest::swordNode;
using weapontest::weaponNode;

std::unique_ptr<GK::TMD::Node> buffNode(const char* duration, const char* update) {
    auto made = makeNode("CountingBuff", "buff",
                         {{"duration", duration}, {"replace", "false"}, {"effect_target", ""}, {"effect", ""}});
    // Null leaves the key out altogether, which is a different input from "-1"; the timing test
    // uses both.
    if (update != nullptr) {
        made->setValue("update", update);
    }
    return made;
}

// Adds one SlotItem for each probability in the given order, so an index into the vector is also
// the index of the slot entry. The weapons all deal 10 damage and cool down for 2 s.
std::unique_ptr<GK::TMD::Node> slotNode(const std::vector<int>& probabilities) {
    auto slot = makeNode("WeaponSlot", "slot", {});
    for (int probability : probabilities) {
        auto item = makeNode("SlotItem", "item", {{"probability", std::to_string(probability)}});
        item->addChild(weaponNode(10, 10, 2.0f, "SwordBullet").release());
        slot->addChild(item.release());
    }
    return slot;
}

// A seed whose first rand() % modulus is `wanted`.
unsigned int seedRolling(int modulus, int wanted) {
    // Has no other way out than a match, so `wanted` must lie between 0 and modulus - 1.
    for (unsigned int seed = 1;; ++seed) {
        std::srand(seed);
        // The trial uses up the roll it looks for. The caller must pass the returned seed to
        // srand() again before the code under test rolls.
        if (std::rand() % modulus == wanted) {
            return seed;
        }
    }
}

class WeaponTest : public testing::Test {
protected:
    // Registers the counting kind by name, so that descriptions of that type can be turned into
    // buffs by the factories.
    void SetUp() override {
        buffKinds().add("CountingBuff", [] { return static_cast<Buff*>(new CountingBuff()); });
    }
    // Lets go of the cached CDs and the autoreleased objects before the director is purged. The
    // resource root is a member and outlives all three steps.
    void TearDown() override {
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

// Weights 30, 0 and 70 are laid end to end: rolls 0 to 29 pick the first entry, 30 to 99 the
// third, and the second has no range.
TEST_F(WeaponTest, SlotRollsOnceOverContiguousRanges) {
    WeaponSlot slot;
    slot.setOwnerId(42);
    auto description = slotNode({30, 0, 70});
    ASSERT_TRUE(slot.loadTMD(description.get()));
    ASSERT_EQ(slot.getEntries().size(), 3u);
    EXPECT_EQ(slot.getTotalWeight(), 100);
    // An entry without weight is marked by a low of -1, so no roll falls into it.
    EXPECT_EQ(slot.getEntries()[1].low, -1);
    EXPECT_EQ(slot.getEntries()[2].low, 30);
    EXPECT_EQ(slot.getEntries()[2].high, 100);
    // The owner was set on the slot before loading and has been passed on to the weapon.
    EXPECT_EQ(slot.getWeapon(2)->getOwnerId(), 42);
    EXPECT_EQ(slot.getWeapon(2)->getSlotIndex(), 2);
    EXPECT_EQ(slot.getWeapon(0)->getAnim(), 5) << "anim 3 plays view action 5";

    // `start` leaves out earlier entries without changing the roll. A roll of 0 from entry 1 finds
    // nobody, since it belongs to entry 0, and is not handed on to the next. A start of 3 is past
    // the last entry and gives -1.
    struct Case {
        int roll;
        int skipCooling;
        unsigned int start;
        int expected;
    } cases[] = {{29, 0, 0, 0}, {30, 0, 0, 2}, {0, 0, 1, -1}, {99, 0, 1, 2}, {50, 0, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "roll " << c.roll << " from " << c.start);
        std::srand(seedRolling(100, c.roll));
        EXPECT_EQ(slot.selectWeapon(c.skipCooling, c.start), c.expected);
    }

    // A cooling entry is skipped without a second roll; the battle clock ends the cooldown exactly.
    HeldBattlefield field;
    // The cooldown runs on the battle clock, which is why the field has to exist by now.
    slot.getWeapon(0)->startCooldown();
    EXPECT_TRUE(slot.getWeapon(0)->isCoolingDown());
    std::srand(seedRolling(100, 10));
    // Roll 10 belongs to entry 0, which is cooling and skipped, so the answer is -1 and not entry
    // 2.
    EXPECT_EQ(slot.selectWeapon(1, 0), -1);
    // Seeded anew because the call before used up a roll. Without skipCooling the same roll picks
    // the cooling entry.
    std::srand(seedRolling(100, 10));
    EXPECT_EQ(slot.selectWeapon(0, 0), 0);
    field->update(1.5f);
    EXPECT_TRUE(slot.getWeapon(0)->isCoolingDown());
    // 1.5 and 0.5 add up to the 2 s cooldown without rounding, so the clock stands right on the
    // ready time, which no longer counts as cooling.
    field->update(0.5f);
    EXPECT_FLOAT_EQ(field->getBattleTime(), slot.getWeapon(0)->getReadyTime());
    EXPECT_FALSE(slot.getWeapon(0)->isCoolingDown()) << "ready at the ready time";

    WeaponSlot empty;
    auto none = slotNode({0, 0});
    // Weights that are all zero still load; there is just nothing to select.
    ASSERT_TRUE(empty.loadTMD(none.get()));
    EXPECT_EQ(empty.selectWeapon(0, 0), -1);
}

// Appends one broken child to a slot with two good ones. The load must fail with the expected
// message and keep the two entries it had read by then.
TEST_F(WeaponTest, BrokenSlotsAndWeaponsFailTheLoad) {
    struct Case {
        const char* what;
        std::function<void(GK::TMD::Node&)> breakIt;
        const char* message;
    } cases[] = {
        {"weapon without anim",
         [](GK::TMD::Node& slot) {
             auto replacement = weaponNode(1, 2, 1, "SwordBullet");
             std::unique_ptr<GK::TMD::Node> item = makeNode("SlotItem", "bad", {{"probability", "5"}});
             auto stripped = makeNode("Weapon", "w", {});
             // Copies the attributes of a working weapon except anim, so the missing key is the
             // one named in the message.
             for (const auto& attribute : replacement->getAttributes()) {
                 if (attribute.first != "anim") {
                     stripped->setValue(attribute.first, attribute.second.value);
                 }
             }
             item->addChild(stripped.release());
             slot.addChild(item.release());
         },
         "Can't found the value:[anim]"},
        {"child that is not a SlotItem",
         [](GK::TMD::Node& slot) {
             // Carries a probability, so that only its type is wrong.
             slot.addChild(makeNode("Sprite", "odd", {{"probability", "5"}}).release());
         },
         "is not a SlotItem"},
        {"SlotItem without a weapon",
         [](GK::TMD::Node& slot) {
             // The type is right but there is no child to make a weapon from; the message is the
             // same as for a wrong type.
             slot.addChild(makeNode("SlotItem", "empty", {{"probability", "5"}}).release());
         },
         "is not a SlotItem"},
        {"bullet kind unknown",
         [](GK::TMD::Node& slot) {
             auto item = makeNode("SlotItem", "arrow", {{"probability", "5"}});
             // The kind is looked up while the weapon loads, so an unknown name already fails the
             // slot and does not wait for a shot.
             item->addChild(weaponNode(1, 2, 1, "NoSuchBullet").release());
             slot.addChild(item.release());
         },
         "bullet create failed! NoSuchBullet"},
        {"item without probability",
         [](GK::TMD::Node& slot) {
             auto item = makeNode("SlotItem", "loose", {});
             item->addChild(weaponNode(1, 2, 1, "SwordBullet").release());
             slot.addChild(item.release());
         },
         "Can't found the value:[probability]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto description = slotNode({10, 20});
        c.breakIt(*description);
        gktest::LogCapture log;
        WeaponSlot slot;
        EXPECT_FALSE(slot.loadTMD(description.get()));
        EXPECT_GE(log.countContaining("ERR", c.message), 1u) << log.all();
        EXPECT_EQ(slot.getEntries().size(), 2u) << "the good entries before stay, nothing past them";
        EXPECT_NE(slot.getWeapon(1), nullptr);
    }

    // Before the weapons hand in their maker, a slot loads nothing: the units cannot make a weapon.
    {
        // Takes away the maker for the whole process, not just for this slot.
        setSlotWeaponMaker(nullptr);
        auto description = slotNode({10, 20});
        gktest::LogCapture log;
        WeaponSlot slot;
        EXPECT_FALSE(slot.loadTMD(description.get()));
        // Put back right after the failed load, ahead of the checks, because the rest of this test
        // and later ones need it.
        registerSlotWeapons();
        EXPECT_EQ(log.countContaining("ERR", "no slot weapon maker is registered"), 1u) << log.all();
        EXPECT_TRUE(slot.getEntries().empty());
        WeaponSlot again;
        EXPECT_TRUE(again.loadTMD(description.get())) << "registered again, the same description loads";
        // The slot hands out its weapons through a more general type; the cast shows that the
        // registered maker built launchers.
        EXPECT_NE(dynamic_cast<WeaponLauncher*>(again.getWeapon(1)), nullptr);
    }

    // The CD form: optional keys, resolved paths, one bullet file.
    root.write("arms/blow.cfg", "<begin=Bullet>\nbullet_name=SwordBullet\n<end>\n");
    // Icon and bullet are given without a folder and are found next to the weapon file, under
    // arms/.
    root.write("arms/axe.cfg", "<begin=Weapon>\ntype=2\nicon_normal=axe.png\nbullet=blow.cfg\nattack_radius=30\n"
                               "attack_cd=1.5\nattack_fly_farmer=1\n<end>\n");
    WeaponLauncher axe(0);
    ASSERT_TRUE(axe.load("arms/axe.cfg"));
    EXPECT_EQ(axe.getAnim(), 2) << "a CD weapon without anim plays action 2";
    EXPECT_TRUE(axe.getAttackFly());
    EXPECT_EQ(axe.getIconNormal().find("arms/axe.png") != std::string::npos, true) << axe.getIconNormal();
    ASSERT_EQ(axe.getBullets().size(), 1u);
    EXPECT_EQ(axe.getBullets()[0].kind, "SwordBullet");
    gktest::LogCapture log;
    WeaponLauncher missing(0);
    EXPECT_FALSE(missing.load("arms/none.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "init weapon failed! arms/none.cfg"), 1u);
}

TEST_F(WeaponTest, BulletsRollDamageAndChooseWhomTheyHit) {
    battletest::HeldBattlefield field;
    // The upper bound is left out of the roll: 10 to 11 can only give 10. With equal or reversed
    // bounds, as in 12 to 5, the result is the lower one.
    struct Range {
        int min, max, expected;
    } ranges[] = {{10, 10, 10}, {10, 11, 10}, {12, 5, 12}};
    for (const Range& r : ranges) {
        SwordBullet bullet;
        bullet.setDamage(r.min, r.max);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(bullet.rollDamage(), r.expected) << r.min << ".." << r.max;
        }
    }
    SwordBullet spread;
    spread.setDamage(10, 20);
    // Indexes 0 to 19 exist, so a roll of 20 would throw in at(). With 2000 rolls over ten values,
    // about 200 fall on each, and both ends are practically certain to be seen.
    std::vector<int> seen(20, 0);
    for (int i = 0; i < 2000; ++i) {
        ++seen.at(static_cast<size_t>(spread.rollDamage()));
    }
    EXPECT_EQ(seen[20 - 1] > 0 && seen[10] > 0, true);
    EXPECT_EQ(seen.size(), 20u) << "20 itself is never rolled (at() would have thrown)";

    auto* owner = new FakeUnit(10, 10);
    auto* friendUnit = new FakeUnit(20, 20);
    auto* enemy = new FakeUnit(30, 30);
    auto* flyer = new FakeUnit(40, 40);
    auto* deadEnemy = new FakeUnit(50, 50);
    // No BuffHolder, unlike the others, so it can be damaged but cannot take a buff.
    auto* building = new FakeLife(60, 60);
    enemy->setCamp(kCampEnemy);
    flyer->setCamp(kCampEnemy);
    flyer->flying = true;
    deadEnemy->setCamp(kCampEnemy);
    deadEnemy->markDead();
    building->setCamp(kCampEnemy);
    // Kept as plain numbers, since the owner's id is still used after the owner has been deleted.
    const int ownerId = owner->getId();
    const int friendId = friendUnit->getId();
    // Each rule changes one condition against a plain hit on an enemy. The null target shows that
    // canHit() itself answers false for it.
    struct Rule {
        const char* what;
        LifeObj* target;
        bool sameCamp, attackFly, expected;
    } rules[] = {
        {"enemy", enemy, false, false, true},
        {"friend", friendUnit, false, false, false},
        {"friend, same camp allowed", friendUnit, true, false, true},
        {"flyer", flyer, false, false, false},
        {"flyer, attack fly", flyer, false, true, true},
        {"dead enemy", deadEnemy, false, false, false},
        {"building", building, false, false, true},
        {"nothing", nullptr, false, false, false},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.what);
        SwordBullet bullet;
        bullet.setOwnerId(ownerId);
        bullet.setSameCamp(r.sameCamp);
        bullet.setAttackFly(r.attackFly);
        EXPECT_EQ(bullet.canHit(r.target), r.expected);
    }
    SwordBullet idle;
    EXPECT_FALSE(idle.canHitId(-1));
    // The id -1 names nobody; the call has to return without touching a target.
    idle.hit(-1);

    // A sword blow: the damage message comes from the owner; the bullet goes within the launch.
    WeaponLauncher sword(3);
    auto description = weaponNode(7, 7, 0.5f, "SwordBullet");
    ASSERT_TRUE(sword.loadTMD(description.get()));
    // Set after the load here, so the shot must take the owner from the weapon when it is fired.
    sword.setOwnerId(ownerId);
    sword.attack(enemy->getId());
    // No frame has run in between: the blow lands during attack() itself.
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(enemy->lastDamage, 7);
    EXPECT_EQ(enemy->lastAttacker, owner);
    EXPECT_TRUE(sword.isCoolingDown());
    sword.attack(friendId);
    EXPECT_EQ(friendUnit->hits, 0) << "the owner's camp is spared";

    // With the owner gone, its former camp may be hit.
    delete owner;
    // Not deleted here and not to be used after launch(), because a sword bullet removes itself
    // within it.
    SwordBullet* orphan = new SwordBullet();
    orphan->setOwnerId(ownerId);
    orphan->setTargetId(friendId);
    orphan->setDamage(3, 3);
    orphan->launch();
    // Without the owner there is no camp left to compare with, so the former ally is a valid
    // target, and the hit reports no attacker.
    EXPECT_EQ(friendUnit->hits, 1);
    EXPECT_EQ(friendUnit->lastAttacker, nullptr);

    // A buff ratio of 100 attaches the buff to units only, with the bullet's numbers.
    auto withBuff = swordNode();
    withBuff->setValue("buff_ratio", "100");
    withBuff->addChild(buffNode("3", "1").release());
    SwordBullet buffing;
    ASSERT_TRUE(buffing.loadTMD(withBuff.get()));
    buffing.setOwnerId(friendId);
    // The buff is later expected to carry this slot number, as well as the owner set above as its
    // caster.
    buffing.setSlotIndex(2);
    buffing.hit(enemy->getId());
    buffing.hit(building->getId());
    ASSERT_EQ(enemy->buffs.size(), 1u);
    EXPECT_EQ(enemy->buffs[0]->getName(), "CountingBuff");
    EXPECT_EQ(enemy->buffs[0]->getCasterId(), friendId);
    EXPECT_EQ(enemy->buffs[0]->getTargetId(), enemy->getId());
    EXPECT_EQ(enemy->buffs[0]->getWeaponSlotIndex(), 2);
    EXPECT_EQ(building->hits, 1) << "the building is damaged without a buff";

    // The list type is spelled out because the pointers are of two classes. The owner is missing
    // from it since it was deleted above; the enemy takes its buff along.
    for (LifeObj* object : std::initializer_list<LifeObj*>{friendUnit, enemy, flyer, deadEnemy, building}) {
        delete object;
    }
}

// Drives buffs by hand in steps of 0.125 s until they end, and compares the number of ticks and
// the time of the first one.
TEST_F(WeaponTest, BuffsTickAndEndOnTime) {
    // An update of 1 ticks in the first step and comes to 4 ticks in 3 s; -1 waits a full second
    // first and comes to 3. Leaving the key out acts like 1. A duration of 0 still gets a single
    // tick.
    struct Case {
        const char* duration;
        const char* update;
        size_t ticks;
        float firstTickAt;
    } cases[] = {{"3", "1", 4, 0.125f}, {"3", "-1", 3, 1.0f}, {"0", nullptr, 1, 0.125f}, {"3", nullptr, 4, 0.125f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "duration " << c.duration << " update " << (c.update ? c.update : "-"));
        auto description = buffNode(c.duration, c.update);
        std::unique_ptr<Buff> made(createBuffByName(description.get()));
        ASSERT_NE(made, nullptr);
        auto* buff = static_cast<CountingBuff*>(made.get());
        buff->start();
        EXPECT_EQ(buff->starts, 1);
        float now = 0.0f;
        float firstTick = -1.0f;
        int updates = 0;
        // The limit of 100 updates, or 12.5 s, ends the loop for a buff that never finishes. 3 s
        // take 24 updates, and 0.125 adds up without rounding.
        while (!buff->isEnded() && updates < 100) {
            now += 0.125f;
            buff->update(0.125f);
            ++updates;
            // Notes the time only once, after the first update that left a tick.
            if (firstTick < 0.0f && !buff->ticks.empty()) {
                firstTick = now;
            }
        }
        buff->stop();
        EXPECT_EQ(buff->ticks.size(), c.ticks);
        EXPECT_FLOAT_EQ(firstTick, c.firstTickAt);
        // By the time stop() returns the end must have been reported, and only once, even though
        // the buff had already run out.
        EXPECT_EQ(buff->ends, 1);
        const size_t ticks = buff->ticks.size();
        buff->update(0.1f);
        EXPECT_EQ(buff->ticks.size(), ticks) << "an ended buff does not tick";
    }

    // The factories: an unknown kind yields nothing and says nothing; a CD buff ticks every second.
    gktest::LogCapture log;
    auto unknown = buffNode("1", "1");
    // Only the type is changed, so the description is complete and the unknown name alone decides.
    unknown->setType("NoSuchBuff");
    EXPECT_EQ(createBuffByName(unknown.get()), nullptr);
    root.write("buff/slow.cfg", "<begin=Buff>\nname=CountingBuff\nduration=2\nreplace=true\n<end>\n");
    root.write("buff/other.cfg", "<begin=Buff>\nname=Elsewhere\nduration=2\nreplace=true\n<end>\n");
    EXPECT_EQ(createBuff("buff/other.cfg"), nullptr);
    // Covers both unknown kinds above, and has to come before the last case, which does log an
    // error.
    EXPECT_EQ(log.count("ERR"), 0u);
    std::unique_ptr<Buff> slow(createBuff("buff/slow.cfg"));
    ASSERT_NE(slow, nullptr);
    EXPECT_TRUE(slow->isReplace());
    // The file has no update key, and the interval comes out as one second.
    EXPECT_FLOAT_EQ(slow->getTickInterval(), 1.0f);
    root.write("buff/unnamed.cfg", "<begin=Buff>\nduration=2\n<end>\n");
    EXPECT_EQ(createBuff("buff/unnamed.cfg"), nullptr) << "the reader names an unnamed object, no kind has that name";
    GK::TMD::Node stripped;
    stripped.setType("CountingBuff");
    stripped.setValue("duration", "1");
    // The kind is known this time, so the missing key is an error and is logged, unlike the quiet
    // null for an unknown name.
    EXPECT_EQ(createBuffByName(&stripped), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "Can't found the value:[replace]"), 1u);
}

} // namespace
