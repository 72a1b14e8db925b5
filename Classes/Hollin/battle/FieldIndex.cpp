#include "battle/FieldIndex.h"

#include "app/GameSettings.h"
#include "world/BattleStage.h"
#include "battle/Battlefield.h"
#include "world/GameObj.h"
#include "world/VisionMask.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "base/GEArray.h"
#include "nodes/GESprite.h"
#include "units/AI.h"
#include "units/Farmer.h"

#include <algorithm>
#include <cmath>

bool FieldIndex::s_indexedSearches = true;

namespace {

bool insideField(float x, float y) {
    return x >= 0.0f && x < Battlefield::kFieldWidth && y >= 0.0f && y < Battlefield::kFieldHeight;
}

// Whether the point (in the field's space, which is the screen's) lies on a sprite drawn under `node`:
// the box each visible sprite covers on the screen. `drawn` is set when the node shows any sprite.
bool onPicture(ge::GENode* node, const ge::GEPoint& point, bool* drawn) {
    if (node == nullptr || !node->isVisible()) {
        return false;
    }
    if (dynamic_cast<ge::GESprite*>(node) != nullptr) {
        const ge::GESize& size = node->getContentSize();
        if (size.width > 0.0f && size.height > 0.0f) {
            *drawn = true;
            const ge::GEPoint local = node->convertToNodeSpace(point);
            if (local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height) {
                return true;
            }
        }
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        if (onPicture(static_cast<ge::GENode*>(children->objectAtIndex(i)), point, drawn)) {
            return true;
        }
    }
    return false;
}

// A building or site answers a touch within its touch circle only where its picture is: an enemy
// standing beside it is no part of it. An object that shows no picture keeps the whole circle.
bool touchesPicture(GameObj* object, float x, float y) {
    bool drawn = false;
    const bool on = onPicture(object->getNode(), ge::GEPoint(x, y), &drawn);
    return on || !drawn;
}

// The building's touch area: its touch circle (factor x its radius around its centre, raised by 21)
// where its picture is.
bool touchesBuilding(Build* building, float x, float y, float factor) {
    constexpr float kTouchRaise = 21.0f;
    const float dx = building->getPositionX() + building->getCenterOffsetX() - x;
    const float dy = building->getPositionY() + building->getCenterOffsetY() + kTouchRaise - y;
    return std::sqrt(dx * dx + dy * dy) < factor * building->getRadius() && touchesPicture(building, x, y);
}

// The free site's touch area: 45 around its position raised by 15, where its picture is.
bool touchesSite(BuildBase* site, float x, float y) {
    constexpr float kTouchRaise = 15.0f;
    constexpr float kTouchRadius = 45.0f;
    return site->isFree() &&
           std::hypot(site->getPositionX() - x, site->getPositionY() + kTouchRaise - y) < kTouchRadius &&
           touchesPicture(site, x, y);
}

// The unit's touch area: its picture, or its hit circle while it shows none.
bool touchesUnit(Farmer* unit, float x, float y) {
    bool drawn = false;
    if (onPicture(unit->getNode(), ge::GEPoint(x, y), &drawn)) {
        return true;
    }
    const float cx = unit->getPositionX() + unit->getBeAttackedOffsetX();
    const float cy = unit->getPositionY() + unit->getBeAttackedOffsetY();
    return !drawn && std::hypot(x - cx, y - cy) < unit->getBeAttackedRadius();
}

// The node and its ancestors, the root first.
std::vector<const ge::GENode*> lineOf(const ge::GENode* node) {
    std::vector<const ge::GENode*> line;
    for (; node != nullptr; node = node->getParent()) {
        line.push_back(node);
    }
    std::reverse(line.begin(), line.end());
    return line;
}

// Whether `a` is drawn after `b`, over it, in the order a node draws its children: by z, then by
// arrival among equal z, the children of negative z before the parent itself. Nodes of different trees
// are not drawn over each other.
bool drawnOver(const ge::GENode* a, const ge::GENode* b) {
    if (a == nullptr || b == nullptr || a == b) {
        return false;
    }
    const std::vector<const ge::GENode*> lineA = lineOf(a);
    const std::vector<const ge::GENode*> lineB = lineOf(b);
    if (lineA.front() != lineB.front()) {
        return false;
    }
    size_t split = 1;
    while (split < lineA.size() && split < lineB.size() && lineA[split] == lineB[split]) {
        ++split;
    }
    if (split == lineB.size()) {
        return lineA[split]->getZOrder() >= 0; // b holds a: a child of z >= 0 is drawn after its parent
    }
    if (split == lineA.size()) {
        return lineB[split]->getZOrder() < 0;
    }
    const ge::GENode* sideA = lineA[split];
    const ge::GENode* sideB = lineB[split];
    if (sideA->getZOrder() != sideB->getZOrder()) {
        return sideA->getZOrder() > sideB->getZOrder();
    }
    return sideA->getOrderOfArrival() > sideB->getOrderOfArrival();
}

} // namespace

