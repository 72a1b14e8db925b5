// The battle screen read as a player reads it, in English and in Chinese, on the real game over the
// built data folder: at the start (heads-up display, hero panel, skill buttons, the start tip), with a
// warning tip up, on the victory panel and in the gate dialog on the map, every text shown lies inside
// the 800 x 480 design area and over no other text, every text is at least 10 points high and keeps,
// with every button, 4 points off the screen's edge, the start tip keeps off the panels along the
// bottom, and the Chinese screens show no text of the English language file.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "UILabel.h"
#include "UIWidget.h"
#include "battle/BattleHud.h"
#include "battle/FieldIndex.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/GameTips.h"
#include "dialogs/CommonDialog.h"
#include "scene/GameScene.h"
#include "scene/MapScene.h"
#include "text/GEMenuItem.h"
#include "RecordArrangement.h"

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

using testsupport::arrange;

namespace battlelayout {

using namespace gamerun;

struct Text {
    std::string text;
    Rect rect;
};
std::ostream& operator<<(std::ostream& out, const Text& t) {
    return out << "\"" << t.text << "\" " << t.rect;
}

// Every text on show under `root` that draws something: its words and its box on the screen.
std::vector<Text> textsShown(ge::GENode* root) {
    std::vector<Text> texts;
    for (const auto& [node, text] : labelsUnder(root)) {
        const Rect rect = worldRect(node);
        if (contenttest::shownOnScreen(node) && text.find_first_not_of(" \t\n") != std::string::npos &&
            rect.right > rect.left) {
            texts.push_back({text, rect});
        }
    }
    return texts;
}

// The layout check's rules of size and place over the whole battle screen: every text at least 10
// points high, no text or button within 4 points of the screen's edge. (The other rules read the
// battle's own way: the clouds drift in from beyond the screen, and the top strip is no panel of the
// texts and buttons under it.)
::testing::AssertionResult sizedAndOffTheEdge(ge::GENode* root) {
    std::vector<screenlayout::Finding> findings;
    for (const screenlayout::Finding& finding : screenlayout::check(root)) {
        if (finding.kind == screenlayout::Finding::Kind::TooSmall ||
            finding.kind == screenlayout::Finding::Kind::AtEdge) {
            findings.push_back(finding);
        }
    }
    if (findings.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << screenlayout::report(findings);
}

class BattleLayoutContentTest : public GameRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_TRUE(game->setLanguage(GetParam(), true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }

    // What the screen (or `root` on it) shows now breaks none of the rules; `what` names the moment.
    void expectReadable(const std::string& what, ge::GENode* root = nullptr) {
        const std::vector<Text> texts = textsShown(root != nullptr ? root : runningScene());
        EXPECT_FALSE(texts.empty()) << what;
        for (const Text& text : texts) {
            EXPECT_TRUE(text.rect.left >= -0.5f && text.rect.bottom >= -0.5f && text.rect.right <= 800.5f &&
                        text.rect.top <= 480.5f)
                << what << ": outside the design area: " << text;
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(texts[i].rect.overlaps(texts[j].rect, 1.0f))
                    << what << ": " << texts[i] << " lies over " << texts[j];
            }
        }
        if (std::string(GetParam()) != "Chinese") {
            return;
        }
        static const std::regex word("[A-Za-z]{2,}");
        for (const Text& text : texts) {
            if (!std::regex_search(text.text, word)) {
                continue;
            }
            for (const auto& [id, english] : englishTexts) {
                EXPECT_NE(text.text, english) << what << ": English text @" << id << " shown: " << text;
            }
        }
    }

    const std::map<unsigned, std::string> englishTexts = contenttest::languageTextsById("English");
};

TEST_P(BattleLayoutContentTest, TheBattleItsTipsAndTheVictoryPanelRead) {
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    runFor(3);
    expectReadable("the start");
    EXPECT_TRUE(sizedAndOffTheEdge(runningScene())) << "the start";

    // The start tip keeps off the hero panel, the skill buttons and the tower cabinet at the bottom.
    auto* layer = dynamic_cast<GameLayer*>(field->getParent());
    ASSERT_NE(layer, nullptr);
    GK::Object* overlay = layer->getBeginOverlay();
    ASSERT_NE(overlay, nullptr);
    GK::Object* board = findNamed(overlay, "begin_board");
    ASSERT_NE(board, nullptr);
    const Rect tip = worldRect(board->getChildren() != nullptr && board->getChildren()->count() > 0
                                   ? static_cast<ge::GENode*>(board->getChildren()->objectAtIndex(0))
                                   : board);
    for (const char* panel : {"hero_bar", "skill", "cabinet"}) {
        GK::Object* object = findNamed(runningScene(), panel);
        if (object == nullptr || !contenttest::shownOnScreen(object)) {
            continue;
        }
        for (ge::GESprite* sprite : collect<ge::GESprite>(object)) {
            if (contenttest::shownOnScreen(sprite) && sprite->getContentSize().width > 0) {
                EXPECT_FALSE(tip.overlaps(worldRect(sprite), 1.0f))
                    << "the start tip " << tip << " lies over " << panel << " " << worldRect(sprite);
            }
        }
    }

    // The opening dialog, then past it: the field, the lesson and the warnings.
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    runFor(kFramesPerSecond);
    expectReadable("the opening dialog");
    tap(400, 240);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2 * kFramesPerSecond));
    runFor(3 * kFramesPerSecond);
    expectReadable("the battle under way");
    EXPECT_TRUE(sizedAndOffTheEdge(runningScene())) << "the battle under way";
    for (int kind : {GameTips::kBuildAttacked, GameTips::kProtectedAttacked}) {
        GameTips::request(kind);
        runFor(3);
        expectReadable("a warning tip up (" + std::to_string(kind) + ")");
        runFor(5 * kFramesPerSecond);
    }

    field->missionCompleted();
    GK::Object* panel = field->getMissionEnd().getCompletionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runUntil([&] { return contenttest::shownOnScreen(panel); }, 5 * kFramesPerSecond));
    runFor(3 * kFramesPerSecond);
    expectReadable("the victory panel");
    // The whole check over the panel: its captions on their buttons, its texts on its board.
    EXPECT_TRUE(screenlayout::readable(panel));
    EXPECT_EQ(shownText(findNamed(panel, MissionEnd::kCompletionRewardLabel)),
              "+" + std::to_string(field->getMissionEnd().getCompletionReward()))
        << "the panel shows the crystals earned";
}

