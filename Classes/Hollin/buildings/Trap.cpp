/*
 * Loads a tower from its description, aims it, fires it and handles its hits and death. A shot
 * takes two steps: update picks a target and starts the picture's fire animation, then an event
 * raised by that animation comes back through TrapEvent, which finds the tower by its picture's id
 * and calls fire. The two steps share m_targetId, and the way back relies on a per-battle index
 * that must change whenever the picture does. A tower has to load and then be activated before it
 * aims.
 */
#include "buildings/Trap.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "app/GameSettings.h"
#include "world/FieldStage.h"
#include "world/VisionMask.h"
#include "data/Restrain.h"
#include "units/Farmer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr const char* kTag = "game.farmer";
// Larger than any distance on the field: the first candidate in range always wins against it.
constexpr int kNoDistance = 9999999;

void logTrapError(const std::string& message, const char* function) {
    GK_LOG_ERROR_FOR(function, message, kTag);
}

// Picture object id -> tower id, of the current battle. The fire event reaches the tower through ids
// only: a picture can fade on after its tower has been deleted.
struct DisplayOwners {
    std::unordered_map<int, int> towerIds;
};

// Returned by reference, so callers change the current battle's own map. An id filed in one battle
// is looked up only in that battle's map.
std::unordered_map<int, int>& displayOwners() {
    return BattleWorld::current().part<DisplayOwners>().towerIds;
}

} // namespace

// Trap -----------------------------------------------------------------------------------------------

Trap::Trap() {
    setKind(kKindBuilding);
    TrapEvent::getInstance();
}

Trap::~Trap() {
    setDisplay(nullptr);
}

// Must run while the view still holds the picture, because the key to erase is read from it.
void Trap::unfileDisplay() {
    if (GK::Object* display = m_view.getNode()) {
        displayOwners().erase(display->getObjectId());
    }
}

void Trap::setDisplay(GK::Object* display) {
    // The old entry goes first: once the view takes the new picture, the old picture's id can no
    // longer be read here. Passing null therefore just clears the entry and the view.
    unfileDisplay();
    m_view.setNode(display);
    if (display != nullptr) {
        displayOwners()[display->getObjectId()] = getId();
    }
}

Trap* Trap::findByDisplay(int objectId) {
    auto found = displayOwners().find(objectId);
    if (found == displayOwners().end()) {
        return nullptr;
    }
    // The index can outlive the object it names, so the id is looked up again on every call. The
    // cast turns both a missing object and one that is not a tower into null.
    return dynamic_cast<Trap*>(GameObjManager::getInstance()->find(found->second));
}

// Loading --------------------------------------------------------------------------------------------

bool Trap::loadFile(const std::string& path) {
    std::string base;
    GK::splitExtension(path, &base, nullptr);
    const std::string file = base + ".TMD";
    GK::TMD::Describe describe;
    if (!describe.loadFile(file.c_str(), 1) || describe.getRoot() == nullptr) {
        logTrapError(GK::stringFormat("Tower description load failed! %s", file.c_str()), "loadFile");
        return false;
    }
    return loadTMD(describe.getRoot());
}

bool Trap::loadTMD(GK::TMD::Node* node) {
    // A failed read leaves the fields read so far changed, but the type name and the tower kind
    // are set only after it succeeds.
    if (node == nullptr || !readTMD(node)) {
        return false;
    }
    const GK::TMD::Describe* owner = node->getOwner();
    std::string directory;
    std::string fileName;
    if (owner != nullptr) {
        GK::splitPath(owner->getFileName(), &fileName, nullptr);
        directory = owner->getDirectory();
    }
    // Only one leading slash is dropped: directory "/a/b/" with file name "c" gives the path
    // "a/b/c". The type name stays "c", which onHit uses to look up the restrain factor.
    if (!directory.empty() && directory.front() == '/') {
        directory.erase(0, 1);
    }
    m_typeName = fileName;
    m_descriptionPath = directory + fileName;
    m_fireTimer = 0.0f;
    setKind(kKindTower);
    m_active = false;
    return true;
}

