/*
 * Exercises the attribute store and tree structure of a node: when an expression is evaluated,
 * what text the result leaves in the attribute, how later reads convert that text, and how
 * children, clones and the id registry behave. The tests build their nodes directly in code. The
 * fixture fixes the window at 800 x 480 because the expressions use CONST_SW and CONST_SH, and it
 * resets the expression parser afterwards because constants are defined outside the nodes.
 */
#include "TMDNode.h"

#include "Expression.h"
#include "LogCapture.h"
#include "LookupTables.h"
#include "WindowSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GK::TMD::Node;

class TMDNodeTest : public testing::Test {
protected:
    // The expected results depend on this size: (CONST_SW/2) is 400, (CONST_SW/3) is about 266.67,
    // and CONST_SW>CONST_SH is true.
    void SetUp() override { gktest::useWindowSize(800, 480); }
    void TearDown() override { GK::resetExpressionParser(); }

    gktest::TextTable texts;
};

TEST_F(TMDNodeTest, PendingExpressionIsEvaluatedOnceAtItsFirstRead) {
    ASSERT_TRUE(GK::defineExpressionConstant("STEP", 1.0));
    Node node;
    // A last argument of 0 stores the expression unevaluated; 1 evaluates it within the call.
    node.setAttr("x", "(STEP+2)", 0);
    EXPECT_TRUE(node.findAttribute("x")->needsEval);
    int x = 0;
    ASSERT_TRUE(node.getInt("x", &x));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(node.findAttribute("x")->value, "3");
    EXPECT_FALSE(node.findAttribute("x")->needsEval);

    // Changing the constant separates a stored result from a fresh one: the plain read still gives
    // 1 + 2 = 3, the forced read gives 10 + 2 = 12.
    ASSERT_TRUE(GK::defineExpressionConstant("STEP", 10.0));
    ASSERT_TRUE(node.getInt("x", &x));
    EXPECT_EQ(x, 3) << "the stored result is read, not a new evaluation";
    ASSERT_TRUE(node.getInt("x", &x, 1));
    EXPECT_EQ(x, 12) << "force evaluates again";
}

TEST_F(TMDNodeTest, KindOfTheFirstReadDecidesTheStoredForm) {
    Node node;
    node.setAttr("asFloat", "(CONST_SW/3)", 0);
    node.setAttr("asInt", "(CONST_SW/2)", 0);
    node.setAttr("asBool", "(CONST_SW>CONST_SH)", 0);
    node.setAttr("asText", "(CONST_SW/2)", 0);
    float f = 0.0f;
    // 800 / 3 goes through single precision and is stored with six decimals, hence 266.666656 and
    // not 266.666667.
    ASSERT_TRUE(node.getFloat("asFloat", &f));
    EXPECT_EQ(node.findAttribute("asFloat")->value, "266.666656");
    int i = 0;
    ASSERT_TRUE(node.getInt("asFloat", &i));
    EXPECT_EQ(i, 266) << "a later integer read converts the stored text";

    ASSERT_TRUE(node.getInt("asInt", &i));
    // The integer read came first, so the attribute holds "400" without decimals and the float
    // read parses that text.
    ASSERT_TRUE(node.getFloat("asInt", &f));
    EXPECT_EQ(node.findAttribute("asInt")->value, "400");
    EXPECT_FLOAT_EQ(f, 400.0f);

    bool b = false;
    ASSERT_TRUE(node.getBool("asBool", &b));
    EXPECT_TRUE(b);
    EXPECT_EQ(node.findAttribute("asBool")->value, "true");

    std::string text;
    ASSERT_TRUE(node.getString("asText", text));
    EXPECT_EQ(text, "400");
}

TEST_F(TMDNodeTest, SetValueOnAPendingExpressionIsOverwrittenAtTheNextRead) {
    Node node;
    node.setAttr("k", "(1+2)", 0);
    // setValue replaces the value but leaves the expression pending, so the next read evaluates
    // (1+2) and writes "3" over "99".
    node.setValue("k", "99");
    int k = 0;
    ASSERT_TRUE(node.getInt("k", &k));
    EXPECT_EQ(k, 3);
    EXPECT_EQ(node.findAttribute("k")->value, "3");
}

