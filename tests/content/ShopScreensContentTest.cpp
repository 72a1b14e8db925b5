// What the shops tell a player, played through SDL's event queue on the shipped content: a price turns
// red while the crystals are short of it and back when they suffice; the tower shop names its towers,
// captions their attributes, says why a touched tower stays where it is (a locked one, what unlocks
// it) and takes its badge away once the tower is bought; the hero shop names its heroes, says what
// unlocks a locked one, hides the price of an owned one and badges only the heroes for sale; the
// upgrade screen says which level comes first and dims the screen under its reset question.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"

#include "Sprite.h"
#include "UILabel.h"
#include "app/Color.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "data/CardRewards.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GESprite.h"
#include "platform/GEViewShell.h"
#include "render/GETextureCache.h"
#include "scene/GuardTowerScene.h"
#include "scene/HeroPayScene.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <string>

using testsupport::arrange;

namespace {

using namespace gamerun;

// The arrow tower: recommended, for sale in a new game, 40 crystals; the second of the list.
constexpr int kArrowTowerCell = 2;
constexpr int kArrowTowerId = 2;
// Heroes: the second of the list (recommended, 150 crystals, after level 1-2) and the sixth
// (recommended, after level 2-1).
constexpr int kRangerCell = 2;
constexpr int kFrostCell = 6;

class ShopScreensContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    }
    void enter(int state) {
        game->changeState(state);
        ASSERT_TRUE(runUntil([&] { return showing(state); }, 4 * kFramesPerSecond)) << state;
        runFor(kFramesPerSecond);
    }
    static void setCrystals(int crystals) { testsupport::arrange()->crystals = crystals; }
    void tapOn(ge::GENode* node) {
        ASSERT_NE(node, nullptr);
        tap(worldCentre(node));
        runFor(2);
    }
    std::string text(const char* name) {
        auto* label = dynamic_cast<GK::UILabelTTF*>(findNamed(runningScene(), name));
        return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "<none>";
    }
    // The colour a price label shows its number in.
    ge::geColor3B priceColour(const char* name) {
        GK::Object* object = findNamed(runningScene(), name);
        ge::GERGBAProtocol* colour = nullptr;
        if (auto* ttf = dynamic_cast<GK::UILabelTTF*>(object)) {
            colour = ttf->getCoreLabel();
        } else if (auto* font = dynamic_cast<GK::UILabelBMFont*>(object)) {
            colour = font->getCoreLabel();
        }
        EXPECT_NE(colour, nullptr) << name;
        return colour != nullptr ? colour->getColor() : ge::geColor3B{0, 0, 0};
    }
    static bool isShort(const ge::geColor3B& colour) {
        const ge::geColor3B red = Color::getInstance()->getColor(Color::kNoEnoughCrystals);
        return colour.r == red.r && colour.g == red.g && colour.b == red.b;
    }
    // Whether `picture` carries the recommended badge (the picture the language text names).
    static bool badged(ge::GENode* picture) {
        const std::string path = LanguageText::getInstance()->getText(6102);
        ge::GETexture2D* badge = ge::GETextureCache::sharedTextureCache()->addImage(path.c_str());
        bool found = false;
        for (ge::GESprite* sprite : collect<ge::GESprite>(picture)) {
            found = found || (sprite != picture && sprite->getTexture() == badge);
        }
        for (GK::Object* object : collect<GK::Object>(picture)) {
            found = found || object->getName().find("badge") != std::string::npos;
        }
        return found;
    }
};

TEST_F(ShopScreensContentTest, APriceTurnsRedWhileTheCrystalsAreShortOfIt) {
    // The tower shop: the arrow tower at 40 crystals with 38, then 40.
    setCrystals(38);
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateGuardTower));
    GuardTowerLayer* towers = GuardTowerLayer::getLive();
    ASSERT_NE(towers, nullptr);
    ASSERT_NO_FATAL_FAILURE(tapOn(towers->getCellPicture(kArrowTowerCell)));
    ASSERT_EQ(text("crystals_need"), "40");
    EXPECT_TRUE(isShort(priceColour("crystals_need")));
    setCrystals(40);
    runFor(kFramesPerSecond * 2);
    EXPECT_FALSE(isShort(priceColour("crystals_need"))) << "the price follows the crystals";

    // The upgrade screen: hero level 6 at 30 crystals with 23.
    setCrystals(23);
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateUpgrade));
    ASSERT_NO_FATAL_FAILURE(tapOn(findNamed(runningScene(), "hero_level_6")));
    auto* upgradePrice = dynamic_cast<GK::UILabelBMFont*>(findNamed(runningScene(), "crystals_need"));
    ASSERT_NE(upgradePrice, nullptr);
    ASSERT_EQ(std::string(upgradePrice->getCoreLabel()->getString()), "30");
    EXPECT_TRUE(isShort(priceColour("crystals_need")));
    ASSERT_NO_FATAL_FAILURE(tapOn(findNamed(runningScene(), "warrior_level_2")));
    EXPECT_FALSE(isShort(priceColour("crystals_need"))) << "warrior level 2 costs 15";

    // The hero shop: a hero for sale at 150 with 100.
    setCrystals(100);
    arrange()->progressGate = 1;
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateHeroPay));
    ASSERT_NO_FATAL_FAILURE(tapOn(HeroPayLayer::getLive()->getCellPicture(kRangerCell)));
    EXPECT_TRUE(isShort(priceColour("crystals_need")));
}

