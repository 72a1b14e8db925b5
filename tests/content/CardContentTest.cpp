// The shipped "cfg/card.cfg" in the built data folder loads as the card lottery reads it and gives every
// card a reward: enough crystal amounts, heroes and towers that can be drawn and that the game's tables
// know, and a card face picture in the data folder behind every reward in both languages.
#include "ContentTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "app/LanguageText.h"
#include "data/CardRewards.h"
#include "data/GameLib.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CardContent, TheRewardTableLoadsAndEveryRewardHasAKnownIdAndAFacePicture) {
    contenttest::DataFolderAccess access;
    gktest::LogCapture log;
    CardRewards* rewards = CardRewards::getInstance();
    rewards->clear();
    ASSERT_TRUE(rewards->initCardRewards("cfg/card.cfg")) << log.all();
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data")) << log.all();
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();

    const CardRewards::Group* crystals = rewards->findGroup(CardRewardBase::kCrystals);
    const CardRewards::Group* heroes = rewards->findGroup(CardRewardBase::kHero);
    const CardRewards::Group* towers = rewards->findGroup(CardRewardBase::kTower);
    ASSERT_NE(crystals, nullptr);
    ASSERT_NE(heroes, nullptr);
    ASSERT_NE(towers, nullptr);
    EXPECT_GE(crystals->size(), 10u) << "ten cards of crystals when neither hero nor tower is dealt";
    EXPECT_NE(rewards->drawHero(), nullptr) << "a hero of rarity above 0";
    EXPECT_NE(rewards->drawTower(), nullptr) << "a tower of rarity above 0";
    for (const auto& crystal : *crystals) {
        EXPECT_GT(crystal.first, 0) << "a crystal card gives crystals";
    }
    for (const auto& hero : *heroes) {
        EXPECT_NE(GameLib::getInstance()->findHero(hero.first), nullptr) << "hero " << hero.first;
    }
    for (const auto& tower : *towers) {
        EXPECT_NE(GameLib::getInstance()->findTrap(tower.first), nullptr) << "tower " << tower.first;
    }

    std::set<int> picIds;
    for (const CardRewards::Group* group : {crystals, heroes, towers}) {
        for (const auto& reward : *group) {
            picIds.insert(reward.second->pic_id);
        }
    }
    // Every face is as large as the back, so the cards line up on their places whatever they show.
    contenttest::Picture back;
    ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath("picture/card/card_wenhao.png"), back));
    LanguageText* texts = LanguageText::getInstance();
    for (const char* language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        texts->clear();
        ASSERT_TRUE(texts->load(language, std::string("lang/") + language + ".lang"));
        for (int picId : picIds) {
            SCOPED_TRACE(picId);
            const std::string picture = texts->getText(static_cast<unsigned>(picId));
            ASSERT_FALSE(picture.empty()) << "pic_id names a text";
            EXPECT_FALSE(testsupport::readFile(contenttest::dataPath(picture)).empty()) << picture;
            contenttest::Picture face;
            ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath(picture), face)) << picture;
            EXPECT_TRUE(contenttest::endsWith(picture, ".png"));
            EXPECT_EQ(face.width, back.width) << picture;
            EXPECT_EQ(face.height, back.height) << picture;
        }
    }
    texts->clear();
    rewards->clear();
}

} // namespace
