// The level script runner on fake nodes and on waves without units: the order nodes run in, dialogs
// handing over in one frame, conditions, plots loaded into a running script, the stop flags, the spawn
// queue's completion rule and the plot-file errors.
#include "script/Gate.h"

#include "BattlefieldTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "base/GEAutoreleasePool.h"
#include "battle/MissionEnd.h"
#include "script/Campaign.h"
#include "script/PlotNode.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the fake nodes did, in order: "<name>" for every update.
std::vector<std::string>& journal() {
    // The list is static, so it outlives a test and SetUp has to clear it. In return, nodes
    // created by the gate can write to it without being handed a reference.
    static std::vector<std::string> entries;
    return entries;
}

// A node done after "frames" updates (default 1). "plot" names a plot file the node loads into its
// gate while it is being loaded itself.
template <int kKind> class FakeNode : public PlotNode {
public:
    FakeNode() : PlotNode(kKind) {}
    // Writes to the journal first, then counts. With frames=2 the first call returns false and the
    // second true, so the name appears twice.
    bool update(float) override {
        journal().push_back(m_name);
        return ++m_updates >= m_frames;
    }
    // These nodes come only from compiled plots, through loadTMD, so the text form is refused.
    bool load(const GK::ObjectCD&) override { return false; }
    bool loadTMD(const GK::TMD::Node& node) override {
        m_name = node.getName();
        // The getters are called on a non-const node, hence the cast. Without a "frames" key the
        // node keeps its default of one update.
        auto& readable = const_cast<GK::TMD::Node&>(node);
        readable.getInt("frames", &m_frames);
        std::string plot;
        // The nested load runs while this node is still being loaded and is not yet in the gate's
        // list, so the nested file's nodes go in ahead of it. Its result is dropped: this node
        // loads even when the nested file fails.
        if (readable.getString("plot", plot) && getOwner() != nullptr) {
            getOwner()->load(plot);
        }
        return true;
    }
    float getDuration() const override { return 0.0f; }
    // The same comparison as in update, but without counting, so asking does not move the node on.
    bool isFinished() const override { return m_updates >= m_frames; }

private:
    std::string m_name;
    int m_frames = 1;
    int m_updates = 0;
};

// A factory in the form the kind registry takes: a plain function whose address can be stored.
// Each node type gets its own instantiation, and the caller receives the new object.
template <class Node> PlotNode* make() {
    return new Node();
}

// Fixture for tests that need no real units. The journal, the registered kinds and the enemy count
// are all static state shared between tests, so SetUp and TearDown reset them.
class GateTest : public testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        // The two fakes run the same code and differ in kind alone, so differences in how the gate
        // hands over between them come from the gate.
        Gate::nodeKinds().add("FakeDialog", &make<FakeNode<PlotNode::kDialog>>);
        Gate::nodeKinds().add("FakeWait", &make<FakeNode<PlotNode::kEmpty>>);
        Farmer::setCampCount(kCampEnemy, 0);
    }
    void TearDown() override {
        // The registry outlives the fixture, so the fake kinds are taken out again and cannot turn
        // up in other tests' plots.
        Gate::nodeKinds().remove("FakeDialog");
        Gate::nodeKinds().remove("FakeWait");
        Farmer::setCampCount(kCampEnemy, 0);
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
    }
    // A compiled plot file at gate/<name>.plot whose root holds `children` (CD text).
    std::string writePlot(const std::string& name, const std::string& children) {
        return root.write("gate/" + name + ".plot",
                          leveltest::compileTMD("<begin=Root>\nname=" + name + "\n" + children + "<end>\n"));
    }
    // `keys` must end with a newline when it is not empty, since "<end>" follows directly.
    static std::string node(const std::string& type, const std::string& name, const std::string& keys = "") {
        return "<begin=" + type + ">\nname=" + name + "\n" + keys + "<end>\n";
    }
    static std::string wave(const std::string& name, const std::string& keys) { return node("Campaign", name, keys); }
    // Runs `frames` updates of 0.5 s.
    static void run(Gate& gate, int frames) {
        // 0.5 is exact in binary, so countdowns such as 1.5 s reach zero on an exact frame,
        // without rounding.
        for (int i = 0; i < frames; ++i) {
            gate.update(0.5f);
        }
    }
    battletest::ResourceRoot root;
    // Declared after `root`, so it is built after the resource root and destroyed before it.
    battletest::HeldBattlefield field;
};

