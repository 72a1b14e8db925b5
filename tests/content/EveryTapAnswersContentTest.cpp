// Every tap answers: on every screen and dialog, in both languages, each button on show is tapped once
// through SDL's event queue, as a player tries them, and something must answer within a second and a
// half: a screen, dialog, notice or menu appears or changes, a text or a mark on show changes, or a
// state the button names (the save record, the battle's pause) changes. After a tap that leaves the
// screen or opens something over it, the screen is reached again for the next button. Beside the sweep,
// the answers that used to be missing say what they should, and the pause panel reads as a panel:
// its captions on its buttons, its pictures drawn, a tap on a caption acting.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "app/TextFormat.h"
#include "battle/BattleHud.h"
#include "battle/ServiceEvents.h"
#include "battle/Purse.h"
#include "battle/SiteHelp.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "data/GameLib.h"
#include "dialogs/ArenaRegistDlg.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/DialogLayer.h"
#include "hud/ArcMenu.h"
#include "hud/Notice.h"
#include "hud/TrapButton.h"
#include "online/ScreenShot.h"
#include "scene/AchievementScene.h"
#include "scene/GameScene.h"
#include "scene/MapScene.h"
#include "scene/UpgradeScene.h"
#include "text/GEMenuItem.h"
#include "RecordArrangement.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;

using contenttest::kLanguages;
// How long a player waits for an answer.
constexpr int kAnswerFrames = 15;

// What the player sees and what the buttons name, as far as an answer can show in it.
struct Look {
    int state = -1;
    const void* scene = nullptr;
    std::multiset<std::string> texts;
    std::multiset<std::string> objects;
    // Each menu item on show with whether it is enabled and how many marks it carries.
    std::vector<std::pair<const void*, int>> items;
    const void* notice = nullptr;
    int dialogs = 0;
    std::string record;
    bool battlePaused = false;

    // Whether the screen itself stayed: the same scene, no dialog more, the same buttons.
    bool sameScreen(const Look& o) const {
        return state == o.state && scene == o.scene && dialogs == o.dialogs && items == o.items;
    }
    bool operator==(const Look& o) const {
        return sameScreen(o) && texts == o.texts && objects == o.objects && notice == o.notice && record == o.record &&
               battlePaused == o.battlePaused;
    }
};

// A text made only of digits and signs is a counter (gold, life, a clock) that runs by itself.
bool isCounter(const std::string& text) {
    return text.find_first_not_of("0123456789/-:.,%+x ") == std::string::npos;
}

// One button on show: its menu item or, for a cabinet tower, the tower button.
struct Button {
    ge::GENode* node = nullptr;
    ge::GEPoint centre;
    std::string caption;
};

class EveryTapAnswersContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }

    void speak(const std::string& language) {
        ge::GEDirector::sharedDirector()->resume();
        ASSERT_TRUE(game->setLanguage(language, true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    // Slot 1 in use, far enough that 1-1 and 1-2 are open and 1-3 is not, with the stone thrower in the
    // cabinet, and its record saved.
    void useSlot() {
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(1);
        player->reset();
        arrange(player)->progressGate = 0;
        arrange(player)->progressSubGate = 1;
        arrange(player)->towerState[1] = 1;
        arrange(player)->towerSlots[0] = 1;
        ASSERT_TRUE(testsupport::writeRecord(player));
    }
    void arrive(int state) {
        ASSERT_TRUE(runUntil([&] { return showing(state); }, 12 * kFramesPerSecond))
            << "state " << game->getCurrentState() << ", waiting for " << state;
        runFor(kFramesPerSecond);
    }
    // The screen of `state`, entered as its buttons elsewhere enter it.
    // The screen is built anew when it shows already (with whatever was opened over it): the credits
    // stand between.
    void enter(int state) {
        if (game->getCurrentState() == state) {
            const int between = state == Game::kStateCredits ? Game::kStateMain : Game::kStateCredits;
            game->changeState(between);
            ASSERT_TRUE(runUntil([&] { return showing(between); }, 12 * kFramesPerSecond));
        }
        game->changeState(state);
        arrive(state);
    }

    // Field layers where the battle itself moves: their changes answer no tap.
    bool isBattleWorld(ge::GENode* node) const {
        Battlefield* field = Battlefield::current();
        if (field == nullptr) {
            return false;
        }
        for (int layer : {Battlefield::kLayerGround, Battlefield::kLayerObjects, Battlefield::kLayerSky,
                          Battlefield::kLayerEffects}) {
            if (node == field->getLayer(layer)) {
                return true;
            }
        }
        return false;
    }
    template <class Visit> void walkShown(ge::GENode* node, const Visit& visit) {
        if (node == nullptr || !node->isVisible() || isBattleWorld(node)) {
            return;
        }
        visit(node);
        const ge::GEArray* children = node->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            walkShown(static_cast<ge::GENode*>(children->objectAtIndex(i)), visit);
        }
    }

    Look look() {
        Look seen;
        seen.state = game->getCurrentState();
        seen.scene = runningScene();
        walkShown(runningScene(), [&](ge::GENode* node) {
            std::string text;
            if (auto* ttf = dynamic_cast<ge::GELabelTTF*>(node)) {
                text = ttf->getString();
            } else if (auto* bm = dynamic_cast<ge::GELabelBMFont*>(node)) {
                text = bm->getString();
            } else if (auto* atlas = dynamic_cast<ge::GELabelAtlas*>(node)) {
                text = atlas->getString();
            }
            if (!text.empty() && !isCounter(text)) {
                seen.texts.insert(text);
            }
            if (GK::Object* object = GK::Object::fromNode(node)) {
                seen.objects.insert(object->getName());
            }
            if (auto* item = dynamic_cast<ge::GEMenuItem*>(node)) {
                seen.items.emplace_back(item, (item->isEnabled() ? 1 : 0) + 2 * int(item->getChildrenCount()));
            }
            if (dynamic_cast<CM::DialogLayer*>(node) != nullptr) {
                ++seen.dialogs;
            }
        });
        seen.notice = runningScene() != nullptr ? runningScene()->getChildByTag(Notice::kTag) : nullptr;
        const PlayerRecord& record = PlayerInfo::getInstance()->record();
        seen.record.assign(reinterpret_cast<const char*>(&record), sizeof(record));
        seen.battlePaused = Battlefield::current() != nullptr && Battlefield::current()->getMissionEnd().isPaused();
        return seen;
    }

    // The buttons on show, in the tree's order; the cabinet's towers after them. The exit button is
    // left out: its answer is the end of the process.
    // A modal dialog takes every touch: while one is open, its own buttons are the ones on show.
    std::vector<Button> shownButtons(const std::vector<std::string>& chosen = {}) {
        std::vector<Button> buttons;
        std::set<const ge::GENode*> left;
        for (const std::string& name : chosen) {
            auto* widget = dynamic_cast<GK::UIWidget*>(findNamed(runningScene(), name));
            left.insert(widget != nullptr ? widget->getMenuItem() : nullptr);
        }
        auto* exitWidget = dynamic_cast<GK::UIWidget*>(findNamed(runningScene(), "btn_exit"));
        left.insert(exitWidget != nullptr ? exitWidget->getMenuItem() : nullptr);
        ge::GENode* root = runningScene();
        walkShown(runningScene(), [&](ge::GENode* node) {
            if (dynamic_cast<CM::DialogLayer*>(node) != nullptr) {
                root = node;
            }
        });
        if (root == runningScene() && within) {
            root = within();
        }
        walkShown(root, [&](ge::GENode* node) {
            auto* item = dynamic_cast<ge::GEMenuItem*>(node);
            if (item != nullptr && left.count(item) == 0) {
                Button button;
                button.node = item;
                button.centre = worldCentre(item);
                const std::vector<std::pair<ge::GENode*, std::string>> labels = labelsUnder(item);
                button.caption = labels.empty() ? std::string() : labels.front().second;
                buttons.push_back(button);
            }
        });
        if (Battlefield* field = root == runningScene() ? Battlefield::current() : nullptr) {
            for (TrapButton* tower : field->getHeadsUp().getTrapButtons()) {
                bool shown = true;
                for (ge::GENode* node = tower; node != nullptr; node = node->getParent()) {
                    shown = shown && node->isVisible();
                }
                if (shown) {
                    buttons.push_back(
                        {tower, tower->getParent()->convertToWorldSpace(tower->getPosition()), tower->getTowerName()});
                }
            }
        }
        return buttons;
    }
    static std::string describe(const Button& button) {
        std::ostringstream out;
        out << "the button at (" << button.centre.x << ", " << button.centre.y << ") \"" << button.caption << "\"";
        return out.str();
    }

    // Each button that `reach` brings on show is tapped once and must be answered; `reach` runs again
    // whenever a tap took the screen away or put something over it. `chosen` names the buttons that
    // show a choice already made (the lit difficulty), whose tap asks for what already holds.
    void sweep(
        const std::string& screen, const std::function<void()>& reach,
        const std::function<std::vector<std::string>()>& chosen = [] { return std::vector<std::string>(); }) {
        SCOPED_TRACE(screen);
        ASSERT_NO_FATAL_FAILURE(reach());
        const std::vector<Button> first = shownButtons(chosen());
        EXPECT_FALSE(first.empty()) << screen << " shows buttons";
        bool fresh = true;
        for (const Button& wanted : first) {
            if (!fresh) {
                ASSERT_NO_FATAL_FAILURE(reach());
            }
            const std::vector<Button> buttons = shownButtons(chosen());
            const Button* button = nullptr;
            for (const Button& candidate : buttons) {
                if (std::abs(candidate.centre.x - wanted.centre.x) < 2.0f &&
                    std::abs(candidate.centre.y - wanted.centre.y) < 2.0f && candidate.caption == wanted.caption) {
                    button = &candidate;
                }
            }
            if (button == nullptr) {
                ADD_FAILURE() << screen << ": " << describe(wanted)
                              << " is not on show when the screen is reached again";
                fresh = false;
                continue;
            }
            const Look before = look();
            tap(button->centre);
            runFor(kAnswerFrames);
            const Look after = look();
            EXPECT_FALSE(after == before) << screen << ": nothing answers " << describe(wanted)
                                          << " (texts on show: " << testing::PrintToString(after.texts) << ")";
            fresh = after.sameScreen(before);
            ++tapped;
        }
    }

    // The battle of level 1-2 from the map's selection, its opening dialog (the lesson's, after a breath of
    // three seconds) read and closed.
    void reachBattle() {
        // A pause panel holds the director still: the way out of it runs it again.
        ge::GEDirector::sharedDirector()->resume();
        GameLib* lib = GameLib::getInstance();
        lib->setCurrentGate(0);
        lib->currentSubGate = 1;
        lib->difficulty = 1;
        NextLevelInfo::instance().levelPath = lib->getCurrentLevelFile();
        game->changeState(Game::kStateLoading);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle) && Battlefield::current() != nullptr; },
                             20 * kFramesPerSecond));
        Battlefield* field = Battlefield::current();
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0; },
                             5 * kFramesPerSecond))
            << "the opening dialog shows";
        runFor(kFramesPerSecond);
        for (int i = 0; i < 4 && field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0; ++i) {
            tap(400, 240);
            runFor(kFramesPerSecond / 2);
        }
        runFor(kFramesPerSecond);
        ASSERT_FALSE(field->getMissionEnd().isPaused()) << "the opening dialog is closed";
    }
    // The first free build site's menu opened with a tap on the site.
    void openSiteMenu() {
        ASSERT_NO_FATAL_FAILURE(reachBattle());
        for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
            if (site->isFree() && site->getLayoutType() != 3) {
                tap(site->getPositionX(), site->getPositionY());
                runFor(kFramesPerSecond / 2);
                return;
            }
        }
        FAIL() << "1-2 has a free build site";
    }
    void openHelpMenu() {
        ASSERT_NO_FATAL_FAILURE(openSiteMenu());
        ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
        ASSERT_NE(menu, nullptr);
        auto* help = dynamic_cast<GK::UIWidget*>(menu->findButton("help"));
        ASSERT_TRUE(help != nullptr && help->getMenuItem() != nullptr);
        tap(worldCentre(help->getMenuItem()));
        runFor(kFramesPerSecond / 2);
    }
    // The site menu's help sub-menu, as the site menu keeps it.
    static ArcMenu* helpMenu() {
        ArcMenu* site = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
        if (site == nullptr || site->getSubMenuIds().empty()) {
            return nullptr;
        }
        return dynamic_cast<ArcMenu*>(GK::Object::getObjectById(site->getSubMenuIds().front()));
    }
    void openPause() {
        ASSERT_NO_FATAL_FAILURE(reachBattle());
        ASSERT_NE(openPausePanel(Battlefield::current()), nullptr);
    }

    int tapped = 0;
    // Where the buttons of the screen under test stand, when not the whole screen (a menu's own).
    std::function<ge::GENode*()> within;
};