// Objects -------------------------------------------------------------------------------------------

bool FieldIndex::insert(GameObj* object) {
    if (object == nullptr || contains(object)) {
        return false;
    }
    m_objects.push_back(object);
    Entry& entry = m_entries[object];
    entry.object = std::prev(m_objects.end());
    if (LifeObj* life = object->asLife()) {
        fileInCamp(entry, life);
    }
    fileInGrid(object);
    joinSpreads(object);
    return true;
}

void FieldIndex::erase(GameObj* object) {
    auto found = m_entries.find(object);
    if (found == m_entries.end()) {
        return;
    }
    leaveSpreads(object);
    const int cell = object->getGridCell();
    if (cell >= 0 && cell < static_cast<int>(m_cells.size())) {
        m_cells[cell].erase(object->getId());
    }
    const Entry& entry = found->second;
    if (entry.camp != -1) {
        unfileFromCamp(entry.camp, object->asLife());
    }
    m_objects.erase(entry.object);
    m_entries.erase(found);
}

void FieldIndex::fileInCamp(Entry& entry, LifeObj* life) {
    const int camp = life->getCamp();
    if (camp < 0 || camp >= kCampLists) {
        entry.camp = -1;
        return;
    }
    std::vector<LifeObj*>& list = m_campObjects[camp];
    // Before the first later object of the same camp; a new object is last, so this is a push_back
    // then, and the walk only runs when a camp changes on the field.
    size_t before = list.size();
    for (auto it = std::next(entry.object); it != m_objects.end(); ++it) {
        const Entry& later = m_entries.at(*it);
        if (later.camp == camp) {
            before = static_cast<size_t>(std::find(list.begin(), list.end(), (*it)->asLife()) - list.begin());
            break;
        }
    }
    entry.camp = camp;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(before), life);
    Farmer* unit = life->asFarmer();
    if (unit != nullptr && unit->isWarrior() && !unit->isDead()) {
        if (before + 1 == list.size()) {
            m_warriors[camp].push_back(unit);
        } else {
            refileWarriors(camp);
        }
    }
}

void FieldIndex::unfileFromCamp(int camp, LifeObj* life) {
    std::vector<LifeObj*>& list = m_campObjects[camp];
    list.erase(std::remove(list.begin(), list.end(), life), list.end());
    std::vector<Farmer*>& warriors = m_warriors[camp];
    warriors.erase(std::remove(warriors.begin(), warriors.end(), life->asFarmer()), warriors.end());
}

void FieldIndex::refileWarriors(int camp) {
    m_warriors[camp].clear();
    for (LifeObj* life : m_campObjects[camp]) {
        Farmer* unit = life->asFarmer();
        if (unit != nullptr && unit->isWarrior() && !unit->isDead()) {
            m_warriors[camp].push_back(unit);
        }
    }
}

void FieldIndex::unitFell(Farmer* unit) {
    auto found = m_entries.find(unit);
    if (found == m_entries.end() || found->second.camp == -1) {
        return;
    }
    std::vector<Farmer*>& warriors = m_warriors[found->second.camp];
    warriors.erase(std::remove(warriors.begin(), warriors.end(), unit), warriors.end());
}

