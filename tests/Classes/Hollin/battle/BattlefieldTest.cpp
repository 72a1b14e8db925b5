/*
 * Drives a battlefield by hand through its frame steps, removals, grid, resources, pauses, mission
 * ends and the sending of the hero's position. Time comes from three places: field->update runs
 * one battle frame, actionFrame runs fades and panel delays, and the last test runs the director's
 * scheduler. The first two are separate clocks, so a test that needs a battle frame and a fade
 * must advance both. Several values are static and shared between battlefields, such as the
 * half-second accumulator, the HUD counters, the next level's data and the pause flag of the
 * panels, so tests set them or read them first.
 */
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/GridCell.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"

#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "NetClient.h"
#include "Object.h"
#include "nodes/GEActionManager.h"
#include "base/GEAutoreleasePool.h"
#include "world/GameObj.h"
#include "battle/GlobalEffect.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"
#include "loopserver/LoopbackServer.h"
#include "online/Network.h"
#include "units/Hero.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// Advances the running actions only; the battlefield gets no frame from it. Callers pass 0 first
// to start a new action, so that the steps after it add up from there.
void actionFrame(float dt) {
    ge::GEDirector::sharedDirector()->getActionManager()->update(dt);
}

class BattlefieldTest : public testing::Test {
protected:
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

// A battlefield whose subsystem steps record their order; a step may run a test's action.
class RecordingBattlefield : public Battlefield {
public:
    // Each override notes its name before it calls the base, so a step that sets off another is
    // listed ahead of it.
    std::vector<std::string> steps;
    // The time handed to each half-second block, in order.
    std::vector<float> blocks;
    // Runs inside the gate step, and on every frame until it is cleared.
    std::function<void()> duringGate;

protected:
    // The plot, tutorial, gate and arena steps are only recorded; their base versions do not run.
    // The other steps go on to the real ones, so objects, removals, counters, sorting and blocks
    // behave as in play.
    void updatePlotText(float) override { steps.push_back("plot"); }
    void updateResultCounters(float dt) override {
        steps.push_back("results");
        Battlefield::updateResultCounters(dt);
    }
    void checkTutorial() override { steps.push_back("tutorial"); }
    void updateGate(float) override {
        steps.push_back("gate");
        if (duringGate) {
            duringGate();
        }
    }
    void updateObjects(float dt) override {
        steps.push_back("objects");
        Battlefield::updateObjects(dt);
    }
    void processRemovalQueue() override {
        steps.push_back("removals");
        Battlefield::processRemovalQueue();
    }
    void updateCounters(float dt) override {
        steps.push_back("counters");
        Battlefield::updateCounters(dt);
    }
    void sortDepth() override {
        steps.push_back("sort");
        Battlefield::sortDepth();
    }
    void runHalfSecondBlock(float elapsed) override {
        steps.push_back("block");
        blocks.push_back(elapsed);
        Battlefield::runHalfSecondBlock(elapsed);
    }
    void checkArenaEnd() override { steps.push_back("arena"); }
};

// Compares the recorded steps for an odd frame, an even frame, a paused frame, a frame paused from
// within and a frame that runs despite the pause.
TEST_F(BattlefieldTest, TheFrameRunsItsStepsInOrderAndAPauseStopsAllButPlotTextAndResults) {
    auto* recording = new RecordingBattlefield();
    HeldBattlefield field(recording);
    field->update(0.1f);
    const std::vector<std::string> first = {"plot",     "results",  "tutorial", "gate", "objects",
                                            "removals", "counters", "block",    "arena"};
    EXPECT_EQ(recording->steps, first) << "first frame: the block runs at once, no sort on an odd frame";
    recording->steps.clear();
    field->update(0.1f);
    const std::vector<std::string> second = {"plot",     "results",  "tutorial", "gate", "objects",
                                             "removals", "counters", "sort",     "arena"};
    EXPECT_EQ(recording->steps, second);
    const float played = field->getBattleTime();

    recording->steps.clear();
    field->setPaused(true, false, false);
    field->update(0.1f);
    EXPECT_EQ(recording->steps, (std::vector<std::string>{"plot", "results"}));
    EXPECT_FLOAT_EQ(field->getBattleTime(), played) << "battle time waits while paused";

    field->setPaused(false, false, false);
    // The pause comes in the middle of a frame, after the check at its start has passed, so the
    // field must look again after the gate step.
    recording->duringGate = [&] { field->setPaused(true, false, false); };
    recording->steps.clear();
    field->update(0.1f);
    EXPECT_EQ(recording->steps, (std::vector<std::string>{"plot", "results", "tutorial", "gate"}))
        << "a script step that pauses stops the frame";

    // With the hook still set, each frame would pause again. The field stays paused from the
    // previous frame, which is the state the next call is meant to override.
    recording->duringGate = nullptr;
    field->setRunWhilePaused(true);
    recording->steps.clear();
    field->update(0.1f);
    ASSERT_FALSE(recording->steps.empty());
    EXPECT_EQ(recording->steps.back(), "arena") << "the closing level runs while paused";
}

// A frame of 3 seconds must not be lost or handed out in one go: it is paid back as one
// half-second block a frame until less than half a second is left.
TEST_F(BattlefieldTest, TheHalfSecondBlockHandsOutExactlyTheTimePlayedAfterAHitch) {
    auto* recording = new RecordingBattlefield();
    HeldBattlefield field(recording);
    // The accumulator is static and need not start at 0, so its value goes into the sum at the
    // end.
    const float start = Battlefield::halfSecondAccumulator();
    float played = 0.0f;
    // The frames add up to 4.2 s, and a start of 0.5 makes 4.7. The first frame holds 3.5 and
    // keeps 3.0 after its block, the eighth keeps 0.2, and the ninth block waits until 0.5 has
    // gathered again. Nine blocks take 4.5 and leave 0.2.
    const float frames[] = {3.0f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    for (float dt : frames) {
        const size_t before = recording->blocks.size();
        field->update(dt);
        played += dt;
        EXPECT_LE(recording->blocks.size() - before, 1u) << "at most one block a frame";
    }
    float handed = 0.0f;
    for (float elapsed : recording->blocks) {
        EXPECT_FLOAT_EQ(elapsed, 0.5f);
        handed += elapsed;
    }
    // What was handed out plus what is still held equals what went in. The tolerance covers the
    // rounding of the repeated float sums.
    EXPECT_NEAR(handed + Battlefield::halfSecondAccumulator(), start + played, 1e-4f);
    EXPECT_EQ(recording->blocks.size(), 9u) << "4.7 s handed out in nine blocks, one per frame";
}

// Four objects share one counter of destructions, and a single frame carries out every removal:
// one queued twice, one made by the object itself, and one made by another object during the walk.
TEST_F(BattlefieldTest, RemovalsQueuedTwiceHappenOnceAndSelfRemovalIsImmediate) {
    HeldBattlefield field;
    int destroyed = 0;
    auto* twice = new FakeLife(100, 100, &destroyed);
    // Without a fade the view goes together with the object. The bystander keeps its default fade,
    // which is why its view is still counted at the end.
    twice->setRemovalFadeTime(0.0f);
    auto* self = new FakeLife(200, 100, &destroyed);
    auto* bystander = new FakeLife(300, 100, &destroyed);
    auto* killer = new FakeLife(400, 100, &destroyed);
    field->addObject(twice);
    field->addObject(self);
    field->addObject(killer);
    field->addObject(bystander);
    // The ids are taken now because the objects will be deleted; afterwards only a lookup by id
    // can tell whether they are gone.
    const int bystanderId = bystander->getId();
    const int selfId = self->getId();

    self->onUpdate = [&](FakeLife* me) {
        field->removeObject(me, true, true);
        EXPECT_EQ(GameObjManager::getInstance()->find(selfId), nullptr) << "gone inside its own update";
    };
    // Taking another object off at once during the walk is deferred to the frame's end, so the walk
    // never meets a deleted entry.
    killer->onUpdate = [&](FakeLife*) { field->removeObject(bystander, true, true); };
    // The second call must not add a second entry, or the queue would delete the same object
    // twice.
    field->removeObject(twice, true, false);
    field->removeObject(twice, true, false);
    field->update(1.0f / 60.0f);

    EXPECT_EQ(destroyed, 4 - 1) << "twice, self and the bystander are gone; the killer stays";
    EXPECT_EQ(GameObjManager::getInstance()->find(bystanderId), nullptr);
    EXPECT_EQ(field->getFieldIndex().getObjects().size(), 1u);
    // Both objects are deleted by now. The pointers serve only as keys for the question and must
    // not be read through.
    for (const FakeLife* queued : {twice, bystander}) {
        EXPECT_FALSE(field->isRemovalQueued(queued)) << "the queue is done with at the frame's end";
    }
    EXPECT_EQ(field->getLayer(Battlefield::kLayerObjects)->getChildrenCount(), 2u)
        << "the killer's view, and the bystander's view fading out";
}

// The object goes at the end of the frame, while its view stays in the layer for a fade of 1.5 s.
TEST_F(BattlefieldTest, AFadingViewOutlivesItsObjectAndLeavesItsLayerAfterTheFade) {
    HeldBattlefield field;
    auto* object = new FakeLife(100, 100);
    const int id = object->getId();
    field->addObject(object);
    ge::GENode* view = object->getNode();
    // The extra reference keeps the view alive after its layer lets go of it, so its parent can
    // still be asked for. It is given back at the end of the test.
    view->retain();
    ge::GENode* layer = field->getLayer(Battlefield::kLayerObjects);
    EXPECT_EQ(view->getParent(), layer);
    // Depth is 4000 minus y, so a unit lower on the screen gets the higher order and is drawn in
    // front: y 100 gives 3900.
    EXPECT_EQ(view->getZOrder(), 4000 - 100);

    field->removeObject(object, true, false);
    field->update(0.01f);
    EXPECT_EQ(GameObjManager::getInstance()->find(id), nullptr);
    EXPECT_EQ(view->getParent(), layer) << "the view lingers while it fades";
    actionFrame(0.0f);
    actionFrame(1.0f);
    EXPECT_EQ(view->getParent(), layer);
    // The steps now add up to 1.6 s, just past the fade; at 1.0 s the view was still in place.
    actionFrame(0.6f);
    EXPECT_EQ(view->getParent(), nullptr) << "1.5 s later the view has left its layer";
    view->release();
}

// What an object leaving the field saw: whether it and its view were whole when it was told to end what
// it runs, and whether its view still stood in its layer when the object was deleted.
struct LeaveRecord {
    int told = 0;
    bool wholeWhenTold = false;
    bool viewInLayerWhenDeleted = false;
};

// Writes what it sees into a record owned by the test, which must outlive it because the
// destructor writes there too.
class LeavingLife : public FakeLife {
public:
    LeavingLife(LeaveRecord* record, ge::GENode* layer) : FakeLife(100, 100), m_record(record), m_layer(layer) {
        // The view is remembered here so that the later checks can compare with it. The destructor
        // reads it, so the test has to hold a reference to the view.
        m_shownBy = getNode();
    }
    ~LeavingLife() override { m_record->viewInLayerWhenDeleted = m_shownBy->getParent() == m_layer; }
    void onLeaveField() override {
        ++m_record->told;
        // Whole means that the object still has the view it started with, the view stands in its
        // layer, and the manager still finds the object by its id.
        m_record->wholeWhenTold = getNode() == m_shownBy && m_shownBy->getParent() == m_layer &&
                                  GameObjManager::getInstance()->find(getId()) == this;
    }

private:
    LeaveRecord* m_record;
    ge::GENode* m_layer;
    ge::GENode* m_shownBy;
};

// Whichever way an object leaves, the order is the same: it is told once while whole, then
// deleted, and its view leaves the layer only after that.
TEST_F(BattlefieldTest, AnObjectEndsWhatItRunsWhileWholeAndItsViewGoesAfterIt) {
    enum class Way { kNow, kQueued, kQueuedFading, kClearObjects, kFieldGoes };
    const struct Case {
        const char* name;
        Way way;
    } cases[] = {{"taken off at once", Way::kNow},
                 {"taken off at the end of the frame", Way::kQueued},
                 {"taken off at the end of the frame, fading", Way::kQueuedFading},
                 {"the level's objects cleared", Way::kClearObjects},
                 {"the battlefield deleted", Way::kFieldGoes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeaveRecord record;
        // Held by pointer so that one case can delete the battlefield in the middle of the test.
        auto field = std::make_unique<HeldBattlefield>();
        ge::GENode* layer = (*field)->getLayer(Battlefield::kLayerObjects);
        auto* object = new LeavingLife(&record, layer);
        // The fade time is the only thing that separates the two queued cases; they share the same
        // calls below.
        object->setRemovalFadeTime(c.way == Way::kQueuedFading ? 1.5f : 0.0f);
        (*field)->addObject(object);
        ge::GENode* view = object->getNode();
        view->retain();
        switch (c.way) {
        case Way::kNow:
            (*field)->removeObject(object, true, true);
            break;
        case Way::kQueued:
        case Way::kQueuedFading:
            (*field)->removeObject(object, true, false);
            (*field)->update(0.01f);
            break;
        case Way::kClearObjects:
            (*field)->clearObjects();
            break;
        case Way::kFieldGoes:
            // Deleting the battlefield must tell its remaining objects as well, not merely free
            // them.
            field.reset();
            break;
        }
        EXPECT_EQ(record.told, 1);
        EXPECT_TRUE(record.wholeWhenTold);
        EXPECT_TRUE(record.viewInLayerWhenDeleted) << "the view goes after its object";
        EXPECT_EQ(view->getParent() != nullptr, c.way == Way::kQueuedFading) << "only a fading view lingers";
        actionFrame(0.0f);
        // Two seconds outlast the 1.5 s fade, so by here the view has left its layer in all five
        // cases.
        actionFrame(2.0f);
        EXPECT_EQ(view->getParent(), nullptr);
        view->release();
    }
}

// The index is column + 30 x row, with 30 columns over 800 points and 20 rows over 480. For (790,
// 100), 790 / 26.67 gives column 29 and 100 / 24 gives row 4, so the cell is 149. The far edges
// 800 and 480 lie outside, and -0.5 must give -1 rather than be cut to column 0.
TEST_F(BattlefieldTest, ObjectsAreFiledInTheGridAndLeaveTheirCell) {
    HeldBattlefield field;
    struct Case {
        float x, y;
        int cell;
    } cases[] = {
        {790.0f, 100.0f, 29 + 30 * 4}, {779.9f, 0.0f, 29}, {800.0f, 100.0f, -1}, {100.0f, 479.0f, 3 + 30 * 19},
        {100.0f, 480.0f, -1},          {-0.5f, 10.0f, -1}, {0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        auto* object = new FakeLife(c.x, c.y);
        field->addObject(object);
        EXPECT_EQ(object->getGridCell(), c.cell);
        if (c.cell >= 0) {
            EXPECT_EQ(field->getCell(c.cell)->count(object->getId()), 1u);
        }
        object->setPosition(50.0f, 30.0f);
        // Moving an object does not change its cell here; the refiling does. It must clear the old
        // cell, and also take in an object that started outside with cell -1.
        field->refileGrid();
        EXPECT_EQ(object->getGridCell(), 1 + 30 * 1);
        if (c.cell >= 0) {
            EXPECT_EQ(field->getCell(c.cell)->count(object->getId()), 0u);
        }
        const int id = object->getId();
        field->removeObject(object, true, true);
        EXPECT_EQ(field->getCell(31)->count(id), 0u);
    }
    // The 600 cells are numbered 0 to 599, and an index on either side gives null.
    EXPECT_EQ(field->getCell(600), nullptr);
    EXPECT_EQ(field->getCell(-1), nullptr);
    EXPECT_NE(field->getCell(599), nullptr);
}

// Covers the floor at zero, the mark for gained money and the HUD counters, then ten half-second
// blocks of growth.
TEST_F(BattlefieldTest, MoneyAndRedStoneNeverGoBelowZeroAndGrowEveryFifthBlockForADelayOfTwo) {
    HeldBattlefield field;
    field->addMoney(300);
    field->getPurse().clearMoneyGained();
    // Taking 500 from 300 stops at 0, and a loss does not set the mark that was just cleared.
    field->addMoney(-500);
    EXPECT_EQ(field->getPurse().getMoney(), 0);
    EXPECT_FALSE(field->getPurse().isMoneyGained());
    field->addMoney(1);
    EXPECT_TRUE(field->getPurse().isMoneyGained());
    EXPECT_EQ(BattleHud::moneyCounter().getTarget(), 1);
    field->addRedStone(5);
    // Spending 8 with only 5 in hand still returns true and leaves 0, so the result does not tell
    // whether the price was covered.
    EXPECT_TRUE(field->spendRedStone(8));
    EXPECT_EQ(field->getPurse().getRedStone(), 0);
    EXPECT_EQ(BattleHud::redStoneCounter().getTarget(), 0);

    LevelSettings settings = field->getLevelLoader().getSettings();
    settings.goldGrowUnit = 10;
    // Four blocks of 0.5 s reach the delay of 2 without paying, and the fifth pays. Money
    // therefore goes from 1 to 11 on block 5 and to 21 on block 10.
    settings.goldGrowDelay = 2;
    settings.redStoneGrowUnit = 3;
    settings.redStoneGrowDelay = 0;
    field->getLevelLoader().setSettings(settings);
    std::vector<int> money;
    std::vector<int> stone;
    for (int block = 0; block < 10; ++block) {
        field->growResources(0.5f);
        money.push_back(field->getPurse().getMoney());
        stone.push_back(field->getPurse().getRedStone());
    }
    EXPECT_EQ(money, (std::vector<int>{1, 1, 1, 1, 11, 11, 11, 11, 11, 21}));
    EXPECT_EQ(stone, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30})) << "a delay of 0 grants every block";
}

TEST_F(BattlefieldTest, AFailureShowsItsPanelAfterTwoSecondsOfUnpausedPlay) {
    HeldBattlefield field;
    auto* failure = new gametest::TypedObject("Group");
    field->addChild(failure, MissionEnd::kPanelZ);
    failure->setVisible(false);
    field->getMissionEnd().setFailurePanel(failure);

    field->update(0.25f);
    field->missionFailed();
    EXPECT_FLOAT_EQ(field->getMissionEnd().getEndDelay(), 2.0f);
    for (int frame = 0; frame < 4; ++frame) {
        field->update(0.25f);
    }
    field->setPaused(true, false, false);
    for (int frame = 0; frame < 8; ++frame) {
        field->update(0.25f);
    }
    field->setPaused(false, false, false);
    for (int frame = 0; frame < 3; ++frame) {
        field->update(0.25f);
    }
    EXPECT_FALSE(field->getMissionEnd().isPaused()) << "1.75 s of play";
    EXPECT_FALSE(failure->isVisible());
    field->update(0.25f);
    EXPECT_TRUE(field->getMissionEnd().isPaused()) << "2.0 s of play";
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(MissionEnd::isPausedByPanel());
    EXPECT_FALSE(ge::GEDirector::sharedDirector()->isPaused()) << "the director keeps running after an end";
}

// The first result stands. Later calls may neither restart the delay nor swap the panel.
TEST_F(BattlefieldTest, AFailureRunsOnceAndALaterCompletionChangesNothing) {
    HeldBattlefield field;
    auto* failure = new gametest::TypedObject("Group");
    auto* completion = new gametest::TypedObject("Group");
    for (GK::Object* panel : {static_cast<GK::Object*>(failure), static_cast<GK::Object*>(completion)}) {
        field->addChild(panel, MissionEnd::kPanelZ);
        panel->setVisible(false);
    }
    field->getMissionEnd().setFailurePanel(failure);
    field->getMissionEnd().setCompletionPanel(completion);
    // A running quake shows that the failure clears the global effects at once, without waiting
    // for the panel.
    auto* quake = new QuakeEffect();
    quake->init(10.0f, 8.0f);
    GlobalEffect::add(quake);

    field->missionFailed();
    EXPECT_EQ(GlobalEffect::count(), 0);
    field->update(1.0f);
    field->missionCompleted();
    field->missionFailed();
    field->missionCompleted();
    // One second of the two has passed. A call that started the end again would have put the delay
    // back to 2.
    EXPECT_FLOAT_EQ(field->getMissionEnd().getEndDelay(), 1.0f) << "the later calls change nothing";
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted()) << "the defeat stands";
    field->update(0.5f);
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    field->update(0.5f);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    EXPECT_TRUE(failure->isVisible());
    EXPECT_FALSE(completion->isVisible());
}

TEST_F(BattlefieldTest, APauseShowsThePausePanelAndStopsTheDirectorHalfASecondLater) {
    // The show trigger only turns the dialog to 90 degrees, which gives the test a visible sign
    // that the trigger ran.
    root.write("logo/pause.gk", "<begin=Root>\nname=pause\n<begin=Group>\nname=dialog\n<begin=Trigger>\n"
                                "trigger_name=show\n<begin=ActionGroup>\n<begin=Action>\naction_type=modify\n"
                                "angle=90\n<end>\n<end>\n<end>\n<end>\n<end>\n");
    HeldBattlefield field;
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    const unsigned int children = field->getChildrenCount();
    field->setPaused(true, true, true);
    ASSERT_EQ(field->getChildrenCount(), children + 1);
    EXPECT_TRUE(MissionEnd::isPausedByPanel());
    EXPECT_FALSE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    GK::Object* dialog = nullptr;
    // The panel is found by searching the field's children. Nodes that are not GK objects fail the
    // cast and are passed over.
    for (unsigned int i = 0; i < field->getChildren()->count() && dialog == nullptr; ++i) {
        auto* child = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(field->getChildren()->objectAtIndex(i)));
        if (child != nullptr) {
            dialog = child->findObjectByName("dialog", 1);
        }
    }
    ASSERT_NE(dialog, nullptr);
    actionFrame(0.0f);
    actionFrame(0.4f);
    EXPECT_FLOAT_EQ(dialog->getRotation(), 90.0f) << "the dialog's show trigger ran";
    EXPECT_FALSE(director->isPaused());
    // The steps add up to 0.6 s, past the half second. The director has to keep running until
    // then, because stopping it at once would freeze the dialog's own show action.
    actionFrame(0.2f);
    EXPECT_TRUE(director->isPaused());

