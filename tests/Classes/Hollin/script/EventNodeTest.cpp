// The script's event node: its keys in both forms, the frame it fires on and the frame it is done on,
// the firing while its plot loads, where the shown description goes, and the once-only flags of the
// player's record.
#include "script/EventNode.h"

#include "BattlefieldTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "BuffTestData.h"
#include "Object.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "base/GEAutoreleasePool.h"
#include "data/PlayerInfo.h"
#include "nodes/GEDirector.h"
#include "script/Gate.h"
#include "units/Farmer.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

// Stands in for the target of an event: registered under a name, it keeps a copy of what arrives,
// so a test can count the sends and read them after the node has moved on. senders and events are
// filled together, one entry each per send.
class Recorder : public GK::IEventReceiver {
public:
    bool onEvent(int sender, const GK::EventData& event) override {
        senders.push_back(sender);
        events.push_back(event);
        return true;
    }
    std::vector<int> senders;
    std::vector<GK::EventData> events;
};

class EventNodeTest : public ::testing::Test {
protected:
    // The name given to registerReceiver is the one the plots write as target_name, and banner.gk
    // is the description they name in gk_filename; its name key is what the tests later look for
    // on the layers.
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        PlayerInfo::getInstance()->setSlot(1);
        // The player is a singleton that outlives a test, so a flag set by one test would silence
        // the same once_event_id in the next. The flags therefore start at zero each time.
        std::memset(arrange()->onceEventFlags, 0, sizeof(PlayerRecord::onceEventFlags));
        recorder.registerReceiver("recorder");
        root.write("effect/banner.gk", "<begin=Root>\nname=banner\nsrc_y=100\n<end>\n");
    }
    // The recorder is a member of the fixture, so it is taken off the receivers before it is
    // destroyed. The autorelease pool is popped while the director still stands, and the director
    // is purged last.
    void TearDown() override {
        recorder.unregisterReceiver();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }

    // The first node of a plot written as CD text: `keys` are the Event's own lines and children.
    GK::TMD::Node* eventNode(const std::string& keys) {
        // The counter goes up before it is used, so the calls of one test write plot1.gk, plot2.gk
        // and so on, and no call overwrites the plot of an earlier one.
        const std::string path = root.write("plot" + std::to_string(++m_plots) + ".gk",
                                            "<begin=Root>\n<begin=Event>\n" + keys + "<end>\n<end>\n");
        GK::OwnedCD tree(GK::loadCDFile(path.c_str(), 0));
        // The returned node belongs to m_plot, and the next call replaces m_plot, which frees the
        // tree of the call before. Pass the node to loadTMD at once, as the tests do, and don't
        // keep the pointer across calls.
        m_plot = std::make_unique<GK::TMD::Describe>();
        m_plot->loadFromCD(tree.get());
        return m_plot->getRoot()->getChildren().front().get();
    }

    testsupport::TempDir home;
    battletest::ResourceRoot root;
    Recorder recorder;

private:
    std::unique_ptr<GK::TMD::Describe> m_plot;
    int m_plots = 0;
};

// The frame that fires doesn't count towards the duration. With frames of 0.1 s, 0.25 is reached
// after three more frames (0.1, 0.2, 0.3), so the node is done on frame 4; 0.1 needs one more
// frame and is done on frame 2; 0 is done on the firing frame itself.
TEST_F(EventNodeTest, AnEventFiresOnItsFirstFrameAndIsDoneWhenItsDurationHasRunOut) {
    struct Case {
        float duration;
        int doneOnFrame;
    } cases[] = {{0.0f, 1}, {0.1f, 2}, {0.25f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration);
        recorder.events.clear();
        EventNode node;
        ASSERT_TRUE(node.loadTMD(*eventNode("duration=" + std::to_string(c.duration) +
                                            "\ntarget_name=recorder\nevent_id=7\n<begin=Property>\nkey=a\n"
                                            "value=1\n<end>\n<begin=Property>\nkey=b\nvalue=two\n<end>\n")));
        EXPECT_TRUE(recorder.events.empty()) << "nothing is sent while loading";
        int frame = 0;
        bool done = false;
        // The limit of 10 frames turns a node that never ends into a failed expectation instead of
        // an endless loop.
        while (!done && frame < 10) {
            ++frame;
            done = node.update(0.1f);
            // Checked on each frame, the count of one proves two things: the event went out on
            // frame 1, and the frames spent waiting for the duration did not send it again.
            ASSERT_EQ(recorder.events.size(), 1u) << "frame " << frame;
        }
        EXPECT_EQ(frame, c.doneOnFrame);
        EXPECT_TRUE(node.isFinished());
        EXPECT_EQ(recorder.senders.front(), -1);
        EXPECT_EQ(recorder.events.front().eventId, 7);
        // Each Property child becomes one entry of the map, its key to its value, and both stay
        // text: the 1 arrives as the string "1".
        EXPECT_EQ(recorder.events.front().properties, (std::map<std::string, std::string>{{"a", "1"}, {"b", "two"}}));
    }
}

