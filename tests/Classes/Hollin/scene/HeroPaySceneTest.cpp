// The hero shop over a small data folder and a fresh save, drawn headless and touched through the
// engine's dispatcher: paging, the unlock point, showing and choosing heroes, buying, the missing parts
// of its description, its receiver, and the skill description dialog's layout and closing.
#include "scene/HeroPayScene.h"

#include "DescriptionCompiler.h"
#include "DesignTouch.h"
#include "GameScreenFixture.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "NoticeTestSupport.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/LanguageText.h"
#include "base/GESet.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "scene/SkillDescDialog.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;

// Where the fixture's description puts cell n (1..10), in design points from the bottom left.
ge::GEPoint cellCentre(int number) {
    const int i = number - 1;
    return ge::GEPoint(60.0f + 100.0f * (i % 5), i < 5 ? 380.0f : 260.0f);
}

CDText shopButton(const std::string& name, int eventId, int x) {
    return gametest::clickButton(name, x, 40, eventId, "hero_pay_event");
}

CDText label(const std::string& name, int x = 0, int y = 0) {
    return CDText{"UILabelTTF",
                  {{"name", name},
                   {"src_x", std::to_string(x)},
                   {"src_y", std::to_string(y)},
                   {"text", "-"},
                   {"font_name", "interface"},
                   {"font_size", "14"},
                   {"h_align", "left"},
                   {"v_align", "top"}},
                  {}};
}

// The shop's description: the ten cells, the labels, and its buttons in one window along the bottom.
// `without` leaves one named part out.
CDText shopDescription(const std::string& without = "") {
    CDText root{"Root", {{"name", "shop"}}, {}};
    for (int n = 1; n <= 10; ++n) {
        const ge::GEPoint at = cellCentre(n);
        root.children.push_back(CDText{"Sprite",
                                       {{"name", "s" + std::to_string(n)},
                                        {"path", ""},
                                        {"src_x", std::to_string(static_cast<int>(at.x))},
                                        {"src_y", std::to_string(static_cast<int>(at.y))}},
                                       {}});
    }
    for (const char* name : {"attr_life", "attr_defense", "attr_attack", "attr_attackrange", "attr_attackspeed",
                             "attr_movespeed", "hero_label", "crystal_cnt", "crystals_need"}) {
        root.children.push_back(label(name, 600, 400));
    }
    root.children.push_back(CDText{"Group", {{"name", "select_hero_to_fight_tips"}}, {}});
    root.children.push_back(CDText{"Group", {{"name", "hero_avata_big"}, {"src_x", "600"}, {"src_y", "200"}}, {}});
    CDText window{"UIWindow", {{"name", "menu"}}, {}};
    const std::vector<std::pair<std::string, int>> buttons = {{"already_buyed_button", 7},
                                                              {"unlock_button", 1},
                                                              {"waiting_to_unlock", 1},
                                                              {"skill_1", 4},
                                                              {"skill_2", 5},
                                                              {"skill_3", 6},
                                                              {"pre_page", 2},
                                                              {"next_page", 3}};
    int x = 560;
    for (const auto& button : buttons) {
        if (button.first != without) {
            window.children.push_back(shopButton(button.first, button.second, x));
        }
        x += 25;
    }
    root.children.push_back(window);
    return root;
}

CDText namedRoot(const std::string& name) {
    return CDText{"Root", {{"name", name}}, {}};
}

