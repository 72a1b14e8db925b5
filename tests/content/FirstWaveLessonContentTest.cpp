// Level 1-1's first-wave lesson as a new player meets it, in the real game through SDL's event queue: it
// says what to tap (its hint's second line, and an arrow over a goblin), leaves the field lit and takes
// no tap meant for what it lights (the east build site whole, where the old lesson blocked half of it),
// and waits unseen under the pause panel (never drawn over it, nor beside it cut off), read back from
// the screen, to show again when the pause ends.
#include "GameRunFixture.h"

#include "UILabel.h"
#include "app/LanguageText.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "hud/BuildMenuState.h"
#include "hud/LayerMask.h"
#include "nodes/GESprite.h"

#include <algorithm>

#include <cstdlib>

namespace firstwave {

using namespace gamerun;

constexpr int kTapWordsText = 21903;

class FirstWaveLessonContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
    }
    // A new game's 1-1, its opening dialog read, until the first wave's lesson lays its mask.
    LayerMask* reachTheLesson() {
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        playSlot(1);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 12 * kFramesPerSecond));
        field = Battlefield::current();
        if (field == nullptr) {
            return nullptr;
        }
        LayerMask* mask = nullptr;
        runUntil(
            [&] {
                if (field->getMissionEnd().isPaused() &&
                    field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount()) {
                    runFor(kFramesPerSecond);
                    tap(400, 240);
                }
                const std::vector<LayerMask*> masks = collect<LayerMask>(field);
                mask = masks.empty() ? nullptr : masks.front();
                return mask != nullptr;
            },
            40 * kFramesPerSecond);
        return mask;
    }
    // The shown site of the layout at (x, y) of level 1-1.
    BuildBase* siteAt(float x, float y) {
        for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
            if (std::abs(site->getPositionX() - x) < 1.0f && std::abs(site->getPositionY() - y) < 1.0f) {
                return site;
            }
        }
        return nullptr;
    }
    static int brightness(const contenttest::Picture& picture, float x, float y) {
        const unsigned char* p = picture.pixel(static_cast<int>(x), static_cast<int>(kDesignHeight - y));
        return p[0] + p[1] + p[2];
    }

    Battlefield* field = nullptr;
};

