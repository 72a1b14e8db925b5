/*
 * Runs one battle: the objects on the field, the cell grid that finds them, the purse, and the
 * pause and end of the mission. start schedules update, which refiles moved objects in the grid,
 * updates them, carries out queued removals and then steps the counters and the end delay. An
 * object added to the field belongs to it, and each removal ends in takeOffField, which deletes
 * it. The object list, its index and the ids in the cells have to change together. The file-level
 * variables outlive a single battlefield, so their values pass to the next one.
 */
#include "Battlefield.h"

#include "ActionKinds.h"
#include "BlockGrid.h"
#include "CooldownButton.h"
#include "DataInterface.h"
#include "EventReceiver.h"
#include "GameObj.h"
#include "GameSettings.h"
#include "GlobalEffect.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Restrain.h"
#include "VisionMask.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

#include <algorithm>
#include <cmath>

namespace {

Battlefield* g_current = nullptr;
bool g_restrainLoaded = false;
// Starts full, so the first frame that is not paused already runs the half-second block.
float g_halfSecondAccumulator = Battlefield::kHalfSecond;
int g_depthSortFrame = 0;
bool g_operationsAllowed = true;
bool g_pausedByPanel = false;
// Growth carries over from one level to the next.
float g_goldAccumulator = 0.0f;
float g_redStoneAccumulator = 0.0f;

constexpr int kSystemEventRemoveLayerMask = 81;
// One z order per layer index, so the entries must stay in the order of the layer constants.
const int kLayerZ[Battlefield::kLayerCount] = {1, 2, 5, 6, 7, 8};

int depthOf(const ge::GENode* view) {
    // The lower a view stands, the larger its z: at y 120 it gets kDepthBase - 120, which is 180
    // more than a view at y 300.
    return Battlefield::kDepthBase - static_cast<int>(view->getPositionY());
}

bool insideField(float x, float y) {
    return x >= 0.0f && x < Battlefield::kFieldWidth && y >= 0.0f && y < Battlefield::kFieldHeight;
}

} // namespace

NextLevelInfo& NextLevelInfo::instance() {
    // Lives until the process ends, so what rememberMapPosition stores is still there after the
    // battlefield is gone.
    static NextLevelInfo info;
    return info;
}

Battlefield::Battlefield() {
    for (ShiftyNumber& counter : m_resultCounters) {
        if (!gameSettings().score_sound_effect.empty()) {
            counter.setSound(gameSettings().score_sound_effect);
        }
    }
    // Only one battlefield is current. The old one is taken out before g_current is set, because
    // its destructor may run right here and clear the pointer.
    if (g_current != nullptr) {
        g_current->removeFromParentAndCleanup(true);
    }
    g_current = this;
    if (!g_restrainLoaded) {
        Restrain::init(kRestrainFile);
        g_restrainLoaded = true;
    }
}

Battlefield::~Battlefield() {
    clear();
    removeAllChildrenWithCleanup(true);
    // A battlefield that outlives its replacement must not clear the pointer, which by then names
    // the newer one.
    if (g_current == this) {
        g_current = nullptr;
    }
    GK::EventData event;
    event.eventId = kSystemEventRemoveLayerMask;
    event.eventTarget = "system";
    GK::dispatchEvent(-1, event);
    g_pausedByPanel = false;
}

Battlefield* Battlefield::current() {
    return g_current;
}

float Battlefield::halfSecondAccumulator() {
    return g_halfSecondAccumulator;
}
bool Battlefield::isPausedByPanel() {
    return g_pausedByPanel;
}
bool Battlefield::isOperationsAllowed() {
    return g_operationsAllowed;
}
void Battlefield::setOperationsAllowed(bool allowed) {
    g_operationsAllowed = allowed;
}

ShiftyNumber& Battlefield::moneyCounter() {
    static ShiftyNumber counter;
    return counter;
}

ShiftyNumber& Battlefield::redStoneCounter() {
    static ShiftyNumber counter;
    return counter;
}

bool Battlefield::start() {
    schedule(schedule_selector(Battlefield::update));
    setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    return true;
}