// The skill dialog's content: every part it fills, the level rows in a group at (100, 300).
CDText skillDialogDescription() {
    CDText root{"Root", {{"name", "skill_dialog"}}, {}};
    root.children.push_back(CDText{"Group", {{"name", "hero_head"}}, {}});
    root.children.push_back(CDText{"Group", {{"name", "skill_icon"}}, {}});
    for (const char* name : {"hero_name", "skill_name", "unlock_level", "cd"}) {
        root.children.push_back(label(name));
    }
    root.children.push_back(label("hero_skill_desc", 120, 400));
    CDText unlockCaption = label("unlock_level_label", 120, 380);
    unlockCaption.set("text", "Unlocks at");
    CDText cdCaption = label("cd_label", 120, 360);
    cdCaption.set("text", "CD");
    root.children.push_back(unlockCaption);
    root.children.push_back(cdCaption);
    CDText rows{"Group", {{"name", "levels"}, {"src_x", "100"}, {"src_y", "300"}}, {}};
    for (int i = 1; i <= 10; ++i) {
        CDText level = label("level_" + std::to_string(i));
        level.set("text", i == 1 ? "Lv 1" : "Level " + std::to_string(i));
        rows.children.push_back(level);
        rows.children.push_back(label("level_desc_" + std::to_string(i)));
    }
    root.children.push_back(rows);
    return root;
}

// Heroes 0..count-1; `adjust` changes each record before it is written.
CDText heroTable(int count, const std::function<void(int, CDText&)>& adjust = nullptr) {
    CDText table = gametest::defaultGameData();
    table.children.erase(table.children.begin(), table.children.begin() + 2);
    for (int id = count - 1; id >= 0; --id) {
        CDText hero = gametest::heroRecord(id);
        hero.set("recommend", "false");
        if (adjust) {
            adjust(id, hero);
        }
        table.children.insert(table.children.begin(), hero);
    }
    return table;
}

// Two heroes: hero 0 open from the start, hero 1 once the progress has passed level 2-3 (gate 1, sub
// gate 2).
CDText secondUnlockedAfter23() {
    return heroTable(2, [](int id, CDText& hero) {
        hero.set("unlock_gate", id == 1 ? "1" : "0");
        hero.set("unlock_sub_gate", id == 1 ? "2" : "0");
    });
}

std::string labelText(GK::Object* object) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(object);
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "?";
}

class HeroPaySceneTest : public testsupport::GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        Game::registerScene(Game::kStateHeroPay, [] { return static_cast<IGameScene*>(new HeroPayScene()); });
        writePictures();
        data.config().set("COMMON_LOCK", "ui/lock.png");
        data.writeConfig();
        writeShop(shopDescription());
        data.install();
    }
    void TearDown() override {
        closeGame();
        Game::registerScene(Game::kStateHeroPay, nullptr);
        GameScreenFixture::TearDown();
    }

    void writePictures() {
        const auto solid = [this](const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
            data.writeEncoded(path, imagefixtures::encodeSolidPng(w, h, r, g, b));
        };
        solid("ui/a.png", 80, 80, 40, 40, 40); // the cell's base
        solid("ui/lock.png", 20, 20, 250, 250, 0);
        solid("ui/h.png", 40, 40, 0, 200, 0);      // an owned hero's avatar
        solid("ui/hg.png", 40, 40, 120, 120, 120); // the grey avatar
        solid("ui/hb.png", 60, 60, 200, 0, 0);
        solid("logo/b.png", 20, 20, 200, 200, 200);
        for (int n = 1; n <= 3; ++n) {
            solid("ui/skill" + std::to_string(n) + ".png", 30, 30, 0, 0, 200);
            solid("ui/skill" + std::to_string(n) + "s.png", 30, 30, 0, 0, 100);
        }
    }
    // Compiles CD text into the binary description file `path`, the way the content build does.
    void writeTMD(const std::string& path, const CDText& text) { ASSERT_TRUE(data.writeDescription(path, text)); }
    void writeShop(const CDText& shop) {
        data.writeEncoded(HeroPayLayer::kContentPath, shop.str());
        data.writeEncoded(HeroPayLayer::kSelectionFramePath, namedRoot("frame").str());
        data.writeEncoded(HeroPayLayer::kFightEffectPath, namedRoot("fight_effect").str());
        data.writeEncoded(HeroPayLayer::kPurchaseEffectPath, namedRoot("purchase_effect").str());
        data.writeEncoded(CommonDialog::kCrystalShopPromptFile,
                          CDText{"Root", {{"name", "prompt"}}, {CDText{"UIWindow", {{"name", "w"}}, {}}}}.str());
        data.install();
        writeTMD(HeroPayLayer::kRecommendPath, namedRoot("badge"));
        writeTMD(HeroPayLayer::kFightMarkPath, namedRoot("fight_mark"));
        writeTMD(HeroPayLayer::kShowEffectPath, namedRoot("show_effect"));
        writeTMD(HeroPayLayer::kSkillDialogPath, skillDialogDescription());
    }

    // Starts the game over `heroes` with a new game in slot 1; `prepare` changes the record before the
    // shop opens. The shop's layer, or null when it was not built.
    HeroPayLayer* openShop(const CDText& heroes, const std::function<void(PlayerRecord&)>& prepare = nullptr) {
        return openWithTables(heroes, Game::kStateHeroPay, prepare) ? HeroPayLayer::getLive() : nullptr;
    }
    bool raise(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = HeroPayEvent::kReceiverName;
        return GK::dispatchEvent(-1, event);
    }
    std::string savedBytes() const { return testsupport::readFile(home.path() + "KTB_PlayerInfo_1"); }
};

