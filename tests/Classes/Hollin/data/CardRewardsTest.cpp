/*
 * Checks the table of card rewards from its text form to the drawn card. The helpers build small
 * tables as text, a test writes one under the resource root and loads it, and then looks at the
 * groups, draws heroes and towers by their rarity, or reads the log after a failed load. The
 * reward table is one shared instance, and once loaded it ignores further load calls, so it has to
 * be cleared before another file can be read. Draws take their number from a replaceable source,
 * which lets a test choose the roll.
 */
#include "data/CardRewards.h"

#include "BattlefieldTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kCardPath = "cfg/card.cfg";

// An entry always takes five lines of text, which the line number expected in one of the failure
// cases below depends on. The key is "cnt" for crystals and "id" for heroes and towers.
std::string cardEntry(const char* keyName, int key, int picId, int rarity) {
    return std::string("<begin=Entry>\n") + keyName + "=" + std::to_string(key) + "\npic_id=" + std::to_string(picId) +
           "\nrarity=" + std::to_string(rarity) + "\n<end>\n";
}
// Empty entries are allowed and give a group that exists but holds nothing.
std::string cardGroup(const char* type, const std::string& entries) {
    return std::string("<begin=") + type + ">\n" + entries + "<end>\n";
}
std::string cardTable(const std::string& groups) {
    return "<begin=Root>\nname=card\n" + groups + "<end>\n";
}

// Heroes of rarity 30, 0 and 70 (total 100); towers of rarity 1, 1 and 248 (total 250), the second of
// which covers one value only.
std::string cardDrawTable() {
    // The rarities laid end to end give the ranges the draws are checked against. Hero 3 has 0 to
    // 29, hero 4 has none and hero 5 has 30 to 99. Tower 7 has only 0, tower 8 only 1, and tower 9
    // has 2 to 249.
    return cardTable(cardGroup("crystals", cardEntry("cnt", 10, 20300, 0)) +
                     cardGroup("heros", cardEntry("id", 3, 20310, 30) + cardEntry("id", 4, 20311, 0) +
                                            cardEntry("id", 5, 20312, 70)) +
                     cardGroup("towers", cardEntry("id", 7, 20320, 1) + cardEntry("id", 8, 20321, 1) +
                                             cardEntry("id", 9, 20322, 248)));
}

// The random source is a plain function without arguments, so the roll it returns has to be kept
// outside it. A test sets this before it draws.
int s_cardRoll = 0;
int injectedCardRoll() {
    return s_cardRoll;
}

// Clears the shared table on both sides of a test, so that a load really reads the test's file and
// nothing stays behind for other tests.
class CardRewardsTest : public ::testing::Test {
protected:
    void SetUp() override { CardRewards::getInstance()->clear(); }
    void TearDown() override {
        CardRewards::getInstance()->clear();
        // Takes the injected function out again; the test that follows std::rand relies on the
        // source being the default one.
        CardRewards::setRandomSource(nullptr);
    }

    // Lists the keys in the group's own order, so the tests check the sorting too. A missing group
    // and an empty one both give an empty list, so a test that must tell them apart asks
    // findGroup.
    static std::vector<int> keys(int type) {
        std::vector<int> out;
        if (const CardRewards::Group* rewards = CardRewards::getInstance()->findGroup(type)) {
            for (const auto& reward : *rewards) {
                out.push_back(reward.first);
            }
        }
        return out;
    }

    battletest::ResourceRoot root;
};

