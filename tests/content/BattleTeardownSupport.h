#pragma once
// What the tests that end battles while buffs run share: every buff kind of the game as the shipped unit
// and tower descriptions give it (the first buff node of each kind is read once, and any number of buffs
// are made of it afterwards, as a bullet's hit makes them), given to a unit, the hero or a charmed unit
// one of each at once; and the checks that a battle holds only what it made, and that a battle that has
// gone left nothing in the process.

#include "TMDDescribe.h"
#include "TMDNode.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "units/AI.h"
#include "units/AVata.h"
#include "units/Farmer.h"
#include "units/Buff.h"
#include "weapons/BuffKinds.h"
#include "weapons/buffs/AnimalBuff.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

class ShippedBuffs {
public:
    // The eleven kinds, and whether each acts on its caster (which is then the unit holding it: a unit
    // that charges itself, whirls, fuses, shields itself or flees) rather than on the unit it is on.
    struct Kind {
        const char* name;
        bool actsOnCaster;
    };
    static const std::vector<Kind>& kinds() {
        static const std::vector<Kind> all = {{"HarmBuff", false},   {"AttributeBuff", false}, {"StorageBuff", true},
                                              {"FuseBuff", true},    {"FreezeBuff", false},    {"GodBuff", true},
                                              {"CycloneBuff", true}, {"CharmBuff", false},     {"RepelBuff", false},
                                              {"AnimalBuff", false}, {"EscapeBuff", true}};
        return all;
    }

    // Reads the descriptions that hold every kind; false when one does not read or a kind is missing.
    bool load() {
        static const char* const files[] = {"farmer/goblin_hexer.tmd", "farmer/goblin_drummer.tmd",
                                            "farmer/orc_shaman.tmd",   "farmer/priest.tmd",
                                            "farmer/troll_brute.tmd",  "trap/tower_3.TMD"};
        for (const char* file : files) {
            GK::TMD::Describe describe;
            if (!describe.loadFile(file, 1) || describe.getRoot() == nullptr) {
                return false;
            }
            collect(describe.getRoot());
        }
        return m_loaded.size() == kinds().size();
    }

    // A new buff of the kind, started by nobody yet, with its ids set; null for a kind not loaded.
    Buff* make(const std::string& kind, int casterId, int targetId, int weaponSlotIndex = -1) const {
        auto found = m_loaded.find(kind);
        Buff* buff = found != m_loaded.end() ? createBuffLike(*found->second) : nullptr;
        if (buff != nullptr) {
            buff->setCasterId(casterId);
            buff->setTargetId(targetId);
            buff->setWeaponSlotIndex(weaponSlotIndex);
        }
        return buff;
    }

    // One buff of every kind on `holder`: the kinds that act on their caster cast by the holder itself
    // (the storage buff as its first skill weapon), the others by `caster`.
    void giveEvery(Farmer* holder, Farmer* caster) const {
        for (const Kind& kind : kinds()) {
            const int casterId = kind.actsOnCaster ? holder->getId() : caster->getId();
            holder->addBuff(make(kind.name, casterId, holder->getId(), 1));
        }
    }

    // Charms `unit` over to `caster`'s camp with the hexer's charm; whether its camp changed.
    bool charm(Farmer* unit, Farmer* caster) const {
        unit->addBuff(make("CharmBuff", caster->getId(), unit->getId()));
        return unit->getCamp() == caster->getCamp();
    }

private:
    void collect(GK::TMD::Node* node) {
        for (const Kind& kind : kinds()) {
            if (node->getType() == kind.name && m_loaded.count(kind.name) == 0) {
                if (Buff* loaded = createBuffByName(node)) {
                    m_loaded[kind.name].reset(loaded);
                }
            }
        }
        for (const auto& child : node->getChildren()) {
            collect(child.get());
        }
    }

    std::map<std::string, std::unique_ptr<Buff>> m_loaded;
};

// The animal form the unit shows, or null.
inline Avata* animalFormOf(const Farmer* unit) {
    for (const std::unique_ptr<Buff>& buff : unit->getBuffs()) {
        auto* form = dynamic_cast<AnimalBuff*>(buff.get());
        if (form != nullptr && form->getAnimalView() != nullptr) {
            return form->getAnimalView();
        }
    }
    return nullptr;
}

// The views registered for the end of their animations.
inline int registeredViews() {
    Avata::AnimPlayerOverCallBack* registry = Avata::AnimPlayerOverCallBack::shared();
    int count = 0;
    for (int slot = 0; slot < Avata::AnimPlayerOverCallBack::kSlots; ++slot) {
        count += registry->findAvata(slot) != nullptr ? 1 : 0;
    }
    return count;
}

// A battle holds only what it made: every object, counted unit and view is one of its own.
inline void expectOnlyItsOwn(Battlefield* field) {
    int views = 0;
    int units[2] = {0, 0};
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        if (Farmer* unit = object->asFarmer()) {
            views += (unit->getAvata() != nullptr ? 1 : 0) + (animalFormOf(unit) != nullptr ? 1 : 0);
            if (unit->getCamp() == kCampPlayer || unit->getCamp() == kCampEnemy) {
                ++units[unit->getCamp()];
            }
        }
    }
    EXPECT_EQ(GameObjManager::getInstance()->size(), field->getFieldIndex().getObjects().size()) << "objects";
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), units[kCampPlayer]) << "the player's units";
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), units[kCampEnemy]) << "the enemy's units";
    EXPECT_EQ(registeredViews(), views) << "views waiting for the end of an animation";
}

// A battle that has gone left nothing: no object, no counted unit, no view waiting for the end of its
// animation.
inline void expectNothingLeft() {
    EXPECT_EQ(GameObjManager::getInstance()->size(), 0u) << "objects";
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), 0) << "the player's units";
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0) << "the enemy's units";
    EXPECT_EQ(registeredViews(), 0) << "views waiting for the end of an animation";
}

} // namespace contenttest
