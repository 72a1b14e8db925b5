/*
 * Runs the battle's stage: it keeps the objects on the field, steps them every frame and leaves
 * the rest to the parts built in the constructor, such as the index, the purse, the display, the
 * mission end and the loader. What belongs to one level sits in a Level that loadLevel replaces,
 * so clocks, lists and the hero's id start afresh. Objects enter through addObject, which files
 * them in the index and hangs their view in the objects layer, and leave through removeObject,
 * which deletes them at once or queues them. The frame's order matters: gate, grid, objects,
 * queued removals, counters, then depth and the half-second block. The one-line methods towards
 * the end forward to the parts.
 */
#include "battle/Battlefield.h"

#include "ActionKinds.h"
#include "EventReceiver.h"
#include "Log.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "app/SystemEventIds.h"
#include "battle/BattleHud.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "battle/HeroRevival.h"
#include "battle/HeroSkillButtons.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "world/BattleWorld.h"
#include "world/LevelSettings.h"
#include "world/SummonNeutralPoint.h"
#include "world/VisionMask.h"
#include "buildings/Build.h"
#include "buildings/BuildMgr.h"
#include "data/Achievement.h"
#include "data/PlayerInfo.h"
#include "data/Restrain.h"
#include "hud/ArenaLeaderboard.h"
#include "hud/PayDialog.h"
#include "hud/SkillButton.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"
#include "online/LoginServer.h"
#include "online/Network.h"
#include "script/Campaign.h"
#include "script/Gate.h"
#include "script/PlotDialog.h"
#include "script/Teach.h"
#include "units/Farmer.h"
#include "units/Hero.h"

#include <algorithm>

// Shared by all battlefields, so the first one constructed reads the restrain file and a later one
// does not read it again.
bool Battlefield::s_restrainLoaded = false;

namespace {

// Whether the player may act (set by the level load and "ui" events, read between battles too, where
// the loose world's answer stands).
struct FieldSwitches {
    // True by default: a world in which nobody has called setOperationsAllowed lets the player
    // act.
    bool operationsAllowed = true;
};

// Higher than the last entry of kLayerZ (8), so the helper node sorts after the battlefield's own
// layers.
constexpr int kHelperLayerZ = 20;
// Indexed by layer number. The values rise, so a layer with a higher index is drawn over the ones
// before it.
const int kLayerZ[Battlefield::kLayerCount] = {1, 2, 5, 6, 7, 8};

// A smaller y gives a larger z, so a view nearer the bottom of the field is drawn over those
// behind it: y 100.7 gives kDepthBase - 100, y 40 gives kDepthBase - 40. The fraction is cut, so
// views within the same whole point share a depth.
int depthOf(const ge::GENode* view) {
    return Battlefield::kDepthBase - static_cast<int>(view->getPositionY());
}

} // namespace

// A removal put off to the frame's end. The object may have left the field by then, so
// processRemovalQueue asks the index for the pointer before using it.
struct Battlefield::QueuedRemoval {
    GameObj* object;
    bool cleanup;
};

// An empty node of the heads-up construction that keeps a pointer back to its battlefield; it goes with
// the battlefield's children.
class Battlefield::HelperLayer : public ge::GENode {
public:
    explicit HelperLayer(Battlefield* field) : m_field(field) {}
    void draw() override {}
    Battlefield* getBattlefield() const { return m_field; }

private:
    Battlefield* m_field;
};

// What the battlefield keeps of one level, made anew at every level load: the level's world, made
// first and let go last, and the battlefield's own clocks, lists and hero of the level.
struct Battlefield::Level {
    BattleWorld world;
    // Seconds played: update adds to it only past its first pause check, so it stands still during
    // a pause unless runWhilePaused is set.
    float battleTime = 0.0f;
    // The half-second block runs when this reaches kHalfSecond; it starts there, so the level's first
    // frame runs the block.
    float halfSecondAccumulator = kHalfSecond;
    // The frame count whose parity picks the frames that sort the objects by depth.
    int depthSortFrame = 0;
    std::vector<int> marchPathBuilds;
    bool placingCollectPoint = false;
    // Lets update go on past both of its pause checks although the mission end reports a pause.
    bool runWhilePaused = false;
    std::vector<SummonNeutralPoint> summonPoints;
    int neutralCount = 0;
    // -1 stands for no hero; getHero then answers null without a search.
    int heroId = -1;
    int heroLevel = 1;
    int heroExp = 0;
    float arenaLifeFactor = 0.0f;
    float arenaDamageFactor = 0.0f;
    // Bound to the failure panel of an arena level.
    std::unique_ptr<ArenaLeaderboardSelf> arenaLeaderboard;
    // The hero's position this level last told the live server.
    Network::SentPosition sentHeroPosition;
};