// An event needs both a target and an id, and an id of 0 counts as no id. Such a node still runs
// its course: with no duration given it is fired and done on its first frame, so it can't hold up
// a plot.
TEST_F(EventNodeTest, AnEventWithoutTargetOrIdSendsNothing) {
    for (const char* keys : {"event_id=7\n", "target_name=recorder\n", "target_name=recorder\nevent_id=0\n"}) {
        SCOPED_TRACE(keys);
        EventNode node;
        ASSERT_TRUE(node.loadTMD(*eventNode(keys)));
        EXPECT_TRUE(node.update(0.1f));
        EXPECT_TRUE(node.isFired());
    }
    EXPECT_TRUE(recorder.events.empty());
}

// With a duration of exactly -1, loadTMD itself sends the event, so the node is finished before
// its first update. That update reports done and leaves the count at 1.
TEST_F(EventNodeTest, ADurationOfMinusOneFiresWhileThePlotLoads) {
    EventNode node;
    ASSERT_TRUE(node.loadTMD(*eventNode("duration=-1\ntarget_name=recorder\nevent_id=3\n")));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_TRUE(node.isFinished());
    EXPECT_TRUE(node.update(0.1f));
    EXPECT_EQ(recorder.events.size(), 1u) << "reached by the runner, it does nothing more";

    EventNode almost;
    ASSERT_TRUE(almost.loadTMD(*eventNode("duration=-0.5\ntarget_name=recorder\nevent_id=3\n")));
    // The count is still the one send of the first node; loading this one added nothing.
    EXPECT_EQ(recorder.events.size(), 1u) << "only exactly -1 fires at load";
}

TEST_F(EventNodeTest, TheShownDescriptionGoesOnTheEffectsLayerOrAmongTheObjectsByDepth) {
    battletest::HeldBattlefield field;
    EventNode effects;
    ASSERT_TRUE(effects.loadTMD(*eventNode("gk_filename=effect/banner.gk\n")));
    EXPECT_TRUE(effects.update(0.1f));
    ge::GENode* layer = field->getLayer(Battlefield::kLayerEffects);
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    auto* banner = dynamic_cast<GK::Object*>(layer->getChildren()->objectAtIndex(0));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getName(), "banner");
    EXPECT_EQ(banner->getZOrder(), 10000);

    EventNode sorted;
    // With gk_zorder=true the banner joins the objects layer, with a depth taken from its own
    // height: the greater its y, the lower its z order, so things further down are drawn over it.
    // Without the key it went to the effects layer at the fixed 10000.
    ASSERT_TRUE(sorted.loadTMD(*eventNode("gk_filename=effect/banner.gk\ngk_zorder=true\n")));
    EXPECT_TRUE(sorted.update(0.1f));
    ge::GENode* objects = field->getLayer(Battlefield::kLayerObjects);
    ASSERT_EQ(objects->getChildrenCount(), 1u);
    auto* placed = static_cast<ge::GENode*>(objects->getChildren()->objectAtIndex(0));
    EXPECT_EQ(placed->getZOrder(), Battlefield::kDepthBase - static_cast<int>(placed->getPositionY()));

    EventNode missing;
    ASSERT_TRUE(missing.loadTMD(*eventNode("gk_filename=effect/none.gk\nduration=5\ntarget_name=recorder\n"
                                           "event_id=2\n")));
    EXPECT_TRUE(missing.update(0.1f)) << "a description that is not made ends the node at once";
    // The two nodes before this one named no target, so the single event is this node's. The
    // duration of 5 is not waited for.
    EXPECT_EQ(recorder.events.size(), 1u) << "after its event was sent";
}

