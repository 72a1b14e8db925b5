// The campaign played as a player meets it, the whole game headless from a fresh writable folder, seeded,
// driven only by taps pushed into SDL's event queue. A new player who does only what the screen says wins
// the first level on the first try: the plot dialogs are read and closed, and when the battering ram comes
// its lesson says what breaks it, has the hero wait for it and, once it is near, points at it and at the
// skill button. So does a player who reads before he acts, in English and in Chinese: a second and a half
// after each dialog, hint or arrow he taps what the arrow points at. The ram's bash lands once the hero
// strikes the ram, as its dialog says, not when tapped together with the ram. The last gate with nothing
// built is lost, and its quakes shake the field.
#include "GameRunFixture.h"

#include "UILabel.h"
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

    // Plays until the level ends, at most `limit` frames: each frame the plot dialog on show is read, then
    // `act` runs while the level goes on. True when the level ended.
    bool playToTheEnd(const std::function<void()>& act, int limit) {
        return runUntil(
            [&] {
                readDialog();
                if (field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed()) {
                    return true;
                }
                act();
                return false;
            },
            limit);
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
    playNewGame(field);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    const std::string lessonDialog = contenttest::typedText(21440);
    bool waited = false;  // the lesson had the hero wait for the ram, with no arrow at it
    bool rammed = false;  // the lesson's arrow stood over the ram
    bool pointed = false; // and its other arrow over the first skill button
    int ramTaps = 0;
    const bool ended = playToTheEnd(
        [&] {
            Farmer* ram = findUnit(field, kRam);
            GK::Object* mark = findNamed(runningScene(), "ram_mark_pointer");
            waited = waited || (findNamed(runningScene(), "ram_wait_hint") != nullptr && mark == nullptr);
            if (ram == nullptr || ram->isDead() || mark == nullptr) {
                return;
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
                                  ? dynamic_cast<const AttackJob*>(ai->getJobs().front().get())
                                  : nullptr;
            if (ai != nullptr && (job == nullptr || job->getTargetId() != ram->getId()) && now - lastRamTap > 3.0) {
                const ge::GEPoint tip = worldCentre(mark) - ge::GEPoint(0.0f, mark->getContentSize().height / 2);
                tap(tip.x, tip.y - 25.0f);
                lastRamTap = now;
                ++ramTaps;
                return;
            }
            // "Then your hero's first skill": the button the arrow shows, once he stands at the ram.
            bashTheRamWhenReady();
        },
        200 * kFramesPerSecond);
    ASSERT_TRUE(ended) << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    EXPECT_NE(std::find(dialogTexts.begin(), dialogTexts.end(), lessonDialog), dialogTexts.end())
        << "the lesson said what the ram is and what breaks it";
    EXPECT_TRUE(waited) << "the hero at the keep was told to wait there for the ram";
    EXPECT_TRUE(rammed) << "the lesson pointed at the ram";
    EXPECT_TRUE(pointed) << "and at the first skill button";
    EXPECT_GE(ramTaps, 1);
    EXPECT_GE(bashes, 1) << "the hero's skill broke the ram";
}

// A ram felled before its lesson is done leaves the level nothing to wait for: felled as it comes (the
// script jumps past its dialogs and lesson) or while the hero is told to wait for it (the wait ends and
// the rest is skipped), the level plays on to its end, and no dialog or hint speaks of the fallen ram.
class RamFelledContentTest : public CampaignPlayContentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RamFelledContentTest, BeforeItsLessonTheLevelHasNothingToWaitFor) {
    const bool whileWaiting = GetParam();
    const std::string introDialog = contenttest::typedText(21440);
    const std::string closeDialog = contenttest::typedText(21901);
    playNewGame(field);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    bool felled = false;
    bool lessonAfter = false;
    const bool ended = playToTheEnd(
        [&] {
            Farmer* ram = findUnit(field, kRam);
            const bool waitShown = findNamed(runningScene(), "ram_wait_hint") != nullptr;
            if (!felled && ram != nullptr && !ram->isDead() && waitShown == whileWaiting) {
                ram->setLife(0);
                felled = true;
                return;
            }
            if (felled) {
                lessonAfter = lessonAfter || findNamed(runningScene(), "ram_lesson_hint") != nullptr ||
                              findNamed(runningScene(), "ram_mark_pointer") != nullptr;
            }
        },
        200 * kFramesPerSecond);
    ASSERT_TRUE(felled) << "the ram came";
    ASSERT_TRUE(ended) << "the level ended: " << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
    EXPECT_EQ(std::count(dialogTexts.begin(), dialogTexts.end(), introDialog), whileWaiting ? 1 : 0);
    EXPECT_EQ(std::count(dialogTexts.begin(), dialogTexts.end(), closeDialog), 0) << "no dialog says it is close";
    EXPECT_FALSE(lessonAfter) << "no hint or arrow points at it";
}

