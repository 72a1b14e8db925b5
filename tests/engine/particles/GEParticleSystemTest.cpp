/*
 * Tests the particle system's base class without drawing: emission and expiry, motion, changes
 * over a lifetime, variances and property-list loading. A probe subclass records the positions
 * handed to the drawing hook and counts the hook that ends an update. Systems are either
 * configured in code or loaded from a property list written to a temporary folder, and the fixture
 * usually keeps the reference that releases them. Most tests step time by hand in fixed slices, so
 * that counts and positions can be worked out from rate, life and elapsed time; one goes through
 * the scheduler instead.
 */
#include "particles/GEParticleSystem.h"

#include "ParticlePlists.h"
#include "TestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ge;
using namespace particletest;

namespace {

// A system that records where each living particle is drawn in every update.
class ProbeSystem : public GEParticleSystem {
public:
    // Positions pile up over successive updates, so a test clears this before the update it wants
    // to look at. They are in the system's own coordinates, already corrected for the position
    // type.
    std::vector<geVertex2F> drawn;
    // Counts updates that ran to their end; one that returns early because the system removed
    // itself is missing here.
    int postSteps = 0;

protected:
    void updateQuadWithParticle(tGEParticle*, const geVertex2F& position) override { drawn.push_back(position); }
    void postStep() override { ++postSteps; }
};

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed keeps the random variances the same on every run.
        std::srand(7);
        GEFileUtils::sharedFileUtils()->setResourceRoot(m_dir.path());
    }
    void TearDown() override {
        // The list holds the creator's reference to its systems, which is why a test may still
        // read one after its parent has dropped it. They are released before the director is
        // purged.
        for (GEParticleSystem* system : m_systems) {
            system->release();
        }
        GEDirector::sharedDirector()->purgeDirector();
    }

    // A system of `total` particles living `life` seconds, emitting total ÷ life per second for ever,
    // without variances, speed or gravity. The test owns it.
    ProbeSystem* makeSystem(unsigned int total, float life) {
        ProbeSystem* system = new ProbeSystem();
        // Listed before init, so the system is released even if a later check in the test stops it
        // early.
        m_systems.push_back(system);
        EXPECT_TRUE(system->initWithTotalParticles(total));
        system->setLife(life);
        // With this rate the system is just full in steady state: 10 particles of 1 s need 10 per
        // second. Later calls to setLife do not change the rate.
        system->setEmissionRate(static_cast<float>(total) / life);
        system->setDuration(kGEParticleDurationInfinity);
        system->setStartSize(10.0f);
        system->setEndSize(kGEParticleStartSizeEqualToEndSize);
        system->setStartColor({1.0f, 1.0f, 1.0f, 1.0f});
        system->setEndColor({1.0f, 1.0f, 1.0f, 1.0f});
        return system;
    }

    // A system loaded from a property list written with `entries`; null (and released) when loading fails.
    ProbeSystem* load(const PlistEntries& entries, const std::string& name = "effects/test.plist") {
        m_dir.write(name, plistText(entries));
        ProbeSystem* system = new ProbeSystem();
        // A failed system is released here and never enters the list, since TearDown would
        // otherwise release it a second time.
        if (!system->initWithFile(name.c_str())) {
            EXPECT_EQ(system->retainCount(), 1u) << "a failed init leaves only the creator's reference";
            system->release();
            return nullptr;
        }
        m_systems.push_back(system);
        return system;
    }

    testsupport::TempDir m_dir;
    std::vector<GEParticleSystem*> m_systems;
};