void Battlefield::clear() {
    GlobalEffect::clearAll();
    // Objects go before the cells, since takeOffField still looks up each object's cell.
    clearObjects();
    m_blockGrid.reset();
    m_cells.clear();
    setFailurePanel(nullptr);
    setCompletionPanel(nullptr);
}

void Battlefield::clearObjects() {
    for (std::set<int>& cell : m_cells) {
        cell.clear();
    }
    // takeOffField erases the front object from the list, which is what ends this loop. Each view
    // is taken out while m_layers is still filled, because removeFromLayer compares the view's
    // parent with those pointers.
    while (!m_objects.empty()) {
        GameObj* object = m_objects.front();
        if (ge::GENode* view = object->getNode()) {
            object->detachNode();
            removeFromLayer(view, true);
        }
        takeOffField(object, true);
    }
    for (ge::GENode*& layer : m_layers) {
        if (layer != nullptr) {
            layer->removeFromParentAndCleanup(true);
            // Balances the retain in loadLayers. The null that follows makes loadLayers build the
            // layer again when it is next needed.
            layer->release();
            layer = nullptr;
        }
    }
    m_removalQueue.clear();
    m_trapButtons.clear();
}

void Battlefield::loadLayers() {
    for (int i = 0; i < kLayerCount; ++i) {
        if (m_layers[i] == nullptr) {
            ge::GENode* layer = ge::GENode::create();
            layer->retain();
            addChild(layer, kLayerZ[i]);
            layer->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
            m_layers[i] = layer;
        }
    }
}

ge::GENode* Battlefield::getLayer(int index) const {
    return index >= 0 && index < kLayerCount ? m_layers[index] : nullptr;
}

void Battlefield::update(float dt) {
    // These two steps stand before the pause check, so they go on while the battle is paused.
    updatePlotText(dt);
    updateResultCounters(dt);
    if (m_paused && !m_runWhilePaused) {
        return;
    }
    checkTutorial();
    m_battleTime += dt;
    updateGate(dt);
    if (m_paused && !m_runWhilePaused) {
        return;
    }
    // Cells are brought up to date before the objects act, so a grid query made during
    // updateObjects sees the positions from the start of the walk. Movement made in the walk shows
    // in the grid from the next frame on.
    refileGrid();
    updateObjects(dt);
    processRemovalQueue();
    updateCounters(dt);
    updateEndDelay(dt);
    if (++g_depthSortFrame % 2 == 0) {
        sortDepth();
    }
    // One run of the block per frame, each handed exactly half a second, so that the time handed out
    // equals the time played, also after a long frame.
    g_halfSecondAccumulator += dt;
    if (g_halfSecondAccumulator >= kHalfSecond) {
        runHalfSecondBlock(kHalfSecond);
        // Subtracting keeps the remainder: 0.51 leaves 0.01 for the next round. After a frame of
        // 1.2 s, 0.7 is left over and the following frame runs the block again.
        g_halfSecondAccumulator -= kHalfSecond;
    }
    checkArenaEnd();
}

// The plot text, the tutorial, the level script, the revival, the weather and the summon points are
// subsystems of their own that plug into these steps as they arrive.
void Battlefield::updatePlotText(float) {}
void Battlefield::checkTutorial() {}
void Battlefield::updateGate(float) {}
void Battlefield::checkArenaEnd() {}

void Battlefield::updateResultCounters(float dt) {
    for (ShiftyNumber& counter : m_resultCounters) {
        counter.step(dt);
    }
}

void Battlefield::updateObjects(float dt) {
    // While this flag is set, removeObject queues every object but the updating one, which keeps
    // the iterator to the next object valid. An object added by the last one in the list is first
    // updated in the next frame, because the end was already taken as the next position.
    m_walking = true;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        // Taken first: the updating object may take itself off the field.
        auto next = std::next(it);
        m_walkCurrent = *it;
        m_walkCurrent->update(dt);
        it = next;
    }
    m_walkCurrent = nullptr;
    m_walking = false;
}