// Reads in a fixed order and stops at the first failure, so later fields keep their earlier
// values. The same path string serves first for the vision and then for the picture.
bool Trap::readTMD(GK::TMD::Node* node) {
    GK::DescriptionReader reader(*node, "Trap::loadTMD");
    int radius = 0;
    std::string path;
    if (!reader.requireInt("attack_cost_hp", &m_attackCost) || !reader.requireInt("radius", &radius) ||
        !reader.requireFloat("weapon_off_x", &m_weaponOffX) || !reader.requireFloat("weapon_off_y", &m_weaponOffY) ||
        !reader.requireFloat("head_shoot_off_x", &m_headShootOffX) ||
        !reader.requireFloat("head_shoot_off_y", &m_headShootOffY) ||
        !reader.requireFloat("be_attacked_radius", &m_beAttackedRadius)) {
        return false;
    }
    m_radius = float(radius);

    if (!reader.requireString("vision", path)) {
        return false;
    }
    m_vision = VisionMgr::getInstance()->getVision(path);
    if (m_vision == nullptr) {
        logTrapError(GK::stringFormat("Vision load failed! %s", path.c_str()), "loadTMD");
        return false;
    }

    // The picture's path is taken as written, from the resource root.
    if (!reader.requireString("display", path)) {
        return false;
    }
    GK::Object* display = GK::createObjectFromFile(path.c_str(), 1);
    if (display == nullptr) {
        logTrapError(GK::stringFormat("Renderable obj load failed! %s", path.c_str()), "loadTMD");
        return false;
    }
    setDisplay(display);
    m_view.placeNode();
    display->collectTriggers();
    display->applyAction();

    // Range and rate come from the first weapon: a slot without one cannot make a tower.
    m_weaponSlot.setOwnerId(getId());
    if (!m_weaponSlot.loadTMD(node->findChildOfType("WeaponSlot")) || m_weaponSlot.getWeapon(0) == nullptr) {
        logTrapError("No Weapon slot!", "loadTMD");
        return false;
    }

    int barHeight = 0;
    if (!reader.requireInt("blood_bar_y", &barHeight)) {
        return false;
    }
    m_view.setBarHeight(float(barHeight));
    if (!m_bloodBar.init(kBloodBarFile, m_lifeMax, m_life)) {
        logTrapError(GK::stringFormat("Load blood bar failed! %s", kBloodBarFile), "loadTMD");
        return false;
    }
    m_view.placeBar();

    int lifeMax = 0;
    int defence = 0;
    if (!reader.requireInt("max_life", &lifeMax)) {
        return false;
    }
    // A loaded tower starts at full life, as both values come from the one key.
    setLifeMax(lifeMax);
    setLife(lifeMax);
    if (!reader.requireInt("defense", &defence)) {
        return false;
    }
    m_defence = float(defence);
    m_nearestFirst = false;
    return reader.requireSwitch("prior_attack_min_dist", &m_nearestFirst) &&
           reader.requireInt("attack_target_camp", &m_targetCamp) &&
           reader.requireSwitch("attack_self", &m_attackSelf) && reader.requireFloat("loot_factory", &m_lootFactor) &&
           reader.requireFloat("loot_red_factory", &m_redStoneLootFactor);
}

// Position and view ----------------------------------------------------------------------------------

ge::GENode* Trap::getNode() {
    return m_view.getNode();
}

void Trap::detachNode() {
    // Unfiled before the view detaches, since the id comes from the view's node. A fire event
    // arriving afterwards finds no tower.
    unfileDisplay();
    m_view.detach();
}

// Aiming and firing ----------------------------------------------------------------------------------

void Trap::setActive(bool active) {
    // With the timer at 0, the next update searches for a target at once. Calling this on a tower
    // that is already active also cancels the rest of its cooldown, while the current target is
    // kept.
    m_active = active;
    m_fireTimer = 0.0f;
}

float Trap::attackRadius() const {
    // Without a weapon the range is 0, so only a candidate at exactly the tower's position would
    // count as in range.
    Weapon* weapon = m_weaponSlot.getWeapon(0);
    return weapon != nullptr ? weapon->getAttackRadius() : 0.0f;
}

float Trap::distanceTo(GameObj* other) {
    return std::hypot(other->getPositionX() - getPositionX(), other->getPositionY() - getPositionY());
}

void Trap::update(float dt) {
    // The base update runs even for a dead or inactive tower; only the aiming below is skipped.
    LifeObj::update(dt);
    if (m_dead || !m_active) {
        return;
    }
    // With a cooldown of 1.5 and steps of 0.5 the timer goes 1.0, 0.5, 0.0, and the third update
    // aims again. While no target is found it stays at or below 0, so the search repeats every
    // update.
    m_fireTimer -= dt;
    if (m_fireTimer > 0.0f) {
        return;
    }
    if (m_targetId != -1) {
        // A kept target must still be one the tower may aim at: a unit charmed over to the tower's camp
        // or made untargetable since would hold the tower's fire for as long as it stays in range.
        LifeObj* target = GameObjManager::getInstance()->findLiving(m_targetId);
        if (target == nullptr || distanceTo(target) > attackRadius() || !canTarget(target)) {
            m_targetId = -1;
        }
    }
    if (findTarget()) {
        if (GK::Object* display = m_view.getNode()) {
            GK::Object::callTrigger(display->getObjectId(), kFireTrigger);
        }
        // The cooldown counts from the start of the animation, not from the shot itself. It is
        // assigned rather than added, so time overrun past 0 is not carried into the next wait.
        Weapon* weapon = m_weaponSlot.getWeapon(0);
        m_fireTimer = weapon != nullptr ? weapon->getAttackCooldown() : 0.0f;
    }
}

