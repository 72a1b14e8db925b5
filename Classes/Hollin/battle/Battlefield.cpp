#include "battle/Battlefield.h"

#include "ActionKinds.h"
#include "Decal.h"
#include "DescriptionReader.h"
#include "EventReceiver.h"
#include "Expression.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "app/GameSettings.h"
#include "battle/BlockGrid.h"
#include "battle/BuildLayout.h"
#include "battle/GameObj.h"
#include "battle/GlobalEffect.h"
#include "battle/VisionMask.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "data/Achievement.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Restrain.h"
#include "hud/ArcMenu.h"
#include "hud/CooldownButton.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"
#include "nodes/GESprite.h"
#include "online/DataInterface.h"
#include "online/NetworkClients.h"
#include "script/Gate.h"
#include "script/PlotDialog.h"
#include "script/Teach.h"
#include "text/GEMenuItemSprite.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "units/Hero.h"

#include <algorithm>
#include <cmath>

namespace {

Battlefield* g_current = nullptr;
bool g_restrainLoaded = false;
float g_halfSecondAccumulator = Battlefield::kHalfSecond;
int g_depthSortFrame = 0;
bool g_operationsAllowed = true;
bool g_indexedSearches = true;
bool g_pausedByPanel = false;

constexpr int kSystemEventRemoveLayerMask = 81;
constexpr int kHelperLayerZ = 20;
// Achievement counters: the arena score and the level's statistics.
constexpr int kArenaScoreCounter = 16;
constexpr int kFirstLevelCounter = 18;
constexpr int kLastLevelCounter = 31;
const int kLayerZ[Battlefield::kLayerCount] = {1, 2, 5, 6, 7, 8};

int depthOf(const ge::GENode* view) {
    return Battlefield::kDepthBase - static_cast<int>(view->getPositionY());
}

bool insideField(float x, float y) {
    return x >= 0.0f && x < Battlefield::kFieldWidth && y >= 0.0f && y < Battlefield::kFieldHeight;
}

// A touch mask of the tutorial never outlives the battle it was shown in.
void removeLayerMask() {
    GK::EventData event;
    event.eventId = kSystemEventRemoveLayerMask;
    event.eventTarget = "system";
    GK::dispatchEvent(-1, event);
}

} // namespace

NextLevelInfo& NextLevelInfo::instance() {
    static NextLevelInfo info;
    return info;
}

