/*
 * Checks how object trees are built from description files: which maker handles a node, in what
 * order children are made, who owns the results and which namespace their names land in. Each test
 * writes small descriptions below a temporary root, creates objects from them by path and inspects
 * the tree, the log and the caches. A probe type with its own maker lets a description demand a
 * failing load or a second creation in the middle of the first. Created objects stay alive until
 * the autorelease pool is drained, which happens in TearDown at the latest.
 */
#include "ObjectMaker.h"

#include "Group.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectNameSpace.h"
#include "TMDBytes.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GK::Group;
using GK::Object;

// A group made for "Probe" nodes. Its load fails when the node says "fail=1", and it creates the
// description named by "nested" inside its own load, adding the result as its child.
class Probe : public Group {
public:
    // The id is recorded at construction because a failed creation returns no pointer; the test
    // can still ask by id whether the object is alive.
    Probe() { madeIds().push_back(getObjectId()); }
    const char* getTypeName() const override { return "Probe"; }
    // The failure is reported before the base class loads anything. The nested creation runs while
    // the outer one is still under way, which is what the namespace test relies on.
    bool loadFromTMD(GK::TMD::Node* node) override {
        bool fail = false;
        if (node->getBool("fail", &fail) && fail) {
            return false;
        }
        std::string nested;
        if (node->getString("nested", nested)) {
            // The result arrives autoreleased, so addChild has to take its own reference for it to
            // outlive the pool. A nested description that gives null is skipped and does not fail
            // this load.
            if (Object* inner = GK::createObjectFromFile(nested.c_str(), 1)) {
                addChild(inner);
            }
        }
        return Group::loadFromTMD(node);
    }
    // The list lives as long as the process and the fixture does not clear it, so a test that
    // counts its entries needs to be the first to make probes.
    static std::vector<int>& madeIds() {
        static std::vector<int> ids;
        return ids;
    }
};

class ProbeMaker : public GK::ObjectMaker {
public:
    const char* getName() const override { return "Probe"; }
    // Children are made here, before the probe's own load runs, so they already exist when that
    // load fails. The result of createChildren is ignored: a child that cannot be made does not
    // cost the parent.
    Object* onCreate(GK::TMD::Node* node) override {
        Probe* probe = new Probe();
        createChildren(probe, node);
        return probe;
    }
};

class ObjectMakerTest : public testing::Test {
protected:
    void SetUp() override {
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_root.path());
        m_probeMaker = std::make_unique<ProbeMaker>();
        // The registry gets a raw pointer while the fixture keeps ownership. Destroying the maker
        // takes it out of the registry again.
        GK::ObjectMaker::registerMaker(m_probeMaker.get());
    }
    // The pool is drained before the caches are cleared, so the autoreleased objects are let go
    // while the descriptions they were made from still exist.
    void TearDown() override {
        m_probeMaker.reset();
        drainPool();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // No main loop runs in these tests, so autoreleased objects stay until the pool is popped by
    // hand.
    static void drainPool() { ge::GEPoolManager::sharedPoolManager()->pop(); }
    // Returns the path so that a file can be written and created in a single expression.
    std::string write(const std::string& path, const std::string& text) {
        m_root.write(path, text);
        return path;
    }
    // Gives null when there are no children, when the index is past the end or when the node is
    // not an Object, so a test can assert on the result instead of crashing.
    static Object* child(Object* parent, unsigned int index) {
        ge::GEArray* children = parent->getChildren();
        if (children == nullptr || index >= children->count()) {
            return nullptr;
        }
        return dynamic_cast<Object*>(static_cast<ge::GENode*>(children->objectAtIndex(index)));
    }
    static unsigned int childCount(Object* object) { return object->getChildrenCount(); }

    testsupport::TempDir m_root;
    std::unique_ptr<ProbeMaker> m_probeMaker;
};

// Root "root" with a group "first", a data node and a group "second".
const char* const kTree = R"(<begin=Root>
name=root
<begin=Group>
name=first
src_x=5
<end>
<begin=_EventDataProperty>
key=k
value=v
<end>
<begin=Group>
name=second
<end>
<end>
)";

