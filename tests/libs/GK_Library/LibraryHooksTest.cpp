// The look-ups a program registers with the library: the language-reference syntax, what the library
// does with no look-up registered (references and font names as written), and registered look-ups
// answering until they are replaced.
#include "LibraryHooks.h"

#include "LookupTables.h"
#include "ObjectCD.h"
#include "TMDNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The id is the run of digits directly after a leading @, so "@12abc" gives 12. Everything else
// gives 0, including "@-4" and "a@3", which makes "@0" indistinguishable from text that is no
// reference.
TEST(LibraryHooks, ParseTextId) {
    struct Case {
        const char* text;
        unsigned id;
    } cases[] = {{"@3", 3},  {"@12abc", 12}, {"@0", 0}, {"@", 0},   {"@x", 0},
                 {"@-4", 0}, {"3", 0},       {"", 0},   {"a@3", 0}, {"@7abc", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GK::parseTextId(c.text), c.id);
    }
}

// The value of `key` from one CD line and from a description node holding `value`.
std::string fromCDLine(const std::string& value) {
    std::string key;
    std::string read;
    // Parsing the line is what resolves a reference here, so the value read back is already the
    // looked-up text.
    EXPECT_TRUE(GK::ObjectCD::parseLine("title=" + value, key, read));
    return read;
}

std::string fromNode(const std::string& value) {
    GK::TMD::Node node;
    // Set and read back through the node, so the result shows what a reader of a description gets.
    node.setValue("title", value);
    std::string read;
    EXPECT_TRUE(node.getString("title", read));
    return read;
}

TEST(LibraryHooks, WithoutALookUpReferencesAndFontNamesStayAsWritten) {
    for (const char* value : {"@3", "@12abc", "a@3", "plain"}) {
        SCOPED_TRACE(value);
        std::string resolved = value;
        GK::resolveTextReference(resolved);
        EXPECT_EQ(resolved, value);
        EXPECT_EQ(fromCDLine(value), value);
        EXPECT_EQ(fromNode(value), value);
    }
    EXPECT_EQ(GK::resolveFontName("title"), "title");
    EXPECT_EQ(GK::resolveFontName("DejaVu Serif"), "DejaVu Serif");
    EXPECT_EQ(GK::resolveFontName(""), "");
}

TEST(LibraryHooks, ARegisteredTextLookUpAnswersForReferencesOnly) {
    std::vector<unsigned> asked;
    // The look-up holds a reference to the local list, so it must be removed before this test
    // returns; the null registration at the end does that.
    GK::setTextLookup([&asked](unsigned id) {
        asked.push_back(id);
        return "text " + std::to_string(id);
    });
    struct Case {
        const char* value;
        const char* resolved;
    } cases[] = {{"@3", "text 3"}, {"@12abc", "text 12"}, {"a@3", "a@3"}, {"@0", "@0"}, {"@", "@"}, {"plain", "plain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string resolved = c.value;
        GK::resolveTextReference(resolved);
        EXPECT_EQ(resolved, c.resolved);
        EXPECT_EQ(fromCDLine(c.value), c.resolved);
        EXPECT_EQ(fromNode(c.value), c.resolved);
    }
    // Each value is resolved three times: directly, from a line and from a node. Ids 3 and 12
    // therefore appear three times each, while "@0" and "@" never reach the look-up because their
    // id is 0.
    EXPECT_EQ(asked, (std::vector<unsigned>{3, 3, 3, 12, 12, 12})) << "only references reach the look-up";

    GK::setTextLookup(nullptr);
    EXPECT_EQ(fromCDLine("@3"), "@3") << "an empty function removes the look-up";
}

TEST(LibraryHooks, SettingALookUpGivesBackTheOneBefore) {
    gktest::TextTable outer;
    outer.set(1, "outer");
    {
        // Both tables hold id 1, so the text returned tells which one is answering.
        gktest::TextTable inner;
        inner.set(1, "inner");
        EXPECT_EQ(fromNode("@1"), "inner");
    }
    EXPECT_EQ(fromNode("@1"), "outer") << "the table before is registered again";

    GK::FontLookup none = GK::setFontLookup([](const std::string& name) { return "Platform " + name; });
    EXPECT_FALSE(none) << "no font look-up was registered";
    EXPECT_EQ(GK::resolveFontName("title"), "Platform title");
    // Putting the empty function back removes the look-up and hands it over still callable, and
    // leaves no font look-up behind for later tests.
    GK::FontLookup mine = GK::setFontLookup(none);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine("body"), "Platform body");
    EXPECT_EQ(GK::resolveFontName("title"), "title");
}

} // namespace