TEST_F(EveryTapAnswersContentTest, EveryButtonOfTheScreensAroundTheBattlesAnswersInBothLanguages) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(speak(language));
        sweep("main menu", [&] { enter(Game::kStateMain); });
        sweep("credits", [&] { enter(Game::kStateCredits); });
        sweep("save slots", [&] { enter(Game::kStateLogin); });
        ASSERT_NO_FATAL_FAILURE(useSlot());
        sweep("map", [&] { enter(Game::kStateMap); });
        sweep(
            "gate dialog",
            [&] {
                enter(Game::kStateMap);
                ASSERT_NE(MapLayer::getLive(), nullptr);
                // The dialog opens on 1-2, normal, as the first time.
                GameLib::getInstance()->currentSubGate = 1;
                GameLib::getInstance()->difficulty = 1;
                MapLayer::getLive()->showGateSelect(0);
                runFor(kFramesPerSecond);
            },
            [] {
                // The chosen level and the chosen difficulty.
                const GameLib* lib = GameLib::getInstance();
                const char* const difficulties[] = {"gate_easy", "gate_normal", "gate_hard"};
                return std::vector<std::string>{"map_entry_" + std::to_string(lib->currentSubGate + 1),
                                                difficulties[lib->difficulty]};
            });
        sweep("hero shop", [&] { enter(Game::kStateHeroPay); });
        sweep("upgrades", [&] { enter(Game::kStateUpgrade); });
        sweep("tower shop", [&] { enter(Game::kStateGuardTower); });
        sweep("choice of book", [&] { enter(Game::kStateSelectGallery); });
        sweep("gallery", [&] { enter(Game::kStateGallery); });
        sweep(
            "achievements", [&] { enter(Game::kStateAchievement); },
            [] {
                // The category on show and its level on show.
                const std::vector<AchievementLayer*> layers =
                    collect<AchievementLayer>(ge::GEDirector::sharedDirector()->getRunningScene());
                const AchievementLayer* layer = layers.empty() ? nullptr : layers.front();
                if (layer == nullptr) {
                    return std::vector<std::string>();
                }
                const std::string category = std::to_string(layer->getCurrentCategory());
                return std::vector<std::string>{category, "b" + std::to_string(layer->getOpeningPosition(category))};
            });
        sweep("crystal store", [&] { enter(Game::kStateStore); });
        sweep("card lottery", [&] {
            enter(Game::kStateCard);
            // No service server here: the screen's date request fails and says so; a tap beside the
            // notice closes it.
            runUntil([&] { return !collect<CommonTMDDlg>(runningScene()).empty(); }, 4 * kFramesPerSecond);
            runFor(kFramesPerSecond);
            tap(20, 240);
            ASSERT_TRUE(runUntil([&] { return collect<CommonTMDDlg>(runningScene()).empty(); }, kFramesPerSecond));
        });
    }
    EXPECT_GT(tapped, 100);
}