TEST_F(ObjectMakerTest, ARootWithTwoGroupsAndADataNodeGivesTwoChildrenAtZOneInOrder) {
    // The root has three nested nodes but gets two children, as the data node between the groups
    // is passed over without ending the walk.
    Object* root = GK::createObjectFromFile(write("ui/tree.gk", kTree).c_str(), 1);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<GK::Root*>(root), nullptr);
    EXPECT_STREQ(root->getTypeName(), "Root");
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getNamespaceId(), 0u) << "the first creation of a process uses namespace 0";
    EXPECT_EQ(root->getAutoreleaseCount(), 1u) << "handed out autoreleased";
    ASSERT_EQ(childCount(root), 2u) << "the data node makes no object";

    Object* first = child(root, 0);
    Object* second = child(root, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getName(), "first");
    EXPECT_EQ(second->getName(), "second");
    EXPECT_STREQ(first->getTypeName(), "Group");
    // Both children share the same z, so their order of arrival alone decides which is drawn
    // first.
    EXPECT_EQ(first->getZOrder(), 1);
    EXPECT_EQ(second->getZOrder(), 1);
    EXPECT_LT(first->getOrderOfArrival(), second->getOrderOfArrival()) << "drawn in description order";
    EXPECT_FLOAT_EQ(first->getPositionX(), 5.0f) << "each object loads its own node";
    EXPECT_EQ(first->getNamespaceId(), root->getNamespaceId());
    // A lookup started at a leaf finds its sibling and even the root, because it searches the
    // names of the whole creation and not just the objects below the caller.
    EXPECT_EQ(first->findObjectByName("second", 1), second);
    EXPECT_EQ(second->findObjectByName("root", 1), root);
}

