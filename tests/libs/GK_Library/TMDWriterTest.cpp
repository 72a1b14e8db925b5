/*
 * Checks the tree writer by a round trip: nodes are built in code, written to bytes, and loaded
 * again from an in-memory file by the normal loader. One test compares the leading bytes and the
 * tree that comes back, the other covers the nesting limit and the input that is refused. The
 * read-back goes through readBack, and the trees are put together with addChild and chain.
 */
#include "TMDWriter.h"

#include "LogCapture.h"
#include "MemFile.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "WindowSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GK::TMD::Describe;
using GK::TMD::Node;

// The caller owns the result, which is null when the loader rejects the bytes. A failed open is
// recorded as a test failure but does not stop the caller.
std::unique_ptr<Describe> readBack(const std::string& bytes) {
    GK::MemFile file;
    EXPECT_TRUE(file.open("ui/written.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data()));
    return std::unique_ptr<Describe>(GK::loadTMD(file, "ui/written.TMD", 0));
}

// The parent takes ownership through release(), so the plain pointer is fetched beforehand. It
// stays usable for as long as the parent keeps the child.
Node* addChild(Node* parent, const std::string& type, const std::string& name) {
    auto child = std::make_unique<Node>();
    child->setType(type);
    child->setName(name);
    Node* kept = child.get();
    EXPECT_TRUE(parent->addChild(child.release()));
    return kept;
}

// A chain of `levels` nodes, the root included.
std::unique_ptr<Node> chain(int levels) {
    auto root = std::make_unique<Node>();
    root->setType("Group");
    Node* last = root.get();
    // Counting starts at 1 because the root is the first level: chain(3) is the root with two
    // nodes below it.
    for (int i = 1; i < levels; ++i) {
        last = addChild(last, "Group", "");
    }
    return root;
}

TEST(TMDWriter, ATreeReadsBackWithItsNamesIntegersAttributesAndChildrenInOrder) {
    gktest::useWindowSize(800, 480);
    Node root;
    root.setType("Scene");
    root.setName("main");
    root.setInteger1(1);
    root.setInteger2(-2);
    root.setInteger3(3);
    // The largest signed 32-bit value, next to the negative one above, shows that the integers
    // keep their full range and sign.
    root.setInteger4(2147483647);
    root.setValue("title", "Hello");
    root.setValue("label", "@5");
    root.setValue("empty", "");
    root.setAttr("half", "(CONST_SW/2)", 0);
    root.setAttr("done", "(1+1)", 1);
    addChild(&root, "Sprite", "picture");
    Node* event = addChild(&root, "event", "");
    addChild(event, "_EventDataProperty", "")->setValue("key", "event_id");

    // Text already in the string shows that the writer appends. These four bytes are removed again
    // below, so that the offsets count from "TMD " and the loader finds it at the start.
    std::string bytes = "kept";
    ASSERT_TRUE(GK::TMD::writeTMD(&root, bytes));
    ASSERT_EQ(bytes.substr(0, 8), std::string("keptTMD "));
    bytes.erase(0, 4);
    // 100 is 0x64, stored with its lowest byte first. The length 4 is given because the literal
    // contains zero bytes, at which the string would otherwise end.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x64\0\0\0", 4)) << "version 100";
    EXPECT_EQ(bytes.substr(8, 124), std::string(124, '\0'));

    std::unique_ptr<Describe> describe = readBack(bytes);
    ASSERT_NE(describe, nullptr);
    Node* read = describe->getRoot();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getType(), "Scene");
    EXPECT_EQ(read->getName(), "main");
    EXPECT_EQ(read->getInteger2(), -2);
    EXPECT_EQ(read->getInteger4(), 2147483647);

    struct Case {
        const char* key;
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"title", "", "Hello"},
        {"label", "", "@5"}, // a language reference is replaced only when it is read as a string
        {"empty", "", ""},
        {"half", "(CONST_SW/2)", "400"}, // evaluated when loaded
        {"done", "(1+1)", "2"},
    };
    // Catches extra attributes, which the loop over the expected keys would not notice.
    EXPECT_EQ(read->getAttributes().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GK::TMD::Attribute* attribute = read->findAttribute(c.key);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->expression, c.expression);
        EXPECT_EQ(attribute->value, c.value);
        EXPECT_FALSE(attribute->needsEval);
    }

    ASSERT_EQ(read->getChildren().size(), 2u);
    EXPECT_EQ(read->getChildren()[0]->getName(), "picture");
    // The event was added second, so finding it at index 1 shows that the order of the children is
    // kept.
    const Node* readEvent = read->getChildren()[1].get();
    EXPECT_EQ(readEvent->getName(), "event") << "a node without a name reads back named like its type";
    ASSERT_EQ(readEvent->getChildren().size(), 1u);
    const GK::TMD::Attribute* key = readEvent->getChildren()[0]->findAttribute("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->value, "event_id");
}

TEST(TMDWriter, WritesTheDeepestTreeTheReaderAcceptsAndRefusesDeeperOnes) {
    std::string bytes;
    std::unique_ptr<Node> deepest = chain(GK::TMD::kMaxNestingLevels);
    ASSERT_TRUE(GK::TMD::writeTMD(deepest.get(), bytes));
    EXPECT_NE(readBack(bytes), nullptr);

    gktest::LogCapture log;
    std::string refused = "untouched";
    // A single level more than the limit is refused. Both refusals leave the output string as it
    // was, and each logs a message of its own.
    std::unique_ptr<Node> tooDeep = chain(GK::TMD::kMaxNestingLevels + 1);
    EXPECT_FALSE(GK::TMD::writeTMD(tooDeep.get(), refused));
    EXPECT_FALSE(GK::TMD::writeTMD(nullptr, refused));
    EXPECT_EQ(refused, "untouched");
    EXPECT_EQ(log.countContaining("ERR", "nest deeper"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("ERR", "no tree"), 1u) << log.all();
}

} // namespace