::testing::AssertionResult near(float actual, float expected, float tolerance = 1e-3f) {
    if (std::fabs(actual - expected) > tolerance) {
        return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Emission, duration and reset

TEST_F(ParticleSystemTest, EmitsTotalOverLifePerSecondAndNeverMoreThanTheTotal) {
    ProbeSystem* system = makeSystem(10, 1.0f);
    system->update(0.25f);
    EXPECT_EQ(system->getParticleCount(), 2u) << "0.25 s owed at 0.1 s per particle: two now, 0.05 s left";
    EXPECT_EQ(system->drawn.size(), 2u);
    EXPECT_EQ(system->postSteps, 1);
    // The remaining frames run to 10 s, ten lifetimes, so the limit is checked while particles
    // expire and are replaced.
    for (int frame = 1; frame < 40; ++frame) {
        system->update(0.25f);
        ASSERT_LE(system->getParticleCount(), 10u) << "frame " << frame;
    }

    // Particles that outlive the emission period fill the system up to its total and no further.
    ProbeSystem* longLived = makeSystem(10, 1.0f);
    // The rate stays at 10 per second while life grows to 5 s. In 4 s that would make 40
    // particles, four times the total.
    longLived->setLife(5.0f);
    for (int frame = 0; frame < 16; ++frame) { // 4 s: none expires yet
        longLived->update(0.25f);
        ASSERT_LE(longLived->getParticleCount(), 10u) << "frame " << frame;
    }
    EXPECT_EQ(longLived->getParticleCount(), 10u);
    EXPECT_TRUE(longLived->isFull());
    EXPECT_FALSE(longLived->addParticle());
}

TEST_F(ParticleSystemTest, DurationEndsEmissionWhileParticlesLiveOn) {
    // The rate is 100 ÷ 3, about 33 per second, so 2 s of emission give more than the 50 particles
    // asked for below.
    ProbeSystem* system = makeSystem(100, 3.0f);
    system->setDuration(2.0f);
    for (int frame = 0; frame < 9; ++frame) { // 2.25 s
        system->update(0.25f);
    }
    EXPECT_FALSE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 2.0f) << "stopping sets elapsed to the duration";
    const unsigned int alive = system->getParticleCount();
    EXPECT_GT(alive, 50u);

    // This brings the time to 2.5 s, still short of the 3 s life of the oldest particle, so an
    // unchanged count means that emission has stopped.
    system->update(0.25f);
    EXPECT_EQ(system->getParticleCount(), alive) << "no new particle, none old enough to expire yet";
    for (int frame = 0; frame < 12; ++frame) { // 3 s more: every particle outlived its 3 s
        system->update(0.25f);
    }
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_FALSE(system->isActive());
}

TEST_F(ParticleSystemTest, ResetExpiresEveryLivingParticleOnTheNextUpdateAndEmitsAgain) {
    ProbeSystem* system = makeSystem(20, 5.0f);
    // Replaces the rate of 20 ÷ 5 = 4 per second. One second then gives about 10 particles, and
    // the check for at least 9 leaves room for rounding in the emission counter.
    system->setEmissionRate(10.0f);
    for (int frame = 0; frame < 4; ++frame) {
        system->update(0.25f);
    }
    system->stopSystem();
    ASSERT_GE(system->getParticleCount(), 9u);

    // Reset ends the life of the old particles but leaves them in the count until the next update
    // removes them. They are not drawn on the way out, so one position is recorded below.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getElapsed(), 0.0f);
    system->drawn.clear();
    system->update(0.15f); // the stop cleared what was owed: one new particle
    EXPECT_EQ(system->getParticleCount(), 1u);
    EXPECT_EQ(system->drawn.size(), 1u);
}

TEST_F(ParticleSystemTest, AnInvisibleSystemEmitsButNeitherAgesNorMovesItsParticles) {
    // The rate is 10 ÷ 0.5 = 20 per second, or five particles per frame, so two frames fill the
    // system. If visible, those particles would expire well within the 2 s run.
    ProbeSystem* system = makeSystem(10, 0.5f);
    system->setVisible(false);
    for (int frame = 0; frame < 8; ++frame) {
        system->update(0.25f);
    }
    EXPECT_EQ(system->getParticleCount(), 10u) << "nothing expires while invisible";
    EXPECT_TRUE(system->drawn.empty());
    // The end-of-update hook still runs in each of the eight frames, although no particle is moved
    // or drawn.
    EXPECT_EQ(system->postSteps, 8);
    EXPECT_FLOAT_EQ(system->getParticles()[0].timeToLive, 0.5f);
}

TEST_F(ParticleSystemTest, AutoRemoveTakesTheSystemOutOfItsParentWhenTheLastParticleExpires) {
    GENode* parent = GENode::create();
    // The node from create is held only by the autorelease pool, so the test takes a reference of
    // its own and drops it at the end.
    parent->retain();
    // Life is 0.6 s and a frame 0.25 s, so the two particles have 0.35 s left, then 0.1 s, and
    // expire in the third update.
    ProbeSystem* system = makeSystem(4, 0.6f);
    system->setEmissionRate(10.0f);
    parent->addChild(system);
    system->setAutoRemoveOnFinish(true);
    system->setDuration(0.2f);
    system->update(0.25f); // emits two, then the duration is over
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    system->update(0.25f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(system->getParticleCount(), 2u);

    system->drawn.clear();
    // Both particles expire here and the last one triggers the removal. The fixture's reference
    // keeps the system alive for the checks that follow.
    system->update(0.25f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(system->postSteps, 2) << "the update ends at once after the removal";

    // A system that never had a particle is not removed.
    ProbeSystem* idle = makeSystem(4, 0.5f);
    // Removal is tied to the last particle expiring, not to the count being zero; otherwise a
    // system waiting to emit would vanish on its first update.
    idle->setEmissionRate(0.0f);
    parent->addChild(idle);
    idle->setAutoRemoveOnFinish(true);
    idle->update(0.25f);
    EXPECT_EQ(idle->getParent(), parent);
    parent->release();
}

TEST_F(ParticleSystemTest, RemovingItselfInsideTheSchedulersUpdateLeavesNoDanglingSystem) {
    GENode* parent = GENode::create();
    parent->retain();
    parent->onEnter(); // running: the system's scheduled update runs unpaused
    // Made without makeSystem on purpose: a reference in the fixture's list would keep the system
    // alive and hide a use after it is freed.
    GEParticleSystem* system = new GEParticleSystem();
    ASSERT_TRUE(system->initWithTotalParticles(2));
    // A particle is due every 0.05 s, so the first 0.06 s frame emits one and passes the duration.
    // That particle has 0.04 s left and expires in the second frame; the loop allows five.
    system->setLife(0.1f);
    system->setEmissionRate(20.0f);
    system->setDuration(0.05f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    system->release(); // the parent and the scheduler hold it now

    GEScheduler* scheduler = GEDirector::sharedDirector()->getScheduler();
    for (int frame = 0; frame < 5 && parent->getChildrenCount() > 0; ++frame) {
        scheduler->update(0.06f);
    }
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // A scheduler entry left behind would be called here, after its system is gone.
    scheduler->update(0.06f); // the freed system is no longer called
    parent->onExit();
    parent->release();
}

// ---------------------------------------------------------------------------------------------
// Motion

TEST_F(ParticleSystemTest, PositionTypesDecideWhetherTheEmitterOrItsParentCarryParticles) {
    struct Case {
        tGEPositionType type;
        const char* name;
        GEPoint worldAfterMoves; // where the particle emitted at (110, 70) is drawn afterwards
    };
    // Emitter and parent add up to (110, 70) at emission. The emitter then moves 5 to the right
    // and the parent 7 up: a free particle follows neither, a relative one only the parent, a
    // grouped one both.
    const std::vector<Case> cases = {
        {kGEPositionTypeFree, "free", GEPoint(110, 70)},
        {kGEPositionTypeRelative, "relative", GEPoint(110, 77)},
        {kGEPositionTypeGrouped, "grouped", GEPoint(115, 77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GENode* parent = GENode::create();
        parent->setPosition(10, 20);
        ProbeSystem* system = makeSystem(1, 10.0f);
        system->setPositionType(c.type);
        system->setPosition(100, 50);
        parent->addChild(system);
        ASSERT_TRUE(system->addParticle());

        system->setPosition(105, 50);
        parent->setPosition(10, 27);
        system->drawn.clear();
        // Zero seconds emit nothing and move nothing, so the one recorded position shows the
        // correction for the two moves alone.
        system->update(0.0f);
        ASSERT_EQ(system->drawn.size(), 1u);
        // The system now sits at (115, 77). A free particle must be drawn at (-5, -7) in its
        // coordinates to stay at (110, 70), a relative one at (-5, 0), a grouped one at (0, 0).
        const GEPoint world = system->convertToWorldSpace(GEPoint(system->drawn[0].x, system->drawn[0].y));
        EXPECT_TRUE(near(world.x, c.worldAfterMoves.x));
        EXPECT_TRUE(near(world.y, c.worldAfterMoves.y));
        // Detaches the system from this case's parent; the fixture still holds it until TearDown.
        parent->removeChild(system, true);
    }
}

TEST_F(ParticleSystemTest, GravityModeMovesByDirectionAndAccelerations) {
    ProbeSystem* system = makeSystem(2, 10.0f);
    system->setAngle(0.0f);
    system->setSpeed(10.0f);
    system->setGravity(GEPoint(0.0f, -20.0f));
    system->setRadialAccel(4.0f);
    system->setTangentialAccel(6.0f);
    ASSERT_TRUE(system->addParticle());
    system->update(0.5f); // emits nothing more: 0.5 s at 0.2 particles per second is not yet owed
    ASSERT_EQ(system->getParticleCount(), 1u);
    // At the origin the particle has no direction to be pushed along: gravity alone acts.
    const tGEParticle& p = system->getParticles()[0];
    // Velocity is updated before position: y gets -20 × 0.5 = -10, and the particle then moves by
    // the new velocity, -10 × 0.5 = -5. Moving first would leave y at 0.
    EXPECT_TRUE(near(p.dir.x, 10.0f));
    EXPECT_TRUE(near(p.dir.y, -10.0f));
    EXPECT_TRUE(near(p.pos.x, 5.0f));
    EXPECT_TRUE(near(p.pos.y, -5.0f));

    // Away from the origin: radial along the position, tangential a quarter turn counter-clockwise.
    system->update(0.5f);
    // The particle is at (5, -5), so its unit direction is (n, -n) with n about 0.707. A quarter
    // turn counter-clockwise makes that (n, n) for the tangential part, giving ax of about 7.07
    // and ay of about -18.59.
    const float n = std::sqrt(0.5f);
    const float ax = n * 4.0f - (-n) * 6.0f;
    const float ay = -n * 4.0f + n * 6.0f - 20.0f;
    EXPECT_TRUE(near(p.dir.x, 10.0f + ax * 0.5f));
    EXPECT_TRUE(near(p.dir.y, -10.0f + ay * 0.5f));
    // p refers to the particle's slot in the array, so p.dir already holds the new velocity, the
    // one the position step uses.
    EXPECT_TRUE(near(p.pos.x, 5.0f + p.dir.x * 0.5f));
    EXPECT_TRUE(near(p.pos.y, -5.0f + p.dir.y * 0.5f));
}

TEST_F(ParticleSystemTest, SizesRadiiColoursAndSpinsChangeOverTheLifetime) {
    ProbeSystem* system = makeSystem(4, 2.0f);
    system->setEmitterMode(kGEParticleModeRadius);
    system->setAngle(90.0f);
    system->setStartRadius(50.0f);
    system->setEndRadius(kGEParticleStartRadiusEqualToEndRadius);
    system->setRotatePerSecond(90.0f);
    system->setStartSpin(0.0f);
    system->setEndSpin(180.0f);
    system->setStartColor({1.0f, 0.0f, 0.5f, 1.0f});
    system->setEndColor({0.0f, 1.0f, 0.5f, 0.0f});
    ASSERT_TRUE(system->addParticle());
    // Keeps the update from emitting, so the particle added by hand is the only one.
    system->setEmissionRate(0.0f);
    // One second is half of the 2 s life, so spin and colours should be halfway between start and
    // end.
    system->update(1.0f);

    const tGEParticle& p = system->getParticles()[0];
    EXPECT_FLOAT_EQ(p.size, 10.0f) << "end size -1 keeps the start size";
    EXPECT_FLOAT_EQ(p.radius, 50.0f) << "end radius -1 keeps the radius";
    EXPECT_TRUE(near(p.angle, 3.1415926f)) << "90 degrees plus 90 per second";
    // The angle has reached 180 degrees, whose cosine is -1, yet x is +50: the position is taken
    // with a minus sign, as -cos(angle) × radius.
    EXPECT_TRUE(near(p.pos.x, 50.0f));
    EXPECT_TRUE(near(p.pos.y, 0.0f));
    EXPECT_TRUE(near(p.rotation, 90.0f));
    EXPECT_TRUE(near(p.color.r, 0.5f));
    EXPECT_TRUE(near(p.color.g, 0.5f));
    EXPECT_TRUE(near(p.color.a, 0.5f));

    // Changes per second are fixed when a particle is emitted, so the new end values need a new
    // particle; the old one is cleared out first.
    system->setEndSize(0.0f);
    system->setEndRadius(10.0f);
    system->setEmissionRate(1.0f);
    system->resetSystem();
    system->update(0.0f); // the old particle expires
    ASSERT_TRUE(system->addParticle());
    system->update(1.5f);
    const tGEParticle& q = system->getParticles()[0];
    // After 1.5 s of 2 s, size has gone from 10 towards 0 by 7.5, leaving 2.5. The radius loses
    // (50 - 10) ÷ 2 = 20 per second, so 50 - 30 = 20.
    EXPECT_TRUE(near(q.size, 2.5f));
    EXPECT_TRUE(near(q.radius, 20.0f));
}

TEST_F(ParticleSystemTest, VariancesStayWithinTheirRange) {
    // The largest total leaves room for the 2000 particles added below. No update runs, so the
    // values read are those set at emission.
    ProbeSystem* system = makeSystem(kGEParticleMaxTotal, 1.0f);
    system->setLifeVar(0.5f);
    system->setPosVar(GEPoint(10.0f, 20.0f));
    system->setStartColor({0.5f, 0.5f, 0.5f, 0.5f});
    // Start 0.5 with variance 1 spans -0.5 to 1.5 before clamping, so many samples would break the
    // colour checks if they were not clamped.
    system->setStartColorVar({1.0f, 1.0f, 1.0f, 1.0f});
    bool sawLow = false;
    bool sawHigh = false;
    for (unsigned int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(system->addParticle());
        const tGEParticle& p = system->getParticles()[i];
        ASSERT_GE(p.timeToLive, 0.5f);
        ASSERT_LT(p.timeToLive, 1.5f);
        ASSERT_LE(std::fabs(p.pos.x), 10.0f);
        ASSERT_LE(std::fabs(p.pos.y), 20.0f);
        ASSERT_GE(p.color.r, 0.0f);
        ASSERT_LE(p.color.r, 1.0f) << "colours are clamped to 0..1";
        // Positions spread over -10 to 10, so about one sample in twenty falls below -9 and as
        // many above 9. In 2000 samples, missing either end would mean that the random range is
        // too narrow.
        sawLow = sawLow || p.pos.x < -9.0f;
        sawHigh = sawHigh || p.pos.x > 9.0f;
    }
    EXPECT_TRUE(sawLow && sawHigh) << "the random value spans -1 .. 1";
}

// ---------------------------------------------------------------------------------------------
// The property-list format

TEST_F(ParticleSystemTest, GravityPropertyListSetsEverySetting) {
    // Base values differ from their variances throughout, so a loader that mixed up the two keys
    // of a pair would be caught.
    ProbeSystem* system = load(gravityEntries());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getPlistFile(), m_dir.path() + "effects/test.plist");
    EXPECT_EQ(system->getTotalParticles(), 50u);
    EXPECT_EQ(system->getEmitterMode(), kGEParticleModeGravity);
    EXPECT_EQ(system->getAngle(), 90.0f);
    EXPECT_EQ(system->getAngleVar(), 10.0f);
    EXPECT_EQ(system->getDuration(), kGEParticleDurationInfinity);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_FALSE(system->isOpacityModifyRGB());
    const geColor4F& start = system->getStartColor();
    EXPECT_EQ(start.r, 1.0f);
    EXPECT_EQ(start.g, 0.5f);
    EXPECT_EQ(start.b, 0.25f);
    EXPECT_EQ(start.a, 0.75f);
    EXPECT_EQ(system->getStartColorVar().a, 0.4f);
    EXPECT_EQ(system->getEndColor().g, 0.125f);
    EXPECT_EQ(system->getEndColorVar().b, 0.03f);
    EXPECT_EQ(system->getStartSize(), 32.0f);
    EXPECT_EQ(system->getStartSizeVar(), 4.0f);
    EXPECT_EQ(system->getEndSize(), kGEParticleStartSizeEqualToEndSize);
    EXPECT_EQ(system->getEndSizeVar(), 2.0f);
    // The node takes the position from the list and the source stays at the origin; applying it to
    // both would shift the particles twice.
    EXPECT_TRUE(system->getPosition().equals(GEPoint(160, 240))) << "the source position places the node";
    EXPECT_TRUE(system->getSourcePosition().equals(GEPoint(0, 0)));
    EXPECT_TRUE(system->getPosVar().equals(GEPoint(7, 9)));
    EXPECT_EQ(system->getStartSpin(), 15.0f);
    EXPECT_EQ(system->getStartSpinVar(), 5.0f);
    EXPECT_EQ(system->getEndSpin(), 180.0f);
    EXPECT_EQ(system->getEndSpinVar(), 20.0f);
    EXPECT_TRUE(system->getGravity().equals(GEPoint(3, -98)));
    EXPECT_EQ(system->getSpeed(), 120.0f);
    EXPECT_EQ(system->getSpeedVar(), 30.0f);
    EXPECT_EQ(system->getRadialAccel(), -11.0f);
    EXPECT_EQ(system->getRadialAccelVar(), 2.0f);
    EXPECT_EQ(system->getTangentialAccel(), 13.0f);
    EXPECT_EQ(system->getTangentialAccelVar(), 3.0f);
    EXPECT_EQ(system->getLife(), 2.5f);
    EXPECT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_EQ(system->getEmissionRate(), 20.0f) << "50 particles over 2.5 s";
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleSystemTest, RadiusPropertyListReadsOnlyItsOwnModeKeys) {
    // The end radius comes from minRadius, set to 25 here so that it differs from the default
    // entries; its variance is expected to be 0.
    ProbeSystem* system = load(with(radiusEntries(), "minRadius", "real", "25"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), kGEParticleModeRadius);
    EXPECT_EQ(system->getStartRadius(), 100.0f);
    EXPECT_EQ(system->getStartRadiusVar(), 10.0f);
    EXPECT_EQ(system->getEndRadius(), 25.0f);
    EXPECT_EQ(system->getEndRadiusVar(), 0.0f);
    EXPECT_EQ(system->getRotatePerSecond(), 45.0f);
    EXPECT_EQ(system->getRotatePerSecondVar(), 5.0f);
    EXPECT_TRUE(system->getGravity().equals(GEPoint(0, 0))) << "gravity keys are not read in radius mode";
    EXPECT_EQ(system->getSpeed(), 0.0f);
    EXPECT_EQ(system->getEmissionRate(), 10.0f);

    // A missing key reads as 0; a life of 0 makes the rate infinite: the first frame fills the system.
    // (Invisible, so that the short-lived particles are counted before they age.)
    ProbeSystem* instant = load(without(radiusEntries(), "particleLifespan"), "effects/instant.plist");
    ASSERT_NE(instant, nullptr);
    instant->setVisible(false);
    // Even 0.01 s is enough to fill the system to its 40 particles, because at an infinite rate
    // the time owed per particle is zero and the total alone ends the emission.
    instant->update(0.01f);
    EXPECT_EQ(instant->getParticleCount(), 40u);
}

TEST_F(ParticleSystemTest, BadPropertyListsFailCleanlyWithAReason) {
    struct Case {
        const char* name;
        PlistEntries entries;
        const char* logged;
    };
    // The embedded-data cases fail one stage further each time: Base64 decoding, inflating, then
    // reading the image. The last one is properly packed text, so the first two stages succeed.
    const std::vector<Case> cases = {
        {"emitter type 2", with(gravityEntries(), "emitterType", "integer", "2"), "unknown \"emitterType\" 2"},
        {"negative maxParticles", with(gravityEntries(), "maxParticles", "integer", "-5"),
         "\"maxParticles\" -5 cannot be allocated"},
        {"embedded data that is not Base64", with(gravityEntries(), "textureImageData", "string", "="), "not Base64"},
        {"embedded data that does not inflate", with(gravityEntries(), "textureImageData", "string", "bm90IHpsaWI="),
         "does not inflate"},
        {"embedded data that is no image",
         with(gravityEntries(), "textureImageData", "string", embeddedImageData("not an image", false)),
         "is not an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // load also checks that the failed init left a single reference, so a leak on any of these
        // paths shows up as well.
        EXPECT_EQ(load(c.entries), nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }

    // The keys before the emitter type were applied when it failed.
    m_dir.write("effects/type2.plist", plistText(with(gravityEntries(), "emitterType", "integer", "2")));
    // load would release the failed system and return null, so this one is created by hand to read
    // the settings that were applied.
    GEParticleSystem* system = new GEParticleSystem();
    EXPECT_FALSE(system->initWithFile("effects/type2.plist"));
    EXPECT_EQ(system->getAngle(), 90.0f);
    EXPECT_EQ(system->getEndSpin(), 180.0f);
    EXPECT_EQ(system->retainCount(), 1u);
    system->release();

    // A property list that cannot be read is no system at all.
    testing::internal::CaptureStdout();
    // A list without entries is treated like a file that cannot be read, not as a system with
    // zeros in its settings.
    EXPECT_EQ(load({}, "effects/empty.plist"), nullptr);
    GEParticleSystem* missing = new GEParticleSystem();
    EXPECT_FALSE(missing->initWithFile("effects/absent.plist"));
    missing->release();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot read the particle property list"), std::string::npos);
}

TEST_F(ParticleSystemTest, HugeParticleCountsAreCappedAtWhatOneIndexBufferAddresses) {
    testing::internal::CaptureStdout();
    // Two thousand million still fits a signed 32-bit integer, so the cap is what is tested and
    // not an overflow while reading the number.
    ProbeSystem* system = load(with(gravityEntries(), "maxParticles", "integer", "2000000000"));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), kGEParticleMaxTotal);
    EXPECT_NE(log.find("2000000000 particles are more than 16384"), std::string::npos) << log;

    // Here the total cannot grow past what was allocated.
    system->setTotalParticles(kGEParticleMaxTotal + 1);
    EXPECT_EQ(system->getTotalParticles(), kGEParticleMaxTotal);
    // Lowering the total needs no new memory and is accepted as given.
    system->setTotalParticles(3);
    EXPECT_EQ(system->getTotalParticles(), 3u);
}