TEST_F(TMDNodeTest, FailedEvaluationIsLoggedAndStaysPending) {
    Node node;
    node.setAttr("bad", "(1+", 0);
    // 800 / 3 is not whole, so reading it as an integer while it is pending fails. Once a float
    // read has stored "266.666656", an integer read would cut that text to 266 instead.
    node.setAttr("fraction", "(CONST_SW/3)", 0);
    gktest::LogCapture capture;
    // The -1 shows that a failed read leaves the caller's variable alone.
    int i = -1;
    EXPECT_FALSE(node.getInt("bad", &i));
    EXPECT_FALSE(node.getInt("fraction", &i));
    EXPECT_EQ(i, -1);
    EXPECT_EQ(capture.countContaining("ERR", "[object.maker]"), 2u);
    EXPECT_TRUE(node.findAttribute("fraction")->needsEval);
    float f = 0.0f;
    EXPECT_TRUE(node.getFloat("fraction", &f)) << "the same expression read as a float succeeds";
}

TEST_F(TMDNodeTest, LanguageReferenceIsReplacedInTheAttributeByGetString) {
    texts.set(5, "Hero");
    Node node;
    node.setValue("title", "@5");
    node.setValue("zero", "@0");
    int i = -1;
    // An integer read does not look up the reference: it converts the text "@5" to 0 and leaves it
    // in place for the string read below.
    ASSERT_TRUE(node.getInt("title", &i));
    EXPECT_EQ(i, 0);
    std::string text;
    ASSERT_TRUE(node.getString("title", text));
    EXPECT_EQ(text, "Hero");
    // The attribute already holds "Hero" in place of "@5", so a changed table entry no longer
    // reaches it.
    texts.set(5, "Held");
    ASSERT_TRUE(node.getString("title", text));
    EXPECT_EQ(text, "Hero") << "the replacement is stored";
    ASSERT_TRUE(node.getString("zero", text));
    EXPECT_EQ(text, "@0");
}

