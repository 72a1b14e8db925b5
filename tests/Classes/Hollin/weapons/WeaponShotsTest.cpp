// Shots made from what a weapon loaded: a weapon reads its bullets' and buffs' descriptions when it
// loads and no shot reads one again; every shot still carries the described values, an arrow sheet is
// cut once, and a whole seeded battle reads descriptions only while its units are placed.
#include "weapons/Arrow.h"
#include "battle/FieldIndex.h"
#include "units/Buff.h"
#include "weapons/Bullet.h"
#include "weapons/MagicBallBullet.h"
#include "weapons/SwordBullet.h"
#include "weapons/WeaponLauncher.h"

#include "BattleHarness.h"
#include "BulletTestSupport.h"
#include "DynamicCastCount.h"
#include "ReadEveryShot.h"
#include "SeededBattle.h"
#include "SeededBattleFixture.h"
#include "app/GameSettings.h"
#include "world/GameObj.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEScheduler.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using weapontest::makeNode;
using weapontest::Values;

// 2 rows of 2 flight and 1 shake frames, 8 x 8 each.
std::string shotSheet() {
    // 24 is three frames of 8 across and 16 is two rows of 8, at four bytes a pixel, or 1536
    // bytes. The numbers must agree with kArrowKeys.
    return imagefixtures::encodeRgbaPng(24, 16, std::vector<uint8_t>(24 * 16 * 4, 200));
}

// A bullet node of `kind` with `values` after the base keys, handing out a god buff of 4 s when
// `ratio` is above 0.
std::unique_ptr<GK::TMD::Node> shotNode(const char* kind, const Values& values, int ratio) {
    auto bullet = makeNode(kind, "shot", {{"buff_ratio", std::to_string(ratio)}, {"multi_hurt", "false"}});
    // Set after the base keys, so a case can add keys of its own kind to them.
    for (const auto& value : values) {
        bullet->setValue(value.first, value.second);
    }
    // Without the child the weapon has one description to load instead of two, which the load
    // counts below tell apart.
    if (ratio > 0) {
        bullet->addChild(
            makeNode("GodBuff", "god", {{"duration", "4"}, {"replace", "true"}, {"effect_target", ""}, {"effect", ""}})
                .release());
    }
    return bullet;
}

// Describes the sheet that shotSheet() draws; a change to the frame size, the directions or the
// frame counts has to be made in both.
const Values kArrowKeys = {{"image", "shots/sheet.png"}, {"frame_width", "8"}, {"frame_height", "8"},
                           {"directions", "2"},          {"fly_frames", "2"},  {"shake_frames", "1"},
                           {"shake_duration", "0.2"},    {"speed", "400"},     {"hit_radio", "100"}};

class WeaponShotsTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        // The sheet must be on disk before a launcher loads, because loading a bow bullet cuts it.
        root.write("shots/sheet.png", shotSheet());
    }
    // A launcher of 6 damage whose one bullet is `bullet`, owned by `ownerId`.
    static std::unique_ptr<WeaponLauncher> launcher(std::unique_ptr<GK::TMD::Node> bullet, int ownerId) {
        // Least and greatest damage are both 6, so a hit has one possible value and the tests can
        // compare it exactly.
        auto weapon = weapontest::weaponNode(6, 6, 0.0f, nullptr);
        weapon->addChild(bullet.release());
        // The slot index 1 is what the buffs are later expected to report.
        auto made = std::make_unique<WeaponLauncher>(1);
        made->setOwnerId(ownerId);
        // A failed load gives null, which the callers assert on. The move must be written out
        // because a variable inside a conditional expression is not moved by itself.
        return made->loadTMD(weapon.get()) ? std::move(made) : nullptr;
    }
};