TEST_F(GateTest, FinishedDialogsHandOverInTheSameFrameAndTheWaveBehindThemStartsThere) {
    Gate gate;
    ASSERT_TRUE(gate.load(
        writePlot("p", node("FakeDialog", "d1") + node("FakeDialog", "d2", "frames=2\n") + wave("w", "duration=5\n"))));
    EXPECT_EQ(gate.getNodeCount(), 3);
    EXPECT_EQ(gate.getWaveCount(), 1);

    // d1 needs one update and finishes; d2 gets its first of two in the same call.
    gate.update(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"d1", "d2"})) << "the second dialog starts as the first ends";
    // The second frame finishes d2 and also gives the wave its first update, so 5 s becomes 4.5 s.
    // Only the wave is left in the list.
    gate.update(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"d1", "d2", "d2"}));
    auto* head = dynamic_cast<Campaign*>(gate.currentNode());
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->getDuration(), 4.5f) << "the wave's countdown ran in the frame the dialog closed";
    EXPECT_EQ(gate.getNodeCount(), 1);
}

TEST_F(GateTest, OtherNodesFinishOnePerFrameAndALabelReachedInOrderPassesOnItsFrame) {
    Gate gate;
    ASSERT_TRUE(gate.load(writePlot("p", node("FakeWait", "a") + node("Condition", "label", "condition=x\n") +
                                             node("Empty", "e", "duration=1.5\n") + node("FakeWait", "b"))));
    // "a" finishes, and the label becomes the head without being updated. Unlike a dialog, it
    // waits for the next frame.
    gate.update(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(gate.currentNode()->getKind(), PlotNode::kCondition);
    gate.update(0.5f);
    EXPECT_EQ(gate.currentNode()->getKind(), PlotNode::kEmpty) << "the label is done on its first update";
    // Two frames use up 1.0 s of the node's 1.5 s, so it is still the head.
    run(gate, 2);
    EXPECT_EQ(gate.currentNode()->getKind(), PlotNode::kEmpty);
    gate.update(0.5f);
    EXPECT_EQ(journal().size(), 1u) << "1.5 s in frames of 0.5 s end on the third frame";
    // "b" needs one update, which empties the script: no current node, and a count of zero.
    gate.update(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gate.currentNode(), nullptr);
    EXPECT_EQ(gate.getNodeCount(), 0);
}

TEST_F(GateTest, AConditionDropsTheNodesAheadOfItsLabelAndAnUnmatchedOneIsConsumed) {
    Gate gate;
    // Seven nodes in order: w1, w2, the label "other", w3, the label "boss", "after" and w4. Both
    // conditions below are tried against this list.
    ASSERT_TRUE(
        gate.load(writePlot("p", wave("w1", "duration=100\n") + wave("w2", "duration=100\ncamp_node=false\n") +
                                     node("Condition", "other", "condition=other\n") + wave("w3", "duration=100\n") +
                                     node("Condition", "boss", "condition=boss\n") + node("FakeWait", "after") +
                                     wave("w4", "duration=1\n"))));
    // w1, w3 and w4 count. Waves remaining starts out equal to the total and is the only one of
    // the two that falls.
    EXPECT_EQ(gate.getWaveCount(), 3) << "a wave with camp_node false is not counted";
    EXPECT_EQ(gate.getWavesRemaining(), 3);

    gate.setCondition("nowhere");
    // No label matches, so nothing is dropped: the seven nodes stay and w1 counts down from 100 to
    // 99.5.
    gate.update(0.5f);
    EXPECT_TRUE(gate.getCondition().empty()) << "an unmatched condition is consumed";
    EXPECT_FLOAT_EQ(gate.currentNode()->getDuration(), 99.5f) << "and the head runs as usual";
    EXPECT_EQ(gate.getNodeCount(), 7);

    gate.setCondition("boss");
    // Dropped are w1, w2, the label "other" and w3; a label with another name does not stop the
    // jump. Of these only w1 and w3 were counted, so 3 - 2 = 1 wave remains.
    gate.update(0.5f);
    EXPECT_EQ(gate.getWaveCount(), 3) << "the total keeps the dropped waves";
    EXPECT_EQ(gate.getWavesRemaining(), 1) << "two counted waves dropped";
    EXPECT_EQ(gate.getNodeCount(), 2) << "four dropped, and the label passed on the same frame";
    EXPECT_TRUE(journal().empty()) << "the node after the label starts on the next frame";
    gate.update(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"after"}));

    // A condition raised while the head is itself the matching label drops nothing.
    Gate second;
    ASSERT_TRUE(second.load(writePlot("q", node("Condition", "c", "condition=c\n") + node("FakeWait", "x"))));
    // The label is consumed by this update and "x" becomes the head, still waiting for its first
    // frame.
    second.setCondition("c");
    second.update(0.5f);
    EXPECT_EQ(second.getNodeCount(), 1);
    ASSERT_NE(second.currentNode(), nullptr);
    EXPECT_EQ(second.currentNode()->getKind(), PlotNode::kEmpty);
}