TEST_F(EventNodeTest, AnAttachedDescriptionGoesOnTheViewOfTheFirstLivingUnitOfItsTypeAndMovesWithIt) {
    battletest::HeldBattlefield field;
    auto* ram = new bufftest::BuffUnit(kCampEnemy, "ram.tmd");
    ram->giveViewNode();
    field->addObject(ram);
    ram->setPosition(300.0f, 200.0f);
    ASSERT_NE(ram->getNode(), nullptr);

    EventNode marked;
    ASSERT_TRUE(marked.loadTMD(*eventNode("gk_filename=effect/banner.gk\nattach_to=ram.tmd\n")));
    EXPECT_EQ(marked.getAttachTo(), "ram.tmd");
    EXPECT_TRUE(marked.update(0.1f));
    GK::Object* banner = nullptr;
    // The view may have other children, or no child array at all, so the banner is searched for by
    // type and name instead of being taken from a fixed index.
    const ge::GEArray* children = ram->getNode()->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = dynamic_cast<GK::Object*>(children->objectAtIndex(i));
        banner = child != nullptr && child->getName() == "banner" ? child : banner;
    }
    ASSERT_NE(banner, nullptr) << "on the ram's view";
    EXPECT_EQ(field->getLayer(Battlefield::kLayerEffects)->getChildrenCount(), 0u);
    // World positions are compared as a difference, so where the banner sits within the view
    // doesn't matter: the ram goes from 300 to 250 and from 200 to 180, which gives -50 and -20.
    const ge::GEPoint before = banner->convertToWorldSpace(ge::GEPoint(0.0f, 0.0f));
    ram->setPosition(250.0f, 180.0f);
    const ge::GEPoint after = banner->convertToWorldSpace(ge::GEPoint(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(after.x - before.x, -50.0f) << "it goes where the ram goes";
    EXPECT_FLOAT_EQ(after.y - before.y, -20.0f);

    // No living unit of the type: nothing is shown, and the node is done.
    EventNode unmatched;
    ASSERT_TRUE(unmatched.loadTMD(*eventNode("gk_filename=effect/banner.gk\nattach_to=troll.tmd\n")));
    EXPECT_TRUE(unmatched.update(0.1f));
    EXPECT_EQ(field->getLayer(Battlefield::kLayerEffects)->getChildrenCount(), 0u);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerObjects)->getChildrenCount(), 1u) << "the ram's view alone";
}

// 1018 is the last id accepted and 1019 the first refused. A refused id fails the load with one
// logged error, so the node never gets to fire or to set a flag.
TEST_F(EventNodeTest, AOnceEventFiresInTheFirstPlayOnlyAndIdsOutsideTheFlagAreaAreRefused) {
    PlayerInfo* player = PlayerInfo::getInstance();
    struct Case {
        int id;
        bool loads;
    } cases[] = {{5, true}, {1018, true}, {1019, false}, {1023, false}, {1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "once id " << c.id);
        recorder.events.clear();
        // Remembered before the load, so that a refused id can be shown to have left this field of
        // the record as it was.
        const uint8_t after = player->record().firstShareDone;
        const std::string keys = "once_event_id=" + std::to_string(c.id) + "\ntarget_name=recorder\nevent_id=9\n";
        gktest::LogCapture log;
        EventNode first;
        ASSERT_EQ(first.loadTMD(*eventNode(keys)), c.loads);
        if (!c.loads) {
            EXPECT_EQ(log.countContaining("ERR", "once_event_id invalid!"), 1u) << log.all();
            EXPECT_EQ(player->record().firstShareDone, after) << "nothing is written past the flags";
            continue;
        }
        // Loading only reads the flag; firing sets it. A player who leaves the level before the
        // node is reached will still get the event in a later play.
        EXPECT_EQ(player->record().onceEventFlags[c.id], 0) << "leaving before the node fired keeps the event";
        first.update(0.1f);
        EXPECT_EQ(recorder.events.size(), 1u);
        EXPECT_NE(player->record().onceEventFlags[c.id], 0);

        // Saved, the record read back: the next play of the level is silent.
        ASSERT_TRUE(testsupport::writeRecord(player));
        // The flag is cleared in memory after the save, so only loadPlayerInfo can bring it back.
        // Without this line the silent second play would prove nothing about the saved record.
        arrange(player)->onceEventFlags[c.id] = 0;
        ASSERT_TRUE(player->loadPlayerInfo());
        EventNode again;
        ASSERT_TRUE(again.loadTMD(*eventNode(keys)));
        // With its flag set, the node is finished as soon as it has loaded, and update reports
        // done without sending.
        EXPECT_TRUE(again.isFinished());
        EXPECT_TRUE(again.update(0.1f));
        EXPECT_EQ(recorder.events.size(), 1u);
    }
}

