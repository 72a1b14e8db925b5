/*
 * Checks how TMD descriptions are built from binary bytes, from files and from the text tree of
 * loadCD, and how the cache holds them. Tests of the binary format and of the text conversion run
 * from memory through loadBytes and fromCD, while the file tests write into a temporary resource
 * root. The last argument of loadTMDFile decides ownership: with 1 the description belongs to the
 * cache, with 0 the caller must delete it. The caches outlive a single test, so they are emptied
 * after each one.
 */
#include "TMDDescribe.h"

#include "LogCapture.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDBytes.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "WindowSize.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GK::TMD::Describe;
using GK::TMD::Node;
using gktest::TMDBytes;

// Root "Scene" named "main" with two attributes and two children: "Sprite" stored without a name
// and a child with an empty type named "a".
TMDBytes sampleFile() {
    TMDBytes b;
    // After a node's four integers come the attribute count, the attributes, the child count and
    // then the children, depth first. The last child has counts of -3 and -1, which the loader
    // must take as none.
    b.header()
        .node("Scene", "main", 1, 2, 3, 4)
        .i32(2)
        .attribute("size", "(2*3)", "ignored")
        .attribute("title", "", "Hello")
        .i32(2)
        .node("Sprite", "")
        .i32(0)
        .i32(0)
        .node("", "a")
        .i32(-3)
        .i32(-1);
    return b;
}

std::unique_ptr<Describe> loadBytes(const std::string& bytes, const char* path = "ui/scene.TMD") {
    GK::MemFile file;
    EXPECT_TRUE(file.open(path, GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 512, bytes.data()));
    return std::unique_ptr<Describe>(GK::loadTMD(file, path, 0));
}

class TMDDescribeTest : public testing::Test {
protected:
    void SetUp() override {
        gktest::useWindowSize(800, 480);
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_root.path());
    }
    void TearDown() override {
        // The argument 1 also deletes the cached descriptions, so pointers obtained from the cache
        // are dead from here on.
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        ge::GEFileUtils::purgeFileUtils();
    }
    testsupport::TempDir m_root;
};

TEST_F(TMDDescribeTest, ReadsABinaryDescription) {
    std::unique_ptr<Describe> describe = loadBytes(sampleFile().bytes());
    ASSERT_NE(describe, nullptr);
    EXPECT_EQ(describe->getDirectory(), "ui/");
    EXPECT_EQ(describe->getFileName(), "scene.TMD");
    // The version fills header bytes 0 to 3, and each byte from 4 to 127 holds its own index, so a
    // shifted or short read would show here.
    EXPECT_EQ(describe->getHeader()[4], 4);
    EXPECT_EQ(describe->getHeader()[127], 127);

    Node* root = describe->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(), "Scene");
    EXPECT_EQ(root->getName(), "main");
    EXPECT_EQ(root->getOwner(), describe.get());
    EXPECT_EQ(root->getInteger1(), 1);
    EXPECT_EQ(root->getInteger4(), 4);
    const GK::TMD::Attribute* size = root->findAttribute("size");
    ASSERT_NE(size, nullptr);
    // The file stores the value "ignored" beside the expression (2*3); the result of the
    // expression replaces the stored value.
    EXPECT_EQ(size->value, "6") << "expressions in binary files are evaluated while loading";
    EXPECT_FALSE(size->needsEval);
    EXPECT_EQ(root->findAttribute("title")->value, "Hello");

    ASSERT_EQ(root->getChildren().size(), 2u);
    Node* sprite = root->getChildren()[0].get();
    EXPECT_EQ(sprite->getType(), "Sprite");
    EXPECT_EQ(sprite->getName(), "Sprite") << "a name of count 0 is the type";
    EXPECT_EQ(sprite->getOwner(), describe.get());
    Node* untyped = root->getChildren()[1].get();
    EXPECT_EQ(untyped->getType(), "");
    EXPECT_EQ(untyped->getName(), "a");
}

TEST_F(TMDDescribeTest, BadMagicOrVersionIsRefused) {
    TMDBytes wrongVersion;
    // Apart from version 101 this is a complete file, so nothing else can be the reason for the
    // refusal.
    wrongVersion.header(101).node("A", "a").i32(0).i32(0);
    std::string wrongMagic = sampleFile().bytes();
    wrongMagic[3] = 'X';
    // The third input ends inside the magic itself, so it covers a failed read rather than a
    // failed comparison.
    for (const std::string& bytes : {wrongMagic, wrongVersion.bytes(), std::string("TM")}) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 8)));
        gktest::LogCapture capture;
        EXPECT_EQ(loadBytes(bytes), nullptr);
        EXPECT_EQ(capture.count("ERR"), 1u) << capture.all();
    }
}

