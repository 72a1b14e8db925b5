#pragma once
// A seeded battle of two camps built from the two unit kinds under harness/units (a sword warrior and a
// bowman), shared by the battle tests and the battle-step bench: the game settings it needs, a seeded
// random source for the units and the process generator, the deployment, a per-frame checksum of the
// field and a supply of arrows kept in flight. The battlefield owns the units; the supply retains its
// arrows until they have left the field.

#include "TMDDescribe.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Battlefield;
class Farmer;

namespace harness {
class HeldBattle;
} // namespace harness

namespace ge {
class GENode;
} // namespace ge

namespace seededbattle {

// The folder of the two unit kinds, ending in "/": a resource root of its own.
const std::string& unitsFolder();

// The random source of every roll the units make, and the seed of rand() that weapons, bullets and
// arrows draw from.
struct Random {
    static int roll();
    // Seeds both and makes roll() the units' random source.
    static void seed(uint32_t seed);
};

// The settings a unit's life and damage depend on: difficulty factor 1, damage at least 1, enmity
// spread 1:1, overkills below -5 explode, no spurts of blood.
void applySettings();

// The two unit kinds, read once from a folder that becomes the resource root.
class Roster {
public:
    enum Kind { kSword = 0, kBow = 1, kKinds = 2 };

    // Reads both kinds from `root` (ending in "/"); false when one does not read.
    bool load(const std::string& root = unitsFolder());

    // A unit of that kind and camp placed at (x, y) on the field the way the battlefield spawns one;
    // null when it does not load.
    Farmer* spawn(Battlefield* field, int kind, int camp, float x, float y) const;

    // `count` units, half of each camp, kinds alternating: camp 0 on the left of the field, camp 1 on
    // the right, at seeded points. False when a unit does not load.
    bool deploy(Battlefield* field, int count) const;

    // The bowman's weapon node, for arrows shot outside the units' own attacks.
    GK::TMD::Node* bowNode() const;

private:
    std::unique_ptr<GK::TMD::Describe> m_describe[kKinds];
};

// FNV-1a over every object on the field in list order: id (relative to `firstId`, as ids rise through
// the process), position bits, life and death.
uint64_t checksum(const Battlefield& field, int firstId);

// Keeps `count` arrows in flight, each shot from a living unit of one camp at a living unit of the
// other, picked with the seeded source. The arrows' bullets delete themselves on arrival; the supply
// retains each arrow node until it has left the field.
class ArrowSupply {
public:
    ArrowSupply(const Roster& roster, int count);
    ~ArrowSupply();
    ArrowSupply(const ArrowSupply&) = delete;
    ArrowSupply& operator=(const ArrowSupply&) = delete;

    // Forgets the arrows that have landed and shoots new ones up to the count.
    void topUp(Battlefield* field);
    int flying() const { return static_cast<int>(m_flying.size()); }

private:
    GK::TMD::Node* m_node;
    int m_count;
    std::vector<ge::GENode*> m_flying;
};

// The battle the battle-step bench times and the checksum tests replay: `units` units deployed on a
// started battlefield of its own, with `arrowsPerUnit` arrows per unit kept in flight (the bench's 0.4). The caller
// seeds Random and empties the camp counts first. The battle owns its battlefield and stops its timers when it goes.
class ArrowBattle {
public:
    static constexpr int kWarmUpSteps = 60;
    static constexpr float kDt = 1.0f / 30.0f;
    static constexpr double kArrowsPerUnit = 0.4;

    explicit ArrowBattle(int units, double arrowsPerUnit = kArrowsPerUnit);
    ~ArrowBattle();
    ArrowBattle(const ArrowBattle&) = delete;
    ArrowBattle& operator=(const ArrowBattle&) = delete;

    // False when the unit kinds did not load or a unit was not deployed.
    bool isReady() const { return m_ready; }
    Battlefield* field() const;
    // Shoots arrows up to the supply's count.
    void topUp() { m_arrows->topUp(field()); }
    // One step of 1/30 s: the scheduler's update, which runs the battlefield's step and every action.
    void update();
    // The arrows and one step, then the autorelease pool of the frame emptied.
    void step();
    // The warm-up steps in which the camps meet.
    void warmUp();
    int flying() const { return m_arrows->flying(); }
    uint64_t checksum() const;

private:
    std::unique_ptr<harness::HeldBattle> m_field;
    Roster m_roster;
    std::unique_ptr<ArrowSupply> m_arrows;
    int m_firstId = 0;
    bool m_ready = false;
};

} // namespace seededbattle
