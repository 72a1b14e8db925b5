#pragma once
// FieldIndex: where the objects on the battlefield are. It keeps the object list in the order the
// objects came, each life object of camps 0 to 2 in its camp's list, and the 30 x 20 grid of cells
// holding object ids, and answers the searches over them: sight through a vision mask, the unit or
// building under a touch, and the spread of enmity. The battlefield owns the index and the objects;
// the index files pointers and never deletes an object.

#include "world/GridCell.h"
#include "units/EnmityBatch.h"
#include "units/SpreadTakers.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class Build;
class BuildBase;
class Farmer;
class GameObj;
class LifeObj;
class VisionMask;

class FieldIndex {
public:
    // Objects ------------------------------------------------------------------------------------
    // Files the object last in the object list, in its camp's list and in the cell of its position
    // (while the grid exists); false for null or an object already filed.
    bool insert(GameObj* object);
    // Takes the object out of its cell, its camp's list and the object list; an object not filed is
    // left alone.
    void erase(GameObj* object);
    bool contains(const GameObj* object) const { return m_entries.count(object) != 0; }
    const std::list<GameObj*>& getObjects() const { return m_objects; }
    // Files a life object under its current camp again (its camp changed), keeping the camp list in
    // the order of the object list.
    void refileCamp(LifeObj* life);
    // A filed unit has died: it leaves its camp's living warriors.
    void unitFell(Farmer* unit);
    // With the indexed searches and for camps 0 to 2, the camp's life objects in the order of the object
    // list (`all`) and of them its living warriors (`livingWarriors`), for a pick among them; false
    // otherwise (the caller walks the camp). The lists are the index's, valid until an object is filed,
    // erased or changes camp, or a unit dies.
    bool getCampPicks(int camp, const std::vector<LifeObj*>** all, const std::vector<Farmer*>** livingWarriors) const;
    // Calls `visit` for every life object of `camp`, in the order of the object list: camps 0 to 2
    // from their lists, another camp (or any camp with the plain searches selected) by a walk of the
    // object list. `visit` must not file or erase objects.
    void forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const;
    // The per-camp lists (true, the default) or plain walks of the object list for the camp searches;
    // both give the same results, and tests compare them. One switch for the process.
    static void setIndexedSearches(bool indexed) { s_indexedSearches = indexed; }
    static bool isIndexedSearches() { return s_indexedSearches; }

    // Grid ---------------------------------------------------------------------------------------
    // Makes the empty cells when there are none.
    void createCells();
    bool hasCells() const { return !m_cells.empty(); }
    // Empties every cell, keeping the grid.
    void emptyCells();
    // Drops the grid: no cells until createCells.
    void dropCells() { m_cells.clear(); }
    // The cell of that index, or null outside the grid (or without one).
    const GridCell* getCell(int index) const;
    // Moves every filed object to the cell of its position now.
    void refileGrid();
    // Collect (target -1, mode 1): the mask's result list gets every id of the covered cells but
    // `exclude`; any occupant (target -1, other modes); contains (target not -1). Cells outside the grid
    // are skipped; false without a mask or a grid, and for a cell index outside the grid (a collecting
    // query then leaves the list empty).
    bool queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target);
    bool queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target);
    // The ids in the mask's area around the cell but `exclude`, in the order of a collecting query;
    // empty without a mask or when none is there. The list is the caller's: later queries leave it intact.
    std::shared_ptr<const std::vector<int>> idsInSight(int cellIndex, VisionMask* mask, int exclude);
    // The cell of a point inside the half-open field, else -1.
    static int fieldCellOf(float x, float y);

    // Touch and enmity ---------------------------------------------------------------------------
    // The unit under a touch: of the filed units `filter` may attack, those whose hit circle (the
    // view's hit point, its hit radius plus `extra`) holds the point; the lowest on the screen wins, the
    // first in the object list on a tie. -1 for none (always for a null filter).
    int pickFarmerAt(float x, float y, float extra, Farmer* filter) const;
    // The first building of the building manager's list whose touch centre (position plus centre
    // offsets, raised by 21) lies closer to (x, y) than factor x its radius, and whose picture (the
    // screen box of each visible sprite of its view) holds the point; -1 / null for none.
    static int findBuildIdAt(float x, float y, float factor);
    static Build* findBuildAt(float x, float y, float factor);
    // The first free build site of the building manager's list (shown, no construction running) whose
    // touch centre (its position raised by 15) lies closer to (x, y) than 45 and whose picture holds the
    // point; -1 / null for none. A building or site without a picture keeps the whole circle.
    static int findBuildBaseIdAt(float x, float y);
    static BuildBase* findBuildBaseAt(float x, float y);
    // What a tap at (x, y) reaches: the topmost thing drawn where the finger is answers. Of the units
    // `attacker` may attack (none for a null attacker), the buildings and the free build sites whose
    // touch areas hold the point, the one drawn last (over the others) answers. A unit's touch area is
    // its picture (the screen box of each visible sprite of its view; its hit circle when it shows
    // none); a building's and a site's are those of findBuildIdAt (with `buildingFactor`) and
    // findBuildBaseIdAt. Where none of them is drawn, the unit pickFarmerAt finds with `unitExtra`
    // answers, so a tap just beside a small unit still reaches it; else nothing: the ground's tap.
    struct TouchAnswer {
        enum Kind { kNone, kUnit, kBuilding, kSite };
        Kind kind = kNone;
        int id = -1;
    };
    TouchAnswer answerTouch(float x, float y, float buildingFactor, float unitExtra, Farmer* attacker) const;
    // Gives `attacker` enmity (damage x "extend_enmity", at least 1) with every living unit of the
    // victim's camp that has an AI and can attack it, but the unit `sparedId` (the level's hero).
    // The AIs of the units of camps 0 to 2 that take every spread from a living attacker of another
    // camp that does not fly (alive, with an AI that is no healer's) are filed in their camp's spread
    // takers (see SpreadTakers) as the units enter the field or the camp (so a unit's AI is made before
    // it enters the field), and such a spread walks that array; the spared unit leaves it at the first
    // spread that would reach it and is asked one by one from then on. Other spreads, and all of them
    // with the plain searches, ask each unit of the camp.
    void spreadEnmity(int victimId, float damage, int attackerId, int sparedId);