// The purse, the display and the skill buttons are handed by reference to parts made after them.
// Members are constructed in the order the class declares them, not in the order of this list, so
// the declarations must keep those three ahead of the parts that take them.
Battlefield::Battlefield()
    : m_level(std::make_unique<Level>()), m_index(std::make_unique<FieldIndex>()),
      m_skillButtons(std::make_unique<HeroSkillButtons>()), m_purse(std::make_unique<Purse>(*this)),
      m_hud(std::make_unique<BattleHud>(*this, *m_purse)),
      m_missionEnd(std::make_unique<MissionEnd>(*this, *m_hud, *m_purse)),
      m_revival(std::make_unique<HeroRevival>(*this, *m_hud, *m_purse, *m_skillButtons)),
      m_loader(std::make_unique<LevelLoader>(*this)) {
    // The old battlefield leaves its parent while it is still the current one. If that destroys
    // it, its destructor empties the current pointer, and only afterwards does setCurrent put this
    // one there.
    if (current() != nullptr) {
        current()->removeFromParentAndCleanup(true);
    }
    setCurrent(this);
    subscribeToNews();
    if (!s_restrainLoaded) {
        Restrain::init(kRestrainFile);
        s_restrainLoaded = true;
    }
}

// The subscriptions go first, so no news reaches a battlefield that is half taken down. clear()
// can still use the index, the loader and the display, because members are destroyed only after
// this body. The current pointer is emptied only if it still names this object, since a newer
// battlefield may have taken it.
Battlefield::~Battlefield() {
    unsubscribeFromNews();
    clear();
    removeAllChildrenWithCleanup(true);
    if (current() == this) {
        setCurrent(nullptr);
    }
    removeTutorialMask();
}

// Each handler captures this and is registered under it, which is the key unsubscribeFromNews uses
// to take it off. A subscription added here needs its counterpart there, or the handler would
// outlive the object it points to.
void Battlefield::subscribeToNews() {
    // Crystals paid while the battle runs (an achievement, a purchase) show at once; the store's close
    // button resumes the battle it paused. A battlefield that another replaced hears nothing.
    Achievement::granted().subscribe(this, [this](const AchievementInfo&) {
        if (current() == this) {
            // The label is written directly because update skips the counter step while the battle
            // is paused, and the old number would stand until play resumes.
            setCrystalsLabel(PlayerInfo::getInstance()->getCrystals());
        }
    });
    PayDialog::crystalsCredited().subscribe(this, [this] {
        if (current() == this) {
            setCrystalsCounter(PlayerInfo::getInstance()->getCrystals());
        }
    });
    PayDialog::closing().subscribe(this, [this] {
        if (current() == this) {
            setPaused(false, false, true);
        }
    });
    LoginServer::leaderboardArrived().subscribe(this, [this](const std::vector<ArenaLeaderboardEntry>& entries) {
        // Only an arena level makes a leaderboard; in other levels the pointer is null and
        // arriving entries are dropped.
        if (current() == this && m_level->arenaLeaderboard) {
            m_level->arenaLeaderboard->refresh(entries);
        }
    });
}

void Battlefield::unsubscribeFromNews() {
    Achievement::granted().unsubscribe(this);
    PayDialog::crystalsCredited().unsubscribe(this);
    PayDialog::closing().unsubscribe(this);
    LoginServer::leaderboardArrived().unsubscribe(this);
}

Battlefield* Battlefield::current() {
    // The battlefield is the one stage there is.
    return static_cast<Battlefield*>(BattleStage::current());
}

bool Battlefield::isOperationsAllowed() {
    return BattleWorld::current().part<FieldSwitches>().operationsAllowed;
}

void Battlefield::setOperationsAllowed(bool allowed) {
    BattleWorld::current().part<FieldSwitches>().operationsAllowed = allowed;
}

// Without a battlefield it answers kHalfSecond, the value a new level's accumulator also starts
// with.
float Battlefield::halfSecondAccumulator() {
    return current() != nullptr ? current()->m_level->halfSecondAccumulator : kHalfSecond;
}

BattleWorld& Battlefield::getWorld() {
    return m_level->world;
}

void Battlefield::removeTutorialMask() {
    GK::EventData event;
    event.eventId = SETID_REMOVE_LAYER_MASK;
    event.eventTarget = "system";
    GK::dispatchEvent(-1, event);
}

bool Battlefield::start() {
    schedule(schedule_selector(Battlefield::update));
    schedule(schedule_selector(Battlefield::tick), kTickSeconds);
    setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    return true;
}

// Level ---------------------------------------------------------------------------------------------