bool FieldIndex::getCampPicks(int camp, const std::vector<LifeObj*>** all,
                              const std::vector<Farmer*>** livingWarriors) const {
    if (!s_indexedSearches || camp < 0 || camp >= kCampLists) {
        return false;
    }
    *all = &m_campObjects[camp];
    *livingWarriors = &m_warriors[camp];
    return true;
}

void FieldIndex::refileCamp(LifeObj* life) {
    auto found = m_entries.find(life);
    if (found == m_entries.end()) {
        return;
    }
    Entry& entry = found->second;
    if (entry.camp == life->getCamp()) {
        return;
    }
    if (entry.camp != -1) {
        unfileFromCamp(entry.camp, life);
    }
    fileInCamp(entry, life);
    leaveSpreads(life);
    joinSpreads(life);
}

void FieldIndex::joinSpreads(GameObj* object) {
    Farmer* unit = object->asFarmer();
    AI* ai = unit != nullptr ? unit->getAI() : nullptr;
    const int camp = unit != nullptr ? unit->getCamp() : -1;
    if (ai == nullptr || camp < 0 || camp >= kCampLists || unit->isDead() || ai->isHealer()) {
        return;
    }
    if (m_takers[camp] == nullptr) {
        m_takers[camp] = std::make_shared<SpreadTakers>();
    }
    ai->joinSpreadTakers(m_takers[camp]);
}

void FieldIndex::leaveSpreads(GameObj* object) {
    Farmer* unit = object->asFarmer();
    if (unit == nullptr) {
        return;
    }
    if (AI* ai = unit->getAI()) {
        ai->leaveSpreadTakers();
    }
    for (std::vector<Farmer*>& spared : m_spared) {
        spared.erase(std::remove(spared.begin(), spared.end(), unit), spared.end());
    }
}

bool FieldIndex::sharedSpread(LifeObj* attacker, int camp) {
    if (attacker->isDead() || attacker->getCamp() == camp) {
        return false;
    }
    Farmer* farmer = attacker->asFarmer();
    return farmer == nullptr || !farmer->isFlying();
}

template <typename Visit> void FieldIndex::visitCamp(int camp, Visit&& visit) const {
    if (s_indexedSearches && camp >= 0 && camp < kCampLists) {
        for (LifeObj* life : m_campObjects[camp]) {
            visit(life);
        }
        return;
    }
    for (GameObj* object : m_objects) {
        LifeObj* life = object->asLife();
        if (life != nullptr && life->getCamp() == camp) {
            visit(life);
        }
    }
}

void FieldIndex::forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const {
    visitCamp(camp, visit);
}

// Grid ----------------------------------------------------------------------------------------------

void FieldIndex::createCells() {
    if (m_cells.empty()) {
        m_cells.resize(Battlefield::kCellCount);
    }
}

void FieldIndex::emptyCells() {
    for (GridCell& cell : m_cells) {
        cell.clear();
    }
}

const GridCell* FieldIndex::getCell(int index) const {
    if (index < 0 || index >= static_cast<int>(m_cells.size())) {
        return nullptr;
    }
    return &m_cells[index];
}

int FieldIndex::fieldCellOf(float x, float y) {
    if (!insideField(x, y)) {
        return -1;
    }
    int index = -1;
    BattleStage::cellIndexOf(x, y, &index);
    return index >= 0 && index < Battlefield::kCellCount ? index : -1;
}

void FieldIndex::fileInGrid(GameObj* object) {
    const int cell = m_cells.empty() ? -1 : fieldCellOf(object->getPositionX(), object->getPositionY());
    if (cell >= 0) {
        m_cells[cell].insert(object->getId());
    }
    object->setGridCell(cell);
}