    field->setPaused(false, true, true);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(MissionEnd::isPausedByPanel());
    EXPECT_TRUE(field->getLayer(Battlefield::kLayerHud)->isVisible());
}

// This test writes no pause panel file. The pause must then be dropped as a whole: a hidden HUD or
// a paused battle without a panel would leave the player nothing to resume with.
TEST_F(BattlefieldTest, APausePanelThatCannotBeMadeLeavesTheBattleRunning) {
    HeldBattlefield field;
    gktest::LogCapture log;
    field->setPaused(true, true, true);
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_FALSE(MissionEnd::isPausedByPanel());
    EXPECT_TRUE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    EXPECT_EQ(log.countContaining("ERR", "pause panel cannot be made: logo/pause.gk"), 1u) << log.all();
}

// The first call after the victory moves the old map position to the previous one and takes the
// new one. A second move would overwrite the previous position 10, 20 with 300, 380.
TEST_F(BattlefieldTest, AVictoryMovesTheNextLevelOnOnlyOnce) {
    HeldBattlefield field;
    NextLevelInfo& next = NextLevelInfo::instance();
    next.levelPath = "gate/campaign/1-1.level";
    next.mapX = 10.0f;
    next.mapY = 20.0f;
    field->getLevelLoader().setLevelPaths("gate/campaign/1-1.level", "gate/campaign/1-2.level", 300.0f, 380.0f);
    EXPECT_EQ(field->getLevelLoader().getLevelFileName(), "1-1.level");
    field->rememberMapPosition();
    EXPECT_EQ(next.levelPath, "gate/campaign/1-1.level") << "nothing before a victory";
    field->missionCompleted();
    field->rememberMapPosition();
    field->rememberMapPosition();
    EXPECT_EQ(next.levelPath, "gate/campaign/1-2.level");
    EXPECT_FLOAT_EQ(next.previousMapX, 10.0f);
    EXPECT_FLOAT_EQ(next.previousMapY, 20.0f);
    EXPECT_FLOAT_EQ(next.mapX, 300.0f);
    EXPECT_FLOAT_EQ(next.mapY, 380.0f);
}