TEST_F(TMDNodeTest, PlainValueConversions) {
    struct Case {
        const char* value;
        int asInt;
        float asFloat;
        // Of these texts just "0" and "false" read as false; "no" and the empty text are true
        // although both convert to the number 0. An integer read drops the fraction, so "12.7"
        // gives 12.
        bool asBool;
    } cases[] = {
        {"12.7", 12, 12.7f, true}, {"0", 0, 0.0f, false}, {"false", 0, 0.0f, false},
        {"no", 0, 0.0f, true},     {"", 0, 0.0f, true},   {"1", 1, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Node node;
        node.setValue("v", c.value);
        int i = -1;
        float f = -1.0f;
        // Starts as the opposite of the expected value, so a read that leaves it unset fails the
        // comparison.
        bool b = !c.asBool;
        ASSERT_TRUE(node.getInt("v", &i));
        ASSERT_TRUE(node.getFloat("v", &f));
        ASSERT_TRUE(node.getBool("v", &b));
        EXPECT_EQ(i, c.asInt);
        EXPECT_FLOAT_EQ(f, c.asFloat);
        EXPECT_EQ(b, c.asBool);
    }
    Node node;
    int untouched = 7;
    EXPECT_FALSE(node.getInt("missing", &untouched));
    EXPECT_EQ(untouched, 7);
}

TEST_F(TMDNodeTest, SetAttrEvaluatingAtOnceStoresByKind) {
    Node node;
    // Gives "c" an earlier value, so that the refused complex result of sqrt(-1) below can be seen
    // not to replace it.
    node.setValue("c", "kept");
    node.setAttr("i", "(2*3)", 1);
    node.setAttr("f", "(1/4)", 1);
    node.setAttr("b", "(1>2)", 1);
    node.setAttr("s", "(\"t\")", 1);
    node.setAttr("c", "(sqrt(-1))", 1);
    EXPECT_EQ(node.findAttribute("i")->value, "6");
    EXPECT_EQ(node.findAttribute("f")->value, "0.250000");
    EXPECT_EQ(node.findAttribute("b")->value, "false");
    EXPECT_EQ(node.findAttribute("s")->value, "t");
    EXPECT_EQ(node.findAttribute("c")->value, "kept") << "a complex result is not stored";
    // This covers "c" as well: an attribute whose result was refused is not left pending either.
    for (const auto& attribute : node.getAttributes()) {
        EXPECT_FALSE(attribute.second.needsEval) << attribute.first;
    }
}

TEST_F(TMDNodeTest, StructureNamesAndChildren) {
    Node root;
    root.setName("root");
    // An empty name or type is ignored and the earlier one stays.
    root.setName("");
    root.setType("Scene");
    root.setType("");
    EXPECT_EQ(root.getName(), "root");
    EXPECT_EQ(root.getType(), "Scene");

    // A parent owns the children it accepts, so these nodes are made with new and are not deleted
    // here.
    auto* a = new Node;
    a->setType("Sprite");
    auto* b = new Node;
    b->setType("Label");
    auto* c = new Node;
    c->setType("Sprite");
    ASSERT_TRUE(root.addChild(a));
    ASSERT_TRUE(root.addChild(b));
    ASSERT_TRUE(b->addChild(c));
    EXPECT_EQ(a->getParent(), &root);
    EXPECT_EQ(root.findChildOfType("Sprite"), a);
    EXPECT_EQ(root.findChildOfType("Button"), nullptr);
    EXPECT_EQ(root.countChildrenOfType("Sprite"), 1) << "direct children only";

    EXPECT_FALSE(a->addChild(c)) << "a node with a parent stays where it is";
    EXPECT_EQ(c->getParent(), b);
    EXPECT_EQ(b->getChildren().size(), 1u);
    EXPECT_TRUE(a->getChildren().empty());

    Node loose;
    EXPECT_FALSE(loose.addChild(&loose)) << "a node cannot hold itself";
    // The chain is root, b, c; taking root under c would close it into a loop.
    EXPECT_FALSE(c->addChild(&root)) << "nor an ancestor";
    EXPECT_FALSE(root.addChild(nullptr));
}

TEST_F(TMDNodeTest, CloneIsDeepWithNewIdsNoOwnerAndTheSameStates) {
    Node original;
    original.setName("n");
    original.setType("T");
    original.setInteger1(1);
    original.setInteger4(4);
    original.setAttr("pending", "(1+1)", 0);
    original.setAttr("done", "(2+2)", 1);
    original.setValue("plain", "p");
    auto* child = new Node;
    child->setType("Child");
    child->setValue("k", "v");
    ASSERT_TRUE(original.addChild(child));

    // The caller owns the clone. Its attributes keep their state: "pending" is still unevaluated,
    // while "done" arrives with its result "4".
    std::unique_ptr<Node> copy(Node::clone(&original));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getId(), original.getId());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_EQ(copy->getName(), "n");
    EXPECT_EQ(copy->getInteger1(), 1);
    EXPECT_EQ(copy->getInteger4(), 4);
    EXPECT_TRUE(copy->findAttribute("pending")->needsEval);
    EXPECT_EQ(copy->findAttribute("pending")->expression, "(1+1)");
    EXPECT_FALSE(copy->findAttribute("done")->needsEval);
    EXPECT_EQ(copy->findAttribute("done")->value, "4");
    ASSERT_EQ(copy->getChildren().size(), 1u);
    Node* copiedChild = copy->getChildren()[0].get();
    EXPECT_NE(copiedChild, child);
    EXPECT_NE(copiedChild->getId(), child->getId());
    EXPECT_EQ(copiedChild->getParent(), copy.get());
    EXPECT_EQ(copiedChild->findAttribute("k")->value, "v");
    EXPECT_EQ(Node::clone(nullptr), nullptr);
}

TEST_F(TMDNodeTest, RegistryHoldsLiveNodesById) {
    auto* registry = GK::TMD::getNodeRegistry();
    ASSERT_NE(registry, nullptr);
    int parentId = 0;
    int childId = 0;
    {
        // Leaving this scope destroys the parent and the child it owns, and both ids must then be
        // gone from the registry.
        Node parent;
        auto* child = new Node;
        parent.addChild(child);
        parentId = parent.getId();
        childId = child->getId();
        EXPECT_GT(childId, parentId);
        EXPECT_EQ(registry->at(parentId), &parent);
        EXPECT_EQ(registry->at(childId), child);
    }
    EXPECT_EQ(registry->count(parentId), 0u);
    EXPECT_EQ(registry->count(childId), 0u);
    Node later;
    EXPECT_GT(later.getId(), childId) << "ids are never reused";
}

} // namespace