TEST_F(HeroPaySceneTest, TwentyFiveHeroesFillThreePagesAndTheArrowsFollowThePage) {
    HeroPayLayer* shop = openShop(heroTable(25));
    ASSERT_NE(shop, nullptr);
    GK::Object* previous = shop->getContent()->findObjectByName("pre_page", 1);
    GK::Object* next = shop->getContent()->findObjectByName("next_page", 1);
    struct Case {
        int event;
        int page;
        int filled;
        bool previousShown;
        bool nextShown;
    } const cases[] = {
        {0, 0, 10, false, true},                                // opened on the fighting hero's page
        {HeroPayEvent::kEventPreviousPage, 0, 10, false, true}, // nothing before page 0
        {HeroPayEvent::kEventNextPage, 1, 10, true, true},
        {HeroPayEvent::kEventNextPage, 2, 5, true, false},
        {HeroPayEvent::kEventNextPage, 2, 5, true, false}, // nothing after the last page
        {HeroPayEvent::kEventPreviousPage, 1, 10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " to page " << c.page);
        if (c.event != 0) {
            EXPECT_TRUE(raise(c.event));
        }
        EXPECT_EQ(shop->getPage(), c.page);
        int filled = 0;
        for (int n = 1; n <= 10; ++n) {
            filled += shop->getCellPicture(n) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(previous->isVisible(), c.previousShown);
        EXPECT_EQ(next->isVisible(), c.nextShown);
        EXPECT_EQ(shop->getSelectionFrame()->isVisible(), c.page == 0) << "the shown hero 0 is on page 0";
    }
}

TEST_F(HeroPaySceneTest, AHeroOpensForSaleOnlyOnceTheProgressHasPassedItsUnlockPoint) {
    struct Case {
        int progressGate;
        int progressSubGate;
        unsigned char before;
        unsigned char after;
        int buyButton; // the one of the three buttons shown: 0 owned, 1 buy, 2 locked
    } const cases[] = {
        {1, 2, 0xFF, 0xFF, 2}, // exactly at the unlock point: still locked
        {1, 3, 0xFF, 0, 1},    // one sub gate later
        {2, 0, 0xFF, 0, 1},    // a later gate
        {0, 9, 0xFF, 0xFF, 2}, // an earlier gate, whatever its sub gate
        {2, 0, 1, 1, 0},       // an owned hero stays owned
    };
    const char* buttons[3] = {"already_buyed_button", "unlock_button", "waiting_to_unlock"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progressGate << "-" << c.progressSubGate << ", state "
                                        << int(c.before));
        HeroPayLayer* shop = openShop(secondUnlockedAfter23(),
                                      [&](PlayerRecord& record) {
                                          record.progressGate = c.progressGate;
                                          record.progressSubGate = c.progressSubGate;
                                          record.heroState[1] = c.before;
                                      });
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(player->record().heroState[1], c.after);
        ge::GESprite* picture = shop->getCellPicture(2);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getChildByTag(HeroPayLayer::kLockTag) != nullptr, c.after == 0xFF) << "the lock";
        tap(cellCentre(2));
        EXPECT_EQ(shop->getShownIndex(), 1);
        for (int id = 0; id < 3; ++id) {
            EXPECT_EQ(shop->getContent()->findObjectByName(buttons[id], 1)->isVisible(), id == c.buyButton)
                << buttons[id];
        }
    }
}

