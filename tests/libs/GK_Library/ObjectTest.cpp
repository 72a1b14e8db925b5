/*
 * Checks what groups get from their object part: ids, names and lookup, recognition of a node as
 * an object, calls that spread down the tree, and loading from the two description forms. Objects
 * are made with plain new and belong to the autorelease pool, so a test that needs one to die at a
 * set moment retains the others and drains the pool by hand. Probe passes the calls it records on
 * to Group, which carries them to the children. The id test expects 0 first and so needs a process
 * in which no object was made before.
 */
#include "Object.h"

#include "Action.h"
#include "ColouredNode.h"
#include "Group.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectNameSpace.h"
#include "TMDNode.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEAction.h"
#include "nodes/GEDirector.h"
#include "nodes/GEProtocols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using GK::Group;
using GK::Object;

// A group that records what reaches it, under a type name of the test's choice.
class Probe : public Group {
public:
    // Keeps the pointer and not a copy of the text, so the argument must outlive the probe; a
    // string literal does.
    explicit Probe(const char* type = "Probe") : m_type(type) {}
    const char* getTypeName() const override { return m_type; }
    // Counts first and then forwards. Group's version is what walks the children, so without the
    // forward a probe below this one would stay at 0.
    void applyAction() override {
        ++applied;
        Group::applyAction();
    }
    // Records "x1" for true and "x0" for false, so one vector shows the values as well as the
    // order of both kinds of flip.
    void setFlipX(bool flip) override {
        flips.push_back(std::string("x") + (flip ? "1" : "0"));
        Group::setFlipX(flip);
    }
    void setFlipY(bool flip) override {
        flips.push_back(std::string("y") + (flip ? "1" : "0"));
        Group::setFlipY(flip);
    }

    int applied = 0;
    std::vector<std::string> flips;

private:
    const char* m_type;
};

using gktest::ColouredNode;

// A group whose object part does not start the class: another base comes first.
struct OtherBase {
    // The virtual destructor gives this base a table pointer of its own, so it takes up room ahead
    // of the Group part.
    virtual ~OtherBase() = default;
    // Read back at the end of the node test to show that the first base kept its value.
    int mark = 7;
};
// The Group part lies at an offset from the start of the whole object, so a conversion that merely
// reinterprets the address would give a wrong pointer.
class GroupAfterAnotherBase : public OtherBase, public Group {};