void Battlefield::processRemovalQueue() {
    std::vector<QueuedRemoval> queue;
    // Swapping the queue out first means a removal requested while this loop runs goes into the
    // fresh queue and waits for the next call.
    queue.swap(m_removalQueue);
    for (const QueuedRemoval& entry : queue) {
        GameObj* object = entry.object;
        // The same object may have been queued twice or removed at once in the meantime. The
        // pointer is only looked up here, not followed, as the object may already be deleted.
        if (!hasObject(object)) {
            continue;
        }
        if (ge::GENode* view = object->getNode()) {
            view->cleanup();
            // Read before the object is deleted below. With a fade time the object goes now and
            // only its view stays behind. The data pointer of the later call serves as a yes or no
            // for cleanup: non-null means yes.
            const float fade = object->getRemovalFadeTime();
            if (fade == 0.0f) {
                object->detachNode();
                removeFromLayer(view, true);
            } else {
                // The view lingers in its layer while it fades; the call takes it out afterwards.
                view->runAction(ge::GESequence::createWithTwoActions(
                    GK::Action::FadeOut::create(fade, 0.0f, 1.0f),
                    ge::GECallFuncND::create(this, (ge::SEL_CallFuncND)(&Battlefield::removeFromLayerCallback),
                                             entry.cleanup ? this : nullptr)));
            }
        }
        object->detachNode();
        takeOffField(object, entry.cleanup);
    }
}

void Battlefield::removeFromLayerCallback(ge::GENode* view, void* cleanup) {
    removeFromLayer(view, cleanup != nullptr);
}

void Battlefield::updateCounters(float dt) {
    moneyCounter().step(dt);
    redStoneCounter().step(dt);
}

void Battlefield::sortDepth() {
    ge::GENode* layer = m_layers[kLayerObjects];
    if (layer == nullptr || layer->getChildren() == nullptr) {
        return;
    }
    // Works on a copy of the list, as reorderChild may rearrange the children while they are being
    // walked. Views at kOnTopZ, such as the blood bars, keep their place.
    std::vector<ge::GENode*> views;
    ge::GEArray* children = layer->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        views.push_back(static_cast<ge::GENode*>(children->objectAtIndex(i)));
    }
    for (ge::GENode* view : views) {
        if (view->getZOrder() != kOnTopZ) {
            layer->reorderChild(view, depthOf(view));
        }
    }
}

void Battlefield::runHalfSecondBlock(float elapsed) {
    growResources(elapsed);
}

// Objects -------------------------------------------------------------------------------------------

bool Battlefield::hasObject(const GameObj* object) const {
    return m_objectIndex.count(object) != 0;
}

void Battlefield::addObject(GameObj* object) {
    // A second entry for the same object would leave one list position without an index and end in
    // a double delete, so duplicates are ignored like null.
    if (object == nullptr || hasObject(object)) {
        return;
    }
    // Makes the layers if they do not exist yet, so objects can be added without a separate call.
    loadLayers();
    m_objects.push_back(object);
    m_objectIndex[object] = std::prev(m_objects.end());
    fileInGrid(object);
    if (ge::GENode* view = object->getNode()) {
        m_layers[kLayerObjects]->addChild(view, depthOf(view));
    }
    if (auto* life = dynamic_cast<LifeObj*>(object)) {
        // The bar is a child of the layer and not of the object's view, so takeOffField has to
        // remove it separately.
        if (GK::Object* bar = life->getBloodBar().getRoot()) {
            m_layers[kLayerObjects]->addChild(bar, kOnTopZ);
        }
        // Sent last, when the object is already in the list, the grid and the layer.
        GameObj::sendMessageTo(object->getId(), -1, GOMSG_ENTER_FIELD, 0, 0);
    }
}

// With now set, the object is deleted before this returns. An object that removes itself from its
// own update must therefore not touch its members afterwards. A queued object stays on the field
// until processRemovalQueue reaches it.
void Battlefield::removeObject(GameObj* object, bool cleanup, bool now) {
    if (!now || (m_walking && object != m_walkCurrent)) {
        // Only the updating object may leave during the object walk; others wait for the frame's end.
        m_removalQueue.push_back({object, cleanup});
        return;
    }
    if (!hasObject(object)) {
        return;
    }
    if (ge::GENode* view = object->getNode()) {
        object->detachNode();
        removeFromLayer(view, cleanup);
    }
    takeOffField(object, cleanup);
}