// Crystals come as 50 and 5 in one group and 20 in a later one, and must end up together as 5, 20,
// 50.
TEST_F(CardRewardsTest, TheGroupsHoldEveryEntryByKeyInAscendingOrder) {
    // Entries keep their fields whatever their node type; a second group of a type adds to the first.
    root.write(kCardPath,
               cardTable(cardGroup("crystals", cardEntry("cnt", 50, 20301, 3) + cardEntry("cnt", 5, 20300, 0)) +
                         cardGroup("heros", "<begin=Anything>\nid=2\npic_id=20310\nrarity=-4\n<end>\n") +
                         cardGroup("crystals", cardEntry("cnt", 20, 20302, 0)) + cardGroup("towers", "")));
    CardRewards* rewards = CardRewards::getInstance();
    ASSERT_TRUE(rewards->initCardRewards(kCardPath));
    EXPECT_EQ(keys(CardRewardBase::kCrystals), (std::vector<int>{5, 20, 50}));
    EXPECT_EQ(keys(CardRewardBase::kHero), (std::vector<int>{2}));
    ASSERT_NE(rewards->findGroup(CardRewardBase::kTower), nullptr) << "an empty group still exists";
    EXPECT_TRUE(rewards->findGroup(CardRewardBase::kTower)->empty());

    // The group keeps ownership of the reward, so this pointer is good only until the table is
    // cleared. The cast also proves that the entry was built as the crystals type.
    auto* fifty = dynamic_cast<CardRewardCrystals*>(rewards->findGroup(CardRewardBase::kCrystals)->at(50).get());
    ASSERT_NE(fifty, nullptr);
    EXPECT_EQ(fifty->type, CardRewardBase::kCrystals);
    EXPECT_EQ(fifty->cnt, 50);
    EXPECT_EQ(fifty->pic_id, 20301);
    EXPECT_EQ(fifty->rarity, 3);
    auto* hero = dynamic_cast<CardRewardHero*>(rewards->findGroup(CardRewardBase::kHero)->at(2).get());
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->type, CardRewardBase::kHero);
    EXPECT_EQ(hero->id, 2);
    // A negative rarity is kept as it was written; it only shuts the hero out of the draw.
    EXPECT_EQ(hero->rarity, -4);
    EXPECT_EQ(rewards->drawHero(), nullptr) << "a hero of rarity below 1 is never drawn";
    EXPECT_EQ(rewards->drawTower(), nullptr) << "no tower at all";
}

TEST_F(CardRewardsTest, InjectedRollsPickTheEntryWhoseRangeHoldsTheRollModuloTheTotal) {
    root.write(kCardPath, cardDrawTable());
    CardRewards* rewards = CardRewards::getInstance();
    ASSERT_TRUE(rewards->initCardRewards(kCardPath));
    CardRewards::setRandomSource(injectedCardRoll);
    // A roll past the total wraps around: 130 of 100 becomes 30 and draws hero 5. Negative rolls
    // wrap upwards as well, not by their absolute value: -249 of 250 becomes 1 and draws tower 8.
    // The other rolls sit on the edges of the ranges, such as 29 and 30.
    struct Case {
        bool hero;
        int roll;
        int id;
    } cases[] = {
        {true, 0, 3},    {true, 29, 3},   {true, 30, 5},   {true, 99, 5},   {true, 100, 3},
        {true, 130, 5},  {true, -1, 5},   {false, 0, 7},   {false, 1, 8},   {false, 2, 9},
        {false, 249, 9}, {false, 250, 7}, {false, 251, 8}, {false, 501, 8}, {false, -249, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.hero ? "hero" : "tower") << " roll " << c.roll);
        s_cardRoll = c.roll;
        if (c.hero) {
            CardRewardHero* drawn = rewards->drawHero();
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->id, c.id);
        } else {
            CardRewardTower* drawn = rewards->drawTower();
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->id, c.id);
        }
    }

    // Over every value of [0, total) each entry is drawn exactly as often as its rarity says.
    std::map<int, int> heroes;
    // Each possible roll is used once, so the counts must equal the rarities exactly. Hero 4, of
    // rarity 0, must not appear in the map at all.
    for (s_cardRoll = 0; s_cardRoll < 100; ++s_cardRoll) {
        ++heroes[rewards->drawHero()->id];
    }
    EXPECT_EQ(heroes, (std::map<int, int>{{3, 30}, {5, 70}}));
    std::map<int, int> towers;
    for (s_cardRoll = 0; s_cardRoll < 250; ++s_cardRoll) {
        ++towers[rewards->drawTower()->id];
    }
    EXPECT_EQ(towers, (std::map<int, int>{{7, 1}, {8, 1}, {9, 248}}));
}

