/*
 * Sets up battles that run the same way from the same seed and folds their state into a number
 * that can be compared. Roster reads the unit descriptions and places units, ArrowSupply borrows
 * the bow's node from it to shoot arrows, and ArrowBattle joins both on one battlefield and steps
 * it. The rolls made here and by the units come from one state shared by the whole process, so the
 * number and order of rolls are part of the result: an added or moved roll changes every battle
 * after it.
 */
#include "SeededBattle.h"

#include "BattleHarness.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "app/GameSettings.h"
#include "battle/Battlefield.h"
#include "base/GEAutoreleasePool.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEScheduler.h"
#include "base/GEFileUtils.h"
#include "units/AVata.h"
#include "units/Farmer.h"
#include "weapons/Bullet.h"

#include <cstdlib>
#include <cstring>

namespace seededbattle {

namespace {

// Starts at 1, so rolls made before any seeding also repeat from one process to the next.
uint32_t& randomState() {
    static uint32_t value = 1;
    return value;
}

} // namespace

const std::string& unitsFolder() {
    static const std::string folder = VEXHOLD_HARNESS_UNITS_DIR;
    return folder;
}

int Random::roll() {
    uint32_t& s = randomState();
    // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus. Dropping the lowest
    // bit below leaves 31 bits, so a roll is never negative and `%` gives a valid index. After
    // seed(1) the first roll is 507784374.
    s = s * 1664525u + 1013904223u;
    return static_cast<int>(s >> 1);
}

void Random::seed(uint32_t seed) {
    randomState() = seed;
    std::srand(seed);
    Farmer::setRandomSource(&Random::roll);
}

void applySettings() {
    // A reference to the shared settings: the values stay in force for whatever runs later in the
    // process.
    GameSettings& settings = gameSettings();
    settings.min_damage = 1;
    settings.difficult_blood_factory_easy = 1.0f;
    settings.difficult_blood_factory_normal = 1.0f;
    settings.difficult_blood_factory_hard = 1.0f;
    settings.extend_enmity = 1.0f;
    settings.blood_exploded_damage = -5;
    settings.spew_blood_probability = 0;
}

bool Roster::load(const std::string& root) {
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(root);
    // Listed in the order of the Kind values, which index both this array and m_describe.
    const char* const files[kKinds] = {"farmer/sword_warrior.gk", "farmer/bowman.gk"};
    for (int kind = 0; kind < kKinds; ++kind) {
        GK::ObjectCD* tree = GK::loadCDFile(files[kind], 0);
        if (tree == nullptr) {
            return false;
        }
        m_describe[kind] = std::make_unique<GK::TMD::Describe>();
        m_describe[kind]->loadFromCD(tree);
        // The tree is freed as soon as the description is built from it; from here on only the
        // description is used.
        GK::freeCD(tree);
        if (m_describe[kind]->getRoot() == nullptr) {
            return false;
        }
    }
    return true;
}

// Needs a load() that returned true, as the description's root is used unchecked. A unit that
// fails to load is deleted here because the field has not taken it yet; addObject() comes last,
// when position and animation are set.
Farmer* Roster::spawn(Battlefield* field, int kind, int camp, float x, float y) const {
    auto* unit = new Farmer(camp);
    if (!unit->loadTMD(m_describe[kind]->getRoot())) {
        delete unit;
        return nullptr;
    }
    unit->setPosition(x, y);
    if (camp == kCampPlayer) {
        unit->setGuardPoint(x, y);
    }
    if (Avata* view = unit->getAvata()) {
        view->currentAction = AVATA_IDLE;
        view->playAnim(0);
    }
    field->addObject(unit);
    return unit;
}

bool Roster::deploy(Battlefield* field, int count) const {
    for (int i = 0; i < count; ++i) {
        // Units come in pairs, one for each camp, and the kind changes with each pair: sword,
        // sword, bow, bow. An odd count gives the player's camp one more. The x range is 20 to 319
        // for the player and 480 to 779 for the enemy, y is 20 to 459. x and y are rolled in
        // separate statements, which fixes their order.
        const int camp = i % 2 == 0 ? kCampPlayer : kCampEnemy;
        const float x = static_cast<float>(20 + Random::roll() % 300) + (camp == kCampPlayer ? 0.0f : 460.0f);
        const float y = static_cast<float>(20 + Random::roll() % 440);
        if (spawn(field, (i / 2) % kKinds, camp, x, y) == nullptr) {
            return false;
        }
    }
    return true;
}

// Goes from the weapon slot down three levels, taking the first child each time, with no test for
// a missing one. The node still belongs to the roster's description, so it is valid only as long
// as that is.
GK::TMD::Node* Roster::bowNode() const {
    GK::TMD::Node* slot = m_describe[kBow]->getRoot()->findChildOfType("WeaponSlot");
    GK::TMD::Node* weapon = slot->getChildren().front()->getChildren().front().get();
    return weapon->getChildren().front().get();
}

uint64_t checksum(const Battlefield& field, int firstId) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint32_t value) {
        // Takes the bytes lowest first by shifting, so the result does not depend on the machine's
        // byte order.
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((value >> (8 * i)) & 0xffu)) * 1099511628211ull;
        }
    };
    auto bits = [](float value) {
        uint32_t out = 0;
        // Copies the exact bit pattern, so the smallest drift in a position shows; even 0.0 and
        // -0.0 differ.
        std::memcpy(&out, &value, sizeof(out));
        return out;
    };
    for (GameObj* object : field.getFieldIndex().getObjects()) {
        // With a firstId of 500, the object with id 503 counts as 3, which lets a later battle in
        // the same process match an earlier one.
        mix(static_cast<uint32_t>(object->getId() - firstId));
        mix(bits(object->getPositionX()));
        mix(bits(object->getPositionY()));
        if (auto* life = dynamic_cast<LifeObj*>(object)) {
            mix(static_cast<uint32_t>(life->getLife()));
            mix(life->isDead() ? 1u : 0u);
        }
    }
    mix(static_cast<uint32_t>(field.getFieldIndex().getObjects().size()));
    return hash;
}

