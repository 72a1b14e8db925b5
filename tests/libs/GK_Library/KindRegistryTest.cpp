/*
 * Exercises a registry that maps names to creators, first with function pointers and then with
 * object pointers: exact lookup, sorted listing, replacement, and removal by name or by creator.
 * The small functions return 1, 2 and 3, so calling a found creator shows which one the registry
 * holds. Log captures separate a conflicting name, which is a warning, from a null creator, which
 * is an error.
 */
#include "KindRegistry.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Creator = int (*)();

int makeOne() {
    return 1;
}
int makeTwo() {
    return 2;
}
int makeThree() {
    return 3;
}

// What a creator makes, or 0 for no creator.
int made(Creator creator) {
    // None of the creators returns 0, so the tables can use 0 for a kind that is not found.
    return creator != nullptr ? creator() : 0;
}

TEST(KindRegistry, BuiltInKindsAreFoundByTheirExactNameOnly) {
    const GK::KindRegistry<Creator> kinds("test kind", {{"One", &makeOne}, {"Two", &makeTwo}});
    const struct {
        const char* name;
        int made;
    } cases[] = {
        {"One", 1}, {"Two", 2}, {"one", 0}, {"Two ", 0}, {"", 0}, {"Three", 0},
    };
    // Neither case nor spaces are normalised: "one" and "Two " both miss although "One" and "Two"
    // are registered.
    for (const auto& c : cases) {
        EXPECT_EQ(made(kinds.find(c.name)), c.made) << "[" << c.name << "]";
        EXPECT_EQ(kinds.contains(c.name), c.made != 0) << "[" << c.name << "]";
    }
    EXPECT_EQ(kinds.kinds(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(kinds.getFamily(), "test kind");
}

TEST(KindRegistry, AddedKindsAreListedInNameOrderAndLeaveWhenRemoved) {
    GK::KindRegistry<Creator> kinds("test kind");
    EXPECT_EQ(kinds.size(), 0u);
    EXPECT_TRUE(kinds.add("Zeta", &makeThree));
    EXPECT_TRUE(kinds.add("Alpha", &makeOne));
    EXPECT_TRUE(kinds.add("Mu", &makeTwo));
    EXPECT_EQ(kinds.kinds(), (std::vector<std::string>{"Alpha", "Mu", "Zeta"}));
    EXPECT_EQ(made(kinds.find("Mu")), 2);

    EXPECT_TRUE(kinds.remove("Mu"));
    EXPECT_EQ(kinds.find("Mu"), nullptr);
    EXPECT_FALSE(kinds.remove("Mu")) << "removed already";
    EXPECT_FALSE(kinds.remove("Omega")) << "never registered";
    EXPECT_EQ(kinds.kinds(), (std::vector<std::string>{"Alpha", "Zeta"}));
}

TEST(KindRegistry, ASecondRegistrationOfANameReplacesTheFirstAndIsLogged) {
    GK::KindRegistry<Creator> kinds("bolt kind", {{"Bolt", &makeOne}});
    gktest::LogCapture log;

    EXPECT_TRUE(kinds.add("Bolt", &makeOne));
    EXPECT_TRUE(log.entries().empty()) << "the same creator again is no conflict: " << log.all();

    // Replacing returns true just as a first registration does, so only the warning tells the two
    // apart.
    EXPECT_TRUE(kinds.add("Bolt", &makeTwo));
    EXPECT_EQ(made(kinds.find("Bolt")), 2) << "the later registration wins";
    EXPECT_EQ(kinds.size(), 1u);
    ASSERT_EQ(log.entries().size(), 1u) << log.all();
    EXPECT_EQ(log.countContaining("WAR", "bolt kind"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("WAR", "[Bolt]"), 1u) << log.all();
}

TEST(KindRegistry, ANullCreatorIsRefusedAndLogged) {
    GK::KindRegistry<Creator> kinds("test kind", {{"One", &makeOne}});
    gktest::LogCapture log;
    EXPECT_FALSE(kinds.add("Empty", nullptr));
    // A null creator does not act as a removal: "One" keeps its earlier creator.
    EXPECT_FALSE(kinds.add("One", nullptr));
    EXPECT_FALSE(kinds.contains("Empty"));
    EXPECT_EQ(made(kinds.find("One")), 1) << "a refused registration leaves the kind as it was";
    EXPECT_EQ(log.countContaining("ERR", "[Empty]"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("ERR", "[One]"), 1u) << log.all();
}

// Creators may be objects (makers): the registry holds their addresses and owns none.
TEST(KindRegistry, RemovingACreatorTakesOutEveryNameThatHoldsIt) {
    struct Maker {
        int id;
    };
    // The registry keeps these addresses, so the makers are declared before it and outlive it.
    Maker first{1};
    Maker second{2};
    GK::KindRegistry<Maker*> makers("maker", {{"A", &first}, {"B", &second}, {"C", &first}});
    EXPECT_EQ(makers.find("C"), &first);
    EXPECT_EQ(makers.find("D"), nullptr);

    // The first maker is held under both "A" and "C", so this one call removes two names and
    // leaves "B".
    makers.removeCreator(&first);
    EXPECT_EQ(makers.kinds(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(makers.find("B"), &second);
    makers.removeCreator(&first);
    EXPECT_EQ(makers.size(), 1u) << "a creator no longer held changes nothing";
}

} // namespace