bool Battlefield::loadLevel(const std::string& path) {
    // The last level's objects go while their world is still the current one, then the world with
    // whatever else of the level it kept.
    clear();
    // Let go in a step of its own: assigning the new Level straight away would construct it first,
    // and for a moment two worlds would exist side by side. Between these two lines m_level is
    // null, so nothing run by the old level's destruction may reach for it.
    m_level.reset();
    m_level = std::make_unique<Level>();
    // Full until the level's stronghold (or protected unit) tells its life: a level without one shows
    // a full bar, not the last level's.
    m_hud->setStrongholdLifePercent(100.0f);
    return m_loader->load(path);
}

// The objects go first, while the index's cells and what the loader holds of the level are still
// there for them to use as they leave. The cells and the result panels follow.
void Battlefield::clear() {
    clearObjects();
    m_loader->clear();
    m_index->dropCells();
    m_missionEnd->clearPanels();
}

// Empties the field but does not drop the cells, which lets initGrid use it to start over on the
// same grid.
void Battlefield::clearObjects() {
    m_index->emptyCells();
    // Takes the front object until none is left instead of walking the list, because an object
    // that leaves may take others with it and spoil an iterator. dropObject erases the object from
    // the index, and that is what ends the loop.
    while (!m_index->getObjects().empty()) {
        dropObject(m_index->getObjects().front(), true, false);
    }
    // The display gives up its panels before the layer they hang in is removed and released below.
    m_hud->clear();
    // loadLayers took a hold of its own besides the parent's, so a layer needs both the removal
    // and the release. The null tells loadLayers to make a new one.
    for (ge::GENode*& layer : m_layers) {
        if (layer != nullptr) {
            layer->removeFromParentAndCleanup(true);
            layer->release();
            layer = nullptr;
        }
    }
    m_skillButtons->release();
    // Objects still waiting in the queue were deleted by the loop above, so their entries must not
    // reach the next frame's end.
    m_removalQueue.clear();
    // The dropped crystals and the conversion panels went with the layers.
    m_purse->forgetLevelObjects();
    m_level->summonPoints.clear();
}

// Makes only the layers that are null, so it can be called before each use: addObject,
// reorderObject and moveViewToObjectLayer rely on that. The extra retain keeps the pointers in
// m_layers valid until clearObjects releases them.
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

// Null for an index out of range, and also for a valid one before loadLayers has run or after
// clearObjects.
ge::GENode* Battlefield::getLayer(int index) const {
    return index >= 0 && index < kLayerCount ? m_layers[index] : nullptr;
}

// Fails when the result panels do not load. The layers exist by then, but the level has no
// leaderboard, as the old one is reset before the panels are replaced.
bool Battlefield::loadLayersAndPanels() {
    loadLayers();
    // Its labels belong to the failure panel the load replaces.
    m_level->arenaLeaderboard.reset();
    if (!m_missionEnd->loadPanels(m_loader->getFailurePanelFile())) {
        return false;
    }
    if (m_loader->getSettings().arenaModel) {
        m_level->arenaLeaderboard = std::make_unique<ArenaLeaderboardSelf>();
        m_level->arenaLeaderboard->bind(m_missionEnd->getFailurePanel());
    }
    // Made once and kept from level to level, since clearObjects removes only the layers. After
    // autorelease the battlefield's hold as parent is what keeps the node alive.
    if (m_helperLayer == nullptr) {
        m_helperLayer = new HelperLayer(this);
        m_helperLayer->init();
        m_helperLayer->autorelease();
        addChild(m_helperLayer, kHelperLayerZ);
        m_helperLayer->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    }
    return true;
}

// On a grid that already has cells the field is emptied and the cells are used again; otherwise
// they are created. The answer is true either way.
bool Battlefield::initGrid() {
    if (!m_index->hasCells()) {
        m_index->createCells();
    } else {
        clearObjects();
    }
    return true;
}

// The frame -----------------------------------------------------------------------------------------

void Battlefield::update(float dt) {
    // The plot text and the result counters run ahead of the pause check, so they keep moving
    // while the battle stands still.
    updatePlotText(dt);
    updateResultCounters(dt);
    if (m_missionEnd->isPaused() && !m_level->runWhilePaused) {
        return;
    }
    checkTutorial();
    m_level->battleTime += dt;
    updateGate(dt);
    // Asked a second time because the gate's script may just have paused the battle; the objects
    // must not take a step in that frame. battleTime has already counted it.
    if (m_missionEnd->isPaused() && !m_level->runWhilePaused) {
        return;
    }
    // The grid is refiled before the objects update, so the queries they make during the walk
    // start from this frame's filing. Queued removals wait until the walk is over and no iterator
    // stands on the list.
    refileGrid();
    updateObjects(dt);
    processRemovalQueue();
    updateCounters(dt);
    updateEndDelay(dt);
    // Every second frame sorts. The counter is raised before the test, so a level's first frame
    // passes and its second one sorts.
    if (++m_level->depthSortFrame % 2 == 0) {
        sortDepth();
    }
    // One run of the block per frame, each handed exactly half a second, so that the time handed out
    // equals the time played, also after a long frame.
    m_level->halfSecondAccumulator += dt;
    // The remainder is carried over. Starting at 0.5, a first frame of 0.1 s makes 0.6, runs the
    // block and leaves 0.1. A long frame of 1.2 s then makes 1.3 and leaves 0.8, so the next frame
    // runs the block again to catch up.
    if (m_level->halfSecondAccumulator >= kHalfSecond) {
        runHalfSecondBlock(kHalfSecond);
        m_level->halfSecondAccumulator -= kHalfSecond;
    }
    checkArenaEnd();
}