void FieldIndex::refileGrid() {
    if (m_cells.empty()) {
        return;
    }
    for (GameObj* object : m_objects) {
        const int old = object->getGridCell();
        const int cell = fieldCellOf(object->getPositionX(), object->getPositionY());
        if (cell == old) {
            continue;
        }
        if (old >= 0 && old < Battlefield::kCellCount) {
            m_cells[old].erase(object->getId());
        }
        if (cell >= 0) {
            m_cells[cell].insert(object->getId());
        }
        object->setGridCell(cell);
    }
}

bool FieldIndex::queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) {
    // An index outside the grid is no cell: an object outside the field (-1) sees nothing, as nothing
    // sees it. Split into a column and a row, -1 would stand for the column left of the first row and
    // see the cells at the field's corner, an index past the last row those of the top row.
    if (cellIndex < 0 || cellIndex >= Battlefield::kCellCount) {
        if (mask != nullptr && target == -1 && mode == 1) {
            mask->resultsToFill();
        }
        return false;
    }
    return queryGridAt(cellIndex % Battlefield::kColumns, cellIndex / Battlefield::kColumns, mask, mode, exclude,
                       target);
}

template <typename Visit> void FieldIndex::visitMask(int column, int row, VisionMask* mask, Visit&& visit) {
    for (const VisionMask::Point& point : mask->getPoints()) {
        const int c = column + point.x - mask->getCentreX();
        const int r = row + point.y - mask->getCentreY();
        if (c < 0 || c >= Battlefield::kColumns || r < 0 || r >= Battlefield::kRows) {
            continue;
        }
        if (visit(m_cells[c + Battlefield::kColumns * r])) {
            return;
        }
    }
}

bool FieldIndex::queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target) {
    if (mask == nullptr || m_cells.empty()) {
        return false;
    }
    bool found = false;
    if (target == -1 && mode == 1) {
        std::vector<int>& ids = mask->resultsToFill();
        visitMask(column, row, mask, [&](const GridCell& cell) {
            for (int id : cell) {
                if (id != exclude) {
                    ids.push_back(id);
                }
            }
            return false;
        });
        found = !ids.empty();
    } else if (target == -1) {
        visitMask(column, row, mask, [&](const GridCell& cell) { return found = !cell.empty(); });
    } else {
        visitMask(column, row, mask, [&](const GridCell& cell) { return found = cell.count(target) != 0; });
    }
    return found;
}

std::shared_ptr<const std::vector<int>> FieldIndex::idsInSight(int cellIndex, VisionMask* mask, int exclude) {
    if (mask == nullptr || !queryGrid(cellIndex, mask, 1, exclude, -1)) {
        return BattleStage::noIds();
    }
    return mask->getResults();
}

// Touch and enmity ----------------------------------------------------------------------------------

int FieldIndex::pickFarmerAt(float x, float y, float extra, Farmer* filter) const {
    if (filter == nullptr) {
        return -1;
    }
    int picked = -1;
    float pickedY = 0.0f;
    for (GameObj* object : m_objects) {
        Farmer* unit = object->asFarmer();
        if (unit == nullptr || !filter->canAttack(unit)) {
            continue;
        }
        const float cx = unit->getPositionX() + unit->getBeAttackedOffsetX();
        const float cy = unit->getPositionY() + unit->getBeAttackedOffsetY();
        if (std::hypot(x - cx, y - cy) >= unit->getBeAttackedRadius() + extra) {
            continue;
        }
        if (picked == -1 || cy < pickedY) {
            picked = unit->getId();
            pickedY = cy;
        }
    }
    return picked;
}

int FieldIndex::findBuildIdAt(float x, float y, float factor) {
    for (Build* building : BuildMgr::getInstance()->getBuilds()) {
        if (touchesBuilding(building, x, y, factor)) {
            return building->getId();
        }
    }
    return -1;
}

Build* FieldIndex::findBuildAt(float x, float y, float factor) {
    const int id = findBuildIdAt(x, y, factor);
    return id == -1 ? nullptr : dynamic_cast<Build*>(GameObjManager::getInstance()->find(id));
}