// Runs each kind through one load and five shots, and reads the description counter around both.
// The load must raise it by the bullet and its buff; the shots must leave it alone and still
// deliver the described damage and buffs.
TEST_F(WeaponShotsTest, ShotsAndTheirBuffsCopyWhatTheWeaponLoaded) {
    struct Case {
        const char* kind;
        Values values;
        int ratio;
        int loadsAtLoad; // the bullet, and its buff when it has one
        int buffsPerShot;
    } cases[] = {
        {"SwordBullet", {}, 100, 2, 1},
        {"SwordBullet", {}, 0, 1, 0},
        {"BowBullet", kArrowKeys, 100, 2, 1},
        {"SINGLETON_BUFF_Bullet", {{"target_is_me", "false"}}, 100, 2, 1},
        {"AOE_BUFF_Bullet", {{"vision", "masks/7.png"}, {"same_camp", "false"}, {"exclude_me", "true"}}, 100, 2, 1},
    };
    const int shots = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " with buff ratio " << c.ratio);
        bullettest::Unit* owner = place(100, 100, kCampPlayer);
        bullettest::Unit* target = place(160, 100, kCampEnemy);
        // The counter keeps running across the cases, so only differences between two readings
        // mean anything.
        const int before = weaponDescriptionLoads();
        std::unique_ptr<WeaponLauncher> weapon = launcher(shotNode(c.kind, c.values, c.ratio), owner->getId());
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weaponDescriptionLoads() - before, c.loadsAtLoad);
        const int loaded = weaponDescriptionLoads();
        for (int shot = 0; shot < shots; ++shot) {
            // All five shots leave before a frame runs, so bullets made from the same loaded one
            // are in use together.
            ASSERT_TRUE(weapon->fire(target->getId()));
        }
        runFor(1.0);
        EXPECT_EQ(weaponDescriptionLoads(), loaded) << "no shot read a description";
        // The two kinds with BUFF in their name hand out buffs and deal no damage, so zero hits
        // are expected of them.
        const bool damages = std::string(c.kind).find("BUFF") == std::string::npos;
        EXPECT_EQ(target->hits, damages ? shots : 0);
        if (damages) {
            EXPECT_EQ(target->lastDamage, 6) << "the weapon's numbers";
        }
        // Five buffs for a ratio of 100 and none for 0; in the second case the loop below has
        // nothing to go through.
        ASSERT_EQ(target->buffsGiven, shots * c.buffsPerShot);
        for (const std::unique_ptr<Buff>& buff : target->buffs) {
            EXPECT_EQ(buff->getName(), "GodBuff");
            EXPECT_FLOAT_EQ(buff->getDuration(), 4.0f);
            EXPECT_TRUE(buff->isReplace());
            EXPECT_EQ(buff->getCasterId(), owner->getId());
            EXPECT_EQ(buff->getWeaponSlotIndex(), 1);
        }
        // The next case puts its own pair on the same two points. A target left behind would be
        // another enemy in sight of the AOE kind.
        field->removeObject(owner, true, true);
        field->removeObject(target, true, true);
    }
}

TEST_F(WeaponShotsTest, AnArrowSheetIsCutOnceWhenTheWeaponLoads) {
    bullettest::Unit* owner = place(100, 100, kCampPlayer);
    bullettest::Unit* target = place(100, 200, kCampEnemy);
    std::unique_ptr<WeaponLauncher> bow = launcher(shotNode("BowBullet", kArrowKeys, 0), owner->getId());
    ASSERT_NE(bow, nullptr);
    // The load entered the cut in the animation cache; stand-ins replace it there now, so a shot that
    // cut the sheet again (or looked its rows up by name) would show.
    ge::GEAnimationCache* cache = ge::GEAnimationCache::sharedAnimationCache();
    const std::string loadedName = Arrow::animationName("shots/sheet.png", "fly", 0);
    ASSERT_NE(cache->animationByName(loadedName), nullptr) << "the load cut the sheet";
    // An animation without frames, told apart from a real cut by its address.
    ge::GEAnimation* standIn = ge::GEAnimation::create(ge::GEArray::create(), 1.0f, 1);
    // Two rows with two kinds each make four entries, and all four are replaced.
    for (int row = 0; row < 2; ++row) {
        for (const char* kind : {"fly", "delay"}) {
            cache->addAnimation(standIn, Arrow::animationName("shots/sheet.png", kind, row));
        }
    }
    for (int shot = 0; shot < 3; ++shot) {
        ASSERT_TRUE(bow->fire(target->getId()));
    }
    runFor(1.0);
    EXPECT_EQ(target->hits, 3) << "the arrows flew on the cut the weapon holds";
    for (int row = 0; row < 2; ++row) {
        for (const char* kind : {"fly", "delay"}) {
            // A shot that cut the sheet again would have put its own animation under this name,
            // and the pointers would differ.
            EXPECT_EQ(cache->animationByName(Arrow::animationName("shots/sheet.png", kind, row)), standIn)
                << kind << " " << row << ": no shot cut the sheet";
        }
    }
}