TEST_F(CardRewardsTest, ADrawTakesOneNumberOfTheRunningGeneratorWithoutReseedingIt) {
    root.write(kCardPath, cardDrawTable());
    CardRewards* rewards = CardRewards::getInstance();
    ASSERT_TRUE(rewards->initCardRewards(kCardPath));
    // The first three numbers of this seed are noted, and seeding again with the same value
    // replays them for the draws.
    std::srand(12345u);
    const int first = std::rand();
    const int second = std::rand();
    const int third = std::rand();

    std::srand(12345u);
    CardRewardHero* hero = rewards->drawHero();
    ASSERT_NE(hero, nullptr);
    // The hero draw uses the first number, modulo the heroes' total of 100: below 30 is hero 3 and
    // the rest is hero 5.
    EXPECT_EQ(hero->id, first % 100 < 30 ? 3 : 5);
    CardRewardTower* tower = rewards->drawTower();
    ASSERT_NE(tower, nullptr);
    // The tower draw must use the second number, modulo its own total of 250.
    const int value = second % 250;
    EXPECT_EQ(tower->id, value == 0 ? 7 : value == 1 ? 8 : 9);
    // Getting the third number here shows that the two draws took one number each, neither more
    // nor fewer.
    EXPECT_EQ(std::rand(), third) << "the draws went on with the sequence the test seeded";
}

