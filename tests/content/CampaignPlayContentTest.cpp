// The campaign played as a player meets it, the whole game headless from a fresh writable folder, seeded,
// driven only by taps pushed into SDL's event queue. A new player who does only what the screen says wins
// the first level on the first try: the plot dialogs are read and closed, and when the battering ram comes
// its lesson says what breaks it and points at it and at the skill button. The last gate with nothing
// built is lost, and its quakes shake the field.
#include "GameRunFixture.h"

#include "UILabel.h"
#include "app/LanguageText.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "units/HeroSkillButton.h"
#include "text/GELabelTTF.h"
#include "units/AI.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace campaignplay {

using namespace gamerun;

class CampaignPlayContentTest : public GameRunFixture {
protected:
    // A new game in slot 1 from the main menu, into the battle of the selected level; `select` runs once
    // the slot is entered (the save slot screen clears the selection), before the battle loads.
    void playNewGame(const std::function<void()>& select = nullptr) {
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateLoading; }, 2 * kFramesPerSecond));
        if (select) {
            select();
        }
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
    }

    // The plot dialog on show, if any: its text is noted, then it is read as a player reads it (a tap
    // shows the whole text, the next one closes it).
    void readDialog() {
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        if (dialogs->getChildrenCount() == 0 || !field->getMissionEnd().isPaused()) {
            return;
        }
        tap(400, 240);
        if (GK::Object* text = findNamed(dialogs, "dialog_txt")) {
            for (GK::UILabelTTF* label : collect<GK::UILabelTTF>(text)) {
                if (label->getCoreLabel() != nullptr) {
                    dialogTexts.push_back(label->getCoreLabel()->getString());
                }
            }
        }
        tap(400, 240);
    }

    // The battle's farthest shift from its place in the frame: a quake moves the whole field.
    void onFrame() override {
        if (Battlefield* current = Battlefield::current()) {
            shake = std::max(shake, std::max(std::fabs(current->getPositionX()), std::fabs(current->getPositionY())));
        }
    }

    Battlefield* field = nullptr;
    std::vector<std::string> dialogTexts;
    float shake = 0.0f;
};

TEST_F(CampaignPlayContentTest, ANewPlayerWhoFollowsTheLessonWinsTheFirstLevelOnTheFirstTry) {
    playNewGame();
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    // The lesson's text as the dialog types it: its "\n" pairs become line breaks.
    std::string lessonDialog = LanguageText::getInstance()->getText(21440);
    for (size_t at = lessonDialog.find("\\n"); at != std::string::npos; at = lessonDialog.find("\\n", at)) {
        lessonDialog.replace(at, 2, "\n");
    }
    bool rammed = false;  // the lesson's arrow stood over the ram
    bool pointed = false; // and its other arrow over the first skill button
    int ramTaps = 0;
    const bool ended = runUntil(
        [&] {
            readDialog();
            if (field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed()) {
                return true;
            }
            Farmer* ram = findUnit(field, kRam);
            GK::Object* mark = findNamed(runningScene(), "ram_mark_pointer");
            if (ram == nullptr || ram->isDead() || mark == nullptr) {
                return false;
            }
            // The arrow goes with the ram: it is part of the ram's view.
            rammed = rammed || mark->getParent()->getParent() == ram->getNode();
            GK::Object* skillArrow = findNamed(runningScene(), "ram_lesson_pointer");
            HeroSkillButton* first = field->getHeroSkillButton(0);
            if (skillArrow != nullptr && first != nullptr && first->getItem() != nullptr) {
                pointed = pointed || std::fabs(worldCentre(skillArrow).x - worldCentre(first->getItem()).x) < 20.0f;
            }
            // "Tap the ram": where the arrow points, just below its tip, whenever the hero is not at it.
            Hero* hero = field->getHero();
            const AI* ai = hero != nullptr && !hero->isDead() ? hero->getAI() : nullptr;
            const auto* job = ai != nullptr && !ai->getJobs().empty()
                                  ? dynamic_cast<const AttackJob*>(ai->getJobs().front())
                                  : nullptr;
            if (ai != nullptr && (job == nullptr || job->getTargetId() != ram->getId()) && now - lastRamTap > 3.0) {
                const ge::GEPoint tip = worldCentre(mark) - ge::GEPoint(0.0f, mark->getContentSize().height / 2);
                tap(tip.x, tip.y - 25.0f);
                lastRamTap = now;
                ++ramTaps;
                return false;
            }
            // "Then your hero's first skill": the button the arrow shows, once he stands at the ram.
            bashTheRamWhenReady();
            return false;
        },
        200 * kFramesPerSecond);
    ASSERT_TRUE(ended) << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    EXPECT_NE(std::find(dialogTexts.begin(), dialogTexts.end(), lessonDialog), dialogTexts.end())
        << "the lesson said what the ram is and what breaks it";
    EXPECT_TRUE(rammed) << "the lesson pointed at the ram";
    EXPECT_TRUE(pointed) << "and at the first skill button";
    EXPECT_GE(ramTaps, 1);
    EXPECT_GE(bashes, 1) << "the hero's skill broke the ram";
}

TEST_F(CampaignPlayContentTest, TheLastGateWithNothingBuiltIsLostAndItsQuakesShakeTheField) {
    playNewGame([] {
        GameLib::getInstance()->currentGate = 1;
        GameLib::getInstance()->currentSubGate = 0;
    });
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "2-1");
    const float shakeAtStart = shake;
    ASSERT_TRUE(runUntil(
        [&] {
            readDialog();
            return field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed();
        },
        240 * kFramesPerSecond))
        << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_TRUE(field->getMissionEnd().isMissionFailed()) << "the hero and the militia alone do not hold the last gate";
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());
    EXPECT_EQ(shakeAtStart, 0.0f);
    EXPECT_GE(shake, 3.0f) << "the valley's quakes moved the field";
}

} // namespace campaignplay