TEST_F(HeroPaySceneTest, TouchesShowAHeroThenChooseItToFight) {
    HeroPayLayer* shop = openShop(heroTable(3), [](PlayerRecord& record) { record.heroState[2] = 1; });
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(testsupport::writeRecord(player));
    EXPECT_EQ(shop->getShownIndex(), 0);
    EXPECT_EQ(shop->getFightingIndex(), 0);
    ASSERT_NE(shop->getCellPicture(1)->getChildByTag(HeroPayLayer::kFightMarkTag), nullptr);
    const std::string fresh = savedBytes();

    // Once: hero 2 is shown with the tips and a flash; the fighting hero stays.
    tap(cellCentre(3));
    ge::GESprite* picture = shop->getCellPicture(3);
    EXPECT_EQ(shop->getShownIndex(), 2);
    EXPECT_TRUE(shop->getFightTips()->isVisible());
    EXPECT_EQ(gametest::countNamed(picture, "show_effect"), 1u);
    EXPECT_EQ(player->record().selectedHero, 0);
    EXPECT_EQ(picture->getChildByTag(HeroPayLayer::kFightMarkTag), nullptr);
    EXPECT_TRUE(shop->getSelectionFrame()->isVisible());
    EXPECT_EQ(shop->getSelectionFrame()->getPosition().x, cellCentre(3).x);
    EXPECT_EQ(shop->getSelectionFrame()->getPosition().y, cellCentre(3).y);
    EXPECT_EQ(savedBytes(), fresh) << "showing saves nothing";

    // Again: hero 2 fights; the mark moves and the choice plays its effect and is saved.
    tap(cellCentre(3));
    EXPECT_EQ(player->record().selectedHero, 2);
    EXPECT_EQ(shop->getFightingIndex(), 2);
    EXPECT_FALSE(shop->getFightTips()->isVisible());
    EXPECT_NE(picture->getChildByTag(HeroPayLayer::kFightMarkTag), nullptr);
    EXPECT_EQ(shop->getCellPicture(1)->getChildByTag(HeroPayLayer::kFightMarkTag), nullptr);
    EXPECT_EQ(gametest::countNamed(picture, "fight_effect"), 1u);
    const std::string chosen = savedBytes();
    EXPECT_NE(chosen, fresh);

    // The fighting hero twice more: its mark is rebuilt, no effect plays, the record is unchanged.
    tap(cellCentre(3));
    EXPECT_EQ(gametest::countNamed(picture, "fight_effect"), 1u);
    EXPECT_EQ(gametest::countNamed(picture, "fight_mark"), 1u);
    EXPECT_EQ(savedBytes(), chosen);

    // A hero not owned cannot be chosen, however often it is touched.
    tap(cellCentre(2));
    tap(cellCentre(2));
    EXPECT_EQ(player->record().selectedHero, 2);
    EXPECT_FALSE(shop->getFightTips()->isVisible());
}