TEST_F(ObjectMakerTest, AChildThatCannotBeMadeEndsTheWalkAndKeepsEarlierSiblings) {
    // The three middles fail in different ways, which the expected messages tell apart. The
    // outcome is the same each time: a stays, the middle one is missing and c is never reached.
    struct Case {
        const char* middle; // the second child of the group, between "a" and "c"
        std::vector<const char*> errors;
    } cases[] = {
        {"<begin=Unknown>\nname=u\n<end>", {"Get ObjectMaker fail, Node Type[Unknown]!"}},
        {"<begin=Probe>\nname=p\nfail=1\n<end>", {"create children object failed!"}},
        {"<begin=Config>\nname=cfg\n<end>", {"Create Object Fail!", "create children object failed!"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middle);
        // Each case gets a file of its own, broken0 to broken2, so none can be served the
        // description of another.
        std::string path = "ui/broken" + std::to_string(index++) + ".gk";
        write(path, std::string("<begin=Group>\nname=g\n<begin=Group>\nname=a\n<end>\n") + c.middle +
                        "\n<begin=Group>\nname=c\n<end>\n<end>\n");
        gktest::LogCapture capture;
        Object* group = GK::createObjectFromFile(path.c_str(), 0);
        ASSERT_NE(group, nullptr) << "the parent is still made";
        ASSERT_EQ(childCount(group), 1u) << capture.all();
        EXPECT_EQ(child(group, 0)->getName(), "a");
        EXPECT_EQ(group->findObjectByName("c", 1), nullptr) << "siblings after the failure are not made";
        for (const char* error : c.errors) {
            // At least one match is required and not exactly one, so further messages from
            // enclosing levels do no harm.
            EXPECT_GE(capture.countContaining("ERR", error), 1u) << error << "\n" << capture.all();
        }
    }
}

TEST_F(ObjectMakerTest, AnObjectWhoseLoadFailsIsFreedAtOnceAndItsChildrenWithThePool) {
    // The outer probe is constructed first and then makes its child, so the ids are recorded as
    // outer, inner. When the outer load fails that object is freed at once, which detaches the
    // inner one; the pool's reference then keeps the inner one alive until the drain.
    write("ui/fail.gk", "<begin=Probe>\nname=p\nfail=1\n<begin=Probe>\nname=inner\n<end>\n<end>\n");
    Object* made = GK::createObjectFromFile("ui/fail.gk", 1);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(Probe::madeIds().size(), 2u);
    int failed = Probe::madeIds()[0];
    int inner = Probe::madeIds()[1];
    EXPECT_EQ(Object::getObjectById(failed), nullptr) << "freed before the pool drains";
    ASSERT_NE(Object::getObjectById(inner), nullptr) << "the child's own reference is still the pool's";
    EXPECT_EQ(Object::getObjectById(inner)->getParent(), nullptr);
    drainPool();
    EXPECT_EQ(Object::getObjectById(inner), nullptr);
    EXPECT_EQ(GK::getObjectNamespace(0), nullptr) << "their names left with them";
}

TEST_F(ObjectMakerTest, RootsWithoutAMakerAndBadArgumentsGiveNull) {
    // An unknown type is an error and gets logged, while the underscore types used here are data
    // and give null without a word.
    write("ui/unknown.gk", "<begin=Mystery>\nname=m\n<end>\n");
    write("ui/data.gk", "<begin=_Data>\nname=d\n<end>\n");
    gktest::LogCapture capture;
    EXPECT_EQ(GK::createObjectFromFile("ui/unknown.gk", 0), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Get ObjectMaker fail, Node Type[Mystery]!"), 1u) << capture.all();
    capture.clear();
    EXPECT_EQ(GK::createObjectFromFile("ui/data.gk", 0), nullptr);
    EXPECT_EQ(capture.count("ERR"), 0u) << "a data node is no object, silently: " << capture.all();
    EXPECT_EQ(GK::createObjectFromFile("ui/missing.gk", 0), nullptr);
    EXPECT_EQ(GK::createObjectFromFile(nullptr, 0), nullptr);

    // Emptied so that the counts below cover only the direct calls and not the failed file loads
    // above.
    capture.clear();
    EXPECT_EQ(GK::createObject(nullptr), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "The Node Can't be NULL!"), 1u);
    // The node is valid, so the null parent alone makes createChildren refuse.
    GK::TMD::Node node;
    node.setType("Group");
    EXPECT_FALSE(m_probeMaker->createChildren(nullptr, &node));
    EXPECT_EQ(capture.countContaining("ERR", "parent and node must not be NULL!"), 1u);

    EXPECT_EQ(GK::getObjectMaker(nullptr), nullptr);
    EXPECT_EQ(GK::getObjectMaker("_EventDataProperty"), nullptr);
    EXPECT_EQ(GK::getObjectMaker("Mystery"), nullptr);
}

TEST_F(ObjectMakerTest, TheSameFileCreatedTwiceKeepsLookupsInsideEachCreation) {
    write("ui/tree.gk", kTree);
    // The second creation can reuse the cached description, yet it makes new objects in a new
    // namespace. Both trees hold a name "second", and each lookup has to find the one from its own
    // creation.
    Object* one = GK::createObjectFromFile("ui/tree.gk", 1);
    Object* two = GK::createObjectFromFile("ui/tree.gk", 1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getNamespaceId(), one->getNamespaceId() + 1) << "consecutive namespaces";
    EXPECT_EQ(one->findObjectByName("second", 1), child(one, 1));
    EXPECT_EQ(two->findObjectByName("second", 1), child(two, 1));
    EXPECT_NE(child(one, 1), child(two, 1));
    EXPECT_EQ(child(two, 0)->findObjectByName("root", 1), two);
}

TEST_F(ObjectMakerTest, CachedDescriptionsAreReadOnceAndUncachedOnesEveryTime) {
    // The second round rewrites both files with src_x=2. The cached path still gives 1 because its
    // file is not read again, while the uncached one gives 2.
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        std::string text = "<begin=Group>\nname=g\nsrc_x=" + std::to_string(version) + "\n<end>\n";
        write("ui/cached.gk", text);
        write("ui/fresh.gk", text);
        Object* cached = GK::createObjectFromFile("ui/cached.gk", 1);
        Object* fresh = GK::createObjectFromFile("ui/fresh.gk", 0);
        ASSERT_NE(cached, nullptr);
        ASSERT_NE(fresh, nullptr);
        EXPECT_FLOAT_EQ(cached->getPositionX(), 1.0f) << "the first reading is used again";
        EXPECT_FLOAT_EQ(fresh->getPositionX(), static_cast<float>(version)) << "read afresh";
        EXPECT_NE(GK::TMD::findCached("ui/cached.gk"), nullptr);
        EXPECT_NE(GK::getCDFromCache("ui/cached.gk"), nullptr);
        EXPECT_EQ(GK::TMD::findCached("ui/fresh.gk"), nullptr) << "useCache 0 leaves both caches alone";
        EXPECT_EQ(GK::getCDFromCache("ui/fresh.gk"), nullptr);
    }
}