TEST_F(EveryTapAnswersContentTest, EveryButtonOfTheBattleItsMenusAndItsPanelsAnswersInBothLanguages) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(speak(language));
        ASSERT_NO_FATAL_FAILURE(useSlot());
        sweep("battle", [&] { reachBattle(); });
        within = [] { return static_cast<ge::GENode*>(ArcMenu::getMenu("ui/arcmenu/build_site.gk")); };
        sweep("build site menu", [&] { openSiteMenu(); });
        within = [] { return static_cast<ge::GENode*>(helpMenu()); };
        sweep("build site help", [&] { openHelpMenu(); });
        within = nullptr;
        sweep("pause panel", [&] { openPause(); });
    }
    EXPECT_GT(tapped, 40);
}

// The taps that used to pass unanswered say what the player needs to know, from the game's own tables.
TEST_F(EveryTapAnswersContentTest, TheTapsThatSaidNothingSayWhatTheyMean) {
    LanguageText* texts = LanguageText::getInstance();
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(speak(language));
        ASSERT_NO_FATAL_FAILURE(useSlot());

        // The gate dialog's third circle: locked until 1-2 is won.
        enter(Game::kStateMap);
        GameLib::getInstance()->currentSubGate = 1;
        MapLayer::getLive()->showGateSelect(0);
        runFor(kFramesPerSecond);
        tapNamed("map_entry_3");
        runFor(2);
        ge::GENode* notice = runningScene()->getChildByTag(Notice::kTag);
        ASSERT_NE(notice, nullptr) << "the locked level answers";
        EXPECT_EQ(shownText(notice), formatText(MapLayer::kSubGateLockedText, {"1-3", "1-2"}));
        EXPECT_EQ(GameLib::getInstance()->currentSubGate, 1) << "a locked level is not chosen";

        // Upgrades: warriors' level 3 before level 2, then level 2 twice.
        enter(Game::kStateUpgrade);
        const std::string warriors = texts->getText(10762);
        tapNamed("warrior_3");
        runFor(2);
        tapNamed("button_waiting_for_upgrade");
        runFor(2);
        notice = runningScene()->getChildByTag(Notice::kTag);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(shownText(notice), formatText(UpgradeLayer::kLockedText, {warriors, 3, 2}));
        testsupport::arrange()->crystals += 100;
        tapNamed("warrior_2");
        runFor(2);
        tapNamed("button_upgrade");
        runFor(kFramesPerSecond);
        EXPECT_EQ(PlayerInfo::getInstance()->record().warriorLevel, 2);
        tapNamed("button_already_upgrade");
        runFor(2);
        notice = runningScene()->getChildByTag(Notice::kTag);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(shownText(notice), formatText(UpgradeLayer::kOwnedText, {warriors, 2}));

        // The battle: the help pages list what the site's buildings train and pay.
        ASSERT_NO_FATAL_FAILURE(openHelpMenu());
        ArcMenu* help = helpMenu();
        ASSERT_NE(help, nullptr);
        const struct {
            const char* button;
            unsigned title;
            std::vector<std::string> lines;
        } pages[] = {
            {"help_units",
             SiteHelp::kUnitsTitleText,
             {formatText(SiteHelp::kUnitsLineText, {texts->getText(21200), texts->getText(21936), 9, 2}),
              formatText(SiteHelp::kUnitsLineText, {texts->getText(21203), texts->getText(21939), 12, 2})}},
            {"help_income",
             SiteHelp::kIncomeTitleText,
             {formatText(SiteHelp::kGoldLineText, {texts->getText(21204), 12, 5}),
              formatText(SiteHelp::kRedStoneLineText, {texts->getText(21205), 2, 8}),
              formatText(SiteHelp::kGoldLineText, {texts->getText(SiteHelp::kKeepText), 5, 3})}},
        };
        for (const auto& page : pages) {
            SCOPED_TRACE(page.button);
            auto* button = dynamic_cast<GK::UIWidget*>(help->findButton(page.button));
            ASSERT_TRUE(button != nullptr && button->getMenuItem() != nullptr);
            tap(worldCentre(button->getMenuItem()));
            runFor(kFramesPerSecond);
            const std::string shown = shownText(findNamed(runningScene(), "ID_INFORMATION"));
            for (const std::string& line : page.lines) {
                EXPECT_NE(shown.find(line), std::string::npos) << line << "\nin\n" << shown;
            }
            EXPECT_EQ(shownText(findNamed(runningScene(), "help_title")), texts->getText(page.title));
            EXPECT_TRUE(Battlefield::current()->getMissionEnd().isPaused()) << "the battle waits";
            EXPECT_TRUE(screenlayout::readable(findNamed(runningScene(), "site_help_page")));
            tapNamed("ID_CLOSE");
            runFor(kFramesPerSecond / 2);
            EXPECT_EQ(findNamed(runningScene(), "site_help_page"), nullptr);
            EXPECT_FALSE(Battlefield::current()->getMissionEnd().isPaused()) << "the battle plays on";
        }

        // The cabinet's tower while the red stone is short: the notice says what it needs.
        Battlefield* field = Battlefield::current();
        ASSERT_FALSE(field->getHeadsUp().getTrapButtons().empty());
        TrapButton* tower = field->getHeadsUp().getTrapButtons()[0];
        field->spendRedStone(field->getPurse().getRedStone());
        runFor(2);
        tap(tower->getParent()->convertToWorldSpace(tower->getPosition()));
        runFor(2);
        notice = runningScene()->getChildByTag(Notice::kTag);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(shownText(notice), formatText(TrapButton::kShortOfRedStoneText,
                                                {GameLib::getInstance()->findTrap(1)->name, tower->getCost()}));
        // With the stone, a tap that does not drag says how a tower is placed.
        field->addRedStone(100);
        runFor(Notice::kShownSeconds * kFramesPerSecond + kFramesPerSecond);
        tap(tower->getParent()->convertToWorldSpace(tower->getPosition()));
        runFor(2);
        notice = runningScene()->getChildByTag(Notice::kTag);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(shownText(notice),
                  formatText(GameLayer::kDragTowerText, {GameLib::getInstance()->findTrap(1)->name}));

        // The camera button (on show after a share's screenshot) saves the picture and says so.
        field->setShareButtonsVisible(true);
        runFor(2);
        ScreenShot* screenshot = ScreenShot::getInstance();
        std::remove(screenshot->getScreenshotPath().c_str());
        tapNamed("btn_screenshot");
        runFor(kFramesPerSecond / 2);
        EXPECT_TRUE(screenshot->exists());
        const std::vector<CommonTMDDlg*> boxes = collect<CommonTMDDlg>(runningScene());
        ASSERT_FALSE(boxes.empty()) << "the camera button answers";
        EXPECT_EQ(boxes.back()->getInformation(), texts->getText(ServiceEvents::kScreenshotSavedText));
        EXPECT_TRUE(findNamed(runningScene(), "btn_screenshot")->isVisible()) << "the button comes back";
    }
}

