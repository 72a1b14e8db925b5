/*
 * Loads factor tables for attacker and target pairs into Restrain from small config texts, then
 * checks the factors looked up and what a broken text leaves behind. typeNode() and target() build
 * the text, a ResourceRoot writes it out, and Restrain::init() reads it into static state that
 * getRestrain() and size() answer from. The load therefore has to come before the lookups.
 */
#include "data/Restrain.h"

#include "BattlefieldTestSupport.h"
#include "LogCapture.h"
#include "ObjectCD.h"

#include <gtest/gtest.h>

namespace {

// The type argument is a whole "key=value" line with its newline, not a bare name, so passing ""
// gives a node without a restrain_type key.
std::string typeNode(const std::string& type, const std::string& targets) {
    return "<begin=Type>\n" + type + targets + "<end>\n";
}
std::string target(const std::string& name, const std::string& value) {
    return "<begin=Target>\nrestrain_target=" + name + "\nrestrain_value=" + value + "\n<end>\n";
}

TEST(Restrain, ListedPairsMultiplyAndEverythingElseIsOne) {
    battletest::ResourceRoot root;
    // Values may be expressions: (3/2+0.5) has to come out as 1.5 + 0.5 = 2.0, where an integer
    // division would give 1.5.
    root.write("farmer/restrain/restrain.cfg",
               "<begin=Restrain>\n" +
                   typeNode("restrain_type=archer.tmd\n", target("goblin.tmd", "1.5") + target("knight.tmd", "0") +
                                                              target("goblin.tmd", "(3/2+0.5)")) +
                   typeNode("restrain_type=goblin.tmd\n", "") + "<end>\n");
    ASSERT_TRUE(Restrain::init("farmer/restrain/restrain.cfg"));
    struct Case {
        const char* attacker;
        const char* target;
        float factor;
    } cases[] = {
        {"archer.tmd", "goblin.tmd", 2.0f}, // the later entry replaces the earlier one
        {"archer.tmd", "knight.tmd", 0.0f}, {"archer.tmd", "archer.tmd", 1.0f},
        {"goblin.tmd", "archer.tmd", 1.0f}, {"Archer.tmd", "goblin.tmd", 1.0f}, // letter case matters
        {"mage.tmd", "goblin.tmd", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacker << " -> " << c.target);
        EXPECT_FLOAT_EQ(Restrain::getRestrain(c.attacker, c.target), c.factor);
    }
    GK::clearCDCache();
}

TEST(Restrain, AMissingKeyStopsReadingAndKeepsThePairsReadBefore) {
    battletest::ResourceRoot root;
    struct Case {
        const char* name;
        std::string text;
        const char* missing;
        size_t kept;
    } cases[] = {
        {"no type", "<begin=R>\n" + typeNode("restrain_type=a\n", target("b", "2")) + typeNode("", "") + "<end>\n",
         "restrain_type", 1},
        {"no target", "<begin=R>\n" + typeNode("restrain_type=a\n", "<begin=T>\nrestrain_value=2\n<end>\n") + "<end>\n",
         "restrain_target", 0},
        {"no value",
         "<begin=R>\n" + typeNode("restrain_type=a\n", target("b", "2") + "<begin=T>\nrestrain_target=c\n<end>\n") +
             "<end>\n",
         "restrain_value", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root.write(std::string("restrain/") + c.name + ".cfg", c.text);
        gktest::LogCapture log;
        EXPECT_FALSE(Restrain::init(path));
        EXPECT_EQ(log.countContaining("ERR", std::string("Cannot Find The Value:[") + c.missing + "]"), 1u)
            << log.all();
        // The count is that of the current text alone: the second case expects 0 although the
        // first left one pair, so a load drops the pairs of the load before it.
        EXPECT_EQ(Restrain::size(), c.kept);
    }
    EXPECT_FALSE(Restrain::init("restrain/none.cfg"));
    GK::clearCDCache();
}

} // namespace