TEST_F(BattlefieldTest, ASecondBattlefieldReplacesTheFirstAndMarchPathIdsAreKeptOnce) {
    ge::GENode* parent = ge::GENode::create();
    parent->retain();
    auto* first = new Battlefield();
    parent->addChild(first);
    // The parent now holds the only reference, so taking the battlefield off its parent deletes
    // it.
    first->release();
    EXPECT_EQ(Battlefield::current(), first);
    {
        // Creating the second battlefield removes the first from its parent, so the pointer to the
        // first must not be used from here on.
        HeldBattlefield second;
        EXPECT_EQ(Battlefield::current(), second.get());
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        // A negative id is refused and a repeated one ignored; the others keep the order in which
        // they came.
        second->addMarchPathBuild(-1);
        second->addMarchPathBuild(4);
        second->addMarchPathBuild(4);
        second->addMarchPathBuild(2);
        EXPECT_EQ(second->getMarchPathBuilds(), (std::vector<int>{4, 2}));
    }
    EXPECT_EQ(Battlefield::current(), nullptr);
    parent->release();
}

// The client talks to a server inside the test, so what is checked is what really arrives and not
// what the field meant to send.
TEST_F(BattlefieldTest, EverySecondTheLivingHeroSendsAChangedPositionPausedOrNot) {
    loopserver::LoopbackServer server;
    Network::Holder* client = Network::getGameClient();
    ASSERT_TRUE(Network::initGameClient(client));
    ASSERT_TRUE(Network::connectGame(client, server.address()));
    const int peer = server.acceptPeer(2000);
    ASSERT_GE(peer, 0);
    // Connecting needs the client to be pumped. The loop gives it 500 tries of 2 ms, about a
    // second, before the assertion below gives up.
    for (int i = 0; i < 500 && !(*client)->isConnected(); ++i) {
        Network::updateGame(client);
        usleep(2000);
    }
    ASSERT_TRUE((*client)->isConnected());
    HeldBattlefield field;
    field->start();
    field->setPaused(true, false, false);
    // The hero is never added to the field, which learns of it only through the id set further
    // down.
    Hero hero;
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    std::vector<std::vector<uint8_t>> sent;
    // Runs the scheduler for `seconds` in frames of a quarter second and collects the positions the
    // server received meanwhile.
    auto play = [&](float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.25f) {
            scheduler->update(0.25f);
        }
        loopserver::Frame frame;
        // Reading stops once nothing has arrived for 50 ms, so a call that expects no message
        // still waits that long. Frames with another id are read and dropped.
        while (server.readFrame(static_cast<size_t>(peer), &frame, 50)) {
            if (frame.id == 0x601) {
                sent.push_back(frame.payload);
            }
        }
    };
    scheduler->update(0.0f); // starts the timers' clocks: the tick then runs every fourth frame
    hero.setPosition(12.7f, 30.2f);
    play(2.0f);
    EXPECT_TRUE(sent.empty()) << "no hero on this field yet";

    field->setHeroId(hero.getId());
    play(1.0f);
    ASSERT_EQ(sent.size(), 1u) << "the tick runs while the battle is paused";
    EXPECT_EQ(sent[0], loopserver::Payload().f32(12.0f).f32(30.0f).bytes()) << "whole points, as floats";
    play(3.0f);
    EXPECT_EQ(sent.size(), 1u) << "an unchanged position is not sent again";
    // The new position is checked before and after the tick: two quarter-second frames are too
    // early, and the next two complete the second.
    hero.setPosition(300.9f, 5.5f);
    play(0.5f);
    EXPECT_EQ(sent.size(), 1u) << "half a second: no tick yet";
    play(0.5f);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], loopserver::Payload().f32(300.0f).f32(5.0f).bytes());
    // Both coordinates change, but cut to whole points they are still 300 and 5, the pair sent
    // last.
    hero.setPosition(300.2f, 5.9f);
    play(1.0f);
    EXPECT_EQ(sent.size(), 2u) << "the same whole point is not sent again";

    hero.setLife(0);
    hero.setPosition(50.0f, 50.0f);
    play(2.0f);
    EXPECT_EQ(sent.size(), 2u) << "a dead hero sends nothing";
    (*client)->close();
}

} // namespace
