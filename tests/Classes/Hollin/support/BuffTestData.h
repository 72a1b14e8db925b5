#pragma once
// Helpers of the buff tests: description nodes of buffs and of a one-weapon slot, and a unit with an AI
// that records the messages it is sent. Nodes are the caller's; units belong to the battlefield they
// are added to.

#include "BattlefieldTestSupport.h"
#include "Group.h"
#include "TMDNode.h"
#include "WeaponTestData.h"
#include "units/AI.h"
#include "units/Farmer.h"
#include "units/Buff.h"
#include "weapons/BuffKinds.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bufftest {

using weapontest::makeNode;
using weapontest::Values;

// A buff node of `kind` with the base keys (no effects, tick every second) and `values`.
inline std::unique_ptr<GK::TMD::Node> buffNode(const std::string& kind, const std::string& duration,
                                               const Values& values) {
    auto made =
        makeNode(kind, "buff", {{"duration", duration}, {"replace", "false"}, {"effect_target", ""}, {"effect", ""}});
    for (const auto& value : values) {
        made->setValue(value.first, value.second);
    }
    return made;
}

// A buff made with the ids set as a bullet's hit makes it, a copy of the buff its bullet read from the
// node; null when the node is refused.
inline Buff* makeBuff(GK::TMD::Node* description, int casterId, int targetId) {
    std::unique_ptr<Buff> loaded(createBuffByName(description));
    Buff* buff = loaded != nullptr ? createBuffLike(*loaded) : nullptr;
    if (buff != nullptr) {
        buff->setCasterId(casterId);
        buff->setTargetId(targetId);
    }
    return buff;
}

// A weapon slot of one sword of the given numbers.
inline std::unique_ptr<GK::TMD::Node> oneWeaponSlot(int damageMin, int damageMax, float cooldown) {
    auto weapon = weapontest::weaponNode(damageMin, damageMax, cooldown, "SwordBullet");
    auto item = makeNode("SlotItem", "item", {{"probability", "10"}});
    item->addChild(weapon.release());
    auto slot = makeNode("WeaponSlot", "slot", {});
    slot->addChild(item.release());
    return slot;
}

// A unit with an AI and a plain view node, recording the damage and heal messages it is sent.
class BuffUnit : public Farmer {
public:
    explicit BuffUnit(int camp, const std::string& type = "unit.tmd", bool withAI = true) : Farmer(camp) {
        setTypeName(type);
        if (withAI) {
            setAI(std::make_unique<AI>(getAIDelegate()));
        }
    }
    int onMessage(const GameObjMessage* message) override {
        if (message->msgId == GOMSG_DAMAGE || message->msgId == GOMSG_HEAL) {
            received.push_back({message->senderId, message->msgId, message->p1});
        }
        return Farmer::onMessage(message);
    }
    // A plain root node, as a loaded unit has; given before the unit joins the field, which shows it.
    void giveViewNode() { m_view.setNode(new GK::Group()); }
    void setMass(float mass) { m_mass = mass; }
    void setFlying(bool flying) { m_flying = flying; }
    struct Received {
        int sender;
        int msgId;
        int p1;
    };
    std::vector<Received> received;
};

} // namespace bufftest