TEST_F(FirstWaveLessonContentTest, ItSaysWhatToTapLetsTheWholeLitSiteTakeTapsAndStandsUnderThePausePanel) {
    LayerMask* mask = reachTheLesson();
    ASSERT_NE(mask, nullptr) << "the first wave's lesson laid its mask";
    runFor(kFramesPerSecond);

    // What to tap: the words, and the arrow over a goblin.
    GK::Object* words = findNamed(runningScene(), "teach_hint_tap");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(shownText(words), LanguageText::getInstance()->getText(kTapWordsText));
    GK::Object* arrow = findNamed(runningScene(), "goblin_mark_pointer");
    ASSERT_NE(arrow, nullptr) << "an arrow marks a goblin";
    EXPECT_TRUE(contenttest::shownOnScreen(arrow));
    auto* goblin = dynamic_cast<Farmer*>(GK::Object::fromNode(arrow->getParent()->getParent()));
    if (goblin == nullptr) {
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            if (unit != nullptr && unit->getNode() == arrow->getParent()->getParent()) {
                goblin = unit;
            }
        }
    }
    ASSERT_NE(goblin, nullptr) << "the arrow stands on a unit's view";
    EXPECT_EQ(goblin->getTypeName(), "goblin.tmd");
    // A reader sees it a second later: its gold is drawn where it stands, under no bar (the goblins walk
    // the north road, and an arrow over their heads slipped under the top bar).
    runFor(kFramesPerSecond);
    const ge::GEPoint mark = worldCentre(arrow);
    const contenttest::Picture seen = shot();
    const unsigned char* gold = seen.pixel(static_cast<int>(mark.x), static_cast<int>(kDesignHeight - mark.y));
    EXPECT_TRUE(gold[0] > 180 && gold[1] > 140 && gold[2] < 130)
        << "the arrow's centre at " << mark.x << "," << mark.y << " shows " << int(gold[0]) << "," << int(gold[1])
        << "," << int(gold[2]);

    // The east site lit whole: every point of its picture lets the tap through, and a tap on its right
    // edge opens its menu.
    BuildBase* site = siteAt(560.0f, 330.0f);
    ASSERT_NE(site, nullptr);
    // The site as drawn: its pictures together.
    Rect box{1e9f, 1e9f, -1e9f, -1e9f};
    for (ge::GESprite* picture : collect<ge::GESprite>(site->getNode())) {
        const Rect r = worldRect(picture);
        if (picture->isVisible() && r.right > r.left) {
            box = {std::min(box.left, r.left), std::min(box.bottom, r.bottom), std::max(box.right, r.right),
                   std::max(box.top, r.top)};
        }
    }
    ASSERT_GT(box.right - box.left, 20.0f);
    for (float fx : {0.05f, 0.5f, 0.95f}) {
        for (float fy : {0.1f, 0.5f, 0.9f}) {
            const float x = box.left + (box.right - box.left) * fx;
            const float y = box.bottom + (box.top - box.bottom) * fy;
            EXPECT_FALSE(mask->blocksPoint(x, y)) << "the site at " << x << "," << y;
        }
    }
    tap(box.right - 4.0f, (box.bottom + box.top) / 2);
    EXPECT_TRUE(BuildMenuState::instance().isMenuOpen()) << "a tap on the site's right edge opens its menu";
    tap(650.0f, 150.0f);

    // Under the pause panel the lesson waits unseen: drawn beneath the panel (never over it), its hint's
    // board, 480 points wide about its place, would stand out on both sides, cut off.
    GK::Object* hintBoard = findNamed(runningScene(), "teach_hint_board");
    ASSERT_NE(hintBoard, nullptr);
    const ge::GEPoint hint = worldCentre(hintBoard);
    const float y = hint.y;
    // The board ends above the hero's card, which stands in the corner under its left end.
    GK::Object* card = field->getHeadsUp().getWidgets().heroBarPanel;
    ASSERT_NE(card, nullptr);
    float cardTop = 0.0f;
    for (ge::GESprite* picture : collect<ge::GESprite>(card)) {
        if (contenttest::shownOnScreen(picture)) {
            cardTop = std::max(cardTop, worldRect(picture).top);
        }
    }
    const std::vector<ge::GESprite*> board = collect<ge::GESprite>(hintBoard);
    ASSERT_FALSE(board.empty());
    EXPECT_GE(worldRect(board.front()).bottom, cardTop) << "the hint's board over the hero's card";
    ASSERT_GT(y, 95.0f) << "the hint lies under the panel's lower part";
    GK::Object* panel = openPausePanel(field);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(contenttest::shownOnScreen(hintBoard)) << "the lesson shows beside the pause panel";
    // (The paused director draws four times a second: each picture after a few frames.)
    runFor(3);
    const contenttest::Picture paused = shot();
    // The same frame with the lesson's layer shown anyway: under the panel nothing of it comes through,
    // beside the panel its board is seen, which the paused frame does not show.
    ge::GENode* effects = field->getLayer(Battlefield::kLayerEffects);
    effects->setVisible(true);
    runFor(3);
    const contenttest::Picture withLesson = shot();
    effects->setVisible(false);
    for (float x : {250.0f, 400.0f, 550.0f}) {
        EXPECT_NEAR(brightness(withLesson, x, y), brightness(paused, x, y), 6)
            << "the lesson shows through the panel at " << x << "," << y;
    }
    const float beside = hint.x - 220.0f;
    EXPECT_GT(std::abs(brightness(withLesson, beside, y) - brightness(paused, beside, y)), 30)
        << "the paused frame shows the lesson's board beside the panel";

    // The pause ends: the lesson is there again, as it was.
    tapNamed("resume");
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, kFramesPerSecond));
    EXPECT_TRUE(contenttest::shownOnScreen(hintBoard)) << "the lesson shows again after the pause";
}

// A fight lost while the lesson waits: the lesson goes, and with it its arrow over the goblin, which
// outlives the fight and would otherwise bob on beside the defeat panel.
TEST_F(FirstWaveLessonContentTest, ADefeatDuringTheLessonTakesItsArrowOffTheGoblin) {
    ASSERT_NE(reachTheLesson(), nullptr);
    GK::Object* arrow = findNamed(runningScene(), "goblin_mark_pointer");
    ASSERT_NE(arrow, nullptr) << "an arrow marks a goblin";
    field->missionFailed();
    runFor(kFramesPerSecond);
    EXPECT_EQ(findNamed(runningScene(), "goblin_mark_pointer"), nullptr) << "the arrow has gone";
    EXPECT_TRUE(collect<LayerMask>(field).empty()) << "and the lesson's mask";
}

} // namespace firstwave