// The warning tips drop in under the level's caption at the top right and keep clear of it all the way,
// on the quarry, whose caption ("Hidden Quarry") reaches furthest to the left.
TEST_P(BattleLayoutContentTest, TheWarningTipsKeepOffTheLevelCaption) {
    Battlefield* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(playNewGame(field, selecting(70, 0)));
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    const std::vector<Text> captions = textsShown(findNamed(hud, "GateTitle"));
    ASSERT_EQ(captions.size(), 1u);
    const Rect caption = captions.front().rect;
    GameTips* tips = nullptr;
    for (ge::GENode* node : collect<ge::GENode>(hud)) {
        tips = tips != nullptr ? tips : dynamic_cast<GameTips*>(node);
    }
    ASSERT_NE(tips, nullptr);
    for (int kind : {GameTips::kBuildAttacked, GameTips::kProtectedAttacked}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(runUntil([&] { return GameTips::request(kind); }, 20 * kFramesPerSecond));
        ASSERT_TRUE(runUntil([&] { return tips->getChildrenCount() > 0; }, 2 * kFramesPerSecond));
        const std::string board =
            std::string(kind == GameTips::kBuildAttacked ? "build" : "protected") + "_be_attacked_board";
        int frames = 0;
        while (tips->getChildrenCount() > 0 && frames < 5 * kFramesPerSecond) {
            GK::Object* shown = findNamed(tips, board);
            ASSERT_NE(shown, nullptr);
            const std::vector<ge::GESprite*> pictures = collect<ge::GESprite>(shown);
            ASSERT_FALSE(pictures.empty());
            const Rect drawn = worldRect(pictures.front());
            EXPECT_FALSE(drawn.overlaps(caption, 0.0f))
                << "frame " << frames << ": the tip's board " << drawn << " over the caption " << caption;
            runFor(1);
            ++frames;
        }
        EXPECT_GT(frames, kFramesPerSecond) << "the tip stood a while";
    }
}