class ObjectTest : public testing::Test {
protected:
    // Objects left over from the test are released while the director still exists.
    void TearDown() override {
        drainPool();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    static void drainPool() { ge::GEPoolManager::sharedPoolManager()->pop(); }
    // An object that joins a namespace opened for the test, as the makers do.
    template <typename T = Group> static T* inNamespace(int namespaceId, const std::string& name) {
        T* object = new T();
        // The id has to be in place when setName runs, since the name is entered under the id the
        // object has then.
        object->setNamespaceId(static_cast<unsigned int>(namespaceId));
        object->setName(name);
        return object;
    }
    // Opens and closes a creation at once and returns its id, which must be read between the two
    // calls. The namespace stays after the end call because it has not held a name yet, so objects
    // can still join it.
    static int openNamespace() {
        GK::beginObjectNamespace();
        int id = GK::getCurrentObjectNamespaceId();
        GK::endObjectNamespace();
        return id;
    }
};

TEST_F(ObjectTest, IdsRiseFromZeroAreNeverReusedAndLeaveTheMapWithTheObject) {
    Group* first = new Group();
    Probe* second = new Probe();
    Group* third = new Group();
    EXPECT_EQ(first->getObjectId(), 0) << "the first object of a process, whatever its class";
    EXPECT_EQ(second->getObjectId(), 1);
    EXPECT_EQ(third->getObjectId(), 2);
    EXPECT_EQ(Object::getObjectById(1), second);
    // One reference together with one pending autorelease means that the pool is the sole owner;
    // draining it destroys the object.
    EXPECT_EQ(first->retainCount(), 1u) << "the constructor hands its reference to the pool";
    EXPECT_EQ(first->getAutoreleaseCount(), 1u);

    // Raises the count to 2, so the drain leaves second with one reference while first and third
    // die.
    second->retain();
    drainPool();
    EXPECT_EQ(Object::getObjectById(0), nullptr) << "freed with the pool";
    EXPECT_EQ(Object::getObjectById(2), nullptr);
    EXPECT_EQ(Object::getObjectById(1), second);
    EXPECT_FALSE(Object::callTrigger(0, "click")) << "an id that left the map fires nothing";

    // Ids 0 and 2 are free by now, yet the counter goes on to 3. A stale id therefore cannot lead
    // to a newer object.
    Group* later = new Group();
    EXPECT_EQ(later->getObjectId(), 3);
    second->release();
    EXPECT_EQ(Object::getObjectById(1), nullptr);
}

TEST_F(ObjectTest, NamesAreSetOnceAndOnlyPlainNamesEnterTheNamespace) {
    int space = openNamespace();
    // Set up before the first name so that an error from any of the setName calls is counted.
    gktest::LogCapture capture;
    Group* title = inNamespace(space, "title");
    title->setName("other");
    EXPECT_EQ(title->getName(), "title") << "the first name stays";
    Group* hidden = inNamespace(space, "_hidden");
    EXPECT_EQ(hidden->getName(), "_hidden");
    // An empty name is not entered, so the namespace gains this group only with the second
    // setName.
    Group* unnamed = inNamespace(space, "");
    unnamed->setName("late");
    EXPECT_EQ(unnamed->getName(), "late") << "an empty name can still be given one";

    GK::ObjectNameSpace* names = GK::getObjectNamespace(space);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->findObject("title"), title);
    EXPECT_EQ(names->findObject("late"), unnamed);
    EXPECT_EQ(names->findObject("_hidden"), nullptr);
    // "title" and "late" count; "_hidden" was kept out and "other" was never taken on.
    EXPECT_EQ(names->getNameCount(), 2u);
    EXPECT_EQ(title->findObjectByName("late", 1), unnamed) << "any object of the namespace finds the others";
    EXPECT_EQ(capture.count("ERR"), 0u) << "a '_' name is kept out quietly: " << capture.all();

    Group* outside = new Group();
    outside->setName("title");
    EXPECT_EQ(outside->getNamespaceId(), GK::kNoObjectNamespace);
    EXPECT_EQ(outside->findObjectByName("title", 1), nullptr) << "no namespace, nothing found";
    EXPECT_EQ(names->findObject("title"), title);

    // Frees the groups and with them the namespace, so the names pointer must not be used after
    // this.
    drainPool();
    EXPECT_EQ(GK::getObjectNamespace(space), nullptr) << "the last name leaving deletes the namespace";
}