// The common end of all removals: takes out the blood bar, the cell entry, the list entry and the
// index entry, then deletes the object. Everything that needs the object, such as its id and cell,
// is read before the delete. The view is not handled here, so callers deal with it first.
void Battlefield::takeOffField(GameObj* object, bool cleanup) {
    if (auto* life = dynamic_cast<LifeObj*>(object)) {
        if (GK::Object* bar = life->getBloodBar().getRoot()) {
            removeFromLayer(bar, cleanup);
        }
    }
    const int cell = object->getGridCell();
    // The cell is -1 for an object outside the field or filed while there was no grid.
    if (cell >= 0 && cell < static_cast<int>(m_cells.size())) {
        m_cells[cell].erase(object->getId());
    }
    auto found = m_objectIndex.find(object);
    if (found != m_objectIndex.end()) {
        m_objects.erase(found->second);
        m_objectIndex.erase(found);
    }
    delete object;
}

void Battlefield::removeFromLayer(ge::GENode* view, bool cleanup) {
    ge::GENode* parent = view != nullptr ? view->getParent() : nullptr;
    // A view that has been moved to a parent other than these three layers is left where it is.
    if (parent != nullptr &&
        (parent == m_layers[kLayerGround] || parent == m_layers[kLayerObjects] || parent == m_layers[kLayerSky])) {
        parent->removeChild(view, cleanup);
    }
}

void Battlefield::reorderObject(ge::GENode* view, bool onTop) {
    if (view == nullptr) {
        return;
    }
    loadLayers();
    ge::GENode* layer = m_layers[kLayerObjects];
    const int z = onTop ? kOnTopZ : depthOf(view);
    if (view->getParent() == layer) {
        layer->reorderChild(view, z);
        return;
    }
    // Held across the move, because leaving the old parent may drop the last reference to the
    // view.
    view->retain();
    if (view->getParent() != nullptr) {
        view->removeFromParentAndCleanup(false);
    }
    layer->addChild(view, z);
    view->release();
}

void Battlefield::moveViewToObjectLayer(GameObj* object, bool toObjects) {
    ge::GENode* view = object != nullptr ? object->getNode() : nullptr;
    if (view == nullptr) {
        return;
    }
    loadLayers();
    ge::GENode* from = m_layers[toObjects ? kLayerGround : kLayerObjects];
    ge::GENode* to = m_layers[toObjects ? kLayerObjects : kLayerGround];
    view->retain();
    if (view->getParent() == from) {
        from->removeChild(view, false);
    }
    // Still having a parent here means the view was in neither expected layer, and it then stays
    // there. On the way to the ground layer the view keeps its z order, while on the way back it
    // is sorted by depth again.
    if (view->getParent() == nullptr) {
        to->addChild(view, toObjects ? depthOf(view) : view->getZOrder());
    }
    view->release();
}

// Grid ----------------------------------------------------------------------------------------------

bool Battlefield::initGrid() {
    if (m_cells.empty()) {
        m_cells.resize(kCellCount);
    } else {
        // On a grid that already exists this also deletes all objects and drops the layers, so it
        // must come before the level's objects are added.
        clearObjects();
    }
    return true;
}

const std::set<int>* Battlefield::getCell(int index) const {
    if (index < 0 || index >= static_cast<int>(m_cells.size())) {
        return nullptr;
    }
    return &m_cells[index];
}

void Battlefield::cellIndexOf(float x, float y, int* index) {
    // The cast rounds toward zero, so a slightly negative x would land in column 0. Callers that
    // may have a point outside the field should use fieldCellOf, which checks the bounds first.
    int column = static_cast<int>(x) / kCellWidth;
    // The strip from 780 to the right edge belongs to the last column.
    if (x < kFieldWidth && column > kColumns - 1) {
        column = kColumns - 1;
    }
    *index = column + kColumns * (static_cast<int>(y) / kCellHeight);
}