// A gold mine's income rises above it as a number; with the mine's own menu open around it the number
// never passes under the menu's prices and captions, and once the menu closes the income shows again.
TEST_P(BattleLayoutContentTest, AGoldMinesIncomeKeepsFromUnderItsOpenMenu) {
    Battlefield* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(playNewGame(field, selecting(0, 2)));
    runFor(kFramesPerSecond);
    // The north site's menu, its gold mine marked by the first tap and built by the second.
    BuildBase* site = field->findBuildBaseAt(330.0f, 340.0f);
    ASSERT_NE(site, nullptr);
    const int siteId = site->getId();
    tap(site->getPositionX(), site->getPositionY());
    ArcMenu* siteMenu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
    ASSERT_NE(siteMenu, nullptr);
    GK::UIWidget* goldButton = siteMenu->findButton("build_gold");
    ASSERT_NE(goldButton, nullptr);
    const ge::GEPoint gold = worldCentre(goldButton->getMenuItem());
    runFor(kFramesPerSecond / 2);
    tap(gold);
    runFor(kFramesPerSecond / 4);
    tap(gold);
    Build* mine = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            for (GameObj* object : field->getFieldIndex().getObjects()) {
                auto* building = dynamic_cast<Build*>(object);
                mine = building != nullptr && building->getSiteId() == siteId ? building : mine;
            }
            return mine != nullptr;
        },
        15 * kFramesPerSecond));
    ASSERT_EQ(mine->getBuildType(), "build_gold");

    // The income numbers shown now, each with its box.
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    const auto incomeShown = [&] {
        std::vector<Text> shown;
        for (GK::Object* object : collect<GK::Object>(hud)) {
            if (object->getName() == "money_generate" && contenttest::shownOnScreen(object)) {
                for (const Text& text : textsShown(object)) {
                    shown.push_back(text);
                }
            }
        }
        return shown;
    };
    runFor(kFramesPerSecond);
    tap(mine->getPositionX(), mine->getPositionY());
    ArcMenu* mineMenu = ArcMenu::getMenu("ui/arcmenu/gold_mine.gk");
    ASSERT_NE(mineMenu, nullptr);
    ASSERT_TRUE(mineMenu->isVisible());
    const int moneyBefore = field->getPurse().getMoney();
    for (int frame = 0; frame < 6 * kFramesPerSecond; ++frame) {
        runFor(1);
        ASSERT_TRUE(mineMenu->isVisible()) << "frame " << frame;
        for (const Text& income : incomeShown()) {
            for (const Text& caption : textsShown(mineMenu)) {
                EXPECT_FALSE(income.rect.overlaps(caption.rect, 0.0f))
                    << "frame " << frame << ": the income " << income << " under the menu's " << caption;
            }
        }
    }
    EXPECT_GE(field->getPurse().getMoney(), moneyBefore + 12) << "the mine paid while its menu was open";

    // Closed, the menu lets the next income show.
    tap(400, 120);
    ASSERT_FALSE(BuildMenuState::instance().isMenuOpen());
    EXPECT_TRUE(runUntil([&] { return !incomeShown().empty(); }, 6 * kFramesPerSecond));
}