Battlefield::Battlefield() {
    for (ShiftyNumber& counter : m_resultCounters) {
        if (!gameSettings().score_sound_effect.empty()) {
            counter.setSound(gameSettings().score_sound_effect);
        }
    }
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
    // The build menus live as long as the battle; a battlefield that another has replaced leaves the
    // new battle's menus alone.
    if (g_current == this || g_current == nullptr) {
        ArcMenu::releaseAll();
    }
    removeAllChildrenWithCleanup(true);
    if (g_current == this) {
        g_current = nullptr;
    }
    removeLayerMask();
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
void Battlefield::setPausedByPanel(bool paused) {
    g_pausedByPanel = paused;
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

ShiftyNumber& Battlefield::crystalsCounter() {
    static ShiftyNumber counter;
    return counter;
}

ShiftyNumber& Battlefield::arenaScoreCounter() {
    static ShiftyNumber counter;
    return counter;
}

bool Battlefield::start() {
    schedule(schedule_selector(Battlefield::update));
    schedule(schedule_selector(Battlefield::tick), kTickSeconds);
    setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    return true;
}

void Battlefield::clear() {
    PlotDialogText::reset();
    GlobalEffect::clearAll();
    clearObjects();
    m_gate.reset();
    m_layout.reset();
    m_blockGrid.reset();
    m_cells.clear();
    setFailurePanel(nullptr);
    setCompletionPanel(nullptr);
    m_resultLabels.fill(nullptr);
    m_background.reset();
    PlayerInfo::getInstance()->save();
}

void Battlefield::clearObjects() {
    for (std::set<int>& cell : m_cells) {
        cell.clear();
    }
    while (!m_objects.empty()) {
        dropObject(m_objects.front(), true);
    }
    clearHud();
    for (ge::GENode*& layer : m_layers) {
        if (layer != nullptr) {
            layer->removeFromParentAndCleanup(true);
            layer->release();
            layer = nullptr;
        }
    }
    for (HeroSkillButton*& button : m_skillButtons) {
        ge::releaseSlot(button);
    }
    m_removalQueue.clear();
    // The dropped crystals and the conversion panels went with the layers.
    m_crystalDrops.clear();
    m_convertState = kConvertNone;
    m_trapButtons.clear();
    m_summonPoints.clear();
    BuildMgr::getInstance()->clearLevel();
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
        g_halfSecondAccumulator -= kHalfSecond;
    }
    checkArenaEnd();
}

void Battlefield::updatePlotText(float dt) {
    PlotDialogText::update(dt);
}

// The tutorial steps that watch the field (the hero at a spot, units gathered in a circle) are asked
// every frame.
void Battlefield::checkTutorial() {
    Teach* teach = Teach::getInstance();
    if (teach->isType1() || teach->isType6()) {
        teach->check(nullptr);
    }
}

void Battlefield::updateGate(float dt) {
    if (m_gate) {
        m_gate->update(dt);
    }
    // The script may have reloaded the level (and its gate) from an event of its own.
    if (m_gate) {
        setWaveProgress(m_gate->getWaveCount() - m_gate->getWavesRemaining());
    }
}

void Battlefield::checkArenaEnd() {
    if (m_keys.settings.arenaModel && Farmer::getCampCount(kCampPlayer) < 1 &&
        BuildMgr::getInstance()->getBuilds().empty()) {
        missionFailed();
    }
}

void Battlefield::tick(float) {
    Hero* hero = getHero();
    if (hero != nullptr && !hero->isDead()) {
        Network::sendHeroPosition(Network::getGameClient(), static_cast<int>(hero->getPositionX()),
                                  static_cast<int>(hero->getPositionY()));
    }
}

void Battlefield::updateResultCounters(float dt) {
    for (int i = 0; i < kResultCount; ++i) {
        m_resultCounters[i].step(dt);
        const int shown = m_resultCounters[i].getShown();
        // Labels are rewritten only when their number changed.
        if (shown != m_resultShown[i]) {
            if (auto* label = dynamic_cast<GK::UILabelBase*>(m_resultLabels[i])) {
                label->setText(std::to_string(shown));
                m_resultShown[i] = shown;
            }
        }
    }
}

void Battlefield::updateObjects(float dt) {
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
    queue.swap(m_removalQueue);
    for (const QueuedRemoval& entry : queue) {
        GameObj* object = entry.object;
        if (!hasObject(object)) {
            continue;
        }
        if (ge::GENode* view = object->getNode()) {
            view->cleanup();
            const float fade = object->getRemovalFadeTime();
            if (fade != 0.0f) {
                // The view lingers in its layer while it fades; the call takes it out afterwards.
                view->runAction(ge::GESequence::createWithTwoActions(
                    GK::Action::FadeOut::create(fade, 0.0f, 1.0f),
                    ge::GECallFuncND::create(this, (ge::SEL_CallFuncND)(&Battlefield::removeFromLayerCallback),
                                             entry.cleanup ? this : nullptr)));
                object->detachNode();
            }
        }
        dropObject(object, entry.cleanup);
    }
}

void Battlefield::removeFromLayerCallback(ge::GENode* view, void* cleanup) {
    removeFromLayer(view, cleanup != nullptr);
}

void Battlefield::sortDepth() {
    ge::GENode* layer = m_layers[kLayerObjects];
    if (layer == nullptr || layer->getChildren() == nullptr) {
        return;
    }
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
    for (int id : m_marchPathBuilds) {
        if (auto* building = dynamic_cast<Build*>(GameObjManager::getInstance()->find(id))) {
            building->updateMarchPath(elapsed);
        }
    }
    updateRevival(elapsed);
    m_weather.update(elapsed);
    growResources(elapsed);
    for (SummonNeutralPoint& point : m_summonPoints) {
        point.update(elapsed);
    }
}

// Objects -------------------------------------------------------------------------------------------

bool Battlefield::hasObject(const GameObj* object) const {
    return m_objectIndex.count(object) != 0;
}

void Battlefield::addObject(GameObj* object) {
    if (object == nullptr || hasObject(object)) {
        return;
    }
    loadLayers();
    m_objects.push_back(object);
    FieldEntry& entry = m_objectIndex[object];
    entry.object = std::prev(m_objects.end());
    if (auto* life = dynamic_cast<LifeObj*>(object)) {
        fileInCamp(entry, life);
    }
    fileInGrid(object);
    if (ge::GENode* view = object->getNode()) {
        m_layers[kLayerObjects]->addChild(view, depthOf(view));
    }
    if (auto* life = dynamic_cast<LifeObj*>(object)) {
        if (GK::Object* bar = life->getBloodBar().getRoot()) {
            m_layers[kLayerObjects]->addChild(bar, kOnTopZ);
        }
        GameObj::sendMessageTo(object->getId(), -1, GOMSG_ENTER_FIELD, 0, 0);
    }
}

void Battlefield::removeObject(GameObj* object, bool cleanup, bool now) {
    if (!now || (m_walking && object != m_walkCurrent)) {
        // Only the updating object may leave during the object walk; others wait for the frame's end.
        m_removalQueue.push_back({object, cleanup});
        return;
    }
    if (hasObject(object)) {
        dropObject(object, cleanup);
    }
}

void Battlefield::dropObject(GameObj* object, bool cleanup) {
    if (ge::GENode* view = object->getNode()) {
        object->detachNode();
        removeFromLayer(view, cleanup);
    }
    takeOffField(object, cleanup);
}

void Battlefield::takeOffField(GameObj* object, bool cleanup) {
    if (auto* life = dynamic_cast<LifeObj*>(object)) {
        if (GK::Object* bar = life->getBloodBar().getRoot()) {
            removeFromLayer(bar, cleanup);
        }
    }
    const int cell = object->getGridCell();
    if (cell >= 0 && cell < static_cast<int>(m_cells.size())) {
        m_cells[cell].erase(object->getId());
    }
    auto found = m_objectIndex.find(object);
    if (found != m_objectIndex.end()) {
        const FieldEntry& entry = found->second;
        if (entry.camp != -1) {
            m_campObjects[entry.camp].erase(entry.inCamp);
        }
        m_objects.erase(entry.object);
        m_objectIndex.erase(found);
    }
    delete object;
}

void Battlefield::fileInCamp(FieldEntry& entry, LifeObj* life) {
    const int camp = life->getCamp();
    if (camp < 0 || camp >= kCampLists) {
        entry.camp = -1;
        return;
    }
    std::list<LifeObj*>& list = m_campObjects[camp];
    // Before the first later object of the same camp; a new object is last, so this is a push_back
    // then, and the walk only runs when a camp changes on the field.
    auto before = list.end();
    for (auto it = std::next(entry.object); it != m_objects.end(); ++it) {
        const FieldEntry& later = m_objectIndex.at(*it);
        if (later.camp == camp) {
            before = later.inCamp;
            break;
        }
    }
    entry.camp = camp;
    entry.inCamp = list.insert(before, life);
}

void Battlefield::refileCamp(LifeObj* life) {
    auto found = m_objectIndex.find(life);
    if (found == m_objectIndex.end()) {
        return;
    }
    FieldEntry& entry = found->second;
    if (entry.camp == life->getCamp()) {
        return;
    }
    if (entry.camp != -1) {
        m_campObjects[entry.camp].erase(entry.inCamp);
    }
    fileInCamp(entry, life);
}

void Battlefield::forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const {
    if (g_indexedSearches && camp >= 0 && camp < kCampLists) {
        for (LifeObj* life : m_campObjects[camp]) {
            visit(life);
        }
        return;
    }
    for (GameObj* object : m_objects) {
        auto* life = dynamic_cast<LifeObj*>(object);
        if (life != nullptr && life->getCamp() == camp) {
            visit(life);
        }
    }
}

void Battlefield::setIndexedSearches(bool indexed) {
    g_indexedSearches = indexed;
}

bool Battlefield::isIndexedSearches() {
    return g_indexedSearches;
}

void Battlefield::removeFromLayer(ge::GENode* view, bool cleanup) {
    ge::GENode* parent = view != nullptr ? view->getParent() : nullptr;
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
    return index >= 0 && index < kCellCount ? index : -1;
}

void Battlefield::fileInGrid(GameObj* object) {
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
        visitMask(column, row, mask, [&](const std::set<int>& cell) { return found = !cell.empty(); });
    } else {
        visitMask(column, row, mask, [&](const std::set<int>& cell) { return found = cell.count(target) != 0; });
    }
    return found;
}