TEST_F(WeaponShotsTest, ACopyTakesOnlyABulletOfItsOwnKind) {
    auto sword = shotNode("SwordBullet", {}, 0);
    auto bow = shotNode("BowBullet", kArrowKeys, 0);
    SwordBullet loadedSword;
    ASSERT_TRUE(loadedSword.loadTMD(sword.get()));
    // find() gives the maker of the kind, which is called at once; the bullet it makes belongs to
    // the unique_ptr.
    std::unique_ptr<Bullet> loadedBow(bulletKinds().find("BowBullet")());
    ASSERT_TRUE(loadedBow->loadTMD(bow.get()));
    // Only a bow bullet copied into a bow bullet is accepted. MultiBowBullet refuses that same
    // source, so a similar kind is not enough.
    struct Case {
        const char* kind;
        const Bullet* from;
        bool copies;
    } cases[] = {{"BowBullet", loadedBow.get(), true},
                 {"BowBullet", &loadedSword, false},
                 {"MultiBowBullet", loadedBow.get(), false},
                 {"MagicBallBullet", &loadedSword, false},
                 {"LightningBullet", &loadedSword, false},
                 {"SeekerArrowBullet", &loadedSword, false},
                 {"IntervalMagicBallBullet", &loadedSword, false},
                 {"SINGLETON_BUFF_Bullet", &loadedSword, false},
                 {"AOE_BUFF_Bullet", &loadedSword, false},
                 {"SummonBullet", &loadedSword, false},
                 {"ReliveBullet", &loadedSword, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts from a fresh bullet, so an earlier copy cannot influence the answer.
        std::unique_ptr<Bullet> copy(bulletKinds().find(c.kind)());
        EXPECT_EQ(copy->copyLoaded(*c.from), c.copies);
    }
}

// The seeded battle of the harness, its units placed when it starts and fighting for a minute.
class SeededShotsTest : public battletest::SeededBattleFixture {
protected:
    static constexpr int kUnits = 120;
    // 60 seconds of 30 frames make 1800 steps, in line with the 1/30 s passed to the scheduler.
    static constexpr int kFrames = 60 * 30;

    // What one run leaves behind for comparison: a checksum for each frame, and the counts of
    // loads, cast searches and fallen units.
    struct Outcome {
        std::vector<uint64_t> checksums;
        int loadsToPlace = 0;
        int loadsInBattle = 0;
        long castSearchesInBattle = 0;
        int fallen = 0;
    };
    // Plays one battle from the seed to the last frame. Both runs go through here, so they differ
    // only in the bullet kinds registered at the time.
    Outcome play() {
        Outcome outcome;
        // Seeded before the field starts and the units are placed, so both runs draw the same
        // numbers from the beginning.
        seededbattle::Random::seed(20261215u);
        battletest::HeldBattlefield field;
        field->start();
        seededbattle::Roster roster;
        EXPECT_TRUE(roster.load());
        // Read before the first unit is placed and handed to each checksum as the id at which this
        // run starts.
        const int firstId = GameObjManager::getInstance()->peekNextId();
        const int before = weaponDescriptionLoads();
        EXPECT_TRUE(roster.deploy(field.get(), kUnits));
        // Splits the count in two: loads up to here belong to placing the units, later ones to the
        // battle.
        const int placed = weaponDescriptionLoads();
        outcome.loadsToPlace = placed - before;
        for (int frame = 0; frame < kFrames; ++frame) {
            // Taken right around the scheduler step, so searches made by the checksum or by the
            // count of the fallen are left out.
            const long searches = testsupport::dynamicCastSearches();
            director->getScheduler()->update(1.0f / 30.0f);
            outcome.castSearchesInBattle += testsupport::dynamicCastSearches() - searches;
            outcome.checksums.push_back(seededbattle::checksum(*field.get(), firstId));
        }
        outcome.loadsInBattle = weaponDescriptionLoads() - placed;
        // Starts from all 120 and takes one off for each living unit found. Units already removed
        // from the field therefore count as fallen: 95 living give 25.
        outcome.fallen = kUnits;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            outcome.fallen -= unit != nullptr && !unit->isDead() ? 1 : 0;
        }
        return outcome;
    }
};

TEST_F(SeededShotsTest, AMinuteOfBattleReadsNoDescriptionAndFightsAsShotsReadEachTimeDid) {
    const Outcome copied = play();
    EXPECT_GE(copied.loadsToPlace, kUnits) << "every unit's weapon read its bullets";
    EXPECT_EQ(copied.loadsInBattle, 0) << "shots read no description";
    EXPECT_GE(copied.fallen, 20) << "the camps fought: swords and arrows were fired all along";
    EXPECT_EQ(copied.castSearchesInBattle, 0) << "no step searched the class tree: shots, arrows, fades";

    Outcome read;
    {
        // Must live through the whole of play(), so that the comparison battle is fought with
        // these kinds from the first unit placed.
        readeveryshot::ReadEveryShotKinds slow;
        read = play();
    }
    // The zeros above mean something only if the counters do move; here the same battle has to
    // raise them.
    EXPECT_GT(read.loadsInBattle, 100) << "the comparison read a description for every shot";
    EXPECT_GT(read.castSearchesInBattle, 100) << "the count sees the casts of the comparison's copies";
    // The loop indexes both lists by one frame number, so their lengths must agree first.
    ASSERT_EQ(read.checksums.size(), copied.checksums.size());
    for (size_t frame = 0; frame < copied.checksums.size(); ++frame) {
        // Stops at the first frame that differs, since that is where the cause lies; later frames
        // only carry the difference on.
        ASSERT_EQ(copied.checksums[frame], read.checksums[frame]) << "the battles part at frame " << frame;
    }
}

} // namespace