void Battlefield::updatePlotText(float dt) {
    PlotDialogText::update(dt);
}

void Battlefield::updateResultCounters(float dt) {
    m_missionEnd->updateResultCounters(dt);
}

// The tutorial steps that watch the field (the hero at a spot, units gathered in a circle, an enemy come
// near) are asked every frame.
void Battlefield::checkTutorial() {
    Teach* teach = Teach::getInstance();
    if (teach->watchesField()) {
        teach->check(nullptr);
    }
}

void Battlefield::updateGate(float dt) {
    if (Gate* gate = m_loader->getGate()) {
        gate->update(dt);
    }
    // The script may have reloaded the level (and its gate) from an event of its own.
    if (Gate* gate = m_loader->getGate()) {
        // The bar wants the waves already started: with 10 waves in all and 7 remaining it is
        // given 3.
        setWaveProgress(gate->getWaveCount() - gate->getWavesRemaining());
    }
}

// m_walking and m_walkCurrent tell removeObject who may leave at once: only the object being
// updated. Other removals are queued, so the iterator taken in advance stays valid. Objects added
// during the walk do it no harm either, as inserting into a std::list leaves its iterators intact.
void Battlefield::updateObjects(float dt) {
    m_walking = true;
    const std::list<GameObj*>& objects = m_index->getObjects();
    for (auto it = objects.begin(); it != objects.end();) {
        // Taken first: the updating object may take itself off the field.
        auto next = std::next(it);
        m_walkCurrent = *it;
        m_walkCurrent->update(dt);
        it = next;
    }
    m_walkCurrent = nullptr;
    m_walking = false;
}

// The queue is swapped out first, so a removal queued while objects are being dropped lands in an
// empty queue and waits for the next frame. An object queued twice is dropped once, because the
// second entry no longer finds it in the index.
void Battlefield::processRemovalQueue() {
    std::vector<QueuedRemoval> queue;
    queue.swap(m_removalQueue);
    for (const QueuedRemoval& entry : queue) {
        if (m_index->contains(entry.object)) {
            dropObject(entry.object, entry.cleanup, true);
        }
    }
}

void Battlefield::updateCounters(float dt) {
    m_hud->updateCounters(dt);
}

void Battlefield::sortDepth() {
    ge::GENode* layer = m_layers[kLayerObjects];
    if (layer == nullptr || layer->getChildren() == nullptr) {
        return;
    }
    // The views are listed first: reordering a child may move it within the children.
    m_depthViews.clear();
    ge::GEArray* children = layer->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        m_depthViews.push_back(static_cast<ge::GENode*>(children->objectAtIndex(i)));
    }
    for (ge::GENode* view : m_depthViews) {
        // Blood bars and views raised by reorderObject sit at kOnTopZ; a depth taken from their y
        // would sink them among the units.
        if (view->getZOrder() != kOnTopZ) {
            layer->reorderChild(view, depthOf(view));
        }
    }
    // Clearing a vector keeps its storage, so later sorts can fill the list without allocating
    // again.
    m_depthViews.clear();
}

void Battlefield::runHalfSecondBlock(float elapsed) {
    // The list holds ids, so a building that is gone, or an id that now names something else,
    // comes out null and is passed over. updateMarchPath must not lead to addMarchPathBuild, whose
    // push_back would invalidate this loop.
    for (int id : m_level->marchPathBuilds) {
        if (auto* building = dynamic_cast<Build*>(GameObjManager::getInstance()->find(id))) {
            building->updateMarchPath(elapsed);
        }
    }
    updateRevival(elapsed);
    m_loader->getWeather().update(elapsed);
    m_purse->growResources(elapsed);
    for (SummonNeutralPoint& point : m_level->summonPoints) {
        point.update(elapsed);
    }
}

// An arena level is lost once the player's camp has no unit left and the build manager holds no
// building. There is no latch here: the call is repeated in every frame that gets this far while
// the condition holds.
void Battlefield::checkArenaEnd() {
    if (m_loader->getSettings().arenaModel && Farmer::getCampCount(kCampPlayer) < 1 &&
        BuildMgr::getInstance()->getBuilds().empty()) {
        missionFailed();
    }
}