void Battlefield::cellColRow(int index, int* column, int* row) {
    if (column != nullptr) {
        *column = index % kColumns;
    }
    if (row != nullptr) {
        *row = index / kColumns;
    }
}

int Battlefield::fieldCellOf(float x, float y) {
    if (!insideField(x, y)) {
        return -1;
    }
    int index = -1;
    cellIndexOf(x, y, &index);
    // The column is limited in cellIndexOf but the row is not, so a point above the last full row
    // is caught here.
    return index >= 0 && index < kCellCount ? index : -1;
}

void Battlefield::fileInGrid(GameObj* object) {
    // -1 marks an object that is in no cell, either because there is no grid or because it stands
    // outside the field. It stays in the object list and is still updated.
    const int cell = m_cells.empty() ? -1 : fieldCellOf(object->getPositionX(), object->getPositionY());
    if (cell >= 0) {
        m_cells[cell].insert(object->getId());
    }
    object->setGridCell(cell);
}

void Battlefield::refileGrid() {
    if (m_cells.empty()) {
        return;
    }
    for (GameObj* object : m_objects) {
        const int old = object->getGridCell();
        const int cell = fieldCellOf(object->getPositionX(), object->getPositionY());
        // An object that stayed in its cell costs no set changes. Otherwise the old entry goes
        // before the new one is made, so an id is in one cell at most, and leaving the field only
        // erases.
        if (cell == old) {
            continue;
        }
        if (old >= 0 && old < kCellCount) {
            m_cells[old].erase(object->getId());
        }
        if (cell >= 0) {
            m_cells[cell].insert(object->getId());
        }
        object->setGridCell(cell);
    }
}

bool Battlefield::queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) {
    return queryGridAt(cellIndex % kColumns, cellIndex / kColumns, mask, mode, exclude, target);
}

// Lays the mask over the grid with its centre on the given cell. With column 5, a centre x of 2
// and a point x of 0, the cell visited is in column 3. Points beyond the edge are skipped, and the
// walk stops as soon as visit returns true.
void Battlefield::visitMask(int column, int row, VisionMask* mask,
                            const std::function<bool(const std::set<int>&)>& visit) {
    for (const VisionMask::Point& point : mask->getPoints()) {
        const int c = column + point.x - mask->getCentreX();
        const int r = row + point.y - mask->getCentreY();
        if (c < 0 || c >= kColumns || r < 0 || r >= kRows) {
            continue;
        }
        if (visit(m_cells[c + kColumns * r])) {
            return;
        }
    }
}

// Answers one of three questions. With target -1 and mode 1 it collects the ids in the masked
// cells except exclude and stores them in the mask, also when there are none. With target -1 and
// another mode it asks whether a masked cell holds anything, and exclude plays no part. With
// another target it looks for that id. The last two leave the mask's results unchanged.
bool Battlefield::queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target) {
    if (mask == nullptr || m_cells.empty()) {
        return false;
    }
    bool found = false;
    if (target == -1 && mode == 1) {
        std::vector<int> ids;
        visitMask(column, row, mask, [&](const std::set<int>& cell) {
            for (int id : cell) {
                if (id != exclude) {
                    ids.push_back(id);
                }
            }
            return false;
        });
        found = !ids.empty();
        mask->setResults(std::move(ids));
    } else if (target == -1) {
        // The assignment is also the return value, so the walk ends at the first cell that answers
        // yes.
        visitMask(column, row, mask, [&](const std::set<int>& cell) { return found = !cell.empty(); });
    } else {
        visitMask(column, row, mask, [&](const std::set<int>& cell) { return found = cell.count(target) != 0; });
    }
    return found;
}

// Purse ---------------------------------------------------------------------------------------------

void Battlefield::setGrowth(int goldUnit, int goldDelay, int redStoneUnit, int redStoneDelay) {
    m_goldGrowUnit = goldUnit;
    m_goldGrowDelay = goldDelay;
    m_redStoneGrowUnit = redStoneUnit;
    m_redStoneGrowDelay = redStoneDelay;
}