TEST_F(GateTest, APlotLoadedWhileANodeRunsGoesRightAfterItAndARunOutScriptTakesItsNodes) {
    Gate gate;
    ASSERT_TRUE(gate.load(writePlot("a", node("FakeWait", "a1", "frames=2\n") + node("FakeWait", "a2"))));
    gate.update(0.5f);
    // a1 has run one of its two updates. The new nodes go between it and a2 and do not interrupt
    // it.
    ASSERT_TRUE(gate.load(writePlot("b", node("FakeWait", "b1") + node("FakeWait", "b2"))));
    // Four of the five frames run a1, b1, b2 and a2, and the last finds the script used up.
    run(gate, 5);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1", "a1", "b1", "b2", "a2"}));
    EXPECT_EQ(gate.currentNode(), nullptr);

    // Used up: a condition waits for a later load, whose nodes start at once.
    gate.setCondition("late");
    // With no nodes there is nothing to match against, so the condition is kept. A script that
    // still has nodes would have consumed it.
    gate.update(0.5f);
    EXPECT_EQ(gate.getCondition(), "late");
    ASSERT_TRUE(gate.load(writePlot("c", node("FakeWait", "c1") + node("Condition", "late", "condition=late\n") +
                                             node("FakeWait", "c2"))));
    // The first frame drops c1 and passes the label, and the second runs c2.
    run(gate, 2);
    EXPECT_EQ(journal().back(), "c2") << "the pending condition skipped c1";
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "c1"), 0);
}

TEST_F(GateTest, APlotThatLoadsItselfOrNestsTooDeepStopsWithAnError) {
    gktest::LogCapture log;
    Gate gate;
    // The file's only node asks its gate to load the same file while that file is being loaded,
    // which would recurse without end if it were not refused.
    const std::string self = writePlot("self", node("FakeWait", "s", "plot=gate/self.plot\n"));
    EXPECT_TRUE(gate.load(self)) << "the loading node ignores its own load's result";
    EXPECT_EQ(gate.getNodeCount(), 1) << "the file's node went in once";
    EXPECT_EQ(log.countContaining("ERR", "a plot file cannot load itself: gate/self.plot"), 1u) << log.all();

    // p0 loads p1 loads p2 ...: the chain ends at the depth bound.
    for (int i = 0; i < 8; ++i) {
        writePlot("p" + std::to_string(i),
                  node("FakeWait", "n" + std::to_string(i), "plot=gate/p" + std::to_string(i + 1) + ".plot\n"));
    }
    Gate nested;
    EXPECT_TRUE(nested.load("gate/p0.plot"));
    // One node goes in for each file read, so the node count equals the depth reached. The load
    // that was refused adds nothing.
    EXPECT_EQ(nested.getNodeCount(), Gate::kMaxLoadDepth);
    EXPECT_EQ(log.countContaining("ERR", "plot files nest deeper than"), 1u) << log.all();
    // A nested file's node goes in as soon as its file is read, ahead of the node that loaded it.
    run(nested, Gate::kMaxLoadDepth);
    EXPECT_EQ(journal(), (std::vector<std::string>{"n3", "n2", "n1", "n0"}));
}