// An armed crystal conversion shows its panel under its button, clear of the level's caption beside
// the wave bar, on the quarry, whose caption ("Hidden Quarry") reaches furthest to the left.
TEST_P(BattleLayoutContentTest, TheConversionPanelsKeepOffTheLevelCaption) {
    Battlefield* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(playNewGame(field, selecting(70, 0)));
    runFor(kFramesPerSecond);
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    const std::vector<Text> captions = textsShown(findNamed(hud, "GateTitle"));
    ASSERT_EQ(captions.size(), 1u);
    const Rect caption = captions.front().rect;
    const BattleHud::Widgets& widgets = field->getHeadsUp().getWidgets();
    const struct Case {
        GK::Object* button;
        const char* panel;
        const char* board;
    } cases[] = {
        {widgets.moneyConvertButton, "crystals_convert_money", "convert_money_board"},
        {widgets.redStoneConvertButton, "crystals_convert_redstone", "convert_redstone_board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        auto* button = dynamic_cast<GK::UIWidget*>(c.button);
        ASSERT_NE(button, nullptr);
        tap(worldCentre(button->getMenuItem()));
        runFor(kFramesPerSecond / 2);
        GK::Object* panel = findNamed(hud, c.panel);
        auto* board = dynamic_cast<GK::UIWidget*>(findNamed(hud, c.board));
        ASSERT_NE(panel, nullptr) << "the first tap arms the conversion";
        ASSERT_NE(board, nullptr);
        EXPECT_FALSE(worldRect(board->getMenuItem()).overlaps(caption, 0.0f))
            << "the board " << worldRect(board->getMenuItem()) << " over the caption " << caption;
        const std::vector<Text> texts = textsShown(panel);
        EXPECT_FALSE(texts.empty());
        for (const Text& text : texts) {
            EXPECT_FALSE(text.rect.overlaps(caption, 0.0f)) << text << " over the caption " << caption;
        }
    }
}

TEST_P(BattleLayoutContentTest, TheGateDialogReadsAndMarksTheChosenDifficulty) {
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(
        runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 10 * kFramesPerSecond));
    // Gate 1 is won, so that the second gate opens with its three difficulties.
    PlayerInfo* player = PlayerInfo::getInstance();
    arrange(player)->progressGate = 1;
    arrange(player)->progressSubGate = 0;
    GameLib::getInstance()->setStars(0, 0, 1, 4);
    game->changeState(Game::kStateMap);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
    MapLayer* map = MapLayer::getLive();
    ASSERT_NE(map, nullptr);
    for (int gate : {0, 1}) {
        SCOPED_TRACE(gate);
        map->showGateSelect(gate);
        runFor(kFramesPerSecond);
        ASSERT_NE(map->getGateDialog(), nullptr);
        // The dialog's own texts: the map's buttons under it are the map screen's.
        expectReadable("the gate dialog of gate " + std::to_string(gate + 1), map->getGateDialog());
        // The chosen difficulty shows as chosen: its item is off, the others on.
        const int chosen = GameLib::getInstance()->difficulty;
        const char* buttons[] = {"gate_easy", "gate_normal", "gate_hard"};
        for (int d = 0; d < 3; ++d) {
            auto* button =
                dynamic_cast<GK::UIWidget*>(map->getGateDialog()->getContent()->findObjectByName(buttons[d], 1));
            ASSERT_NE(button, nullptr);
            if (contenttest::shownOnScreen(button)) {
                EXPECT_EQ(button->getMenuItem()->isEnabled(), d != chosen) << buttons[d];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BattleLayoutContentTest, ::testing::Values("English", "Chinese"));

TEST_P(BattleLayoutContentTest, TheDefeatPanelsCaptionsStandOnTheirButtons) {
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    // Past the opening dialog, which pauses the battle and with it the panel's delay.
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    runFor(kFramesPerSecond);
    closeShownDialog();
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2 * kFramesPerSecond));
    field->missionFailed();
    GK::Object* panel = field->getMissionEnd().getFailurePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runUntil([&] { return contenttest::shownOnScreen(panel); }, 5 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    EXPECT_TRUE(screenlayout::readable(panel));
}

} // namespace battlelayout