std::shared_ptr<const std::vector<int>> Battlefield::idsInSight(int cellIndex, VisionMask* mask, int exclude) {
    Battlefield* field = current();
    if (field == nullptr || mask == nullptr || !field->queryGrid(cellIndex, mask, 1, exclude, -1)) {
        static const std::shared_ptr<const std::vector<int>> kNone = std::make_shared<const std::vector<int>>();
        return kNone;
    }
    return mask->getResults();
}

int Battlefield::spawnUnit(const std::string& file, int camp, float x, float y, int homeId, int level) {
    auto* unit = new Farmer(camp);
    unit->setHomeId(homeId);
    if (!unit->loadFile(file)) {
        // Deleted at once: kept, it would count as a living unit of its camp.
        delete unit;
        return -1;
    }
    unit->setLevel(level);
    unit->setPosition(x, y);
    if (camp == 0) {
        unit->setGuardPoint(x, y);
    }
    if (Avata* view = unit->getAvata()) {
        view->currentAction = AVATA_IDLE;
        view->playAnim(0);
    }
    addObject(unit);
    return unit->getId();
}

bool Battlefield::isPeerUnitPath(const std::string& file) {
    static const std::string kFolder = "farmer/";
    return file.compare(0, kFolder.size(), kFolder) == 0 && file.size() > kFolder.size() &&
           file.find("..") == std::string::npos && file.find('\\') == std::string::npos;
}