TEST_F(GateTest, PlotFileErrorsFailTheLoadAndKeepTheNodesBeforeThem) {
    gktest::LogCapture log;
    Gate gate;
    EXPECT_FALSE(gate.load("gate/missing.plot"));
    EXPECT_EQ(log.countContaining("ERR", "level script cannot be read: gate/missing.plot"), 1u);
    // Names that resemble real node types must be refused like any other unknown one.
    for (const char* type : {"Wave", "Dialogue", "event"}) {
        SCOPED_TRACE(type);
        log.clear();
        Gate partial;
        // "first" is already in the gate when the unknown type fails the load. "x" behind it is
        // never read, which leaves a count of 1.
        EXPECT_FALSE(
            partial.load(writePlot("bad", node("FakeWait", "first") + node(type, "t") + node("FakeWait", "x"))));
        EXPECT_EQ(log.countContaining("ERR", std::string("unknown plot node type [") + type + "]"), 1u) << log.all();
        EXPECT_EQ(partial.getNodeCount(), 1) << "the node before the failure stays";
    }
    // The gate whose load failed above is used again, so this also shows that the missing file
    // left no node behind.
    EXPECT_TRUE(gate.load(writePlot("empty", ""))) << "a root without children loads";
    EXPECT_EQ(gate.getNodeCount(), 0);
}

TEST_F(GateTest, AStoppedScriptNeitherRunsNorCompletesAndTheMissionsStopIsFinal) {
    Gate gate;
    ASSERT_TRUE(gate.load(writePlot("p", node("FakeWait", "a"))));
    // The plot is loaded but has not run a frame. Three frames while stopped must neither update
    // the node nor declare the level won.
    gate.setStopped(true);
    run(gate, 3);
    EXPECT_TRUE(journal().empty());
    gate.setStopped(false);
    // The first frame runs "a" and empties the script; the second finds no nodes, no queue and no
    // enemy, and completes the mission.
    run(gate, 2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted()) << "used up with no enemy: the level is won";

    Gate ended;
    ASSERT_TRUE(ended.load(writePlot("q", node("FakeWait", "b"))));
    // The final stop is followed by an ordinary stop and resume. If both shared one flag, the
    // resume would start the script again.
    ended.stopForGood();
    ended.setStopped(true);
    ended.setStopped(false);
    run(ended, 2);
    EXPECT_TRUE(ended.isStopped()) << "a tutorial's or a layer mask's resume does not undo the mission's stop";
    // The single entry is the first gate's "a", so "b" never ran.
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(GateTest, CompletionWaitsForCorpsesAndForQueuedEnemies) {
    // Three queued enemies of a kind that does not load: each frame takes one record off the queue.
    Gate gate;
    ASSERT_TRUE(gate.load(writePlot(
        "p", wave("w", "duration=0\n<begin=Group>\nname=g\nfarmer_count=3\nfarmer_file=farmer/none.gk\n<end>\n"))));
    // Duration 0 ends the countdown at once: three records are queued and one is taken in the same
    // frame, leaving two. A record whose unit fails to load still leaves the queue, so a bad file
    // cannot block completion.
    gate.update(0.5f);
    EXPECT_EQ(gate.getQueuedUnits(), 2) << "queued on the frame the countdown ended, one spawned";
    gate.update(0.5f);
    EXPECT_EQ(gate.currentNode(), nullptr) << "the wave is done on its second frame";
    EXPECT_EQ(gate.getQueuedUnits(), 1);
    // This frame takes the last record, but an enemy was still waiting in it. Completion can
    // therefore come on a later frame at the earliest.
    gate.update(0.5f);
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted()) << "an enemy was still in the queue";
    EXPECT_EQ(gate.getQueuedUnits(), 0);
    // The count is set by hand, as no unit exists here. The script is used up and the queue is
    // empty, so this count is the only thing holding completion back.
    Farmer::setCampCount(kCampEnemy, 1); // a corpse waiting to be deleted
    gate.update(0.5f);
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());
    Farmer::setCampCount(kCampEnemy, 0);
    // Completion is checked anew in each update, so the first frame after the count falls to zero
    // is enough.
    gate.update(0.5f);
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
}