int FieldIndex::findBuildBaseIdAt(float x, float y) {
    for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
        if (touchesSite(site, x, y)) {
            return site->getId();
        }
    }
    return -1;
}

BuildBase* FieldIndex::findBuildBaseAt(float x, float y) {
    const int id = findBuildBaseIdAt(x, y);
    return id == -1 ? nullptr : dynamic_cast<BuildBase*>(GameObjManager::getInstance()->find(id));
}

FieldIndex::TouchAnswer FieldIndex::answerTouch(float x, float y, float buildingFactor, float unitExtra,
                                                Farmer* attacker) const {
    TouchAnswer answer;
    const ge::GENode* top = nullptr;
    const auto consider = [&](GameObj* object, TouchAnswer::Kind kind) {
        const ge::GENode* view = object->getNode();
        if (answer.kind == TouchAnswer::kNone || top == nullptr || drawnOver(view, top)) {
            answer.kind = kind;
            answer.id = object->getId();
            top = view;
        }
    };
    if (attacker != nullptr) {
        for (GameObj* object : m_objects) {
            Farmer* unit = object->asFarmer();
            if (unit != nullptr && attacker->canAttack(unit) && touchesUnit(unit, x, y)) {
                consider(unit, TouchAnswer::kUnit);
            }
        }
    }
    for (Build* building : BuildMgr::getInstance()->getBuilds()) {
        if (touchesBuilding(building, x, y, buildingFactor)) {
            consider(building, TouchAnswer::kBuilding);
        }
    }
    for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
        if (touchesSite(site, x, y)) {
            consider(site, TouchAnswer::kSite);
        }
    }
    if (answer.kind == TouchAnswer::kNone) {
        const int near = pickFarmerAt(x, y, unitExtra, attacker);
        if (near != -1) {
            answer.kind = TouchAnswer::kUnit;
            answer.id = near;
        }
    }
    return answer;
}

void FieldIndex::spreadEnmity(int victimId, float damage, int attackerId, int sparedId) {
    const int amount = std::max(1, static_cast<int>(damage * gameSettings().extend_enmity));
    LifeObj* victim = GameObjManager::getInstance()->findLife(victimId);
    if (victim == nullptr) {
        return;
    }
    // Looked up once for the whole camp; no unit can attack an id that is not a life object.
    LifeObj* attacker = GameObjManager::getInstance()->findLife(attackerId);
    if (attacker == nullptr) {
        return;
    }
    // A unit that can attack the attacker takes threat from it: canAttack holds the AI's camp rule.
    const auto takes = [&](Farmer* unit) {
        return unit != nullptr && unit->getId() != sparedId && !unit->isDead() && unit->getAI() != nullptr &&
               unit->canAttack(attacker);
    };
    const int camp = victim->getCamp();
    if (s_indexedSearches && camp >= 0 && camp < kCampLists && sharedSpread(attacker, camp)) {
        // Every spread taker of the camp takes this spread, but the spared unit: it leaves them for good
        // and is asked one by one from then on.
        Farmer* spared = GameObjManager::getInstance()->findFarmer(sparedId);
        if (spared != nullptr && spared->getCamp() == camp && spared->getAI() != nullptr &&
            spared->getAI()->takesSpreads() && contains(spared)) {
            spared->getAI()->leaveSpreadTakers();
            m_spared[camp].push_back(spared);
        }
        if (m_takers[camp] != nullptr) {
            for (AI* ai : m_takers[camp]->ais()) {
                m_spreadBatch.push(ai);
            }
        }
        for (Farmer* unit : m_spared[camp]) {
            if (takes(unit)) {
                m_spreadBatch.push(unit->getAI());
            }
        }
        m_spreadBatch.addToAllAccepting(attacker, amount);
        return;
    }
    // The units are picked first and given the threat together (see EnmityBatch for why).
    visitCamp(camp, [&](LifeObj* life) {
        Farmer* unit = life->asFarmer();
        if (takes(unit)) {
            m_spreadBatch.push(unit->getAI());
        }
    });
    m_spreadBatch.addToAllAccepting(attacker, amount);
}
