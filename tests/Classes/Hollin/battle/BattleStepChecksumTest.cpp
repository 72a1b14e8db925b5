// The battle step, frame by frame, against checksums recorded from seeded battles: the 200-unit
// battle without arrows and the battle-step bench's battles of 125, 250 and 500 units with their
// arrows, each with indexed searches and with plain scans. Every frame's checksum (ids, position bits,
// lives and deaths) is chained into a digest taken every 30 frames, so that any change to what a frame
// does shows at the first checkpoint after it; making the step cheaper must leave every value as it is.
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"

#include "DirectorFixture.h"
#include "BattleHarness.h"
#include "SeededBattle.h"
#include "SeededBattleFixture.h"
#include "app/GameSettings.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCheckpointFrames = 30;
constexpr double kArrows = seededbattle::ArrowBattle::kArrowsPerUnit;

// One seeded battle and its recorded digests, which its indexed searches and its plain scans must both
// give.
struct ChecksumCase {
    int units;
    double arrowsPerUnit;
    bool warmUp; // the bench's 60 warm-up steps before the recorded frames
    int frames;
    std::vector<uint64_t> digests; // one per checkpoint
};

// FNV-1a step of the chain: the digest so far and one frame's checksum.
uint64_t chainChecksum(uint64_t digest, uint64_t frame) {
    for (int i = 0; i < 8; ++i) {
        digest = (digest ^ ((frame >> (8 * i)) & 0xffu)) * 1099511628211ull;
    }
    return digest;
}

std::string listedDigests(const std::vector<uint64_t>& digests) {
    std::string out;
    char word[32];
    for (uint64_t digest : digests) {
        std::snprintf(word, sizeof(word), "0x%016" PRIx64 "ull, ", digest);
        out += word;
    }
    return out;
}

class BattleStepChecksumTest : public battletest::SeededBattleFixture {
protected:
    // The digests at every checkpoint of the case's battle, with indexed searches or plain scans.
    std::vector<uint64_t> play(const ChecksumCase& c, bool indexed) {
        FieldIndex::setIndexedSearches(indexed);
        seededbattle::Random::seed(20261214u);
        std::vector<uint64_t> digests;
        seededbattle::ArrowBattle battle(c.units, c.arrowsPerUnit);
        EXPECT_TRUE(battle.isReady());
        if (!battle.isReady()) {
            return digests;
        }
        if (c.warmUp) {
            battle.warmUp();
        }
        uint64_t digest = 1469598103934665603ull;
        for (int frame = 1; frame <= c.frames; ++frame) {
            battle.step();
            digest = chainChecksum(digest, battle.checksum());
            if (frame % kCheckpointFrames == 0) {
                digests.push_back(digest);
            }
        }
        return digests;
    }

    // The case's digests, with indexed searches and with plain scans, against the recorded ones; a
    // failure prints the run's, to record anew only when a change of the battle's rules is meant.
    void expectRecorded(const ChecksumCase& c) {
        for (bool indexed : {true, false}) {
            SCOPED_TRACE(indexed ? "indexed" : "plain");
            const std::vector<uint64_t> digests = play(c, indexed);
            ASSERT_EQ(digests.size(), static_cast<size_t>(c.frames / kCheckpointFrames)) << listedDigests(digests);
            ASSERT_EQ(c.digests.size(), digests.size()) << "this run: " << listedDigests(digests);
            for (size_t i = 0; i < digests.size(); ++i) {
                ASSERT_EQ(digests[i], c.digests[i]) << "first different at frame " << (i + 1) * kCheckpointFrames
                                                    << "; this run: " << listedDigests(digests);
            }
        }
    }
};

// The 200-unit battle without arrows, 20 s from the deployment.
TEST_F(BattleStepChecksumTest, TwoHundredUnitsStayAsRecorded) {
    expectRecorded({200, 0.0, false, 600, {0x02e07ce2ccc654f3ull, 0x278488483f205b2bull, 0x7535e19f381c2415ull,
                                           0x81e4a0709bc9cdf2ull, 0x14d51bc2fc43c564ull, 0x6e903926cbd746e5ull,
                                           0x87f93458d4382cb7ull, 0x19af1c0f9bf27909ull, 0xef9e735281e115f8ull,
                                           0xd0e0a11ee56139f0ull, 0x92ffefd0d3f9baccull, 0x337309251ee51c71ull,
                                           0x15f55237bcbec801ull, 0xffe737dc14b466c4ull, 0x07e7ff9beaca389bull,
                                           0x0b988c5d6a168492ull, 0x340f03fad73144b4ull, 0x3e2cadff4a1eadcaull,
                                           0xee2d69f3a744a6beull, 0xa54f2247d70d707dull}});
}

// The bench's battles: 10 s after the warm-up, arrows in flight.
TEST_F(BattleStepChecksumTest, BenchBattleOf125UnitsStaysAsRecorded) {
    expectRecorded({125,
                    kArrows,
                    true,
                    300,
                    {0x6877e198a3ceefa6ull, 0x5329f3ff605473ddull, 0x6e5d48e93c60e60cull, 0xe0defd42eb650d52ull,
                     0xf55f2998131645f1ull, 0x91fce3152cc510acull, 0xb5357a80af875fb8ull, 0x30d95148f27acef4ull,
                     0xd7030aae08243592ull, 0x7fb8b7abc8d8410cull}});
}

TEST_F(BattleStepChecksumTest, BenchBattleOf250UnitsStaysAsRecorded) {
    expectRecorded({250,
                    kArrows,
                    true,
                    300,
                    {0xed7e3297d2442e83ull, 0xcf841af751edd3bbull, 0x3f342c3098047398ull, 0xffbd2fbe60733c0cull,
                     0xf7c693c90d64d0a7ull, 0x7aeb28eae1dbb601ull, 0xddf711b3a84eda2cull, 0xf3aec63d95f609c8ull,
                     0x348e027320ff282bull, 0x66b90dabb1de7a10ull}});
}

TEST_F(BattleStepChecksumTest, BenchBattleOf500UnitsStaysAsRecorded) {
    expectRecorded({500,
                    kArrows,
                    true,
                    300,
                    {0xa11d5adab27de811ull, 0xf73a61fb13e6fe74ull, 0x31619538d0bd655dull, 0xb5a71e877d35ef5eull,
                     0x50da6684cc284baeull, 0xde20724e65110920ull, 0xe154a59ec9ad7097ull, 0xe6d329df4aa359c6ull,
                     0x1bb7400d3abdbedbull, 0x01d1a4f8ce9c95afull}});
}

} // namespace