INSTANTIATE_TEST_SUITE_P(Ram, RamFelledContentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WhileTheHeroWaits") : std::string("AsItComes");
                         });

// The ram's dialog asks for the bash once the hero strikes the ram: a bash tapped together with the tap
// that sends him at it goes to the foe he struck last, not to the ram. Done as the dialog says, the bash
// breaks the ram and the level is won.
TEST_F(CampaignPlayContentTest, TheRamsBashLandsOnceTheHeroStrikesTheRam) {
    playNewGame(field);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    const std::string bashDialog = contenttest::typedText(21901);
    double earlyBashAt = -1.0; // when the ram and the skill were tapped together
    int struckAfterEarlyBash = -1;
    int ramStruck = 0;
    bool ramMarkedNow = false;
    const bool ended = playToTheEnd(
        [&] {
            Farmer* ram = findUnit(field, kRam);
            Hero* hero = field->getHero();
            if (ram != nullptr) {
                const bool marked = findNamed(ram->getNode(), "struck_mark") != nullptr;
                ramStruck += marked && !ramMarkedNow ? 1 : 0;
                ramMarkedNow = marked;
            }
            HeroSkillButton* first = field->getHeroSkillButton(0);
            if (ram == nullptr || ram->isDead() || hero == nullptr || hero->isDead() || first == nullptr ||
                first->getItem() == nullptr || findNamed(runningScene(), "ram_mark_pointer") == nullptr) {
                return;
            }
            if (earlyBashAt < 0.0) {
                // The lesson is up and the hero has not struck the ram: the ram and the skill in one go.
                if (hero->getLastTargetId() != ram->getId() && !first->isCoolingDown()) {
                    tap(ram->getPositionX(), ram->getPositionY() + kRamBodyHeight);
                    tap(worldCentre(first->getItem()));
                    earlyBashAt = now;
                    lastRamTap = now;
                }
                return;
            }
            if (struckAfterEarlyBash < 0) {
                if (now - earlyBashAt > 2.0) {
                    struckAfterEarlyBash = ramStruck;
                }
                return;
            }
            // Then as the dialog says: the bash once the hero strikes the ram, and again when it is ready.
            sendTheHeroAtTheRam();
            if (hero->getLastTargetId() == ram->getId()) {
                bashTheRamWhenReady();
            }
        },
        300 * kFramesPerSecond);
    ASSERT_TRUE(ended) << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_NE(std::find(dialogTexts.begin(), dialogTexts.end(), bashDialog), dialogTexts.end());
    ASSERT_GE(earlyBashAt, 0.0) << "the ram and the skill were tapped together";
    EXPECT_EQ(struckAfterEarlyBash, 0) << "that bash did not strike the ram";
    EXPECT_GT(ramStruck, 0) << "the bashes after the hero struck the ram did";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
}

// The player who reads first: he acts only on what the screen shows, and only kReadSeconds after it came
// on show. A plot dialog is tapped kReadSeconds after it appeared (the tap shows its whole text) and again
// kReadSeconds later (it closes). An arrow is followed kReadSeconds after it appeared: a tap on the centre
// of the unit it stands over, where that unit is drawn then. The ram's lesson asks for the ram, then the
// skill its other arrow shows, and again each time the skill is ready: so he taps the ram kReadSeconds
// after the lesson (or the skill's readiness) shows, then the skill kReadSeconds after that.
class ReaderPlayContentTest : public CampaignPlayContentTest, public ::testing::WithParamInterface<const char*> {
protected:
    static constexpr double kReadSeconds = 1.5;
    // The height over a unit's feet at which its body is drawn (the goblins' and the ram's hit centre).
    static constexpr float kBodyHeight = 30.0f;