TEST_F(ShopScreensContentTest, TheTowerShopNamesItsTowersAndSaysWhyATowerStays) {
    setCrystals(100);
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateGuardTower));
    GuardTowerLayer* shop = GuardTowerLayer::getLive();
    ASSERT_NE(shop, nullptr);
    const TrapInfo* arrow = GameLib::getInstance()->findTrap(kArrowTowerId);
    ASSERT_NE(arrow, nullptr);
    LanguageText* texts = LanguageText::getInstance();

    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(kArrowTowerCell)));
    EXPECT_EQ(text("tower_name"), texts->getText(21621)) << "the arrow tower's name";
    EXPECT_EQ(text("drag_hint"), texts->getText(GuardTowerLayer::kBuyFirstHintText));
    EXPECT_TRUE(findNamed(runningScene(), "drag_hint")->isVisible());
    EXPECT_NE(text("tower_battle_cost").find(std::to_string(arrow->redStoneCost)), std::string::npos)
        << text("tower_battle_cost");
    // Each attribute row says what its number is.
    bool captioned = false;
    for (ge::GELabelTTF* row : collect<ge::GELabelTTF>(shop->getAttributeHolder(0))) {
        captioned = captioned || std::string(row->getString()).rfind(texts->getText(10641), 0) == 0;
    }
    EXPECT_TRUE(captioned) << "the first row is the life's";
    EXPECT_TRUE(badged(shop->getCellPicture(kArrowTowerCell))) << "a recommended tower for sale";

    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(3)));
    EXPECT_EQ(text("drag_hint"), texts->getText(GuardTowerLayer::kLockedHintText));

    // Bought, the tower loses its badge and may be dragged.
    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(kArrowTowerCell)));
    ASSERT_NO_FATAL_FAILURE(tapNamed("buy_button"));
    runFor(kFramesPerSecond);
    ASSERT_EQ(PlayerInfo::getInstance()->record().towerState[kArrowTowerId], GuardTowerLayer::kStateBought);
    EXPECT_FALSE(badged(shop->getCellPicture(kArrowTowerCell)));
    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(kArrowTowerCell)));
    EXPECT_EQ(text("drag_hint"), texts->getText(GuardTowerLayer::kDragHintText));
}

// No level unlocks a tower. A locked tower says what does: a card of the lottery, for those the
// lottery deals, else nothing but a redeem code; never the campaign, even once it is over.
TEST_F(ShopScreensContentTest, EveryLockedTowerSaysWhatUnlocksIt) {
    arrange()->progressGate = 2; // the campaign won to its end
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateGuardTower));
    GuardTowerLayer* shop = GuardTowerLayer::getLive();
    ASSERT_NE(shop, nullptr);
    CardRewards* cards = CardRewards::getInstance();
    ASSERT_TRUE(cards->initCardRewards(CardRewards::kTablePath));
    LanguageText* texts = LanguageText::getInstance();
    const std::vector<TrapInfo>& towers = GameLib::getInstance()->getTraps();
    int dealt = 0;
    int never = 0;
    for (size_t index = 0; index < towers.size(); ++index) {
        const int page = static_cast<int>(index) / GuardTowerLayer::kTowersPerPage;
        while (shop->getPage() < page) {
            const int before = shop->getPage();
            ASSERT_NO_FATAL_FAILURE(tapNamed("next_page"));
            ASSERT_TRUE(runUntil([&] { return shop->getPage() != before; }, kFramesPerSecond));
            runFor(kFramesPerSecond);
        }
        const int id = towers[index].id;
        if (PlayerInfo::getInstance()->record().towerState[id] != GuardTowerLayer::kStateLocked) {
            continue;
        }
        SCOPED_TRACE(texts->getText(21620 + static_cast<unsigned>(index)));
        ASSERT_NO_FATAL_FAILURE(
            tapOn(shop->getCellPicture(static_cast<int>(index) % GuardTowerLayer::kTowersPerPage + 1)));
        const bool fromCards = cards->dealsTower(id);
        EXPECT_EQ(text("drag_hint"), texts->getText(fromCards ? GuardTowerLayer::kLockedHintText
                                                              : GuardTowerLayer::kNeverUnlockedHintText));
        dealt += fromCards ? 1 : 0;
        never += fromCards ? 0 : 1;
    }
    EXPECT_EQ(dealt, 4) << "the lottery deals four of the locked towers";
    EXPECT_EQ(never, 4) << "and nothing but a code unlocks four";
    for (unsigned hint : {GuardTowerLayer::kLockedHintText, GuardTowerLayer::kNeverUnlockedHintText}) {
        EXPECT_EQ(texts->getText(hint).find("campaign"), std::string::npos) << texts->getText(hint);
    }
}