int Battlefield::findBuildIdAt(float x, float y, float factor) const {
    constexpr float kTouchRaise = 21.0f;
    for (Build* building : BuildMgr::getInstance()->getBuilds()) {
        const float dx = building->getPositionX() + building->getCenterOffsetX() - x;
        const float dy = building->getPositionY() + building->getCenterOffsetY() + kTouchRaise - y;
        if (std::sqrt(dx * dx + dy * dy) < factor * building->getRadius()) {
            return building->getId();
        }
    }
    return -1;
}

Build* Battlefield::findBuildAt(float x, float y, float factor) const {
    const int id = findBuildIdAt(x, y, factor);
    return id == -1 ? nullptr : dynamic_cast<Build*>(GameObjManager::getInstance()->find(id));
}

int Battlefield::findBuildBaseIdAt(float x, float y) const {
    constexpr float kTouchRaise = 15.0f;
    constexpr float kTouchRadius = 45.0f;
    for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
        if (!site->isFree()) {
            continue;
        }
        if (std::hypot(site->getPositionX() - x, site->getPositionY() + kTouchRaise - y) < kTouchRadius) {
            return site->getId();
        }
    }
    return -1;
}

BuildBase* Battlefield::findBuildBaseAt(float x, float y) const {
    const int id = findBuildBaseIdAt(x, y);
    return id == -1 ? nullptr : dynamic_cast<BuildBase*>(GameObjManager::getInstance()->find(id));
}

void Battlefield::spreadEnmity(int victimId, float damage, int attackerId) {
    const int amount = std::max(1, static_cast<int>(damage * gameSettings().extend_enmity));
    auto* victim = dynamic_cast<LifeObj*>(GameObjManager::getInstance()->find(victimId));
    if (victim == nullptr) {
        return;
    }
    // Looked up once for the whole camp; no unit can attack an id that is not a life object.
    auto* attacker = dynamic_cast<LifeObj*>(GameObjManager::getInstance()->find(attackerId));
    if (attacker == nullptr) {
        return;
    }
    forEachOfCamp(victim->getCamp(), [&](LifeObj* life) {
        auto* unit = dynamic_cast<Farmer*>(life);
        if (unit == nullptr || unit->getId() == m_heroId || unit->isDead() || unit->getAI() == nullptr ||
            !unit->canAttack(attacker)) {
            return;
        }
        unit->getAI()->addEnmity(attacker, amount);
    });
}