// Sends nothing without a living hero. The position is cut to whole points, 120.9 to 120, so
// movement within one point yields the same values. This method does not look at the pause itself.
void Battlefield::tick(float) {
    Hero* hero = getHero();
    if (hero != nullptr && !hero->isDead()) {
        // The live server is told whole design points, as floats.
        Network::sendHeroPosition(Network::getGameClient(), static_cast<float>(static_cast<int>(hero->getPositionX())),
                                  static_cast<float>(static_cast<int>(hero->getPositionY())),
                                  m_level->sentHeroPosition);
    }
}

// Objects -------------------------------------------------------------------------------------------

void Battlefield::addObject(GameObj* object) {
    // Ignoring an object already on the field keeps its view from being added to the layer twice.
    // Once accepted, the object belongs to the field, which deletes it in takeOffField.
    if (object == nullptr || m_index->contains(object)) {
        return;
    }
    loadLayers();
    m_index->insert(object);
    if (ge::GENode* view = object->getNode()) {
        m_layers[kLayerObjects]->addChild(view, depthOf(view));
    }
    // The blood bar is a child of the layer and not of the view, so it can lie on top while the
    // view is sorted by depth; takeOffField therefore has to remove it separately. The message
    // goes out last, when view and bar are in place.
    if (auto* life = object->asLife()) {
        if (GK::Object* bar = life->getBloodBar().getRoot()) {
            m_layers[kLayerObjects]->addChild(bar, kOnTopZ);
        }
        GameObj::sendMessageTo(object->getId(), -1, GOMSG_ENTER_FIELD, 0, 0);
    }
}

// Once processRemovalQueue has swapped the queue out, this answers false even for entries it has
// still to work through.
bool Battlefield::isRemovalQueued(const GameObj* object) const {
    return std::any_of(m_removalQueue.begin(), m_removalQueue.end(),
                       [object](const QueuedRemoval& queued) { return queued.object == object; });
}

// With now set, the object is deleted before this returns, provided no walk is running or the
// object is removing itself. A caller must not touch it afterwards, and an object removing itself
// must not use its own members either.
void Battlefield::removeObject(GameObj* object, bool cleanup, bool now) {
    if (!now || (m_walking && object != m_walkCurrent)) {
        // Only the updating object may leave during the object walk; others wait for the frame's end.
        m_removalQueue.push_back({object, cleanup});
        return;
    }
    // An object that is not on the field is left alone and not deleted here.
    if (m_index->contains(object)) {
        dropObject(object, cleanup, false);
    }
}

void Battlefield::dropObject(GameObj* object, bool cleanup, bool atFrameEnd) {
    object->onLeaveField();
    // Held by the field until the object has gone: whatever the object lets go as it is deleted, the
    // nodes under its view are still there.
    ge::GENode* view = object->getNode();
    // Read now, because takeOffField deletes the object before the view is let go.
    const float fade = object->getRemovalFadeTime();
    if (view != nullptr) {
        view->retain();
        object->detachNode();
    }
    takeOffField(object, cleanup);
    if (view != nullptr) {
        letViewGo(view, cleanup, atFrameEnd, fade);
        // A fading view survives this release through the hold of the layer it is still in.
        view->release();
    }
}

// Only removals worked off at the frame's end can fade; an immediate one takes the view away at
// once. cleanup() has to come before runAction, or it would stop the fade along with the view's
// older actions.
void Battlefield::letViewGo(ge::GENode* view, bool cleanup, bool atFrameEnd, float fadeSeconds) {
    if (atFrameEnd) {
        view->cleanup();
        if (fadeSeconds != 0.0f) {
            // The view lingers in its layer while it fades; the call takes it out afterwards.
            view->runAction(ge::GESequence::createWithTwoActions(
                GK::Action::FadeOut::create(fadeSeconds, 0.0f, 1.0f),
                ge::GECallFuncND::create(this, (ge::SEL_CallFuncND)(&Battlefield::removeFromLayerCallback),
                                         cleanup ? this : nullptr)));
            return;
        }
    }
    removeFromLayer(view, cleanup);
}

// The bar is reached through the object, so it goes before the delete, and it does not fade with
// the view. Erasing from the index first keeps the index from holding a dangling pointer.
void Battlefield::takeOffField(GameObj* object, bool cleanup) {
    if (auto* life = object->asLife()) {
        if (GK::Object* bar = life->getBloodBar().getRoot()) {
            removeFromLayer(bar, cleanup);
        }
    }
    m_index->erase(object);
    delete object;
}

// The flag travels as the callback's data pointer: the battlefield itself for true, null for
// false.
void Battlefield::removeFromLayerCallback(ge::GENode* view, void* cleanup) {
    removeFromLayer(view, cleanup != nullptr);
}