TEST_F(GateTest, AWaveOfDurationZeroQueuesOnItsFirstFrameAndWaitAllKillHoldsWhileAnEnemyExists) {
    Gate gate;
    // camp=0 puts the queued units on the player's side, so they do not count as enemies for the
    // wait_all_kill wave behind them.
    const std::string group = "<begin=Group>\nname=g\nfarmer_count=3\nfarmer_file=farmer/none.gk\ncamp=0\n<end>\n";
    ASSERT_TRUE(
        gate.load(writePlot("p", wave("quick", "duration=0\n" + group) +
                                     wave("hold", "duration=0\nwait_all_kill=true\n") + node("FakeWait", "z"))));
    gate.update(0.5f);
    EXPECT_EQ(gate.getQueuedUnits(), 2) << "three queued on the first frame, one spawned";
    auto* quick = dynamic_cast<Campaign*>(gate.currentNode());
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->isQueued());
    // The wave reports done one frame after it queued its units, although the queue is not empty
    // yet. Only "hold" is left of the two counted waves.
    gate.update(0.5f);
    EXPECT_NE(gate.currentNode(), quick) << "done on the second frame";
    EXPECT_EQ(gate.getWavesRemaining(), 1);

    Farmer::setCampCount(kCampEnemy, 2); // enemies that this wave did not bring
    // Four frames go by with the count at 2. "hold" has queued its (empty) set of groups but stays
    // the head, since it waits for every enemy and not only for its own.
    run(gate, 4);
    auto* hold = dynamic_cast<Campaign*>(gate.currentNode());
    ASSERT_NE(hold, nullptr);
    EXPECT_TRUE(hold->isQueued());
    EXPECT_FALSE(hold->isFinished());
    Farmer::setCampCount(kCampEnemy, 0);
    // With the count at zero the wave finishes in this frame. "z" becomes the head but has not
    // run, and no counted wave remains.
    gate.update(0.5f);
    ASSERT_NE(gate.currentNode(), nullptr);
    EXPECT_EQ(gate.currentNode()->getKind(), PlotNode::kEmpty);
    EXPECT_EQ(gate.getWavesRemaining(), 0);
}