TEST_F(TMDDescribeTest, EveryTruncationFailsCleanly) {
    const std::string whole = sampleFile().bytes();
    // The file ends with the child count of its last node, so even the longest prefix, one byte
    // short, lacks data the loader needs.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        gktest::LogCapture capture;
        EXPECT_EQ(loadBytes(whole.substr(0, length)), nullptr);
        EXPECT_GE(capture.count("ERR"), 1u);
    }
}

TEST_F(TMDDescribeTest, HugeCountsFailFast) {
    // Each count or length is far larger than the bytes that follow it. Reserving room for
    // 0x7fffffff entries before reading them would use up memory long before the end of the data
    // was noticed.
    struct Case {
        const char* what;
        TMDBytes bytes;
    } cases[] = {
        {"attribute count", TMDBytes().header().node("A", "a").i32(0x7fffffff).attribute("k", "", "v")},
        {"child count", TMDBytes().header().node("A", "a").i32(0).i32(0x7fffffff).node("B", "b").i32(0).i32(0)},
        {"type length", TMDBytes().header().u32(0x7fffffff).raw("Scene")},
        {"value length", TMDBytes().header().node("A", "a").i32(1).str("k").str("").u32(0xffffffff).raw("v")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gktest::LogCapture capture;
        EXPECT_EQ(loadBytes(c.bytes.bytes()), nullptr);
        EXPECT_GE(capture.countContaining("ERR", "Broken TMD file [ui/scene.TMD]"), 1u) << capture.all();
    }
}

TEST_F(TMDDescribeTest, DeepNestingFailsInsteadOfExhaustingTheStack) {
    TMDBytes bytes;
    bytes.header();
    // Each node has no attributes and one child, and the node after the loop closes the chain. The
    // file is well formed, so depth alone can make it fail.
    for (int i = 0; i < 5000; ++i) {
        bytes.node("N", "").i32(0).i32(1);
    }
    bytes.node("N", "").i32(0).i32(0);
    gktest::LogCapture capture;
    EXPECT_EQ(loadBytes(bytes.bytes()), nullptr);
    // One message is expected even though the failure passes back through many levels of nesting.
    EXPECT_EQ(capture.countContaining("ERR", "nest deeper"), 1u);
}

TEST_F(TMDDescribeTest, FileCacheMarksFailuresAndRetriesThem) {
    std::string bad = sampleFile().bytes();
    bad[0] = 'X';
    m_root.write("ui/scene.TMD", bad);
    gktest::LogCapture capture;
    EXPECT_EQ(GK::loadTMDFile("ui/scene.TMD", 1), nullptr);
    // The failed load leaves a marker under this path, and a lookup reports a marker as null, just
    // like a missing entry.
    EXPECT_EQ(GK::TMD::findCached("ui/scene.TMD"), nullptr);

    m_root.write("ui/scene.TMD", sampleFile().bytes());
    Describe* cached = GK::loadTMDFile("ui/scene.TMD", 1);
    ASSERT_NE(cached, nullptr) << "the marker of a failed load does not stop the next attempt";
    EXPECT_EQ(GK::TMD::findCached("ui/scene.TMD"), cached) << "and the description now belongs to the cache";
    EXPECT_EQ(GK::loadTMDFile("ui/scene.TMD", 1), cached);

    // With 0 the cached description is passed over and a separate one is made, which is why a
    // unique_ptr may own it while the cache keeps its own.
    std::unique_ptr<Describe> own(GK::loadTMDFile("ui/scene.TMD", 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own.get(), cached);
}

TEST_F(TMDDescribeTest, LoadFileIntoACallersDescription) {
    m_root.write("ui/scene.TMD", sampleFile().bytes());
    Describe first;
    ASSERT_TRUE(first.loadFile("ui/scene.TMD", 1));
    ASSERT_NE(first.getRoot(), nullptr);
    EXPECT_EQ(GK::TMD::findCached("ui/scene.TMD"), nullptr) << "the caller's description is not cached";

    // The marker left by loadFile does not make the next cached load a description nobody owns.
    Describe* cached = GK::loadTMDFile("ui/scene.TMD", 1);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(GK::TMD::findCached("ui/scene.TMD"), cached);

    // With a cached description, loadFile still fills the caller's description: with a copy.
    Describe second;
    ASSERT_TRUE(second.loadFile("ui/scene.TMD", 1));
    ASSERT_NE(second.getRoot(), nullptr);
    EXPECT_NE(second.getRoot(), cached->getRoot());
    EXPECT_EQ(second.getRoot()->getName(), "main");
    // The nodes of the copy must point to their new description. An owner left at the cached one
    // would dangle as soon as the cache is cleared.
    EXPECT_EQ(second.getRoot()->getChildren()[0]->getOwner(), &second);
    EXPECT_EQ(second.getFileName(), "scene.TMD");

    // An empty cached description is no reason to hand back an empty one: the file is read.
    GK::TMD::clearCache(1);
    // On success the cache takes over the new description, so the test does not delete it. It has
    // no root, which is what makes it count as empty.
    ASSERT_TRUE(GK::TMD::addToCache("ui/scene.TMD", new Describe));
    Describe third;
    ASSERT_TRUE(third.loadFile("ui/scene.TMD", 1));
    ASSERT_NE(third.getRoot(), nullptr);

    ge::GEFileUtils::setPopupNotify(false);
    gktest::LogCapture capture;
    Describe missing;
    EXPECT_FALSE(missing.loadFile("ui/none.TMD", 1));
    EXPECT_EQ(missing.getRoot(), nullptr);
}

TEST_F(TMDDescribeTest, CacheEntriesAndMarkers) {
    auto* a = new Describe;
    EXPECT_TRUE(GK::TMD::addToCache("p", nullptr));
    EXPECT_FALSE(GK::TMD::addToCache("p", nullptr));
    EXPECT_TRUE(GK::TMD::addToCache("p", a)) << "a description takes the place of a marker";
    auto* b = new Describe;
    // A second description under the same path is refused and stays with the caller, so b is
    // deleted here while a remains cached.
    EXPECT_FALSE(GK::TMD::addToCache("p", b));
    EXPECT_EQ(GK::TMD::findCached("p"), a);
    delete b;
    GK::TMD::clearCache(0);
    EXPECT_EQ(GK::TMD::findCached("p"), nullptr);
    delete a; // clearCache(0) forgets without deleting
}

// Parses the text with loadCD, builds the description from that tree and then converts its nodes.
// The conversion starts from the root, so it has to follow loadFromCD. If the caller passes tree,
// it receives the parsed tree and must free it; otherwise the tree is freed before the description
// is returned.
std::unique_ptr<Describe> fromCD(const std::string& text, GK::ObjectCD** tree = nullptr) {
    GK::MemFile file;
    EXPECT_TRUE(file.open("ui/win/dlg.gk", GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 512, text.data()));
    GK::ObjectCD* cd = GK::loadCD(file, "ui/win/dlg.gk", 0);
    EXPECT_NE(cd, nullptr);
    if (cd == nullptr) {
        return nullptr;
    }
    auto describe = std::make_unique<Describe>();
    EXPECT_TRUE(describe->loadFromCD(cd));
    GK::convertGK2TMD(describe->getRoot());
    if (tree) {
        *tree = cd;
    } else {
        GK::freeCD(cd);
    }
    return describe;
}

TEST_F(TMDDescribeTest, EventActionFromCDGetsATypedChildAndPropertiesInKeyOrder) {
    std::unique_ptr<Describe> describe = fromCD("<begin=Window>\n"
                                                "<begin=Action>\n"
                                                "name=raise\n"
                                                "event_target=ui\n"
                                                "event_id=(1+2)\n"
                                                "action_type=event\n"
                                                "<end>\n"
                                                "<end>\n");
    ASSERT_NE(describe, nullptr);
    // A description built from a tree has a leading slash in its directory, unlike the "ui/" that
    // the binary loader gives.
    EXPECT_EQ(describe->getDirectory(), "/ui/win/");
    EXPECT_EQ(describe->getFileName(), "dlg.gk");
    Node* action = describe->getRoot()->getChildren()[0].get();
    EXPECT_EQ(action->getName(), "raise");
    EXPECT_EQ(action->findAttribute("name"), nullptr) << "the name is not an attribute";
    ASSERT_EQ(action->getChildren().size(), 1u);
    Node* event = action->getChildren()[0].get();
    EXPECT_EQ(event->getType(), "event");
    EXPECT_EQ(event->getOwner(), describe.get());
    EXPECT_EQ(event->findAttribute("event_target")->value, "ui");
    EXPECT_TRUE(event->findAttribute("event_id")->needsEval);

    // The order is by key, not by position in the text, where event_target comes first and
    // action_type last.
    const char* keys[] = {"action_type", "event_id", "event_target"};
    ASSERT_EQ(event->getChildren().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(keys[i]);
        Node* property = event->getChildren()[i].get();
        EXPECT_EQ(property->getType(), "_EventDataProperty");
        std::string key;
        ASSERT_TRUE(property->getString("key", key));
        EXPECT_EQ(key, keys[i]);
    }
    Node* idProperty = event->getChildren()[1].get();
    EXPECT_TRUE(idProperty->findAttribute("value")->needsEval) << "the property value stays a pending expression";
    int id = 0;
    // Reading evaluates the pending expression: (1+2) gives 3.
    ASSERT_TRUE(idProperty->getInt("value", &id));
    EXPECT_EQ(id, 3);
    std::string target;
    ASSERT_TRUE(event->getChildren()[2]->getString("value", target));
    EXPECT_EQ(target, "ui");
}

TEST_F(TMDDescribeTest, UIEventPropertiesAreEvaluatedAtOnce) {
    // Here the conversion computes (4*2) and stores "8", whereas the properties of an event action
    // keep their expression until they are read. The plain value y passes through unchanged.
    std::unique_ptr<Describe> describe = fromCD("<begin=Button>\n<begin=UIEvent>\nevent_id=(4*2)\nx=y\n<end>\n<end>\n");
    ASSERT_NE(describe, nullptr);
    Node* uiEvent = describe->getRoot()->getChildren()[0].get();
    ASSERT_EQ(uiEvent->countChildrenOfType("_EventDataProperty"), 2);
    const GK::TMD::Attribute* value = uiEvent->getChildren()[0]->findAttribute("value");
    EXPECT_FALSE(value->needsEval);
    EXPECT_EQ(value->value, "8");
    EXPECT_EQ(uiEvent->getChildren()[1]->findAttribute("value")->value, "y");
}

TEST_F(TMDDescribeTest, ActionWithoutUsableTypeIsReported) {
    gktest::LogCapture capture;
    // The outer action has no action_type. The inner one would log an error of its own if it were
    // visited, so exactly one error shows that the conversion stopped at the outer action.
    std::unique_ptr<Describe> describe = fromCD("<begin=Action>\nname=lost\n<begin=Action>\naction_type=Action\n"
                                                "<end>\n<end>\n");
    ASSERT_NE(describe, nullptr);
    EXPECT_TRUE(describe->getRoot()->getChildren().size() == 1u);
    EXPECT_TRUE(describe->getRoot()->getChildren()[0]->getChildren().empty()) << "children are not visited";
    ASSERT_EQ(capture.count("ERR"), 1u) << capture.all();
    EXPECT_NE(capture.all().find("\nTMD Name:lost - Can't found the value:[action_type]\n"), std::string::npos);

    capture.clear();
    // An action_type of Action would give the action a child that is itself an action, open to the
    // same conversion again. The type is refused and no child is added.
    std::unique_ptr<Describe> loop = fromCD("<begin=Action>\naction_type=Action\n<end>\n");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->getRoot()->getChildren().empty());
    EXPECT_EQ(capture.countContaining("ERR", "Invalid action_type:[Action]"), 1u);
}

TEST_F(TMDDescribeTest, ExpressionFromCDStaysPendingUntilRead) {
    GK::ObjectCD* tree = nullptr;
    std::unique_ptr<Describe> describe = fromCD("<begin=Sprite>\nx=(2*3)\ny=4\n<end>\n", &tree);
    ASSERT_NE(describe, nullptr);
    // The text has no name line, yet the tree holds a name entry, and it is still there after the
    // description has been built.
    EXPECT_TRUE(tree->attributes.count("name"));
    // The tree is freed before the attributes are read, so the description must hold its own
    // copies of the strings.
    GK::freeCD(tree);
    Node* root = describe->getRoot();
    EXPECT_TRUE(root->findAttribute("x")->needsEval);
    EXPECT_EQ(root->findAttribute("x")->expression, "(2*3)");
    int x = 0;
    ASSERT_TRUE(root->getInt("x", &x));
    EXPECT_EQ(x, 6);
    // A plain value leaves the expression empty.
    EXPECT_EQ(root->findAttribute("y")->expression, "");
}

} // namespace
