// Level 1-2's lesson as a new player who reads first meets it, in English and in Chinese, in the real game
// through SDL's event queue: before the first wave a dialog stops the battle and says why and how to
// build; then a hint and an arrow over an empty site stay, the battle running without a wave (a gold
// mine does not end them), until a building that trains units is ordered, and no wave comes until it
// stands. The player taps the site the arrow points at, marks the barracks in its menu and builds it with
// a second tap; the lesson then goes, a word on what the building does follows once it stands, and the
// first wave comes. A player who builds his barracks on another site is not told to build again nor
// pointed at a second site while it rises. Every screen on the way reads: its texts
// lie on the screen and over no other text, and the lesson's board keeps off the heads-up display.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "app/LanguageText.h"
#include "battle/LevelLoader.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "nodes/GESprite.h"
#include "script/Campaign.h"
#include "script/Gate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace buildlesson {

using namespace gamerun;

// How long the reader looks at what came on show before he acts on it.
constexpr double kReadSeconds = 2.0;
constexpr int kReadFrames = static_cast<int>(kReadSeconds * kFramesPerSecond);
constexpr int kDialogText = 22010;
constexpr int kHintText = 22011;
constexpr int kTapText = 22012;
constexpr int kTrainsText = 22013;
constexpr int kBarracksGold = 120;
constexpr int kGoldMineGold = 100;
// The site next to the keep, where the burnt barracks stood.
const ge::GEPoint kKeepSite(250.0f, 400.0f);

class BuildLessonContentTest : public GameRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        ASSERT_TRUE(game->setLanguage(GetParam(), true));
        BuildBase::buildingRaised().subscribe(this, [this](Build* building) {
            if (building->isProduceBuild() && producingRaisedAt < 0.0) {
                producingRaisedAt = now;
            }
        });
    }
    void TearDown() override {
        BuildBase::buildingRaised().unsubscribe(this);
        GameRunFixture::TearDown();
    }

    // When the battle's script first ran a wave, and when an enemy first stood on the field.
    void onFrame() override {
        Battlefield* current = Battlefield::current();
        if (current == nullptr || current != field) {
            return;
        }
        Gate* gate = field->getLevelLoader().getGate();
        const bool waveRunning = gate != nullptr && (gate->getWaveCount() > gate->getWavesRemaining() ||
                                                     dynamic_cast<Campaign*>(gate->currentNode()) != nullptr);
        if (waveRunning && waveAt < 0.0) {
            waveAt = now;
        }
        if (livingUnits(field, kCampEnemy) > 0 && enemyAt < 0.0) {
            enemyAt = now;
        }
    }

    // A new game in slot 1 whose map selection is gate 1's second level, into its battle.
    void enterTheSecondLevel() {
        ASSERT_NO_FATAL_FAILURE(playNewGame(field, selecting(0, 1)));
        ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-2");
    }

    // The named object when it is on show, else null.
    GK::Object* shown(const char* name) {
        GK::Object* object = findNamed(runningScene(), name);
        return object != nullptr && contenttest::shownOnScreen(object) ? object : nullptr;
    }

    // The box an object is drawn in: its pictures together.
    static Rect drawnBox(ge::GENode* node) {
        Rect box{1e9f, 1e9f, -1e9f, -1e9f};
        for (ge::GESprite* picture : collect<ge::GESprite>(node)) {
            const Rect r = worldRect(picture);
            if (contenttest::shownOnScreen(picture) && r.right > r.left) {
                box = {std::min(box.left, r.left), std::min(box.bottom, r.bottom), std::max(box.right, r.right),
                       std::max(box.top, r.top)};
            }
        }
        return box;
    }

    // The empty site the arrow points down at: the arrow's tip stands over the site's picture, at most
    // 30 points above it. Null when it points at none.
    BuildBase* siteUnder(GK::Object* arrow) {
        const Rect drawn = drawnBox(arrow);
        const float tipX = (drawn.left + drawn.right) / 2;
        for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
            const Rect box = drawnBox(site->getNode());
            if (site->isFree() && tipX > box.left && tipX < box.right && drawn.bottom >= box.top - 1.0f &&
                drawn.bottom <= box.top + 30.0f) {
                return site;
            }
        }
        return nullptr;
    }

    // A tap on a button of the open build menu, which must be on show.
    void tapMenuButton(const char* name) {
        ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        GK::UIWidget* button = menu->findButton(name);
        ASSERT_NE(button, nullptr) << name;
        tap(worldCentre(button->getMenuItem()));
    }

    // The screen now reads: every text shown lies inside the design area and over no other text, and the
    // lesson's board (when one shows) lies over no picture of the heads-up display.
    void expectReadable(const std::string& what) {
        std::vector<std::pair<std::string, Rect>> texts;
        for (const auto& [node, text] : labelsUnder(runningScene())) {
            const Rect rect = worldRect(node);
            if (contenttest::shownOnScreen(node) && text.find_first_not_of(" \t\n") != std::string::npos &&
                rect.right > rect.left) {
                texts.emplace_back(text, rect);
            }
        }
        EXPECT_FALSE(texts.empty()) << what;
        const Rect screen{0.0f, 0.0f, 800.0f, kDesignHeight};
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(screen.contains(texts[i].second))
                << what << ": \"" << texts[i].first << "\" " << texts[i].second << " leaves the screen";
            for (size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(texts[i].second.overlaps(texts[j].second, 1.0f))
                    << what << ": \"" << texts[i].first << "\" " << texts[i].second << " lies over \"" << texts[j].first
                    << "\" " << texts[j].second;
            }
        }
        for (const char* name : {"build_lesson_board", "build_done_board"}) {
            GK::Object* board = shown(name);
            if (board == nullptr) {
                continue;
            }
            const Rect boardRect = drawnBox(board);
            for (ge::GESprite* sprite : collect<ge::GESprite>(field->getLayer(Battlefield::kLayerHud))) {
                if (contenttest::shownOnScreen(sprite) && sprite->getContentSize().width > 0) {
                    EXPECT_FALSE(boardRect.overlaps(worldRect(sprite), 1.0f))
                        << what << ": " << name << " " << boardRect << " lies over the heads-up display's "
                        << worldRect(sprite);
                }
            }
        }
    }

    Battlefield* field = nullptr;
    double waveAt = -1.0;
    double enemyAt = -1.0;
    double producingRaisedAt = -1.0;
};