TEST_F(GateTest, TheTextFormsOfTheNodesRequireTheirKeys) {
    gktest::LogCapture log;
    struct Case {
        const char* text;
        bool loads;
        const char* missing; // "" when nothing is logged
    };
    // Empty and Campaign nodes fail without a duration. A group of no units needs no further keys,
    // while a group with units logs the missing key and still lets its wave load. The Condition
    // node fails here without logging an error.
    const Case cases[] = {
        {"<begin=Empty>\nduration=2\n<end>\n", true, ""},
        {"<begin=Empty>\n<end>\n", false, "Cannot Find The Value:[duration]"},
        {"<begin=Campaign>\nwait_all_kill=true\n<end>\n", false, "Cannot Find The Value:[duration]"},
        {"<begin=Campaign>\nduration=3\n<begin=Group>\nfarmer_count=0\n<end>\n<end>\n", true, ""},
        {"<begin=Campaign>\nduration=3\n<begin=Group>\nfarmer_count=2\nfarmer_file=farmer/a.gk\n<end>\n<end>\n", true,
         "Cannot Find The Value:[attack_type]"},
        {"<begin=Condition>\ncondition=x\n<end>\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so the counts below belong to this case alone.
        log.clear();
        root.write("gate/node.cd", c.text);
        // Owns the parsed tree until the end of the loop body, past the load call that reads it.
        GK::OwnedCD tree(GK::loadCDFile("gate/node.cd", 0));
        ASSERT_NE(tree.get(), nullptr);
        std::unique_ptr<PlotNode> plot;
        const std::string type = tree->type;
        if (type == "Empty") {
            plot = std::make_unique<PlotEmpty>();
        } else if (type == "Campaign") {
            // The type in the text picks the class, as the gate is not involved here. Whatever is
            // neither Empty nor Campaign is taken as a Condition node.
            plot = std::make_unique<Campaign>();
        } else {
            plot = std::make_unique<ConditionNode>();
        }
        EXPECT_EQ(plot->load(*tree), c.loads);
        if (*c.missing != '\0') {
            EXPECT_EQ(log.countContaining("ERR", c.missing), 1u) << log.all();
        } else {
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        }
    }
    // A group that misses a key is appended anyway.
    root.write("gate/node.cd", cases[4].text);
    GK::OwnedCD tree(GK::loadCDFile("gate/node.cd", 0));
    Campaign wave;
    ASSERT_TRUE(wave.load(*tree));
    ASSERT_EQ(wave.getGroups().size(), 1u);
    EXPECT_EQ(wave.getGroups()[0].farmer_file, "farmer/a.gk");
    EXPECT_FLOAT_EQ(wave.getDuration(), 3.0f);
}

// Campaign tables ------------------------------------------------------------------------------------

// One wave of a table as the test expects it: duration, wait_all_kill, camp_node and per group the
// unit file, count, camp, offsets and enmity.
struct ExpectedGroup {
    // Holds the path with its "farmer/" prefix, which the loader adds: the table cell says only
    // "orc.gk". The cases fill these structs by position, so the order of the fields matters.
    std::string file;
    int count;
    int camp;
    int offsetX;
    int offsetY;
    int enmity;
};
struct ExpectedWave {
    float duration;
    bool waitAllKill;
    bool campNode;
    std::vector<ExpectedGroup> groups;
};

TEST_F(GateTest, CampaignTablesBuildWavesInFileOrderAndNameTheRowOfAGroupWithoutAUnit) {
    // A row with text in its first cell starts a wave and uses the first four columns. A row that
    // leaves those four empty adds a group to the wave above it.
    const std::string header = "wave,duration,wait_all_kill,camp_node,farmer,count,pos_x,pos_y,assemble_x,"
                               "assemble_y,offset_x,offset_y,enmity,specify,attack_type,camp,normal,click,stencil\n";
    struct Case {
        const char* name;
        std::string rows;
        bool loads;
        const char* error; // "" for none
        std::vector<ExpectedWave> waves;
    };
    const std::vector<Case> cases = {
        {"leading group rows are skipped",
         ",,,,goblin.gk,9,1,1,1,1,1,1,1,,1,1,,,\nw1,2.5,false,0\n,,,,orc.gk,2,10,20,30,40,3,4,5,hut,2,1,n,c,s\n",
         true,
         "",
         {{2.5f, false, false, {{"farmer/orc.gk", 2, 1, 3, 4, 5}}}}},
        {"empty bool cells read true",
         "w1,4,,\n,,,,orc.gk,1,0,0,0,0,0,0,1,,0,1,,,\n",
         true,
         "",
         {{4.0f, true, true, {{"farmer/orc.gk", 1, 1, 0, 0, 1}}}}},
        {"a group with only its unit and count",
         "w1,1,0,false\n,,,,orc.gk,3\n",
         true,
         "",
         {{1.0f, false, false, {{"farmer/orc.gk", 3, 0, 0, 0, 0}}}}},
        {"two waves in file order",
         "first,1,0,1\n,,,,a.gk,1,0,0,0,0,0,0,1,,0,1,,,\n,,,,b.gk,2,0,0,0,0,0,0,1,,0,1,,,\nsecond,7,0,1\n,,,,c.gk,4\n",
         true,
         "",
         {{1.0f, false, true, {{"farmer/a.gk", 1, 1, 0, 0, 1}, {"farmer/b.gk", 2, 1, 0, 0, 1}}},
          {7.0f, false, true, {{"farmer/c.gk", 4, 0, 0, 0, 0}}}}},
        {"an empty unit cell fails naming its row",
         "first,1,0,1\n,,,,a.gk,1\nsecond,2,0,1\n,,,,,5\n",
         false,
         "farmer is null line:3",
         {{1.0f, false, true, {{"farmer/a.gk", 1, 0, 0, 0, 0}}}}},
    };
    gktest::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        root.write("gate/waves.csv", header + c.rows);
        Gate gate;
        // The table's node stands between two others, so the waves have to be put in at the right
        // place and not just appended to an empty script.
        EXPECT_EQ(
            gate.load(writePlot("t", node("FakeWait", "head") + node("CampCSV", "csv", "CSVFile=gate/waves.csv\n") +
                                         node("FakeWait", "tail"))),
            c.loads);
        if (*c.error != '\0') {
            EXPECT_EQ(log.countContaining("ERR", c.error), 1u) << log.all();
        }
        // Picks the waves out of the gate's list; the fake head and tail are not Campaigns and
        // fall away.
        std::vector<const Campaign*> waves;
        for (PlotNode* entry : gate.getNodes()) {
            if (auto* wave = dynamic_cast<const Campaign*>(entry)) {
                waves.push_back(wave);
            }
        }
        ASSERT_EQ(waves.size(), c.waves.size());
        if (c.loads) {
            EXPECT_EQ(gate.getNodes().front(), gate.currentNode()) << "the waves follow the head";
        }
        for (size_t i = 0; i < waves.size(); ++i) {
            const ExpectedWave& expected = c.waves[i];
            EXPECT_FLOAT_EQ(waves[i]->getDuration(), expected.duration) << "wave " << i;
            EXPECT_EQ(waves[i]->isWaitAllKill(), expected.waitAllKill) << "wave " << i;
            EXPECT_EQ(waves[i]->isCampNode(), expected.campNode) << "wave " << i;
            // Waves built from a table need the gate as their owner just like waves read from a
            // plot.
            EXPECT_EQ(waves[i]->getOwner(), &gate);
            ASSERT_EQ(waves[i]->getGroups().size(), expected.groups.size()) << "wave " << i;
            for (size_t g = 0; g < expected.groups.size(); ++g) {
                const FarmerGroup& group = waves[i]->getGroups()[g];
                const ExpectedGroup& want = expected.groups[g];
                EXPECT_EQ(group.farmer_file, want.file) << "wave " << i << " group " << g;
                EXPECT_EQ(group.farmer_count, want.count) << "wave " << i << " group " << g;
                EXPECT_EQ(group.camp, want.camp) << "wave " << i << " group " << g;
                EXPECT_EQ(group.offset_x, want.offsetX) << "wave " << i << " group " << g;
                EXPECT_EQ(group.offset_y, want.offsetY) << "wave " << i << " group " << g;
                EXPECT_EQ(group.attack_enmity, want.enmity) << "wave " << i << " group " << g;
            }
        }
        // Waves whose camp_node is false stay out of the total. In the failing case the one wave
        // that was added still counts, so a failed load leaves list and total in agreement.
        int counted = 0;
        for (const ExpectedWave& wave : c.waves) {
            counted += wave.campNode ? 1 : 0;
        }
        EXPECT_EQ(gate.getWaveCount(), counted);
    }
    // The first case's group row in full.
    root.write("gate/waves.csv", header + cases[0].rows);
    Gate gate;
    // With no fake head in this plot, the current node is the table's first wave and can be cast
    // directly.
    ASSERT_TRUE(gate.load(writePlot("t", node("CampCSV", "csv", "CSVFile=gate/waves.csv\n"))));
    const FarmerGroup& group = dynamic_cast<const Campaign*>(gate.currentNode())->getGroups().at(0);
    // Compares the columns that the loop above leaves out. Each cell holds a different value, so
    // two swapped columns would show.
    EXPECT_EQ(std::vector<int>({group.pos_x, group.pos_y, group.assemble_x, group.assemble_y, group.attack_type}),
              std::vector<int>({10, 20, 30, 40, 2}));
    EXPECT_EQ(group.attack_specify, "hut");
    EXPECT_EQ(std::vector<std::string>({group.clock_normal, group.clock_click, group.clock_stencil}),
              std::vector<std::string>({"n", "c", "s"}));
}

TEST_F(GateTest, ACampaignTableThatIsNotNamedOrNotThereFailsTheLoad) {
    gktest::LogCapture log;
    Gate gate;
    // The node has a name but no CSVFile key. The log has to give both the missing key and the
    // node's name, so that the faulty entry can be found in the plot.
    EXPECT_FALSE(gate.load(writePlot("t", node("CampCSV", "csv"))));
    EXPECT_EQ(log.countContaining("ERR", "Can't found the value:[CSVFile]"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("ERR", "TMD Name:csv"), 1u) << log.all();
    log.clear();
    // The key is there this time, but no such file was written, so the failure comes from reading
    // the table and has its own message.
    EXPECT_FALSE(gate.load(writePlot("t", node("CampCSV", "csv", "CSVFile=gate/none.csv\n"))));
    EXPECT_EQ(log.countContaining("ERR", "Load CSV failed!"), 1u) << log.all();
}

} // namespace