    void SetUp() override {
        CampaignPlayContentTest::SetUp();
        ASSERT_TRUE(game->setLanguage(GetParam(), true));
    }

    // The unit whose view carries the shown arrow `name`, or null.
    Farmer* unitUnderArrow(const char* name) {
        GK::Object* arrow = findNamed(runningScene(), name);
        if (arrow == nullptr || !contenttest::shownOnScreen(arrow)) {
            return nullptr;
        }
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            if (unit != nullptr && !unit->isDead() && unit->getNode() == arrow->getParent()->getParent()) {
                return unit;
            }
        }
        return nullptr;
    }
    // A tap on the unit's body where it is drawn now.
    void tapUnit(Farmer* unit) { tap(unit->getNode()->convertToWorldSpace(ge::GEPoint(0.0f, kBodyHeight))); }

    // One frame's look at the screen and, when the time has come, the reader's tap. True once the
    // level has ended.
    bool read() {
        if (field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed()) {
            return true;
        }
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        if (dialogs->getChildrenCount() > 0 && field->getMissionEnd().isPaused()) {
            ge::GENode* dialog = static_cast<ge::GENode*>(dialogs->getChildren()->objectAtIndex(0));
            if (dialogSeenAt < 0.0 || dialog != dialogSeen) {
                dialogSeenAt = now;
                dialogSeen = dialog;
                ++dialogsRead;
            } else if (now - dialogSeenAt >= kReadSeconds) {
                tap(400, 240);
                dialogSeenAt = now;
            }
            return false;
        }
        dialogSeenAt = -1.0;
        // The ram's wait: how long its hint stands while the battle runs.
        GK::Object* waitHint = findNamed(runningScene(), "ram_wait_hint");
        if (waitHint != nullptr && contenttest::shownOnScreen(waitHint)) {
            if (ramHintFrom < 0.0) {
                ramHintFrom = now;
            }
            ramHintShown = now - ramHintFrom;
        }
        // The first wave's lesson: its arrow over a goblin.
        Farmer* goblin = unitUnderArrow("goblin_mark_pointer");
        if (goblin != nullptr && goblin->getId() != goblinFollowed) {
            if (goblinArrowAt < 0.0 || goblinArrowId != goblin->getId()) {
                goblinArrowAt = now;
                goblinArrowId = goblin->getId();
            } else if (now - goblinArrowAt >= kReadSeconds) {
                tapUnit(goblin);
                goblinFollowed = goblin->getId();
                ++goblinTaps;
            }
        }
        // The ram's lesson: the ram's arrow and the arrow over the skill button.
        Farmer* ram = unitUnderArrow("ram_mark_pointer");
        GK::Object* skillArrow = findNamed(runningScene(), "ram_lesson_pointer");
        HeroSkillButton* first = field->getHeroSkillButton(0);
        if (ram == nullptr || skillArrow == nullptr || first == nullptr || first->getItem() == nullptr) {
            return false;
        }
        if (ramDistanceAtLesson < 0.0f && field->getHero() != nullptr) {
            Hero* hero = field->getHero();
            ramDistanceAtLesson = std::min(
                std::hypot(ram->getPositionX() - hero->getPositionX(), ram->getPositionY() - hero->getPositionY()),
                std::hypot(ram->getPositionX() - kKeepGateX, ram->getPositionY() - kKeepGateY));
            // The ram walks west to the keep: a ram west of the hero has gone past him.
            ramPastHeroAtLesson = ram->getPositionX() < hero->getPositionX() - kPastHero;
            ramToKeepAtLesson = ram->getPositionX() - kKeepGateX;
        }
        const bool ready = !first->isCoolingDown() && !first->isLocked();
        if (ramStep == 0 && ready) {
            // The lesson, or the skill's readiness, has just come on show.
            ramStep = 1;
            nextAct = now + kReadSeconds;
        } else if (ramStep == 1 && now >= nextAct) {
            tapUnit(ram);
            ++ramTaps;
            ramStep = 2;
            nextAct = now + kReadSeconds;
        } else if (ramStep == 2 && now >= nextAct) {
            tap(worldCentre(first->getItem()));
            ++skillTaps;
            ramStep = first->isCoolingDown() ? 0 : 1;
            nextAct = now + kReadSeconds;
        }
        return false;
    }

    double dialogSeenAt = -1.0;
    ge::GENode* dialogSeen = nullptr; // compared only
    int dialogsRead = 0;
    double goblinArrowAt = -1.0;
    int goblinArrowId = -1;
    int goblinFollowed = -1;
    int goblinTaps = 0;
    int ramStep = 0;
    double nextAct = 0.0;
    int ramTaps = 0;
    int skillTaps = 0;
    bool ramMarked = false;
    double ramHintFrom = -1.0;
    double ramHintShown = 0.0;
    // How far the ram stood from the hero, or from the keep's gate, when its lesson pointed at it; whether
    // it had gone past the hero by more than kPastHero then, and how far it still had to the gate.
    float ramDistanceAtLesson = -1.0f;
    bool ramPastHeroAtLesson = false;
    float ramToKeepAtLesson = 0.0f;
    static constexpr float kPastHero = 20.0f;
    static constexpr float kKeepGateX = 150.0f;
    static constexpr float kKeepGateY = 370.0f;
};