// Acts only on a child of the ground, objects or sky layer; a view that hangs elsewhere, or
// nowhere, stays as it is.
void Battlefield::removeFromLayer(ge::GENode* view, bool cleanup) {
    ge::GENode* parent = view != nullptr ? view->getParent() : nullptr;
    if (parent != nullptr &&
        (parent == m_layers[kLayerGround] || parent == m_layers[kLayerObjects] || parent == m_layers[kLayerSky])) {
        parent->removeChild(view, cleanup);
    }
}

// A view put on top stays there until this is called with onTop false, because sortDepth skips
// kOnTopZ. When the view changes parent it is retained across the move, as the old parent may have
// the last hold, and removed without cleanup so that its actions go on.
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

// A view hanging in some third parent is not moved, while one without a parent is simply added. On
// the ground layer it keeps the z it had, since sortDepth works only on the objects layer.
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

// Answers the new unit's id, or -1 when its file does not load. The position is set before
// addObject, which takes the view's depth from its y.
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

// Accepts only a path below "farmer/": "farmer/a.gk" passes, while "farmer/" alone,
// "farmer/../a.gk" and any path with a backslash are refused. The test for ".." looks at the whole
// string, so a name such as "farmer/a..b" is refused too.
bool Battlefield::isPeerUnitPath(const std::string& file) {
    static const std::string kFolder = "farmer/";
    return file.compare(0, kFolder.size(), kFolder) == 0 && file.size() > kFolder.size() &&
           file.find("..") == std::string::npos && file.find('\\') == std::string::npos;
}

std::shared_ptr<const std::vector<int>> Battlefield::sightIds(int cellIndex, VisionMask* mask, int exclude) {
    return m_index->idsInSight(cellIndex, mask, exclude);
}

// Stops at 0, so a death reported after resetNeutralCount does not make the count negative.
void Battlefield::countNeutralDied() {
    if (m_level->neutralCount > 0) {
        --m_level->neutralCount;
    }
}

int Battlefield::getNeutralCount() const {
    return m_level->neutralCount;
}

void Battlefield::countNeutralSummoned() {
    ++m_level->neutralCount;
}

void Battlefield::resetNeutralCount() {
    m_level->neutralCount = 0;
}

// The point is copied: the half-second block updates the copy, not the caller's object.
void Battlefield::addSummonPoint(const SummonNeutralPoint& point) {
    m_level->summonPoints.push_back(point);
}

const std::vector<SummonNeutralPoint>& Battlefield::getSummonPoints() const {
    return m_level->summonPoints;
}

float Battlefield::getBattleTime() const {
    return m_level->battleTime;
}

bool Battlefield::isRunWhilePaused() const {
    return m_level->runWhilePaused;
}

void Battlefield::setRunWhilePaused(bool run) {
    m_level->runWhilePaused = run;
}

void Battlefield::setPlacingCollectPoint(bool placing) {
    m_level->placingCollectPoint = placing;
}

const std::vector<int>& Battlefield::getMarchPathBuilds() const {
    return m_level->marchPathBuilds;
}

// Null outside an arena level. The pointer is good only until the next loadLayersAndPanels or
// loadLevel.
ArenaLeaderboardSelf* Battlefield::getArenaLeaderboard() const {
    return m_level->arenaLeaderboard.get();
}

float Battlefield::getArenaLifeFactor() const {
    return m_level->arenaLifeFactor;
}

float Battlefield::getArenaDamageFactor() const {
    return m_level->arenaDamageFactor;
}

void Battlefield::setArenaFactors(float life, float damage) {
    m_level->arenaLifeFactor = life;
    m_level->arenaDamageFactor = damage;
}

// The hero and small helpers ------------------------------------------------------------------------

int Battlefield::getHeroId() const {
    return m_level->heroId;
}

void Battlefield::setHeroId(int id) {
    m_level->heroId = id;
}

int Battlefield::getHeroLevel() const {
    return m_level->heroLevel;
}

void Battlefield::setHeroLevel(int level) {
    m_level->heroLevel = level;
}

int Battlefield::getHeroExp() const {
    return m_level->heroExp;
}

void Battlefield::setHeroExp(int exp) {
    m_level->heroExp = exp;
}

// Looks the hero up at each call instead of keeping a pointer, so callers must expect null, also
// when the id names an object that is no Hero.
Hero* Battlefield::getHero() const {
    const int id = m_level->heroId;
    return id < 0 ? nullptr : dynamic_cast<Hero*>(GameObjManager::getInstance()->find(id));
}

// Records the hero's id but does not put the hero on the field; the caller still has to pass it to
// addObject. On failure the id becomes -1, even if an earlier hero was recorded.
Hero* Battlefield::placeHero(const std::string& path, float x, float y) {
    auto* hero = new Hero();
    // A hero that does not load would stand without a view or weapons.
    if (!hero->loadFile(path)) {
        GK_LOG_ERROR("Load hero failed! " + path, "game.battlefield");
        m_level->heroId = -1;
        delete hero;
        return nullptr;
    }
    m_level->heroId = hero->getId();
    hero->setPosition(x, y);
    return hero;
}