TEST_P(BuildLessonContentTest, AReaderIsTaughtToBuildAndTheFirstWaveComesOnlyAfterHisBarracksStands) {
    ASSERT_NO_FATAL_FAILURE(enterTheSecondLevel());

    // The dialog: the battle stops before any wave and says why and how to build. The reader taps two
    // seconds after it shows (the whole text), and again two seconds later (it closes).
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0; },
                         8 * kFramesPerSecond))
        << "the lesson's dialog shows";
    EXPECT_LT(waveAt, 0.0) << "no wave before the dialog";
    runFor(kReadFrames);
    tap(400, 240);
    GK::Object* dialogText = findNamed(dialogs, "dialog_txt");
    ASSERT_NE(dialogText, nullptr);
    EXPECT_EQ(shownText(dialogText), contenttest::typedText(kDialogText));
    expectReadable("the dialog");
    runFor(kReadFrames);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, kFramesPerSecond));

    // The hint on its board and the arrow over an empty site.
    ASSERT_TRUE(runUntil([&] { return shown("build_lesson_pointer") != nullptr; }, kFramesPerSecond))
        << "an arrow points at a site";
    GK::Object* hint = shown("build_lesson_hint");
    GK::Object* tapWords = shown("build_lesson_tap");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(tapWords, nullptr);
    EXPECT_EQ(shownText(hint), LanguageText::getInstance()->getText(kHintText));
    EXPECT_EQ(shownText(tapWords), LanguageText::getInstance()->getText(kTapText));
    runFor(kReadFrames);
    BuildBase* site = siteUnder(shown("build_lesson_pointer"));
    ASSERT_NE(site, nullptr) << "the arrow's tip stands just over an empty site: "
                             << drawnBox(findNamed(runningScene(), "build_lesson_pointer"));
    const int siteId = site->getId();
    expectReadable("the lesson");

    // A gold mine on the site by the keep does not end the lesson, and while it rises and stands no
    // wave comes.
    BuildBase* keepSite = field->findBuildBaseAt(kKeepSite.x, kKeepSite.y);
    ASSERT_NE(keepSite, nullptr);
    ASSERT_NE(keepSite->getId(), siteId);
    tap(kKeepSite);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen());
    runFor(kReadFrames);
    EXPECT_EQ(shown("build_lesson_pointer"), nullptr) << "the arrow steps aside while a menu is open";
    // The gold is read just before the taps that spend it: the purse's income comes in as the battle runs.
    const int goldAtStart = field->getPurse().getMoney();
    ASSERT_NO_FATAL_FAILURE(tapMenuButton("build_gold"));
    ASSERT_NO_FATAL_FAILURE(tapMenuButton("build_gold"));
    EXPECT_EQ(field->getPurse().getMoney(), goldAtStart - kGoldMineGold) << "the gold mine was ordered";
    runFor(20 * kFramesPerSecond);
    EXPECT_FALSE(keepSite->isFree()) << "the gold mine stands";
    EXPECT_NE(shown("build_lesson_pointer"), nullptr) << "the lesson waits on, its arrow back";
    EXPECT_LT(waveAt, 0.0) << "no wave while no building trains units";
    EXPECT_LT(enemyAt, 0.0);

    // Where the arrow points: the site's menu, its barracks marked by a first tap, built by a second.
    const Rect box = drawnBox(site->getNode());
    tap((box.left + box.right) / 2, (box.bottom + box.top) / 2);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen()) << "a tap on the site opens its menu";
    runFor(kReadFrames);
    EXPECT_EQ(shown("build_lesson_pointer"), nullptr) << "no arrow peeks out under the menu over its site";
    expectReadable("the build menu under the lesson");
    const int goldBefore = field->getPurse().getMoney();
    ASSERT_NO_FATAL_FAILURE(tapMenuButton("build_warrior"));
    EXPECT_EQ(field->getPurse().getMoney(), goldBefore) << "the first tap only marks";
    runFor(kReadFrames);
    const int goldBeforeBuilding = field->getPurse().getMoney();
    ASSERT_NO_FATAL_FAILURE(tapMenuButton("build_warrior"));
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen()) << "the second tap builds and closes the menu";
    EXPECT_EQ(field->getPurse().getMoney(), goldBeforeBuilding - kBarracksGold);

    // The barracks rises; then the lesson goes, the word after it shows and the first wave comes.
    ASSERT_TRUE(runUntil([&] { return producingRaisedAt >= 0.0; }, 12 * kFramesPerSecond)) << "the barracks stands";
    const Build* barracks = nullptr;
    for (Build* building : BuildMgr::getInstance()->getBuilds()) {
        barracks = building->getSiteId() == siteId ? building : barracks;
    }
    ASSERT_NE(barracks, nullptr);
    EXPECT_EQ(barracks->getBuildType(), "build_warrior");
    runFor(2);
    EXPECT_EQ(findNamed(runningScene(), "build_lesson_pointer"), nullptr) << "the arrow goes with the lesson";
    EXPECT_EQ(findNamed(runningScene(), "build_lesson_hint"), nullptr);
    GK::Object* trains = shown("build_done_trains");
    ASSERT_NE(trains, nullptr) << "a word on what the building does";
    EXPECT_EQ(shownText(trains), LanguageText::getInstance()->getText(kTrainsText));
    runFor(kReadFrames);
    expectReadable("the word after the lesson");
    ASSERT_TRUE(runUntil([&] { return enemyAt >= 0.0; }, 20 * kFramesPerSecond)) << "the first wave comes";
    EXPECT_GE(waveAt, producingRaisedAt) << "the first wave came after the barracks stood";
    EXPECT_GE(enemyAt, producingRaisedAt);
    // The word stays a few seconds and then goes by itself.
    EXPECT_TRUE(
        runUntil([&] { return findNamed(runningScene(), "build_done_trains") == nullptr; }, 10 * kFramesPerSecond));
}