private:
    static constexpr int kCampLists = 3;
    // Where a filed object is: its object list entry and, for a life object of camps 0 to 2, its entry
    // in that camp's list (camp -1: none).
    struct Entry {
        std::list<GameObj*>::iterator object;
        int camp = -1;
    };

    void fileInGrid(GameObj* object);
    // forEachOfCamp without the cost of a std::function call per object, for the searches of this file.
    template <typename Visit> void visitCamp(int camp, Visit&& visit) const;
    // Files the life object in the list of its camp, after the camp's objects that come before it in
    // the object list, and a living warrior among its camp's living warriors in the same order.
    void fileInCamp(Entry& entry, LifeObj* life);
    // Takes the life object out of the lists of the camp.
    void unfileFromCamp(int camp, LifeObj* life);
    // The camp's living warriors again from its list.
    void refileWarriors(int camp);
    // Calls `visit` with each cell of the mask's area around (column, row) inside the grid, until it
    // returns true.
    template <typename Visit> void visitMask(int column, int row, VisionMask* mask, Visit&& visit);

    // Files the AI of a unit of camps 0 to 2 that takes every such spread in its camp's spread takers.
    void joinSpreads(GameObj* object);
    // The unit's AI leaves its camp's spread takers, and the unit the spared units' lists.
    void leaveSpreads(GameObj* object);
    // Whether a spread over `camp` from the attacker reaches exactly the camp's spread takers (besides
    // the spared units): a living attacker of another camp that does not fly.
    static bool sharedSpread(LifeObj* attacker, int camp);

    // Set by tests that compare the two ways of searching; every battlefield of the process follows it.
    static bool s_indexedSearches;

    std::list<GameObj*> m_objects;
    std::unordered_map<const GameObj*, Entry> m_entries;
    std::array<std::vector<LifeObj*>, kCampLists> m_campObjects;
    // Of each camp's list, the living units whose kind is a warrior's (Farmer::isWarrior), in its order.
    std::array<std::vector<Farmer*>, kCampLists> m_warriors;
    std::vector<GridCell> m_cells;
    // The AIs a spread adds to, kept between spreads to spare an allocation per hit.
    EnmityBatch m_spreadBatch;
    // Each camp's spread takers (made with the camp's first one), and the units of the camp that left
    // them for being spared, asked one by one.
    std::array<std::shared_ptr<SpreadTakers>, kCampLists> m_takers;
    std::array<std::vector<Farmer*>, kCampLists> m_spared;
};