TEST_F(HeroPaySceneTest, BuyingTakesThePriceMakesTheHeroFightAndCountsIt) {
    // The "Locked" button raises the purchase event as well: its tap buys nothing and says which level
    // unlocks the hero.
    struct Case {
        int crystals;
        unsigned char state;
        bool bought;
        bool prompt;
        const char* notice; // empty: none
    } const cases[] = {
        {100, 0, true, false, ""},              // exactly the price: 0 left
        {99, 0, false, true, ""},               // one short: the crystal-shop prompt, nothing taken
        {500, 0xFF, false, false, "win 2-3"},   // locked: what unlocks it
        {500, 1, false, false, ""},             // owned already: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crystals << " crystals, state " << int(c.state));
        CommonDialog::close();
        HeroPayLayer* shop = openShop(secondUnlockedAfter23(),
                                      [&](PlayerRecord& record) {
                                          record.crystals = c.crystals;
                                          record.heroState[1] = c.state;
                                      });
        ASSERT_NE(shop, nullptr);
        LanguageText::getInstance()->setText(HeroPayLayer::kUnlockTipsText, "win %d-%d");
        ge::GEScene* running = director->getRunningScene();
        noticetest::dropNotice(running);
        const int counter = Achievement::getCounter(kCounterHeroesOwned);
        tap(cellCentre(2));
        ASSERT_EQ(shop->getShownIndex(), 1);
        EXPECT_TRUE(raise(HeroPayEvent::kEventPurchase));
        EXPECT_EQ(noticetest::noticeText(running), c.notice);
        EXPECT_EQ(player->getCrystals(), c.bought ? 0 : c.crystals);
        EXPECT_EQ(player->record().heroState[1], c.bought ? 1 : c.state);
        EXPECT_EQ(player->record().selectedHero, c.bought ? 1 : 0);
        EXPECT_EQ(Achievement::getCounter(kCounterHeroesOwned), counter + (c.bought ? 1 : 0)) << "heroes owned";
        EXPECT_EQ(CommonDialog::getOpen() != nullptr, c.prompt);
        EXPECT_EQ(gametest::countNamed(shop->getCellPicture(2), "purchase_effect"), c.bought ? 1u : 0u);
        EXPECT_EQ(labelText(shop->getContent()->findObjectByName("crystal_cnt", 1)),
                  std::to_string(player->getCrystals()));
        if (c.bought) {
            arrange()->heroState[1] = 0;
            ASSERT_TRUE(player->loadPlayerInfo());
            EXPECT_EQ(player->record().heroState[1], 1) << "saved";
            EXPECT_EQ(player->record().selectedHero, 1);
            EXPECT_EQ(player->getCrystals(), 0);
        }
    }
}

TEST_F(HeroPaySceneTest, OddFightingHeroesAndSelectionsOffThePage) {
    // An unknown fighting hero becomes hero 0 when the shop opens.
    HeroPayLayer* shop = openShop(heroTable(12), [](PlayerRecord& record) { record.selectedHero = 77; });
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(player->record().selectedHero, 0);
    EXPECT_EQ(shop->getShownIndex(), 0);

    // A fighting hero on page 1 opens the shop there.
    shop = openShop(heroTable(12), [](PlayerRecord& record) {
        record.heroState[11] = 1;
        record.selectedHero = 11;
    });
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getPage(), 1);
    EXPECT_EQ(shop->getFightingIndex(), 11);
    EXPECT_TRUE(shop->getSelectionFrame()->isVisible());

    // Paging away from the shown owned hero and pressing select-to-fight only hides the frame.
    arrange(player)->heroState[0] = 1;
    EXPECT_TRUE(raise(HeroPayEvent::kEventPreviousPage));
    EXPECT_FALSE(shop->getSelectionFrame()->isVisible());
    EXPECT_TRUE(raise(HeroPayEvent::kEventSelectToFight));
    EXPECT_FALSE(shop->getSelectionFrame()->isVisible());
    EXPECT_EQ(player->record().selectedHero, 11);
}

