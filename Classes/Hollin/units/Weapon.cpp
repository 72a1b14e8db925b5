/*
 * Loads weapons from descriptions, picks one by weighted chance and carries out its attack. A slot
 * owns its weapons and gives each a stretch of the total weight, in which selectWeapon looks for a
 * random roll. An attack runs fire first, and only its success starts the cooldown, sound, effect
 * and threat. Owners and shown effects are held by id and looked up when needed, with -1 for no
 * effect. Cooldowns compare against the current level's battle time.
 */
#include "units/Weapon.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "world/BattleEffects.h"
#include "world/FieldStage.h"
#include "world/LevelStage.h"
#include "world/GameObj.h"
#include "world/VisionMask.h"
#include "nodes/GENode.h"
#include "units/Farmer.h"

#include <cstdlib>
#include <memory>

namespace {

// One counter behind both public functions, zero until the first load is counted.
int& descriptionLoads() {
    static int loads = 0;
    return loads;
}

// Set once at start by the weapons' registration; a plain pointer, so it is null before any code runs.
SlotWeaponMaker s_slotWeaponMaker = nullptr;

} // namespace

// Must run before any slot loads a non-empty description, since WeaponSlot::loadTMD fails while
// the maker is null.
void setSlotWeaponMaker(SlotWeaponMaker maker) {
    s_slotWeaponMaker = maker;
}

int weaponDescriptionLoads() {
    return descriptionLoads();
}

void countWeaponDescriptionLoad() {
    ++descriptionLoads();
}

// ---- WeaponSlot ----

WeaponSlot::~WeaponSlot() {
    clear();
}

void WeaponSlot::clear() {
    for (SlotEntry& entry : m_entries) {
        delete entry.weapon;
    }
    m_entries.clear();
    // The next load's ranges must start from 0 again, or rolls would fall into weights that no
    // entry holds.
    m_totalWeight = 0;
}

Weapon* WeaponSlot::getWeapon(int index) const {
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? m_entries[index].weapon : nullptr;
}

// Ranges are half-open and follow one another: probabilities 3, 0 and 2 give [0, 3), no range, and
// [3, 5), with a total of 5. Entries must therefore be set in order after a clear. The -1 pair
// matches no roll, so such a weapon is reached only through getWeapon.
void WeaponSlot::setEntry(int index, Weapon* weapon, int probability) {
    SlotEntry& entry = m_entries[static_cast<size_t>(index)];
    entry.weapon = weapon;
    if (probability < 1) {
        entry.low = -1;
        entry.high = -1;
    } else {
        entry.low = m_totalWeight;
        entry.high = m_totalWeight + probability;
    }
    m_totalWeight += probability;
}

// The old weapons are deleted first, even if the new load then fails. A failure at child i keeps
// the entries before it, with their weights, so the slot may be partly filled after false.
bool WeaponSlot::loadTMD(GK::TMD::Node* node) {
    clear();
    if (node == nullptr) {
        return false;
    }
    const GK::TMD::Describe* owner = node->getOwner();
    const std::string fileName = owner != nullptr ? owner->getFileName() : node->getName();
    const auto& children = node->getChildren();
    // Sized up front because setEntry writes by index; each failure below cuts the array back to
    // the entries already filled.
    m_entries.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        GK::TMD::Node* item = children[i].get();
        GK::DescriptionReader reader(*item, "loadTMD");
        // Every child must be an item holding a weapon: anything else would leave an entry without one.
        if (item->getType() != "SlotItem" || item->getChildren().empty()) {
            reader.logError(GK::stringFormat("%s is not a SlotItem holding a weapon", item->getName().c_str()));
            m_entries.resize(i);
            return false;
        }
        int probability = 0;
        if (!reader.requireInt("probability", &probability)) {
            m_entries.resize(i);
            return false;
        }
        if (s_slotWeaponMaker == nullptr) {
            GK_LOG_ERROR(
                GK::stringFormat("init weapon slot failed! %s: no slot weapon maker is registered", fileName.c_str()),
                "game.weapon");
            m_entries.resize(i);
            return false;
        }
        // Held here until its description has loaded, so a failed load deletes it; release then
        // hands it to the slot.
        std::unique_ptr<Weapon> weapon(s_slotWeaponMaker(static_cast<int>(i)));
        if (!weapon->loadTMD(item->getChildren().front().get())) {
            GK_LOG_ERROR(GK::stringFormat("init weapon slot failed! %s", fileName.c_str()), "game.weapon");
            m_entries.resize(i);
            return false;
        }
        weapon->setOwnerId(m_ownerId);
        setEntry(static_cast<int>(i), weapon.release(), probability);
    }
    return true;
}