void Battlefield::addMoney(int amount) {
    m_money += amount;
    if (amount >= 1) {
        m_moneyGained = true;
    }
    // The purse does not go below zero: 30 with an amount of -50 ends at 0. The limit is applied
    // before the counter gets its target, so the counter never heads for a negative sum.
    if (m_money < 0) {
        m_money = 0;
    }
    refreshAffordability();
    moneyCounter().setTarget(m_money);
}

void Battlefield::addRedStone(int amount) {
    m_redStone = std::max(0, m_redStone + amount);
    refreshAffordability();
    redStoneCounter().setTarget(m_redStone);
}

bool Battlefield::spendRedStone(int amount) {
    m_redStone = std::max(0, m_redStone - amount);
    refreshAffordability();
    redStoneCounter().setTarget(m_redStone);
    return true;
}

void Battlefield::refreshAffordability() {
    // A copy, so the loop stays valid if a button's reaction changes m_trapButtons. The look
    // depends on red stones alone, compared with each button's cost.
    const std::vector<TrapButton*> buttons = m_trapButtons;
    for (TrapButton* button : buttons) {
        button->setEnabledLook(m_redStone >= button->getCost());
    }
}

void Battlefield::growResources(float elapsed) {
    // The sum is tested before the elapsed time is added, and a payout adds no time. With a delay
    // of 3 and steps of 0.5, six calls fill the sum and the seventh pays. A delay of 0 pays on
    // each call once the sum is not negative.
    if (g_goldAccumulator - static_cast<float>(m_goldGrowDelay) >= 0.0f) {
        g_goldAccumulator = 0.0f;
        addMoney(m_goldGrowUnit);
    } else {
        g_goldAccumulator += elapsed;
    }
    if (g_redStoneAccumulator - static_cast<float>(m_redStoneGrowDelay) >= 0.0f) {
        g_redStoneAccumulator = 0.0f;
        addRedStone(m_redStoneGrowUnit);
    } else {
        g_redStoneAccumulator += elapsed;
    }
}

// Pause and mission end -----------------------------------------------------------------------------

void Battlefield::setLevelPaths(const std::string& levelPath, const std::string& nextPath, float nextMapX,
                                float nextMapY) {
    m_levelPath = levelPath;
    // Keeps what follows the last slash, so "level/a/b.gate" becomes "b.gate". missionFailed
    // reports this short name.
    const size_t slash = levelPath.find_last_of('/');
    m_levelFileName = slash == std::string::npos ? levelPath : levelPath.substr(slash + 1);
    m_nextPath = nextPath;
    m_nextMapX = nextMapX;
    m_nextMapY = nextMapY;
}

void Battlefield::setBlockGrid(BlockGrid* grid) {
    // The field takes ownership of the grid, and one set earlier is dropped.
    m_blockGrid.reset(grid);
}

void Battlefield::replacePanel(GK::Object*& slot, GK::Object* panel) {
    // Retained before the old panel is released, so passing the panel that is already in the slot
    // does not destroy it. That panel is still removed from its parent.
    if (panel != nullptr) {
        panel->retain();
    }
    if (slot != nullptr) {
        slot->removeFromParentAndCleanup(true);
        slot->release();
    }
    slot = panel;
}

void Battlefield::setFailurePanel(GK::Object* panel) {
    replacePanel(m_failurePanel, panel);
}

void Battlefield::setCompletionPanel(GK::Object* panel) {
    replacePanel(m_completionPanel, panel);
}

void Battlefield::missionFailed() {
    if (m_missionFailed) {
        return;
    }
    // The flag makes later calls do nothing, so the delay is not restarted and the failure is
    // reported once per battlefield.
    m_missionFailed = true;
    m_endDelay = kEndDelaySeconds;
    GlobalEffect::clearAll();
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes("MissionFailed", "MissionFailed", {{"gate", m_levelFileName}});
    }
}

void Battlefield::missionCompleted() {
    if (m_missionCompleted) {
        return;
    }
    // Does not look at m_missionFailed. If both flags are set, the delay starts anew and setPaused
    // prefers the completion panel.
    m_missionCompleted = true;
    m_endDelay = kEndDelaySeconds;
    GlobalEffect::clearAll();
}

