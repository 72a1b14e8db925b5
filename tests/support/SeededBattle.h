#pragma once
// A seeded battle of two camps built from the unit fixtures under tests/fixtures/battle (a sword
// warrior and a bowman), shared by the battle tests and the battle-step bench: the game settings it
// needs, a seeded random source for the units and the process generator, the deployment, a per-frame
// checksum of the field and a supply of arrows kept in flight. Header only: the bench links the game
// but not the test support library. The battlefield owns the units; the supply retains its arrows.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "app/GameSettings.h"
#include "battle/Battlefield.h"
#include "battle/GameObj.h"
#include "nodes/GENode.h"
#include "platform/GEFileUtils.h"
#include "units/Farmer.h"
#include "weapons/Bullet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace seededbattle {

// The random source of every roll the units make, and the seed of rand() that weapons, bullets and
// arrows draw from.
struct Random {
    static uint32_t& state() {
        static uint32_t value = 1;
        return value;
    }
    static int roll() {
        uint32_t& s = state();
        s = s * 1664525u + 1013904223u;
        return static_cast<int>(s >> 1);
    }
    static void seed(uint32_t seed) {
        state() = seed;
        std::srand(seed);
        Farmer::setRandomSource(&Random::roll);
    }
};

// The settings a unit's life and damage depend on: difficulty factor 1, damage at least 1, enmity
// spread 1:1, overkills below -5 explode, no spurts of blood.
inline void applySettings() {
    GameSettings& settings = gameSettings();
    settings.min_damage = 1;
    settings.difficult_blood_factory_easy = 1.0f;
    settings.difficult_blood_factory_normal = 1.0f;
    settings.difficult_blood_factory_hard = 1.0f;
    settings.extend_enmity = 1.0f;
    settings.blood_exploded_damage = -5;
    settings.spew_blood_probability = 0;
}

// The two unit kinds, read once from the fixture folder `root` (ending in "/"), which becomes the
// resource root.
class Roster {
public:
    enum Kind { kSword = 0, kBow = 1, kKinds = 2 };

    bool load(const std::string& root) {
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(root);
        const char* const files[kKinds] = {"farmer/sword_warrior.gk", "farmer/bowman.gk"};
        for (int kind = 0; kind < kKinds; ++kind) {
            GK::ObjectCD* tree = GK::loadCDFile(files[kind], 0);
            if (tree == nullptr) {
                return false;
            }
            m_describe[kind] = std::make_unique<GK::TMD::Describe>();
            m_describe[kind]->loadFromCD(tree);
            GK::freeCD(tree);
            if (m_describe[kind]->getRoot() == nullptr) {
                return false;
            }
        }
        return true;
    }

    // A unit of that kind and camp placed at (x, y) on the field the way the battlefield spawns one;
    // null when it does not load.
    Farmer* spawn(Battlefield* field, int kind, int camp, float x, float y) const {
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

    // `count` units, half of each camp, kinds alternating: camp 0 on the left of the field, camp 1 on
    // the right, at seeded points. False when a unit does not load.
    bool deploy(Battlefield* field, int count) const {
        for (int i = 0; i < count; ++i) {
            const int camp = i % 2 == 0 ? kCampPlayer : kCampEnemy;
            const float x = static_cast<float>(20 + Random::roll() % 300) + (camp == kCampPlayer ? 0.0f : 460.0f);
            const float y = static_cast<float>(20 + Random::roll() % 440);
            if (spawn(field, (i / 2) % kKinds, camp, x, y) == nullptr) {
                return false;
            }
        }
        return true;
    }

    // The bowman's weapon node, for arrows shot outside the units' own attacks.
    GK::TMD::Node* bowNode() const {
        GK::TMD::Node* slot = m_describe[kBow]->getRoot()->findChildOfType("WeaponSlot");
        GK::TMD::Node* weapon = slot->getChildren().front()->getChildren().front().get();
        return weapon->getChildren().front().get();
    }

private:
    std::unique_ptr<GK::TMD::Describe> m_describe[kKinds];
};

// FNV-1a over every object on the field in list order: id (relative to `firstId`, as ids rise through
// the process), position bits, life and death.
inline uint64_t checksum(const Battlefield& field, int firstId) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((value >> (8 * i)) & 0xffu)) * 1099511628211ull;
        }
    };
    auto bits = [](float value) {
        uint32_t out = 0;
        std::memcpy(&out, &value, sizeof(out));
        return out;
    };
    for (GameObj* object : field.getObjects()) {
        mix(static_cast<uint32_t>(object->getId() - firstId));
        mix(bits(object->getPositionX()));
        mix(bits(object->getPositionY()));
        if (auto* life = dynamic_cast<LifeObj*>(object)) {
            mix(static_cast<uint32_t>(life->getLife()));
            mix(life->isDead() ? 1u : 0u);
        }
    }
    mix(static_cast<uint32_t>(field.getObjects().size()));
    return hash;
}

// Keeps `count` arrows in flight, each shot from a living unit of one camp at a living unit of the
// other, picked with the seeded source. The arrows' bullets delete themselves on arrival; the supply
// retains each arrow node until it has left the field.
class ArrowSupply {
public:
    ArrowSupply(const Roster& roster, int count) : m_node(roster.bowNode()), m_count(count) {}
    ~ArrowSupply() {
        for (ge::GENode* node : m_flying) {
            node->release();
        }
    }
    ArrowSupply(const ArrowSupply&) = delete;
    ArrowSupply& operator=(const ArrowSupply&) = delete;

    void topUp(Battlefield* field) {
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
        for (GameObj* object : field->getObjects()) {
            auto* life = dynamic_cast<LifeObj*>(object);
            if (life != nullptr && !life->isDead() &&
                (life->getCamp() == kCampPlayer || life->getCamp() == kCampEnemy)) {
                living[life->getCamp()].push_back(life);
            }
        }
        if (living[0].empty() || living[1].empty()) {
            return;
        }
        while (static_cast<int>(m_flying.size()) < m_count) {
            const int camp = Random::roll() % 2;
            LifeObj* owner = living[camp][static_cast<size_t>(Random::roll()) % living[camp].size()];
            LifeObj* target = living[1 - camp][static_cast<size_t>(Random::roll()) % living[1 - camp].size()];
            Bullet* bullet = bulletKinds().find("BowBullet")();
            if (bullet == nullptr || !bullet->loadTMD(m_node)) {
                delete bullet;
                return;
            }
            bullet->setOwnerId(owner->getId());
            bullet->setTargetId(target->getId());
            bullet->setDamage(4, 8);
            ge::GENode* node = bullet->getNode();
            node->retain();
            field->reorderObject(node, false);
            m_flying.push_back(node);
            bullet->launch();
        }
    }
    int flying() const { return static_cast<int>(m_flying.size()); }

private:
    GK::TMD::Node* m_node;
    int m_count;
    std::vector<ge::GENode*> m_flying;
};

} // namespace seededbattle