TEST_F(ObjectMakerTest, PathsHoldingGkAreCDTextAndOthersBinaryDescriptions) {
    // The text ".gk" anywhere in the path selects the CD parser, even in a directory name as here.
    // The extension at the end does not matter, so the same binary bytes load as scene.TMD and
    // fail as scene.gk.TMD.
    write("menus.gk/scene.txt", "<begin=Root>\nname=fromText\n<end>\n");
    // The number ahead of the attributes and the one ahead of the children are their counts: the
    // root has one of each, and its Group has neither.
    gktest::TMDBytes binary;
    binary.header()
        .node("Root", "fromBinary")
        .i32(1)
        .attribute("src_y", "", "7")
        .i32(1)
        .node("Group", "")
        .i32(0)
        .i32(0);
    write("ui/scene.TMD", binary.bytes());
    write("ui/scene.gk.TMD", binary.bytes());

    // The uncached round comes first and leaves the caches empty, so the cached round has to fill
    // them itself.
    for (int useCache : {0, 1}) {
        SCOPED_TRACE(useCache);
        Object* text = GK::createObjectFromFile("menus.gk/scene.txt", useCache);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getName(), "fromText");

        Object* fromBinary = GK::createObjectFromFile("ui/scene.TMD", useCache);
        ASSERT_NE(fromBinary, nullptr);
        EXPECT_EQ(fromBinary->getName(), "fromBinary");
        EXPECT_FLOAT_EQ(fromBinary->getPositionY(), 7.0f);
        ASSERT_EQ(childCount(fromBinary), 1u);
        EXPECT_EQ(child(fromBinary, 0)->getName(), "Group") << "a node stored without a name is named like its type";

        gktest::LogCapture capture;
        EXPECT_EQ(GK::createObjectFromFile("ui/scene.gk.TMD", useCache), nullptr) << "read as CD text";
    }
    EXPECT_NE(GK::TMD::findCached("ui/scene.TMD"), nullptr);
}

TEST_F(ObjectMakerTest, ACreationInsideAMakersLoadKeepsTheOuterNamespace) {
    write("ui/inner.gk", "<begin=Root>\nname=inner\n<begin=Group>\nname=title\n<end>\n<end>\n");
    // The loader stands between two plain groups on purpose. The group "after" is made once the
    // nested creation has finished, so its namespace shows whether the outer one became current
    // again.
    write("ui/outer.gk", "<begin=Root>\nname=outer\n<begin=Group>\nname=title\n<end>\n"
                         "<begin=Probe>\nname=loader\nnested=ui/inner.gk\n<end>\n"
                         "<begin=Group>\nname=after\n<end>\n<end>\n");
    Object* outer = GK::createObjectFromFile("ui/outer.gk", 1);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(childCount(outer), 3u);
    Object* title = child(outer, 0);
    Object* loader = child(outer, 1);
    Object* after = child(outer, 2);
    ASSERT_EQ(childCount(loader), 1u);
    Object* inner = child(loader, 0);
    Object* innerTitle = child(inner, 0);

    for (Object* object : {title, loader, after}) {
        EXPECT_EQ(object->getNamespaceId(), outer->getNamespaceId()) << object->getName();
    }
    EXPECT_NE(inner->getNamespaceId(), outer->getNamespaceId());
    EXPECT_EQ(innerTitle->getNamespaceId(), inner->getNamespaceId());

    EXPECT_EQ(outer->findObjectByName("title", 1), title);
    EXPECT_EQ(after->findObjectByName("loader", 1), loader);
    // The inner root does sit below outer in the tree, under loader, but a lookup follows
    // namespaces and not the tree, so neither side finds the other's names. That is also why both
    // may contain a "title".
    EXPECT_EQ(outer->findObjectByName("inner", 1), nullptr);
    EXPECT_EQ(inner->findObjectByName("title", 1), innerTitle);
    EXPECT_EQ(inner->findObjectByName("after", 1), nullptr);
    GK::ObjectNameSpace* names = GK::getObjectNamespace(static_cast<int>(outer->getNamespaceId()));
    ASSERT_NE(names, nullptr);
    // The four are outer, title, loader and after; the two names of the inner creation are counted
    // in their own namespace.
    EXPECT_EQ(names->getNameCount(), 4u);

    Object* next = GK::createObjectFromFile("ui/inner.gk", 1);
    ASSERT_NE(next, nullptr);
    // Compared with both earlier ids, so the test does not depend on which of the two creations
    // was numbered first.
    EXPECT_GT(next->getNamespaceId(), inner->getNamespaceId()) << "ids are never reused";
    EXPECT_GT(next->getNamespaceId(), outer->getNamespaceId());
}

TEST_F(ObjectMakerTest, ALaterMakerReplacesAnEarlierOneAndLeavesWithItsLife) {
    class Replacement : public ProbeMaker {
    public:
        const char* getName() const override { return "Probe"; }
    };
    {
        // The fixture has already registered a maker under this name, and the later registration
        // takes its place. The block ends the new maker's life while the fixture's is still alive.
        Replacement maker;
        GK::ObjectMaker::registerMaker(&maker);
        EXPECT_EQ(GK::getObjectMaker("Probe"), &maker);
    }
    // The replaced maker does not come back: the name is left without a maker although the
    // fixture's object still exists. Other types keep theirs.
    EXPECT_EQ(GK::getObjectMaker("Probe"), nullptr) << "a destroyed maker is never handed out";
    EXPECT_NE(GK::getObjectMaker("Group"), nullptr);
}

} // namespace