void Battlefield::updateEndDelay(float dt) {
    if (!m_missionFailed && !m_missionCompleted) {
        return;
    }
    // Counts down in update, so it stands still while the battle is paused unless m_runWhilePaused
    // is set.
    m_endDelay -= dt;
    if (m_endDelay <= 0.0f) {
        setPaused(true, true, true);
    }
}

void Battlefield::setPaused(bool paused, bool showPanel, bool toggleHud) {
    m_paused = paused;
    // With m_hideUi set the HUD is left alone, so that resuming does not bring back an interface
    // that is meant to stay hidden.
    if (toggleHud && !m_hideUi && m_layers[kLayerHud] != nullptr) {
        m_layers[kLayerHud]->setVisible(!paused);
    }
    if (!showPanel) {
        return;
    }
    // Completion goes before failure. While the mission is still running, or when no end panel was
    // set, this is null and pausing makes the pause panel instead.
    GK::Object* panel = m_missionCompleted ? m_completionPanel : (m_missionFailed ? m_failurePanel : nullptr);
    if (paused) {
        if (panel == nullptr) {
            panel = GK::createObjectFromFile(kPausePanelFile, 0);
            if (panel == nullptr) {
                // Without a panel there would be no way back into the battle.
                GK_LOG_ERROR(std::string("pause panel cannot be made: ") + kPausePanelFile, "Debug.Battlefield");
                m_paused = false;
                if (toggleHud && !m_hideUi && m_layers[kLayerHud] != nullptr) {
                    m_layers[kLayerHud]->setVisible(true);
                }
                return;
            }
            addChild(panel, kPanelZ);
            panel->collectTriggers();
            if (GK::Object* dialog = panel->findObjectByName("dialog", 1)) {
                GK::Object::callTrigger(dialog->getObjectId(), "show");
            }
        }
        g_pausedByPanel = true;
        panel->setVisible(true);
        // Half a second after the panel appears, a running mission has its director paused, while
        // an ended one stores the map position and leaves the director running.
        const bool ended = m_missionCompleted || m_missionFailed;
        panel->runAction(ge::GESequence::createWithTwoActions(
            ge::GEDelayTime::create(0.5f),
            ge::GECallFunc::create(this, ended ? callfunc_selector(Battlefield::rememberMapPosition)
                                               : callfunc_selector(Battlefield::applyDirectorPause))));
    } else {
        g_pausedByPanel = false;
        ge::GEDirector::sharedDirector()->resume();
    }
    if (panel != nullptr) {
        panel->applyAction();
        panel->collectTriggers();
    }
}

void Battlefield::applyDirectorPause() {
    // The flag is read again because the battle may have been resumed during the half second
    // before this call.
    if (m_paused) {
        ge::GEDirector::sharedDirector()->pause();
    } else {
        ge::GEDirector::sharedDirector()->resume();
    }
}

void Battlefield::rememberMapPosition() {
    NextLevelInfo& next = NextLevelInfo::instance();
    // Runs for a completed mission only. The path check makes a repeated call harmless: a second
    // run would otherwise copy the new position over the previous one and lose where the map stood
    // before.
    if (!m_missionCompleted || m_nextPath == next.levelPath) {
        return;
    }
    next.previousMapX = next.mapX;
    next.previousMapY = next.mapY;
    next.levelPath = m_nextPath;
    next.mapX = m_nextMapX;
    next.mapY = m_nextMapY;
}

void Battlefield::hideNode(ge::GENode* node) {
    if (node != nullptr) {
        node->setVisible(false);
    }
}

void Battlefield::addMarchPathBuild(int buildId) {
    // Negative ids and ids already listed are ignored, so the list keeps the order in which builds
    // were first added.
    if (buildId < 0 ||
        std::find(m_marchPathBuilds.begin(), m_marchPathBuilds.end(), buildId) != m_marchPathBuilds.end()) {
        return;
    }
    m_marchPathBuilds.push_back(buildId);
}