TEST_F(CardRewardsTest, AFileThatFailsAnywhereLeavesNothingAndTheNextCallReadsItAgain) {
    // This part is correct by itself. It stands in front of most of the faulty groups, so a load
    // fails after rewards have already been read, and it serves alone as the mended file.
    const std::string good = cardGroup("crystals", cardEntry("cnt", 10, 20300, 0) + cardEntry("cnt", 50, 20301, 0)) +
                             cardGroup("heros", cardEntry("id", 3, 20310, 40));
    // Two rarities of 2000000000 add up to 4000000000, past the int limit of 2147483647. The first
    // still fits, so the message names id 2, whose addition goes over.
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
        const char* tag;
    } cases[] = {
        {"a second cnt 50", cardTable(good + cardGroup("crystals", cardEntry("cnt", 50, 20302, 0))),
         "Card reward type:0 id:50 already exist!", "[CardRewardMode]"},
        {"a hero twice", cardTable(good + cardGroup("heros", cardEntry("id", 3, 20311, 10))),
         "Card reward type:1 id:3 already exist!", "[CardRewardMode]"},
        {"a tower twice",
         cardTable(good + cardGroup("towers", cardEntry("id", 8, 20320, 1) + cardEntry("id", 8, 20321, 1))),
         "Card reward type:2 id:8 already exist!", "[CardRewardMode]"},
        {"an unknown group after good ones", cardTable(good + cardGroup("gems", cardEntry("cnt", 1, 20300, 0))),
         "Card reward unknown type!", "[CardRewardMode]"},
        // The entry opens on the file's 23rd line; of several missing keys the first in reading order is told.
        {"a hero without pic_id", cardTable(good + cardGroup("heros", "<begin=Hero>\nid=4\nrarity=10\n<end>\n")),
         "\nFile:[cfg/card.cfg]\nLine:[23]\nMsg:\"Cannot Find The Value:[pic_id]\"\n\n\n", "[object.maker]"},
        {"crystals without cnt or rarity", cardTable(cardGroup("crystals", "<begin=C>\npic_id=20300\n<end>\n")),
         "Msg:\"Cannot Find The Value:[cnt]\"", "[object.maker]"},
        {"a tower with an empty rarity", cardTable(cardGroup("towers", "<begin=T>\nid=1\npic_id=2\nrarity=\n<end>\n")),
         "Cannot Find The Value:[rarity]", "[object.maker]"},
        {"rarities past the int range",
         cardTable(cardGroup("towers", cardEntry("id", 1, 20320, 2000000000) + cardEntry("id", 2, 20321, 2000000000))),
         "Card reward type:2 id:2 rarity 2000000000 makes the total too large!", "[CardRewardMode]"},
        {"an unclosed file", "<begin=Root>\n" + cardGroup("crystals", cardEntry("cnt", 1, 2, 0)),
         "Card rewards cannot be read", "[CardRewardMode]"},
    };
    CardRewards* rewards = CardRewards::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root.write(kCardPath, c.text);
        gktest::LogCapture log;
        EXPECT_FALSE(rewards->initCardRewards(kCardPath));
        size_t told = 0;
        // The text and the tag must stand in the same error entry, so the entries are tested one
        // by one. Each match adds 1, and the message has to be logged exactly once.
        for (const gktest::LogCapture::Entry& line : log.entries()) {
            told += line.level == "ERR" && line.line.find(c.logged) != std::string::npos &&
                    line.line.find(c.tag) != std::string::npos;
        }
        EXPECT_EQ(told, 1u) << log.all();
        EXPECT_FALSE(rewards->isLoaded());
        // The crystals group was read before the fault in most cases, yet it must be gone: a
        // failed load keeps no part of the table.
        EXPECT_EQ(rewards->findGroup(CardRewardBase::kCrystals), nullptr);
        EXPECT_EQ(rewards->drawHero(), nullptr);

        root.write(kCardPath, cardTable(good));
        // Nothing is cleared between the two loads, so the failed one must itself have left the
        // table ready to be read again.
        EXPECT_TRUE(rewards->initCardRewards(kCardPath)) << "the next opening reads the mended file";
        EXPECT_EQ(keys(CardRewardBase::kCrystals), (std::vector<int>{10, 50}));
        EXPECT_EQ(keys(CardRewardBase::kHero), (std::vector<int>{3}));
        // Needed for the next case: with the good table still loaded, its faulty file would not be
        // read and the load would return true.
        rewards->clear();
    }

    gktest::LogCapture log;
    EXPECT_FALSE(rewards->initCardRewards("cfg/none.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "Card rewards cannot be read: cfg/none.cfg"), 1u) << log.all();
    EXPECT_FALSE(rewards->isLoaded());
}

TEST_F(CardRewardsTest, ASecondCallAfterSuccessKeepsTheTableWithoutReadingTheFile) {
    root.write(kCardPath, cardDrawTable());
    CardRewards* rewards = CardRewards::getInstance();
    ASSERT_TRUE(rewards->initCardRewards(kCardPath));
    // The address of one reward is kept, to show later that the table was not rebuilt with equal
    // contents.
    const CardRewardBase* ten = rewards->findGroup(CardRewardBase::kCrystals)->at(10).get();

    // Another valid table, a text that is no table and an empty file. None of them may change the
    // rewards or cause an error, since the file is not to be read at all.
    for (const std::string& changed : {cardTable(cardGroup("crystals", cardEntry("cnt", 99, 20300, 0))),
                                       std::string("not a table"), std::string()}) {
        SCOPED_TRACE(changed);
        root.write(kCardPath, changed);
        gktest::LogCapture log;
        EXPECT_TRUE(rewards->initCardRewards(kCardPath));
        EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        EXPECT_EQ(keys(CardRewardBase::kCrystals), (std::vector<int>{10}));
        EXPECT_EQ(keys(CardRewardBase::kHero), (std::vector<int>{3, 4, 5}));
        EXPECT_EQ(rewards->findGroup(CardRewardBase::kCrystals)->at(10).get(), ten) << "the same reward objects";
    }
    CardRewards::setRandomSource(injectedCardRoll);
    // A roll of 1 falls in the range of tower 8, which is a single value wide. The injected roll
    // stays the same between draws, so both calls below draw the same tower.
    s_cardRoll = 1;
    ASSERT_NE(rewards->drawTower(), nullptr);
    EXPECT_EQ(rewards->drawTower()->id, 8) << "the weights were not appended twice";
}

} // namespace