// With ranges [0, 3) and [3, 5), a roll of 4 picks index 1. If that weapon is cooling and
// skipCooling is 1, the answer is -1: the roll is not repeated for another weapon. The same holds
// when the roll falls in a range before startIndex.
int WeaponSlot::selectWeapon(int skipCooling, unsigned int startIndex) {
    if (m_totalWeight < 1) {
        return -1;
    }
    // The check above keeps the divisor from being 0; the roll runs from 0 to the total less 1.
    const int roll = std::rand() % m_totalWeight;
    if (startIndex >= m_entries.size()) {
        return -1;
    }
    for (size_t i = startIndex; i < m_entries.size(); ++i) {
        const SlotEntry& entry = m_entries[i];
        if (skipCooling == 1 && entry.weapon->isCoolingDown()) {
            continue;
        }
        if (entry.low <= roll && roll < entry.high) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WeaponSlot::preloadAll() {
    for (SlotEntry& entry : m_entries) {
        entry.weapon->preloadResources();
    }
}

// ---- Weapon ----

Weapon::~Weapon() {
    // Effects are ended through their own trigger instead of being deleted here, and only the
    // latest id of each kind is known.
    if (m_effectObjectId != -1) {
        GK::Object::callTrigger(m_effectObjectId, "remove_effect");
    }
    if (m_prepareObjectId != -1) {
        GK::Object::callTrigger(m_prepareObjectId, "remove_effect");
    }
}

// Only a flying unit asks anything of the weapon; other targets are reached even with a null
// weapon. The target itself must not be null.
bool Weapon::reaches(const Weapon* weapon, LifeObj* target) {
    Farmer* unit = target->asFarmer();
    if (unit == nullptr || !unit->isFlying()) {
        return true;
    }
    return weapon != nullptr && weapon->getAttackFly();
}

float Weapon::battleClock() {
    LevelStage* level = LevelStage::current();
    return level != nullptr ? level->getBattleTime() : 0.0f;
}

// Reading stops at the first missing key, so after false the fields before it already hold new
// values. Only "level" may be absent.
bool Weapon::loadTMD(GK::TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    GK::DescriptionReader reader(*node, "loadTMD");
    if (!reader.requireInt("type", &m_type) || !reader.requireString("icon_normal", m_iconNormal) ||
        !reader.requireString("icon_selected", m_iconSelected) ||
        !reader.requireString("icon_stencil", m_iconStencil) || !reader.requireString("effect", m_effect) ||
        !reader.requireString("prepare_effect", m_prepareEffect) ||
        !reader.requireInt("vision_enmity", &m_visionEnmity) || !reader.requireSwitch("EASCF", &m_sameCamp) ||
        !reader.requireInt("damage_min", &m_damageMin) || !reader.requireInt("damage_max", &m_damageMax) ||
        !reader.requireSwitch("single_target", &m_singleTarget) ||
        !reader.requireInt("addition_enmity", &m_additionEnmity) || !reader.requireInt("anim", &m_anim)) {
        return false;
    }
    reader.getInt("level", &m_level);
    // The stored number is the written one plus 2: a written 0 becomes 2. Both loaders shift it,
    // so readers of m_anim see one numbering.
    m_anim += 2;
    return true;
}

// Unlike loadTMD, only "type" is required here; other absent keys leave their fields as they were.
// Some keys also have longer names for the same fields.
bool Weapon::load(const std::string& path) {
    GK::ObjectCD* object = GK::loadCDFile(path.c_str(), 1);
    if (object == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("init weapon failed! %s", path.c_str()), "game.weapon");
        return false;
    }
    GK::DescriptionReader reader(*object, "load");
    if (!reader.requireInt("type", &m_type)) {
        return false;
    }
    const std::pair<const char*, std::string*> paths[] = {{"icon_normal", &m_iconNormal},
                                                          {"icon_selected", &m_iconSelected},
                                                          {"icon_stencil", &m_iconStencil},
                                                          {"effect", &m_effect},
                                                          {"prepare_effect", &m_prepareEffect}};
    for (const auto& entry : paths) {
        // Fresh for each key, so one path cannot carry over into the next.
        std::string written;
        if (reader.getString(entry.first, written)) {
            GK::ObjectCD::resolvePath(*entry.second, object, written);
        }
    }
    reader.getInt("vision_enmity", &m_visionEnmity);
    reader.getBool("enable_attack_same_camp_farmer", &m_sameCamp);
    reader.getInt("damage_min", &m_damageMin);
    reader.getInt("damage_max", &m_damageMax);
    reader.getBool("aim_at_single_target", &m_singleTarget);
    reader.getInt("addition_enmity", &m_additionEnmity);
    reader.getInt("anim", &m_anim);
    m_anim += 2;
    // Comes last, so the hook finds the common fields filled, and its answer decides whether the
    // load succeeded.
    return onLoadCD(object);
}

void Weapon::preloadResources() {
    preloadEffect(m_effect);
    preloadEffect(m_prepareEffect);
}

void Weapon::startCooldown() {
    // Started at 12.0 with a cooldown of 1.5, the weapon is ready at 13.5 exactly, since
    // isCoolingDown compares with a strict less-than.
    m_readyTime = battleClock() + m_attackCooldown;
}

bool Weapon::isCoolingDown() {
    return battleClock() < m_readyTime;
}

// When fire fails nothing else happens, and the weapon can be tried again at once.
void Weapon::attack(int targetId) {
    if (!fire(targetId)) {
        return;
    }
    startCooldown();
    if (Sound* sound = m_fireSound.randomSound()) {
        sound->play(false);
    }
    // Looked up after fire; if the owner is gone, the cooldown and sound stand but the effect and
    // threat are skipped.
    GameObj* owner = GameObjManager::getInstance()->find(m_ownerId);
    if (ge::GENode* view = owner != nullptr ? owner->getNode() : nullptr) {
        const ge::GEPoint at = view->getPosition();
        if (GK::Object* effect = showEffectOnField(m_effect, &at, false, true)) {
            // Kept for the destructor; when no effect is shown the earlier id stays.
            m_effectObjectId = effect->getObjectId();
        }
    }
    // The enemy units that see the owner (a unit or a tower) fire take it as a threat.
    LifeObj* shooter = owner != nullptr ? owner->asLife() : nullptr;
    if (m_visionEnmity >= 1 && shooter != nullptr) {
        const std::shared_ptr<const std::vector<int>> found =
            FieldStage::idsInSight(shooter->getGridCell(), owner->getVision(), m_ownerId);
        // The list is a member reused between attacks, so the last attack's AIs must go first. It
        // is filled completely before any threat is added.
        m_seenBy.clear();
        for (int id : *found) {
            Farmer* unit = GameObjManager::getInstance()->findFarmer(id);
            // Ids that are no unit, units of the shooter's own camp and units without an AI gain
            // no threat.
            if (unit != nullptr && unit->getCamp() != shooter->getCamp() && unit->getAI() != nullptr) {
                m_seenBy.push(unit->getAI());
            }
        }
        m_seenBy.addToAll(shooter, m_visionEnmity);
    }
}

// The argument is not used. A missing owner passes a null view, and a result of -1 leaves the
// earlier id in place for the destructor.
void Weapon::showPrepareEffect(int) {
    GameObj* owner = GameObjManager::getInstance()->find(m_ownerId);
    const int shown = showEffectOnView(owner != nullptr ? owner->getNode() : nullptr, m_prepareEffect);
    if (shown != -1) {
        m_prepareObjectId = shown;
    }
}