// Every place the map's ground draws answers a tap on its name's plate and on its picture, in both
// languages: an opened level opens the gate dialog on it, a level not yet opened names the win that
// opens it, the keep says what it is and the arena's field leads to the arena.
TEST_F(EveryTapAnswersContentTest, EveryPlaceTheMapDrawsAnswersATapInBothLanguages) {
    const GameLib* lib = GameLib::getInstance();
    const auto name = [lib](int gate, int subGate) { return lib->getSubGate(gate, subGate)->name; };
    const auto opens = [&](int gate, int subGate, int openingGate, int openingSubGate) {
        return formatText(MapLayer::kPlaceOpensText, {name(gate, subGate), name(openingGate, openingSubGate)});
    };
    enum Answer { kDialog, kNotice, kArena };
    struct Case {
        const char* place;
        ge::GEPoint picture; // a point of its picture off the plate, design space
        Answer answer;
        int subGate;        // kDialog: the level chosen
        std::string notice; // kNotice: what it says
    };
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(speak(language));
        ASSERT_NO_FATAL_FAILURE(useSlot());
        // 1-1 and 1-2 are open, 1-3 (Ashen Ford) and everything after it are not.
        const Case cases[] = {
            {"map_place_muddy_road", {250, 110}, kDialog, 0, ""},
            {"map_place_broken_bridge", {300, 150}, kDialog, 1, ""},
            {"map_place_ashen_ford", {270, 230}, kNotice, 0, opens(0, 2, 0, 1)},
            {"map_place_ember_vale", {460, 320}, kNotice, 0, opens(1, 0, 0, 2)},
            {"map_place_quarry_depths", {732, 180}, kNotice, 0, opens(70, 0, 0, 2)},
            {"map_place_keep", {84, 230}, kNotice, 0, LanguageText::getInstance()->getText(MapLayer::kKeepText)},
            {"map_place_endless_field", {200, 330}, kArena, 0, ""},
        };
        for (const Case& c : cases) {
            for (bool onPicture : {false, true}) {
                SCOPED_TRACE(std::string(c.place) + (onPicture ? " picture" : " plate"));
                enter(Game::kStateMap);
                GK::Object* plate = findNamed(runningScene(), c.place);
                ASSERT_TRUE(plate != nullptr && contenttest::shownOnScreen(plate));
                tap(onPicture ? c.picture : worldCentre(plate));
                runFor(kAnswerFrames);
                MapLayer* map = MapLayer::getLive();
                ASSERT_NE(map, nullptr);
                ge::GENode* notice = runningScene()->getChildByTag(Notice::kTag);
                switch (c.answer) {
                case kDialog:
                    ASSERT_NE(map->getGateDialog(), nullptr) << "the gate dialog opens on the level";
                    EXPECT_EQ(lib->currentGate, 0);
                    EXPECT_EQ(lib->currentSubGate, c.subGate);
                    EXPECT_EQ(notice, nullptr);
                    runFor(kFramesPerSecond);
                    tapNamed("gate_close");
                    runFor(kFramesPerSecond);
                    EXPECT_EQ(map->getGateDialog(), nullptr);
                    break;
                case kNotice:
                    ASSERT_NE(notice, nullptr) << "the place answers";
                    EXPECT_EQ(shownText(notice), c.notice);
                    EXPECT_EQ(map->getGateDialog(), nullptr) << "a place not opened opens nothing";
                    break;
                case kArena:
                    EXPECT_FALSE(collect<ArenaRegistDlg>(runningScene()).empty())
                        << "without an arena account the arena asks for one";
                    break;
                }
            }
        }
    }
}

// The pause panel reads as a panel in both languages: each caption on its own button, the buttons'
// pictures drawn over the board, and a tap on the word "Resume" resumes.
TEST_F(EveryTapAnswersContentTest, ThePausePanelShowsItsButtonsWithTheirCaptionsAndATapOnACaptionActs) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(speak(language));
        ASSERT_NO_FATAL_FAILURE(useSlot());
        ASSERT_NO_FATAL_FAILURE(openPause());
        GK::Object* panel = findNamed(runningScene(), "pause_panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(screenlayout::readable(panel));
        EXPECT_EQ(shownText(findNamed(panel, "pause_title")), LanguageText::getInstance()->getText(21930));
        auto* caption = dynamic_cast<GK::UILabelTTF*>(findNamed(panel, "resume_text"));
        ASSERT_TRUE(caption != nullptr && caption->getCoreLabel() != nullptr);
        tap(worldCentre(caption->getCoreLabel()));
        runFor(kFramesPerSecond);
        EXPECT_FALSE(Battlefield::current()->getMissionEnd().isPaused()) << "the caption's tap resumed";
        EXPECT_EQ(findNamed(runningScene(), "pause_panel"), nullptr);
    }
}

} // namespace