bool Trap::findTarget() {
    FieldStage* field = FieldStage::current();
    // A tower outside the grid sees nothing (its cell would stand for an unrelated one).
    if (field == nullptr || m_vision == nullptr || getGridCell() < 0 ||
        !field->queryGrid(getGridCell(), m_vision, 1, getId(), -1)) {
        // This comes before the kept target is considered: a failed query holds fire for this
        // update but leaves m_targetId set.
        return false;
    }
    if (m_nearestFirst) {
        m_targetId = -1;
    } else if (m_targetId != -1) {
        return true;
    }
    // The query above left its ids in the mask, which belongs to the vision cache, so they are
    // taken right after it. The shared pointer keeps the list alive through the loop.
    const std::shared_ptr<const std::vector<int>> found = m_vision->getResults();
    const float range = attackRadius();
    int best = kNoDistance;
    for (int id : *found) {
        LifeObj* candidate = GameObjManager::getInstance()->findLiving(id);
        if (candidate == nullptr) {
            continue;
        }
        const float d = distanceTo(candidate);
        // Compared with the whole-number part of the best so far: 10.3 does not beat 10.7.
        if (d <= range && canTarget(candidate) && float(best) > d) {
            // Distances 10.7, 10.3 and 9.9 in that order choose the first, skip the second and end
            // with the third. Below 1 the best becomes 0, and no later candidate can replace it.
            best = int(d);
            m_targetId = id;
        }
    }
    return m_targetId != -1;
}

// Checks only what the candidate is, not how far away it stands; update and findTarget compare the
// distance themselves.
bool Trap::canTarget(LifeObj* candidate) {
    if (candidate == nullptr || candidate->isDead() || candidate->isUntargetable() ||
        candidate->getCamp() != m_targetCamp || candidate->getKind() != kKindUnit) {
        return false;
    }
    return Weapon::reaches(getCurrentWeapon(), candidate);
}

void Trap::fire() {
    Weapon* weapon = getCurrentWeapon();
    // Time passes between the trigger and this call, so the tower may have been disarmed or killed
    // since it aimed.
    if (!m_active || m_dead || weapon == nullptr) {
        return;
    }
    if (m_attackSelf) {
        // The weapon is given the tower's own id, yet a unit in range was still needed to start
        // the animation. Dropping the target makes the next update choose afresh.
        weapon->attack(getId());
        m_targetId = -1;
    } else {
        LifeObj* target = GameObjManager::getInstance()->findLiving(m_targetId);
        // The target may have died or changed camp during the animation. Returning here also
        // spares the tower its attack cost.
        if (target == nullptr || target->getCamp() == m_camp) {
            return;
        }
        weapon->attack(m_targetId);
    }
    if (m_attackCost >= 1) {
        sendMessage(getId(), GOMSG_DAMAGE, m_attackCost, 0);
    }
}

// Hits and death -------------------------------------------------------------------------------------

void Trap::onHit(LifeObj* attacker, int damage) {
    if (attacker == nullptr) {
        return;
    }
    const float restrain = Restrain::getRestrain(attacker->getTypeName(), m_typeName);
    const int raw = int(float(damage) * restrain);
    const int dealt = std::max(int(float(raw) - m_defence), gameSettings().min_damage);
    setLife(m_life - dealt);
    FieldStage* field = FieldStage::current();
    if (!attacker->isDead() && field != nullptr) {
        field->spreadEnmity(getId(), float(dealt), attacker->getId());
    }
}

void Trap::onDead() {
    // Disarmed first, so a fire event still on its way from the animation makes no shot.
    m_active = false;
    if (FieldStage* field = FieldStage::current()) {
        field->removeObject(this, true, false);
    }
}

// Debug drawing --------------------------------------------------------------------------------------

void Trap::debugDrawVision() {
    if (m_vision == nullptr || getGridCell() < 0) {
        return;
    }
    int column = 0;
    int row = 0;
    FieldStage::cellColRow(getGridCell(), &column, &row);
    m_vision->drawAround(column, row, FieldStage::kCellWidth, FieldStage::kCellHeight, {0.0f, 1.0f, 0.0f, 0.05f});
}

// TrapEvent ------------------------------------------------------------------------------------------

TrapEvent* TrapEvent::getInstance() {
    // Never deleted: towers made at any time until the program ends raise their events to it.
    static TrapEvent* instance = [] {
        auto* receiver = new TrapEvent();
        // The same name is used twice: here as the receiver's address, and in onEvent as the name
        // of the picture object to look for.
        receiver->registerReceiver(Trap::kReceiverName);
        return receiver;
    }();
    return instance;
}

bool TrapEvent::onEvent(int sender, const GK::EventData& event) {
    if (event.eventId != Trap::kFireEventId) {
        return true;
    }
    // Climbs from the sender towards the root, so the event may come from a part nested deep in
    // the picture. The climb ends at a node that is no GK object, and a sender that no longer
    // exists gives false.
    for (ge::GENode* node = GK::Object::getObjectById(sender); node != nullptr; node = node->getParent()) {
        auto* object = GK::Object::fromNode(node);
        if (object == nullptr) {
            break;
        }
        if (object->getName() == Trap::kReceiverName) {
            // The nearest object with the name decides: if no tower stands behind it, its parents
            // are not tried.
            Trap* tower = Trap::findByDisplay(object->getObjectId());
            if (tower == nullptr) {
                return false;
            }
            tower->fire();
            return true;
        }
    }
    return false;
}