TEST_F(HeroPaySceneTest, AMissingButtonStopsTheShopFromBeingBuilt) {
    for (const char* name : {"already_buyed_button", "unlock_button", "waiting_to_unlock", "skill_1", "skill_3",
                             "pre_page", "next_page"}) {
        SCOPED_TRACE(name);
        writeShop(shopDescription(name));
        GK::TMD::clearCache(1);
        gktest::LogCapture log;
        EXPECT_EQ(openShop(heroTable(2)), nullptr);
        EXPECT_EQ(log.countContaining("ERR", std::string(name) + " not found! ([HERO_PAYSCENE]"), 1u) << log.all();
        EXPECT_NE(game.getCurrentState(), Game::kStateHeroPay);
    }
}

TEST_F(HeroPaySceneTest, TheReceiverActsOnlyOnTheLiveShop) {
    HeroPayLayer* shop = openShop(heroTable(12));
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(raise(-1));
    EXPECT_FALSE(raise(8));
    EXPECT_TRUE(raise(HeroPayEvent::kEventNextPage));
    EXPECT_EQ(shop->getPage(), 1);

    // The shop goes with its scene; its events are handled and do nothing.
    game.changeState(Game::kStateMain);
    settle();
    EXPECT_EQ(HeroPayLayer::getLive(), nullptr);
    for (int id = HeroPayEvent::kEventPurchase; id <= HeroPayEvent::kEventSelectToFight; ++id) {
        EXPECT_TRUE(raise(id)) << id;
    }
    EXPECT_EQ(SkillDescDialog::getOpen(), nullptr);
}

TEST_F(HeroPaySceneTest, TheSkillDialogLaysItsRowsDownwardAndClosesOnATouchOutside) {
    HeroPayLayer* shop = openShop(heroTable(1, [](int, CDText& hero) {
        hero.set("s2_attr1", "First");
        hero.set("s2_attr2", "Two\\nlines");
        hero.set("s2_attr3", "Third");
        hero.set("s3_cd", "9 s");
    }));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(raise(HeroPayEvent::kEventSkill1 + 1));
    SkillDescDialog* dialog = SkillDescDialog::getOpen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shop->getSkillIndex(), 1);
    EXPECT_EQ(dialog->getParent(), shop);

    // Three rows: y = 0, -(5 + h1), -(10 + h1 + h2); the second text has two lines and makes its row
    // taller than the level labels.
    const auto height = [](GK::UILabelTTF* l) { return static_cast<int>(l->getCoreLabel()->getContentSize().height); };
    const auto width = [](GK::UILabelTTF* l) { return static_cast<int>(l->getCoreLabel()->getContentSize().width); };
    int levelHeight = 0;
    int levelWidth = 0;
    for (int row = 0; row < 3; ++row) {
        levelHeight = std::max(levelHeight, height(dialog->getLevelLabel(row)));
        levelWidth = std::max(levelWidth, width(dialog->getLevelLabel(row)));
    }
    const int h1 = std::max(levelHeight, height(dialog->getLevelTextLabel(0)));
    const int h2 = std::max(levelHeight, height(dialog->getLevelTextLabel(1)));
    ASSERT_GT(height(dialog->getLevelTextLabel(1)), levelHeight) << "two lines are taller than one";
    const float rowY[3] = {0.0f, -(5.0f + h1), -(10.0f + h1 + h2)};
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row + 1);
        GK::UILabelTTF* level = dialog->getLevelLabel(row);
        GK::UILabelTTF* text = dialog->getLevelTextLabel(row);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(level->isVisible(), row < 3);
        EXPECT_EQ(text->isVisible(), row < 3);
        if (row < 3) {
            EXPECT_FLOAT_EQ(level->getPositionY(), rowY[row]);
            EXPECT_FLOAT_EQ(level->getPositionX(), 0.0f);
            EXPECT_FLOAT_EQ(text->getPositionY(), rowY[row]);
            EXPECT_FLOAT_EQ(text->getPositionX(), static_cast<float>(levelWidth) + SkillDescDialog::kColumnGap)
                << "a gap between the level and its text";
        }
    }
    EXPECT_GT(levelWidth, 0);
    EXPECT_EQ(labelText(dialog->getLevelTextLabel(2)), "Third");
    GK::Object* content = dialog->getContent();
    EXPECT_EQ(labelText(content->findObjectByName("hero_skill_desc", 1)), "Skill 2");
    EXPECT_EQ(labelText(content->findObjectByName("unlock_level", 1)), "Level 2");
    auto* unlock = dynamic_cast<GK::UILabelTTF*>(content->findObjectByName("unlock_level", 1));
    EXPECT_FLOAT_EQ(unlock->getPositionX(),
                    120.0f + width(dynamic_cast<GK::UILabelTTF*>(content->findObjectByName("unlock_level_label", 1))) +
                        SkillDescDialog::kColumnGap);

    // One at a time; a touch on nothing of the dialog closes it and frees the slot.
    gktest::LogCapture log;
    EXPECT_TRUE(raise(HeroPayEvent::kEventSkill3));
    EXPECT_EQ(log.countContaining("ERR", "SkillDescDialog variable already exist!"), 1u) << log.all();
    EXPECT_EQ(SkillDescDialog::getOpen(), dialog);
    tap(ge::GEPoint(700.0f, 100.0f));
    EXPECT_EQ(SkillDescDialog::getOpen(), nullptr);

    // A skill without rows hides all ten; a dialog going with its scene frees the slot too.
    EXPECT_TRUE(raise(HeroPayEvent::kEventSkill3));
    dialog = SkillDescDialog::getOpen();
    ASSERT_NE(dialog, nullptr);
    for (int row = 1; row < 10; ++row) {
        EXPECT_FALSE(dialog->getLevelLabel(row)->isVisible()) << row;
    }
    EXPECT_TRUE(dialog->getLevelLabel(0)->isVisible()) << "skill 3 has its one row";
    game.changeState(Game::kStateMain);
    settle();
    EXPECT_EQ(SkillDescDialog::getOpen(), nullptr);
}