void Battlefield::hideNode(ge::GENode* node) {
    if (node != nullptr) {
        node->setVisible(false);
    }
}

// Negative ids and repeats are ignored; a building listed twice would have its path advanced twice
// in one half-second block.
void Battlefield::addMarchPathBuild(int buildId) {
    std::vector<int>& builds = m_level->marchPathBuilds;
    if (buildId < 0 || std::find(builds.begin(), builds.end(), buildId) != builds.end()) {
        return;
    }
    builds.push_back(buildId);
}

void Battlefield::callNextWave() {
    Gate* gate = m_loader->getGate();
    PlotNode* node = gate != nullptr ? gate->currentNode() : nullptr;
    if (node == nullptr || node->getKind() != PlotNode::kCampaign) {
        return;
    }
    auto* wave = dynamic_cast<Campaign*>(node);
    // The wait can be skipped only at a camp node that does not wait for all enemies to be killed;
    // otherwise the call does nothing.
    if (wave != nullptr && !wave->isWaitAllKill() && wave->isCampNode()) {
        wave->skipWait();
    }
}

// The entry points a part answers ----------------------------------------------------------------

bool Battlefield::loadBackground(const std::string& path) {
    return m_loader->loadBackground(path);
}

void Battlefield::reloadLevel() {
    m_loader->reload();
}

const std::list<GameObj*>& Battlefield::getObjects() const {
    return m_index->getObjects();
}

const GridCell* Battlefield::getCell(int index) const {
    return m_index->getCell(index);
}

void Battlefield::refileCamp(LifeObj* life) {
    m_index->refileCamp(life);
}

void Battlefield::forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const {
    m_index->forEachOfCamp(camp, visit);
}

void Battlefield::unitFell(Farmer* unit) {
    m_index->unitFell(unit);
}

bool Battlefield::getCampPicks(int camp, const std::vector<LifeObj*>** all,
                               const std::vector<Farmer*>** livingWarriors) const {
    return m_index->getCampPicks(camp, all, livingWarriors);
}

void Battlefield::refileGrid() {
    m_index->refileGrid();
}

bool Battlefield::queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) {
    return m_index->queryGrid(cellIndex, mask, mode, exclude, target);
}

bool Battlefield::queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target) {
    return m_index->queryGridAt(column, row, mask, mode, exclude, target);
}

// The hero's id is kept in the level, so it is passed along here; it is -1 when there is no hero.
void Battlefield::spreadEnmity(int victimId, float damage, int attackerId) {
    m_index->spreadEnmity(victimId, damage, attackerId, m_level->heroId);
}

// This and the next three lookups go to static methods of FieldIndex, so they do not depend on
// this battlefield's cells.
int Battlefield::findBuildIdAt(float x, float y, float factor) const {
    return FieldIndex::findBuildIdAt(x, y, factor);
}

Build* Battlefield::findBuildAt(float x, float y, float factor) const {
    return FieldIndex::findBuildAt(x, y, factor);
}

int Battlefield::findBuildBaseIdAt(float x, float y) const {
    return FieldIndex::findBuildBaseIdAt(x, y);
}

BuildBase* Battlefield::findBuildBaseAt(float x, float y) const {
    return FieldIndex::findBuildBaseAt(x, y);
}

int Battlefield::pickFarmerAt(float x, float y, float extra, Farmer* filter) const {
    return m_index->pickFarmerAt(x, y, extra, filter);
}

void Battlefield::addMoney(int amount) {
    m_purse->addMoney(amount);
}

void Battlefield::addRedStone(int amount) {
    m_purse->addRedStone(amount);
}

bool Battlefield::spendRedStone(int amount) {
    return m_purse->spendRedStone(amount);
}

void Battlefield::refreshAffordability() {
    m_purse->refreshAffordability();
}

void Battlefield::growResources(float elapsed) {
    m_purse->growResources(elapsed);
}

void Battlefield::showMoneyGenerate(const ge::GEPoint& position, int amount) {
    m_purse->showMoneyGenerate(position, amount);
}

void Battlefield::rollCrystalLoot(float x, float y) {
    m_purse->rollCrystalLoot(x, y);
}

void Battlefield::missionFailed(DefeatCause cause) {
    m_missionEnd->missionFailed(cause);
}

void Battlefield::setStrongholdLifePercent(float percent) {
    m_hud->setStrongholdLifePercent(percent);
}

void Battlefield::missionCompleted() {
    m_missionEnd->missionCompleted();
}

void Battlefield::updateEndDelay(float dt) {
    m_missionEnd->updateEndDelay(dt);
}