TEST_P(BuildLessonContentTest, ABarracksOrderedOnAnotherSiteTakesTheLessonAwayWhileItRises) {
    ASSERT_NO_FATAL_FAILURE(enterTheSecondLevel());
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0; },
                         8 * kFramesPerSecond));
    runFor(kReadFrames);
    tap(400, 240);
    runFor(kReadFrames);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return shown("build_lesson_pointer") != nullptr; }, 2 * kFramesPerSecond));
    runFor(kReadFrames);

    // The barracks on the site by the keep, not where the arrow points.
    BuildBase* keepSite = field->findBuildBaseAt(kKeepSite.x, kKeepSite.y);
    ASSERT_NE(keepSite, nullptr);
    ASSERT_NE(siteUnder(shown("build_lesson_pointer")), keepSite);
    tap(kKeepSite);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen());
    runFor(kReadFrames);
    ASSERT_NO_FATAL_FAILURE(tapMenuButton("build_warrior"));
    runFor(kReadFrames);
    ASSERT_NO_FATAL_FAILURE(tapMenuButton("build_warrior"));
    ASSERT_FALSE(keepSite->isFree()) << "the barracks is being built";

    // A second later, while it rises, nothing asks for a building any more.
    runFor(kFramesPerSecond);
    EXPECT_LT(producingRaisedAt, 0.0) << "the barracks still rises";
    EXPECT_EQ(shown("build_lesson_pointer"), nullptr) << "no arrow at a second site";
    EXPECT_EQ(shown("build_lesson_hint"), nullptr) << "no hint to build what is being built";
    EXPECT_EQ(shown("build_lesson_tap"), nullptr);
    EXPECT_LT(waveAt, 0.0) << "the first wave waits for the barracks to stand";

    // It stands: the word on what it does shows and the first wave comes after it.
    ASSERT_TRUE(runUntil([&] { return producingRaisedAt >= 0.0; }, 12 * kFramesPerSecond)) << "the barracks stands";
    ASSERT_TRUE(runUntil([&] { return shown("build_done_trains") != nullptr; }, 2 * kFramesPerSecond))
        << "a word on what the building does";
    ASSERT_TRUE(runUntil([&] { return enemyAt >= 0.0; }, 20 * kFramesPerSecond)) << "the first wave comes";
    EXPECT_GE(waveAt, producingRaisedAt);
}

INSTANTIATE_TEST_SUITE_P(Languages, BuildLessonContentTest, ::testing::Values("English", "Chinese"));

} // namespace buildlesson