int Battlefield::pickFarmerAt(float x, float y, float extra, Farmer* filter) {
    if (filter == nullptr) {
        return -1;
    }
    int picked = -1;
    float pickedY = 0.0f;
    for (GameObj* object : m_objects) {
        auto* unit = dynamic_cast<Farmer*>(object);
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

// Pause and mission end -----------------------------------------------------------------------------

void Battlefield::setLevelPaths(const std::string& levelPath, const std::string& nextPath, float nextMapX,
                                float nextMapY) {
    m_levelPath = levelPath;
    const size_t slash = levelPath.find_last_of('/');
    m_levelFileName = slash == std::string::npos ? levelPath : levelPath.substr(slash + 1);
    m_keys.next = nextPath;
    m_keys.nextMapX = nextMapX;
    m_keys.nextMapY = nextMapY;
}

void Battlefield::setBlockGrid(BlockGrid* grid) {
    m_blockGrid.reset(grid);
}

void Battlefield::replacePanel(GK::Object*& slot, GK::Object* panel) {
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

void Battlefield::addMarchPathBuild(int buildId) {
    if (buildId < 0 ||
        std::find(m_marchPathBuilds.begin(), m_marchPathBuilds.end(), buildId) != m_marchPathBuilds.end()) {
        return;
    }
    m_marchPathBuilds.push_back(buildId);
}

// Hero skill buttons --------------------------------------------------------------------------------

Hero* Battlefield::getHero() const {
    return m_heroId < 0 ? nullptr : dynamic_cast<Hero*>(GameObjManager::getInstance()->find(m_heroId));
}

void Battlefield::createHeroSkillButtons(ge::GENode* container) {
    Hero* hero = getHero();
    for (int i = 0; i < kHeroSkillCount; ++i) {
        if (m_skillButtons[i] != nullptr) {
            m_skillButtons[i]->removeFromParentAndCleanup(true);
        }
        HeroSkillButton* button = HeroSkillButton::create();
        ge::retainInto(m_skillButtons[i], button);
        Weapon* weapon = hero != nullptr ? hero->getWeaponSlot().getWeapon(i + 1) : nullptr;
        if (button == nullptr || weapon == nullptr) {
            continue;
        }
        button->init(weapon->getAttackCooldown(), weapon->getIconStencil(), weapon->getIconNormal(),
                     weapon->getIconSelected());
        button->setPosition(kHeroSkillSpacing * static_cast<float>(i), 0.0f);
        button->setSkillNumber(i + 1);
        const bool unlocked = hero->isSkillUnlocked(i);
        if (button->getItem() != nullptr) {
            button->getItem()->setEnabled(unlocked);
        }
        if (!unlocked) {
            button->setLocked(true);
        }
        if (container != nullptr) {
            container->addChild(button);
        }
    }
}

void Battlefield::enableHeroSkillButtons(bool enable) {
    for (HeroSkillButton* button : m_skillButtons) {
        if (button == nullptr || button->isLocked()) {
            continue;
        }
        button->endCooldown();
        if (button->getItem() != nullptr) {
            button->getItem()->setEnabled(enable);
        }
    }
}

void Battlefield::resetUnlockedSkillButtons() {
    Hero* hero = getHero();
    for (int i = 0; i < kHeroSkillCount; ++i) {
        if (hero != nullptr && hero->isSkillUnlocked(i) && m_skillButtons[i] != nullptr) {
            m_skillButtons[i]->endCooldown();
        }
    }
}

void Battlefield::unlockHeroSkillButton(int index) {
    if (HeroSkillButton* button = getHeroSkillButton(index)) {
        button->setLocked(false);
    }
}

HeroSkillButton* Battlefield::getHeroSkillButton(int index) const {
    return index >= 0 && index < kHeroSkillCount ? m_skillButtons[index] : nullptr;
}

// Level loading -------------------------------------------------------------------------------------

bool LevelKeys::read(const GK::ObjectCD& level) {
    const GK::DescriptionReader reader(level, "loadLevel");
    const struct {
        const char* key;
        std::string* out;
    } paths[] = {
        {"name", &name},       {"background", &background}, {"sky_scene", &skyScene}, {"scene", &scene},
        {"gate", &gate},       {"layout", &layout},         {"block", &block},        {"next", &next},
        {"weather", &weather},
    };
    for (const auto& entry : paths) {
        if (!reader.requireString(entry.key, *entry.out)) {
            return false;
        }
    }
    LevelSettings& s = settings;
    const struct {
        const char* key;
        float* out;
    } floats[] = {
        {"next_map_x", &nextMapX}, {"next_map_y", &nextMapY}, {"hero_pos_x", &s.heroPosX}, {"hero_pos_y", &s.heroPosY}};
    for (const auto& entry : floats) {
        if (!reader.requireFloat(entry.key, entry.out)) {
            return false;
        }
    }
    const struct {
        const char* key;
        int* out;
    } ints[] = {
        {"gold_grow_unit", &s.goldGrowUnit},
        {"gold_grow_delay", &s.goldGrowDelay},
        {"red_stone_grow_unit", &s.redStoneGrowUnit},
        {"red_stone_grow_delay", &s.redStoneGrowDelay},
        {"level_total_hero_score", &s.levelTotalHeroScore},
        {"level_total_farmer_score", &s.levelTotalFarmerScore},
        {"level_total_tower_score", &s.levelTotalTowerScore},
        {"hero_dead_score", &s.heroDeadScore},
        {"farmer_dead_score", &s.farmerDeadScore},
        {"tower_dead_score", &s.towerDeadScore},
        {"enemy_score", &s.enemyScore},
        {"star_level_5", &s.starLevel5},
        {"star_level_4", &s.starLevel4},
        {"star_level_3", &s.starLevel3},
        {"star_level_2", &s.starLevel2},
    };
    for (const auto& entry : ints) {
        if (!reader.requireInt(entry.key, entry.out)) {
            return false;
        }
    }
    if (!reader.requireFloat("get_gold_count_factory", &s.getGoldCountFactory) ||
        !reader.requireFloat("get_gold_speed_factory", &s.getGoldSpeedFactory)) {
        return false;
    }
    s.lootCrystalsRatio = 0;
    s.lootCrystalsMin = 0;
    s.lootCrystalsMax = 0;
    s.hideUi = false;
    s.unallowOperate = false;
    s.arenaModel = false;
    reader.getInt("loot_crystals_ratio", &s.lootCrystalsRatio);
    reader.getInt("loot_crystals_min", &s.lootCrystalsMin);
    reader.getInt("loot_crystals_max", &s.lootCrystalsMax);
    reader.getBool("hide_ui", &s.hideUi);
    reader.getBool("unallow_operate", &s.unallowOperate);
    reader.getBool("arena_model", &s.arenaModel);
    return true;
}

GK::Object* Battlefield::loadSceneObject(const std::string& path, const char* what) {
    GK::Object* scene = GK::createObjectFromFile(path.c_str(), 1);
    if (scene == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Load battlefield %s failed! %s", what, path.c_str()), "game.battlefield");
        return nullptr;
    }
    scene->applyAction();
    return scene;
}

bool Battlefield::loadLevel(const std::string& path) {
    GK_LOG_INFO(
        GK::stringFormat("...........................Load Level %s..................................", path.c_str()),
        "A");
    PlotDialogText::reset();
    const GK::ObjectCD* level = GK::loadCDFile(path.c_str(), 1);
    if (level == nullptr) {
        return false;
    }
    setLevelPaths(path, m_keys.next, m_keys.nextMapX, m_keys.nextMapY);
    m_failurePanelFile = kFailurePanelFile;
    if (!m_keys.read(*level)) {
        return false;
    }
    if (m_keys.settings.arenaModel) {
        m_failurePanelFile = kArenaFailurePanelFile;
        Achievement::addCounter(kArenaScoreCounter, -Achievement::getCounter(kArenaScoreCounter), 0);
    }
    const GameLib* lib = GameLib::getInstance();
    GK::defineExpressionConstant("CURRENT_LEVEL_NAME",
                                 GK::stringFormat("%d-%d", lib->currentGate + 1, lib->currentSubGate + 1));
    initGrid();

    m_runWhilePaused = false;
    m_keys.settings.neutralMax = 0;
    int startMoney = 0;
    int startRedStone = 0;
    const GK::DescriptionReader reader(*level, "loadLevel");
    reader.getInt("neutral_max", &m_keys.settings.neutralMax);
    reader.getInt("start_money", &startMoney);
    reader.getInt("start_red_stone", &startRedStone);
    m_keys.nextMapY = kFieldHeight - m_keys.nextMapY;
    m_money = startMoney;
    m_redStone = startRedStone;
    moneyCounter().setTarget(m_money);
    redStoneCounter().setTarget(m_redStone);
    m_heroLevel = 1;
    const int selectedHero = PlayerInfo::getInstance()->selectedHero;
    const HeroInfo* hero = lib->findHero(selectedHero);
    if (hero == nullptr) {
        GK_LOG_ERROR(
            GK::stringFormat("selected hero %d is not in the hero table; hero 0 takes the field", selectedHero),
            "game.battlefield");
        hero = lib->findHero(0);
    }
    m_heroPath = hero != nullptr ? hero->farmer : std::string();

    for (std::string* relative : {&m_keys.background, &m_keys.skyScene, &m_keys.scene, &m_keys.gate, &m_keys.layout,
                                  &m_keys.block, &m_keys.next}) {
        if (!relative->empty()) {
            std::string resolved;
            GK::ObjectCD::resolvePath(resolved, level, *relative);
            *relative = resolved;
        }
    }
    // The living units of the last level are gone with its objects: both camps start from none.
    Farmer::setCampCount(kCampPlayer, 0);
    Farmer::setCampCount(kCampEnemy, 0);

    if (!loadLayersAndPanels()) {
        GK_LOG_ERROR("Load layer failed! " + path, "game.battlefield");
        return false;
    }
    if (!loadBackground(m_keys.background)) {
        GK_LOG_ERROR("Load battlefield background failed! " + m_keys.background, "game.battlefield");
        return false;
    }
    if (m_sceneObject != nullptr) {
        m_sceneObject->removeFromParentAndCleanup(true);
        m_sceneObject = nullptr;
    }
    if (!m_keys.scene.empty()) {
        m_sceneObject = loadSceneObject(m_keys.scene, "scene");
        if (m_sceneObject == nullptr) {
            return false;
        }
        addChild(m_sceneObject, m_sceneObject->getZOrder());
    }
    if (!m_keys.skyScene.empty()) {
        GK::Object* sky = loadSceneObject(m_keys.skyScene, "sky scene");
        if (sky == nullptr) {
            return false;
        }
        m_layers[kLayerSky]->addChild(sky, sky->getZOrder());
    }
    m_gate = std::make_unique<Gate>();
    if (!m_gate->load(m_keys.gate)) {
        GK_LOG_ERROR("Load battlefield gate failed! " + m_keys.gate, "game.battlefield");
        return false;
    }
    // The layout appends the level's summon points: a level loaded over another starts without its.
    m_summonPoints.clear();
    m_layout = std::make_unique<BuildLayout>();
    if (!m_layout->init(m_keys.layout)) {
        GK_LOG_ERROR("Load battlefield build layout failed! " + m_keys.layout, "game.battlefield");
        return false;
    }
    m_blockGrid = std::make_unique<BlockGrid>();
    if (!m_blockGrid->load(m_keys.block)) {
        GK_LOG_ERROR("Load battlefield block grid failed! " + m_keys.block, "game.battlefield");
        return false;
    }
    // Emptied first: a level without weather shows none of the last level's.
    m_weather.clear();
    if (!m_keys.weather.empty() && !m_weather.init(m_keys.weather)) {
        return false;
    }
    m_paused = false;
    m_missionFailed = false;
    m_missionCompleted = false;
    m_endDelay = kEndDelaySeconds;
    SummonNeutralPoint::resetNeutralCount();
    Hero* levelHero = placeHero(m_heroPath, m_keys.settings.heroPosX, m_keys.settings.heroPosY);
    if (levelHero == nullptr) {
        return false;
    }
    addObject(levelHero);
    m_reliveCountdown = 0.0f;
    m_graveId = -1;
    loadBattleFieldUI();

    m_marchPathBuilds.clear();
    m_battleTime = 0.0f;
    levelHero->levelUp(m_heroLevel);
    for (int counter = kFirstLevelCounter; counter <= kLastLevelCounter; ++counter) {
        Achievement::addCounter(counter, -Achievement::getCounter(counter), 0);
    }
    for (int i = 0; i < 5; ++i) {
        Achievement::addCounter(kFirstLevelCounter + i, Achievement::getCounter(i), 0);
    }
    removeLayerMask();
    Teach::getInstance()->reset();
    g_pausedByPanel = false;
    m_completionReward = 0;

    if (m_levelFileName == kClosingLevel) {
        // The closing scene shows no hero: neither its view nor the bar above it.
        levelHero->getNode()->setVisible(false);
        levelHero->getBloodBar().hide();
        m_layers[kLayerHud]->setVisible(false);
        m_runWhilePaused = true;
        g_operationsAllowed = false;
        m_paused = false;
    } else {
        m_layers[kLayerHud]->setVisible(!m_keys.settings.hideUi);
        g_operationsAllowed = !m_keys.settings.unallowOperate;
    }
    enableHeroSkillButtons(true);
    GK_LOG_INFO("...........................Load Level OK.........................", "A");
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes("LoadLevel", "LoadLevel", {{m_levelFileName, levelHero->getTypeName()}});
    }
    return true;
}

Hero* Battlefield::placeHero(const std::string& path, float x, float y) {
    auto* hero = new Hero();
    // A hero that does not load would stand without a view or weapons.
    if (!hero->loadFile(path)) {
        GK_LOG_ERROR("Load hero failed! " + path, "game.battlefield");
        m_heroId = -1;
        delete hero;
        return nullptr;
    }
    m_heroId = hero->getId();
    hero->setPosition(x, y);
    return hero;
}

bool Battlefield::loadBackground(const std::string& path) {
    m_background = std::make_unique<GK::DecalTarget>();
    if (!m_background->load(path.c_str())) {
        return false;
    }
    if (m_backgroundSprite != nullptr) {
        m_backgroundSprite->removeFromParentAndCleanup(true);
    }
    m_backgroundSprite = ge::GESprite::createWithTexture(m_background->getTexture());
    if (m_backgroundSprite == nullptr) {
        return false;
    }
    addChild(m_backgroundSprite, 0);
    m_backgroundSprite->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    return true;
}

bool Battlefield::loadLayersAndPanels() {
    loadLayers();
    m_resultLabels.fill(nullptr);
    const struct {
        const std::string file;
        GK::Object*& slot;
    } panels[] = {{m_failurePanelFile, m_failurePanel}, {kCompletionPanelFile, m_completionPanel}};
    for (const auto& panel : panels) {
        replacePanel(panel.slot, nullptr);
        GK::Object* made = GK::createObjectFromFile(panel.file.c_str(), 0);
        if (made == nullptr) {
            GK_LOG_ERROR("result panel cannot be made: " + panel.file, "game.battlefield");
            return false;
        }
        replacePanel(panel.slot, made);
        addChild(made, kPanelZ);
        made->setVisible(false);
    }
    for (int i = 0; i < kResultCount; ++i) {
        const std::string name = GK::stringFormat("score_%d", i + 1);
        m_resultLabels[i] = m_completionPanel->findObjectByName(name, 1);
        if (m_resultLabels[i] == nullptr) {
            GK_LOG_ERROR("result label missing: " + name, "game.battlefield");
            return false;
        }
    }
    for (const char* hidden : {"btn_home_91", "btn_share_91", "btn_home_gamecenter", "btn_share_facebook",
                               "btn_share_twitter", "btn_appstore_vote"}) {
        hideNode(m_completionPanel->findObjectByName(hidden, 1));
    }
    if (GK::Object* video = m_completionPanel->findObjectByName("btn_share_video", 1)) {
        video->setVisible(true);
    }
    for (ShiftyNumber& counter : m_resultCounters) {
        counter.setValue(0);
    }
    m_resultShown.fill(-1);
    if (m_helperLayer == nullptr) {
        m_helperLayer = new HelperLayer(this);
        m_helperLayer->init();
        m_helperLayer->autorelease();
        addChild(m_helperLayer, kHelperLayerZ);
        m_helperLayer->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    }
    return true;
}