TEST_F(HeroPaySceneTest, TheCellsDrawTheirHeroesLockedGreyOrOwned) {
    HeroPayLayer* shop = openShop(heroTable(3,
                                            [](int id, CDText& hero) {
                                                hero.set("unlock_gate", id == 2 ? "5" : "0");
                                                hero.set("unlock_sub_gate", "0");
                                            }),
                                  [](PlayerRecord& record) { record.progressGate = 1; });
    ASSERT_NE(shop, nullptr);
    frameAt(now + 0.5);
    float sx = 1.0f;
    float sy = 1.0f;
    Game::getDesignScale(&sx, &sy);
    // The avatar (40 x 40) stands in the middle of the base's width (80 x 80), its lower edge 14 points
    // above the base's foot, so its centre is 6 points under the cell's; the lock sits on its upper
    // right corner.
    struct Case {
        int cell;
        ge::GEPoint offset; // from the cell's centre
        testsupport::RGBA colour;
    } const cases[] = {
        {1, {0, -6}, {0, 200, 0, 255}},        // owned: the avatar
        {2, {0, -6}, {120, 120, 120, 255}},    // for sale: grey
        {3, {-10, -16}, {120, 120, 120, 255}}, // locked: grey, and the lock on its corner
        {3, {25, 20}, {250, 250, 0, 255}},     {2, {25, 20}, {40, 40, 40, 255}},  // no lock on a hero for sale
        {1, {-30, -30}, {40, 40, 40, 255}},    {1, {30, -30}, {40, 40, 40, 255}}, // the base either side alike
        {2, {30, 30}, {40, 40, 40, 255}},                                         // the base around the avatar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " at " << c.offset.x << "," << c.offset.y);
        const ge::GEPoint at = cellCentre(c.cell);
        const testsupport::RGBA pixel =
            readPixel(static_cast<int>((at.x + c.offset.x) * sx), static_cast<int>((at.y + c.offset.y) * sy));
        EXPECT_EQ(pixel.r, c.colour.r);
        EXPECT_EQ(pixel.g, c.colour.g);
        EXPECT_EQ(pixel.b, c.colour.b);
    }
}

} // namespace