void Battlefield::setPaused(bool paused, bool showPanel, bool toggleHud) {
    m_missionEnd->setPaused(paused, showPanel, toggleHud);
}

void Battlefield::applyDirectorPause() {
    m_missionEnd->applyDirectorPause();
}

void Battlefield::rememberMapPosition() {
    m_missionEnd->rememberMapPosition();
}

bool Battlefield::isPaused() const {
    return m_missionEnd->isPaused();
}

// The answer comes from a static method, so it is not tied to this battlefield's own mission end.
bool Battlefield::isPausedByPanel() const {
    return MissionEnd::isPausedByPanel();
}

Gate* Battlefield::getGate() const {
    return m_loader->getGate();
}

// In a level without a gate the condition is dropped, not kept for later.
void Battlefield::raiseCondition(const std::string& condition) {
    if (Gate* gate = getGate()) {
        gate->setCondition(condition);
    }
}

const LevelSettings& Battlefield::getLevelSettings() const {
    return m_loader->getSettings();
}

BlockGrid* Battlefield::getBlockGrid() const {
    return m_loader->getBlockGrid();
}

GK::DecalTarget* Battlefield::getBackgroundPicture() const {
    return m_loader->getBackgroundPicture();
}

void Battlefield::loadBattleFieldUI() {
    m_hud->load();
}

bool Battlefield::loadCabinet() {
    return m_hud->loadCabinet();
}

void Battlefield::setMoneyLabel(int value) {
    m_hud->setMoneyLabel(value);
}

void Battlefield::setRedStoneLabel(int value) {
    m_hud->setRedStoneLabel(value);
}

void Battlefield::setCrystalsLabel(int value) {
    m_hud->setCrystalsLabel(value);
}

void Battlefield::setArenaScoreLabel(int value) {
    m_hud->setArenaScoreLabel(value);
}

void Battlefield::setWaveProgress(int started) {
    m_hud->setWaveProgress(started);
}

void Battlefield::refreshHeroPanel() {
    m_hud->refreshHeroPanel();
}

void Battlefield::setShareButtonsVisible(bool visible) {
    m_hud->setShareButtonsVisible(visible);
}

void Battlefield::setCrystalsCounter(int count) {
    m_purse->setCrystalsCounter(count);
}

bool Battlefield::isConvertPending() const {
    return m_purse->isConvertPending();
}

void Battlefield::onCrystalsConvert(int kind) {
    m_purse->onCrystalsConvert(kind);
}

void Battlefield::showCrystalsConvertSucceedEffect(int kind) {
    m_purse->showCrystalsConvertSucceedEffect(kind);
}

void Battlefield::showNoCrystalsDialog() {
    m_purse->showNoCrystalsDialog();
}

bool Battlefield::showCrystalDrop(int count, float x, float y) {
    return m_purse->showCrystalDrop(count, x, y);
}

bool Battlefield::pickUpCrystal(float x, float y, float radius) {
    return m_purse->pickUpCrystal(x, y, radius);
}

void Battlefield::onLootCrystalsEffect() {
    m_purse->onLootCrystalsEffect();
}

void Battlefield::dismissFallMessage() {
    m_revival->removeDeadTeach();
}

void Battlefield::showReliveDialog(float seconds) {
    m_revival->showReliveDialog(seconds);
}

// Called from the half-second block, so the revival advances in steps of kHalfSecond and stands
// still while update stops at the pause.
void Battlefield::updateRevival(float elapsed) {
    m_revival->update(elapsed);
}

void Battlefield::reliveHeroFree(const std::string& path, float x, float y) {
    m_revival->reliveHeroFree(path, x, y);
}

void Battlefield::reliveHero() {
    m_revival->reliveHero();
}

void Battlefield::reliveHeroWithCrystals(const std::string& path, float x, float y) {
    m_revival->reliveHeroWithCrystals(path, x, y);
}

void Battlefield::showStars() {
    m_missionEnd->showStars();
}

void Battlefield::prepareVideoShare() {
    m_missionEnd->prepareVideoShare();
}

void Battlefield::showVideoShareView() {
    m_missionEnd->showVideoShareView();
}

// Passes null when no hero is recorded, so the hero should be placed before the buttons are made.
void Battlefield::createHeroSkillButtons(ge::GENode* container) {
    m_skillButtons->create(container, getHero());
}

void Battlefield::enableHeroSkillButtons(bool enable) {
    m_skillButtons->enable(enable);
}

// The hero is looked up anew, since placeHero may have made another one after the buttons were
// created.
void Battlefield::resetUnlockedSkillButtons() {
    m_skillButtons->resetUnlocked(getHero());
}

void Battlefield::unlockHeroSkillButton(int index) {
    m_skillButtons->unlock(index);
}

HeroSkillButton* Battlefield::getHeroSkillButton(int index) const {
    return m_skillButtons->get(index);
}