// Each case leaves out one of the two keys. A name on the Property doesn't stand in for its key,
// and the one logged error tells which value was missing.
TEST_F(EventNodeTest, APropertyWithoutKeyOrValueFailsTheLoadNamingIt) {
    struct Case {
        const char* child;
        const char* missing;
    } cases[] = {{"<begin=Property>\nname=first\nvalue=1\n<end>\n", "Can't found the value:[key]"},
                 {"<begin=Property>\nname=second\nkey=a\n<end>\n", "Can't found the value:[value]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        gktest::LogCapture log;
        EventNode node;
        EXPECT_FALSE(node.loadTMD(*eventNode(std::string("target_name=recorder\nevent_id=1\n") + c.child)));
        EXPECT_EQ(log.countContaining("ERR", c.missing), 1u) << log.all();
    }
}

// load reads the CD tree directly and is stricter than loadTMD: gk_filename and gk_zorder must
// both be there, while the plot form also loads with neither. The range of once_event_id is
// checked here too.
TEST_F(EventNodeTest, TheTextFormRequiresFileAndDepthFlagAndSendsNoEvent) {
    struct Case {
        const char* keys;
        bool loads;
        const char* missing;
    } cases[] = {
        {"gk_filename=effect/banner.gk\ngk_zorder=false\nduration=2\nonce_event_id=4\n", true, ""},
        {"gk_zorder=false\n", false, "Cannot Find The Value:[gk_filename]"},
        {"gk_filename=effect/banner.gk\n", false, "Cannot Find The Value:[gk_zorder]"},
        {"gk_filename=effect/banner.gk\ngk_zorder=false\nonce_event_id=1019\n", false, "once_event_id invalid!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string path = root.write("event.gk", std::string("<begin=Event>\n") + c.keys + "<end>\n");
        GK::OwnedCD tree(GK::loadCDFile(path.c_str(), 0));
        gktest::LogCapture log;
        EventNode node;
        ASSERT_EQ(node.load(*tree), c.loads);
        if (!c.loads) {
            EXPECT_EQ(log.countContaining("ERR", c.missing), 1u) << log.all();
            continue;
        }
        EXPECT_FLOAT_EQ(node.getDuration(), 2.0f);
        EXPECT_EQ(node.getOnceEventId(), 4);
        // The id stays 0, the value with which a node sends nothing.
        EXPECT_EQ(node.getEvent().eventId, 0);
    }
}

TEST_F(EventNodeTest, InAPlotFileAnEventOfMinusOneFiresBeforeTheNodesAheadOfItAndOnceEventsFireOnce) {
    battletest::HeldBattlefield field;
    const std::string plot = root.write(
        "gate/events.plot",
        leveltest::compileTMD("<begin=Root>\nname=events\n<begin=Empty>\nname=wait\nduration=1\n<end>\n"
                              "<begin=Event>\nname=early\nduration=-1\ntarget_name=recorder\nevent_id=1\n<end>\n"
                              "<begin=Event>\nname=once\nonce_event_id=5\ntarget_name=recorder\nevent_id=2\n<end>\n"
                              "<begin=Event>\nname=late\nduration=0.2\ntarget_name=recorder\nevent_id=3\n<end>\n"
                              "<end>\n"));
    // Gives the ids in the order they were sent, so each frame is compared with the whole history:
    // a repeated, early or swapped event shows up, not just a wrong count.
    auto ids = [this] {
        std::vector<int> sent;
        for (const GK::EventData& event : recorder.events) {
            sent.push_back(event.eventId);
        }
        return sent;
    };
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(testing::Message() << "play " << play);
        recorder.events.clear();
        // Each play loads a new Gate from the same file, while the player's record lives on
        // between them. That record alone makes the second play differ from the first.
        Gate gate;
        ASSERT_TRUE(gate.load(plot));
        EXPECT_EQ(ids(), std::vector<int>{1}) << "fired while loading";
        // Frames of 0.5 s: the wait ends on frame 2, the fired event goes on frame 3, the once event
        // fires and ends on frame 4, the last one fires on frame 5 and ends on frame 6.
        std::vector<std::vector<int>> expected = {{1}, {1}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3}};
        // Id 2 is missing in the second play, but its node still takes frame 4: being finished, it
        // is passed on that frame without sending. The last event therefore keeps its place on
        // frame 5.
        if (play == 1) {
            expected = {{1}, {1}, {1}, {1}, {1, 3}, {1, 3}};
        }
        for (size_t frame = 0; frame < expected.size(); ++frame) {
            gate.update(0.5f);
            EXPECT_EQ(ids(), expected[frame]) << "frame " << frame + 1;
        }
        // After the sixth frame the last node is done, and the gate has no current node left.
        EXPECT_EQ(gate.currentNode(), nullptr);
    }
}

} // namespace