TEST_F(ShopScreensContentTest, TheHeroShopNamesItsHeroesAndSaysWhatUnlocksALockedOne) {
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateHeroPay));
    HeroPayLayer* shop = HeroPayLayer::getLive();
    ASSERT_NE(shop, nullptr);
    const HeroInfo* first = GameLib::getInstance()->getHeroAt(0);
    ASSERT_NE(first, nullptr);

    // The hero the player owns: named, no price.
    EXPECT_EQ(text("hero_title"), first->heroName);
    EXPECT_FALSE(findNamed(runningScene(), "crystals_need")->isVisible());
    EXPECT_FALSE(findNamed(runningScene(), "unlock_tips")->isVisible());
    // A locked recommended hero: no badge, its price, and the level that unlocks it.
    EXPECT_FALSE(badged(shop->getCellPicture(kRangerCell)));
    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(kRangerCell)));
    EXPECT_EQ(text("hero_title"), GameLib::getInstance()->getHeroAt(kRangerCell - 1)->heroName);
    EXPECT_TRUE(findNamed(runningScene(), "crystals_need")->isVisible());
    EXPECT_TRUE(findNamed(runningScene(), "unlock_tips")->isVisible());
    EXPECT_NE(text("unlock_tips").find("1-2"), std::string::npos) << text("unlock_tips");

    // Past level 1-2 it is for sale, with its badge; bought, the badge and the price go.
    game->changeState(Game::kStateMap);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 4 * kFramesPerSecond));
    arrange()->progressGate = 1;
    setCrystals(200);
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateHeroPay));
    shop = HeroPayLayer::getLive();
    EXPECT_TRUE(badged(shop->getCellPicture(kRangerCell)));
    EXPECT_FALSE(badged(shop->getCellPicture(kFrostCell))) << "still locked";
    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(kFrostCell)));
    EXPECT_NE(text("unlock_tips").find("2-1"), std::string::npos) << text("unlock_tips");
    ASSERT_NO_FATAL_FAILURE(tapOn(shop->getCellPicture(kRangerCell)));
    EXPECT_FALSE(findNamed(runningScene(), "unlock_tips")->isVisible());
    ASSERT_NO_FATAL_FAILURE(tapNamed("unlock_button"));
    runFor(kFramesPerSecond);
    EXPECT_FALSE(badged(shop->getCellPicture(kRangerCell)));
    EXPECT_FALSE(findNamed(runningScene(), "crystals_need")->isVisible());
}

TEST_F(ShopScreensContentTest, TheUpgradeScreenSaysWhichLevelComesFirstAndDimsUnderItsResetQuestion) {
    ASSERT_NO_FATAL_FAILURE(enter(Game::kStateUpgrade));
    ASSERT_NO_FATAL_FAILURE(tapOn(findNamed(runningScene(), "warrior_level_3")));
    EXPECT_TRUE(findNamed(runningScene(), "button_waiting_for_upgrade")->isVisible());
    EXPECT_TRUE(findNamed(runningScene(), "upgrade_order_tips")->isVisible());
    EXPECT_NE(text("upgrade_order_tips").find('2'), std::string::npos) << text("upgrade_order_tips");
    ASSERT_NO_FATAL_FAILURE(tapOn(findNamed(runningScene(), "warrior_level_2")));
    EXPECT_FALSE(findNamed(runningScene(), "upgrade_order_tips")->isVisible());

    // The screen beside the question's board is darker while the question waits.
    const ge::GEPoint corner(700.0f, 300.0f);
    const int x = static_cast<int>(corner.x);
    const int y = static_cast<int>(kDesignHeight - corner.y);
    const std::vector<int> before = shot().at(x, y);
    ASSERT_NO_FATAL_FAILURE(tapNamed("button_reset"));
    runFor(2);
    ASSERT_NE(findNamed(runningScene(), "upgrade_accept_dlg"), nullptr);
    const std::vector<int> after = shot().at(x, y);
    EXPECT_LT(after[0] + after[1] + after[2], (before[0] + before[1] + before[2]) * 3 / 4)
        << before[0] << "," << before[1] << "," << before[2] << " -> " << after[0] << "," << after[1] << ","
        << after[2];
    ASSERT_NO_FATAL_FAILURE(tapNamed("upgrade_accept_no"));
    runFor(2);
    EXPECT_EQ(findNamed(runningScene(), "upgrade_accept_dlg"), nullptr);
}

} // namespace