TEST_F(ObjectTest, FindByNameInOtherModesSearchesEachChildThenItsNamespace) {
    int firstSpace = openNamespace();
    int secondSpace = openNamespace();
    Group* parent = new Group();
    // A plain node among the children is passed over.
    parent->addChild(ge::GENode::create());
    Group* a = inNamespace(firstSpace, "a");
    Group* deep = inNamespace(firstSpace, "deep");
    Group* b = inNamespace(secondSpace, "b");
    // Shares its name with the child b but is no child itself; it can be reached only through
    // firstSpace.
    Group* sameNameAsB = inNamespace(firstSpace, "b");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(deep);

    // Looking for "b" from the parent: the first object child is a, whose name differs, so a's
    // namespace is searched next and gives sameNameAsB. The child b is never compared.
    struct Case {
        const char* name;
        Object* expected;
        const char* why;
    } cases[] = {
        {"a", a, "a child by its own name"},
        {"deep", deep, "through the first child's namespace, before the third child is compared"},
        {"b", sameNameAsB, "the first child's namespace is searched before the second child is compared"},
        {"missing", nullptr, "nothing anywhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(parent->findObjectByName(c.name, 0), c.expected) << c.name;
    }
    // The parent was given no namespace, so this finds nothing although a is its direct child.
    EXPECT_EQ(parent->findObjectByName("a", 1), nullptr) << "mode 1 uses the parent's own namespace only";
    EXPECT_EQ(b->findObjectByName("b", 1), b);
    EXPECT_EQ(deep->findObjectByName("b", 1), sameNameAsB);
}

TEST_F(ObjectTest, ANodeIsFoundToBeAnObjectByItsFamilyWhateverItsClass) {
    Group* group = new Group();
    Probe* probe = new Probe();
    auto* later = new GroupAfterAnotherBase();
    auto* coloured = new ColouredNode();
    // An engine node does not hand its reference to the pool in its constructor as the groups do,
    // so the test does it.
    coloured->autorelease();
    // The node and object columns are converted from the same variable by the language, which
    // adjusts the address where needed. fromNode has to arrive at the same object pointer from the
    // node alone.
    const struct Case {
        const char* what;
        ge::GENode* node;
        Object* object;
    } cases[] = {{"group", group, group},
                 {"subclass", probe, probe},
                 {"object part after another base", later, later},
                 {"engine node", ge::GENode::create(), nullptr},
                 {"coloured engine node", coloured, nullptr},
                 {"null", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Object::fromNode(c.node), c.object);
    }
    // Reading a field through the returned pointer shows that it points at a real object part and
    // not merely at an equal address.
    EXPECT_EQ(Object::fromNode(later)->getObjectId(), later->getObjectId());
    EXPECT_EQ(later->mark, 7);
}

TEST_F(ObjectTest, OpacityRecursiveReachesObjectsAndColouredNodes) {
    Group* root = new Group();
    Group* child = new Group();
    Group* grandchild = new Group();
    auto* coloured = new ColouredNode();
    coloured->autorelease();
    root->addChild(child);
    child->addChild(grandchild);
    child->addChild(coloured);
    // A plain node has no opacity to set; the recursion has to pass over it.
    root->addChild(ge::GENode::create());

    root->setOpacityRecursive(100);
    EXPECT_EQ(root->getOpacity(), 100);
    EXPECT_EQ(child->getOpacity(), 100);
    EXPECT_EQ(grandchild->getOpacity(), 100);
    EXPECT_EQ(coloured->getOpacity(), 100);

    // The grandchild keeps the 100 from the recursive call, which shows that the two setters
    // differ in reach.
    child->setOpacity(7);
    EXPECT_EQ(grandchild->getOpacity(), 100) << "setOpacity alone stays on the object";
}

TEST_F(ObjectTest, FlipsStopsAndAppliedActionsReachEveryObjectBelow) {
    Probe* root = new Probe();
    Probe* child = new Probe();
    Probe* grandchild = new Probe();
    root->addChild(child);
    child->addChild(grandchild);

    root->setFlipX(true);
    root->setFlipY(false);
    // Comparing the whole vector also proves that each flip arrived once and in the order of the
    // calls.
    EXPECT_EQ(grandchild->flips, (std::vector<std::string>{"x1", "y0"}));

    root->applyAction();
    EXPECT_EQ(child->applied, 1);
    EXPECT_EQ(grandchild->applied, 1);

    auto* action = new ge::GEActionInterval();
    // The action is long and no frame is run here, so it cannot end by itself before the stop
    // call.
    action->initWithDuration(10.0f);
    action->autorelease();
    grandchild->runAction(action);
    EXPECT_EQ(grandchild->numberOfRunningActions(), 1u);
    root->stopAllActionsRecursive();
    EXPECT_EQ(grandchild->numberOfRunningActions(), 0u);
}

TEST_F(ObjectTest, AnActionChildStopsApplyingActions) {
    Probe* root = new Probe();
    Probe* before = new Probe();
    auto* action = new GK::Action();
    Probe* after = new Probe();
    root->addChild(before);
    // The place between the two probes matters: the walk follows the order of addition and ends at
    // the action child instead of skipping it.
    root->addChild(action);
    root->addChild(after);

    gktest::LogCapture capture;
    root->applyAction();
    EXPECT_EQ(before->applied, 1);
    EXPECT_EQ(after->applied, 0) << "nothing after the action child is applied";
    EXPECT_EQ(capture.countContaining("ERR", "The child can't be Action type!"), 1u) << capture.all();
}

TEST_F(ObjectTest, WithoutTriggerObjectsNoTableIsMade) {
    Group* root = new Group();
    root->addChild(new Group());
    EXPECT_FALSE(root->collectTriggers());
    EXPECT_EQ(root->getTriggerTable(), nullptr);
    // With no table made, running a trigger by object or by id must answer false and not reach
    // into a null table.
    EXPECT_FALSE(root->runTrigger("click"));
    EXPECT_FALSE(Object::callTrigger(root->getObjectId(), "click"));
}

// A description node with the given attributes.
GK::TMD::Node* groupNode(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    // The caller owns the returned node; the test puts it into a unique_ptr.
    auto* node = new GK::TMD::Node();
    node->setType("Group");
    for (const auto& attribute : attributes) {
        node->setValue(attribute.first, attribute.second);
    }
    return node;
}

TEST_F(ObjectTest, GroupReadsItsKeysFromADescriptionNode) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        float x, y, scaleX, scaleY, rotation, anchorX, anchorY;
        // The text "false" hides the group, while "no" is not recognised and leaves it visible.
        bool visible;
        // The key is a fraction of 255 cut to a whole number and kept in one byte: 0.5 gives 127.5
        // and so 127, and 1.5 gives 382, which wraps to 382 - 256 = 126.
        int opacity;
    } cases[] = {
        {{}, 0, 0, 1, 1, 0, 0.5f, 0.5f, true, 255},
        {{{"src_x", "12"}, {"scale_y", "2"}, {"anchor_x", "0"}, {"opacity", "0.5"}},
         12,
         0,
         1,
         2,
         0,
         0,
         0.5f,
         true,
         127},
        {{{"src_y", "-3.5"}, {"scale_x", "0.25"}, {"rotate", "90"}, {"visible", "false"}, {"opacity", "1"}},
         0,
         -3.5f,
         0.25f,
         1,
         90,
         0.5f,
         0.5f,
         false,
         255},
        {{{"opacity", "1.5"}, {"anchor_y", "1"}, {"visible", "no"}}, 0, 0, 1, 1, 0, 0.5f, 1, true, 126},
        {{{"opacity", "1e30"}}, 0, 0, 1, 1, 0, 0.5f, 0.5f, true, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        std::unique_ptr<GK::TMD::Node> node(groupNode(c.attributes));
        // A new group for each case, so a key that is absent shows the group's default: scale 1,
        // anchor 0.5, visible and opacity 255.
        Group* group = new Group();
        ASSERT_TRUE(group->loadFromTMD(node.get()));
        EXPECT_FLOAT_EQ(group->getPositionX(), c.x);
        EXPECT_FLOAT_EQ(group->getPositionY(), c.y);
        EXPECT_FLOAT_EQ(group->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(group->getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(group->getRotation(), c.rotation);
        EXPECT_FLOAT_EQ(group->getAnchorPoint().x, c.anchorX);
        EXPECT_FLOAT_EQ(group->getAnchorPoint().y, c.anchorY);
        EXPECT_EQ(group->isVisible(), c.visible);
        EXPECT_EQ(group->getOpacity(), c.opacity);
    }
}

TEST_F(ObjectTest, GroupFromCDReadsVisibleAsAnIntegerAndNoOpacity) {
    struct Case {
        const char* visible;
        // The text is read as a number: "false" and "no" have no digits and give 0, and any other
        // number than 0, such as 2, shows the group. In the other form "no" leaves the group
        // visible.
        bool expected;
    } cases[] = {{"1", true}, {"0", false}, {"false", false}, {"no", false}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        GK::ObjectCD object;
        object.type = "Group";
        // The opacity is given so that its being ignored can be seen; src_x and anchor_y show that
        // the other keys are still read.
        object.attributes = {{"visible", c.visible}, {"opacity", "0.5"}, {"src_x", "4"}, {"anchor_y", "0"}};
        Group* group = new Group();
        ASSERT_TRUE(group->loadFromCD(&object));
        EXPECT_EQ(group->isVisible(), c.expected);
        EXPECT_EQ(group->getOpacity(), 255);
        EXPECT_FLOAT_EQ(group->getPositionX(), 4.0f);
        EXPECT_FLOAT_EQ(group->getAnchorPoint().x, 0.5f);
        EXPECT_FLOAT_EQ(group->getAnchorPoint().y, 0.0f);
    }
}

} // namespace