TEST_P(ReaderPlayContentTest, APlayerWhoReadsFirstAndFollowsTheArrowsWinsTheFirstLevelOnTheFirstTry) {
    playNewGame(field);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    // Struck marks: the ring a single-target skill leaves on the foe it hit, counted on the ram.
    int ramStruck = 0;
    const bool ended = runUntil(
        [&] {
            if (Farmer* ram = findUnit(field, kRam)) {
                if (findNamed(ram->getNode(), "struck_mark") != nullptr && !ramMarked) {
                    ++ramStruck;
                }
                ramMarked = findNamed(ram->getNode(), "struck_mark") != nullptr;
            }
            return read();
        },
        300 * kFramesPerSecond);
    ASSERT_TRUE(ended) << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted()) << ramTaps << " ram taps, " << skillTaps << " skill taps";
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed());
    EXPECT_GE(dialogsRead, 3) << "the scouts' report, what the ram is, and the moment to bash it";
    EXPECT_GE(ramDistanceAtLesson, 0.0f);
    EXPECT_LE(ramDistanceAtLesson, 160.0f)
        << "the lesson pointed at the ram once it had come near the hero or the keep";
    EXPECT_FALSE(ramPastHeroAtLesson) << "the lesson came while the ram still walked towards the hero, "
                                      << ramToKeepAtLesson << " points from the keep's gate";
    EXPECT_TRUE(ramHintShown == 0.0 || ramHintShown >= kReadSeconds)
        << "the ram's wait hint, when it showed, stood long enough to be read: " << ramHintShown << " s";
    EXPECT_GE(goblinTaps, 1) << "the first wave's lesson pointed at a goblin";
    EXPECT_GE(ramTaps, 1);
    EXPECT_GE(skillTaps, 1);
    EXPECT_GE(ramStruck, 1) << "the bash showed that it struck the ram";
}

INSTANTIATE_TEST_SUITE_P(Languages, ReaderPlayContentTest, ::testing::Values("English", "Chinese"));

TEST_F(CampaignPlayContentTest, TheLastGateWithNothingBuiltIsLostAndItsQuakesShakeTheField) {
    playNewGame(field, selecting(1, 0));
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "2-1");
    const float shakeAtStart = shake;
    ASSERT_TRUE(playToTheEnd([] {}, 240 * kFramesPerSecond)) << livingUnits(field, kCampEnemy) << " enemies stand";
    EXPECT_TRUE(field->getMissionEnd().isMissionFailed()) << "the hero and the militia alone do not hold the last gate";
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());
    EXPECT_EQ(shakeAtStart, 0.0f);
    EXPECT_GE(shake, 3.0f) << "the valley's quakes moved the field";
}

} // namespace campaignplay