ArrowSupply::ArrowSupply(const Roster& roster, int count) : m_node(roster.bowNode()), m_count(count) {}

ArrowSupply::~ArrowSupply() {
    for (ge::GENode* node : m_flying) {
        node->release();
    }
}

void ArrowSupply::topUp(Battlefield* field) {
    // Compacts the list in place: `kept` never passes the element being read. A node without a
    // parent has left the field and loses the supply's reference. The list holds nodes and not
    // bullets, because a bullet may have deleted itself by now.
    size_t kept = 0;
    for (ge::GENode* node : m_flying) {
        if (node->getParent() != nullptr) {
            m_flying[kept++] = node;
        } else {
            node->release();
        }
    }
    m_flying.resize(kept);
    std::vector<LifeObj*> living[2];
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* life = dynamic_cast<LifeObj*>(object);
        if (life != nullptr && !life->isDead() && (life->getCamp() == kCampPlayer || life->getCamp() == kCampEnemy)) {
            living[life->getCamp()].push_back(life);
        }
    }
    // With one camp wiped out there is nobody to shoot or to aim at, and the `%` by the list's
    // size below would divide by zero.
    if (living[0].empty() || living[1].empty()) {
        return;
    }
    // Each arrow takes three rolls here, in this order: camp, shooter, target.
    while (static_cast<int>(m_flying.size()) < m_count) {
        const int camp = Random::roll() % 2;
        LifeObj* owner = living[camp][static_cast<size_t>(Random::roll()) % living[camp].size()];
        LifeObj* target = living[1 - camp][static_cast<size_t>(Random::roll()) % living[1 - camp].size()];
        Bullet* bullet = bulletKinds().find("BowBullet")();
        if (bullet == nullptr || !bullet->loadTMD(m_node)) {
            // Gives up for this call; trying again with the same node could loop for ever.
            delete bullet;
            return;
        }
        bullet->setOwnerId(owner->getId());
        bullet->setTargetId(target->getId());
        bullet->setDamage(4, 8);
        ge::GENode* node = bullet->getNode();
        // Taken before launch(), so the node outlives the bullet and topUp() can still ask for its
        // parent.
        node->retain();
        field->reorderObject(node, false);
        m_flying.push_back(node);
        bullet->launch();
    }
}

ArrowBattle::ArrowBattle(int units, double arrowsPerUnit)
    : m_field(std::make_unique<harness::HeldBattle>(harness::BattleStage::kStarted)) {
    if (!m_roster.load()) {
        return;
    }
    // Read before the first unit is made, so the ids in the checksum count from the start of this
    // battle.
    m_firstId = GameObjManager::getInstance()->peekNextId();
    if (!m_roster.deploy(field(), units)) {
        return;
    }
    // The fraction is cut off: 24 units at 0.4 give 9.6, so 9 arrows. After either early return
    // above there is no supply, so topUp(), step(), warmUp() and flying() need isReady() to be
    // true.
    m_arrows = std::make_unique<ArrowSupply>(m_roster, static_cast<int>(units * arrowsPerUnit));
    m_ready = true;
}

// The arrows go before the field that holds their nodes. The field and everything on it stop their
// timers and actions, so that neither the scheduler nor the action manager keeps any of it: the field
// goes with the holder's reference, and the next battle's steps walk none of this one's paused actions.
ArrowBattle::~ArrowBattle() {
    m_arrows.reset();
    field()->cleanup();
    m_field.reset();
}

Battlefield* ArrowBattle::field() const {
    return m_field->get();
}

void ArrowBattle::update() {
    // Drives the scheduler directly and not through the director's main loop, so the step is 1/30
    // s whatever the real clock says.
    ge::GEDirector::sharedDirector()->getScheduler()->update(kDt);
}

void ArrowBattle::step() {
    // Arrows are shot before the update, so new ones take part in this step. The pool is emptied
    // last, when nothing in the step needs its autoreleased objects any more.
    topUp();
    update();
    ge::GEPoolManager::sharedPoolManager()->pop();
}

void ArrowBattle::warmUp() {
    // The 60 steps make two seconds of battle. The pool is not emptied here, so objects
    // autoreleased meanwhile last until a later pop, such as the one in step().
    for (int step = 0; step < kWarmUpSteps; ++step) {
        topUp();
        update();
    }
}

uint64_t ArrowBattle::checksum() const {
    return seededbattle::checksum(*field(), m_firstId);
}

} // namespace seededbattle
