#pragma once
// MissionEnd: how a battle stops and ends. It keeps the pause with its panels, the failure and the
// completion (both flags: a level can be failed and then completed, and the completion panel shows),
// the end delay before the result panel, the level's statistics, score, stars and crystal reward with
// the result panel's rolling numbers, the map position after a victory, the star effect and the
// video-share information. The battlefield owns it and hands it the parts it works with: the heads-up
// display (the crystals shown after the reward) and the purse (the crystals left on the field); the
// result panels are the battlefield's children, retained here while they fill their slots.

#include "hud/ShiftyNumber.h"
#include "world/MissionStage.h"

#include <array>
#include <string>

namespace GK {
class Object;
} // namespace GK

class BattleHud;
class Battlefield;
class Purse;

class MissionEnd {
public:
    static constexpr int kResultCount = 10;
    // The panels on the battlefield (z kPanelZ), the delay before a result panel shows, and the
    // completion panel's label of the crystals the victory gave (the reward and those it picked up).
    static constexpr int kPanelZ = 9;
    static constexpr float kEndDelaySeconds = 2.0f;
    static constexpr const char* kPausePanelFile = "logo/pause.gk";
    static constexpr const char* kCompletionPanelFile = "logo/completed.TMD";
    static constexpr const char* kCompletionRewardLabel = "reward_crystals";
    // The caption of that label (its "caption_reward") calls them the victory's: the crystals picked up
    // during the fight are not among them, the heads-up display counted those as they came.
    static constexpr const char* kCompletionRewardCaption = "caption_reward";
    static constexpr unsigned kCompletionRewardCaptionText = 22180;
    // The failure panel's line that says why the level was lost: "The keep has fallen." and "The one
    // you were to guard has fallen.".
    static constexpr const char* kDefeatCauseLabel = "over_cause";
    static constexpr unsigned kKeepFellText = 22261;
    static constexpr unsigned kWardFellText = 22262;

    // The result numbers tick with the configured score sound.
    MissionEnd(Battlefield& field, BattleHud& hud, Purse& purse);
    ~MissionEnd();
    MissionEnd(const MissionEnd&) = delete;
    MissionEnd& operator=(const MissionEnd&) = delete;

    // A level starts playing: not paused (no panel pauses it), neither failed nor completed, the end
    // delay full and no reward yet.
    void startLevel();

    // The end -------------------------------------------------------------------------------------
    // Once per level: the end delay starts, the global effects stop and the fight's counters are
    // written (PlayerInfo::keepStatistics); outside the arena the failure is reported, in the arena the
    // arena score is kept and submitted. The failure panel's line under its title says the cause (none
    // for an unexplained one).
    void missionFailed(DefeatCause cause = DefeatCause::kUnexplained);
    // Once per level: the end delay starts, the global effects stop and the script stops for good; the
    // level's statistics become what the level added, the scores and stars are worked out, the result
    // numbers roll to them, the crystals left on the field are picked up, the crystal reward is given
    // (Rewards::grantVictory), the panel shows both together and better stars are kept, all of it
    // written to the record at once.
    void missionCompleted();
    // After a failure or a completion, the delay counts down the frame; at its end the battle pauses
    // with the result panel.
    void updateEndDelay(float dt);
    bool isMissionFailed() const { return m_missionFailed; }
    bool isMissionCompleted() const { return m_missionCompleted; }
    float getEndDelay() const { return m_endDelay; }
    int getCompletionReward() const { return m_completionReward; }
    // The crystals still lying on the field that a victory picked up for the player.
    int getCrystalsCollectedAtEnd() const { return m_crystalsCollectedAtEnd; }

    // The pause -----------------------------------------------------------------------------------
    // Pauses or resumes the battle. toggleHud hides the heads-up layer while paused (unless the level
    // hides it anyway). showPanel shows the result panel of an ended level, else the pause panel: half a
    // second later the director pauses during play, or the map position is remembered after an end. A
    // pause panel that cannot be made leaves the battle running.
    void setPaused(bool paused, bool showPanel, bool toggleHud);
    bool isPaused() const { return m_paused; }
    // The director follows the pause flag.
    void applyDirectorPause();
    // After a victory, the next level and its map point become the run's next level (once).
    void rememberMapPosition();
    // Whether a panel paused the current battle; false between battles, where the "ui" events read it
    // too.
    static bool isPausedByPanel();

    // The result panels ---------------------------------------------------------------------------
    // The failure panel of that file and the completion panel (hidden, z kPanelZ, children
    // of the battlefield) with the ten result labels "score_1" .. "score_10" of the completion panel;
    // the completion panel's other buttons hidden but the video button; the result numbers at 0.
    // False (logged) when a panel or a label is missing.
    bool loadPanels(const std::string& failurePanelFile);
    // Lets go of both panels and the result labels.
    void clearPanels();
    // The panel is retained while it fills the slot; the old one leaves its parent.
    void setFailurePanel(GK::Object* panel);
    void setCompletionPanel(GK::Object* panel);
    GK::Object* getFailurePanel() const { return m_failurePanel; }
    GK::Object* getCompletionPanel() const { return m_completionPanel; }
    GK::Object* getResultLabel(int index) const { return m_resultLabels[index]; }
    std::array<ShiftyNumber, kResultCount>& getResultCounters() { return m_resultCounters; }
    // The per-frame step of the result numbers (paused or not); a label is rewritten when its number
    // changed.
    void updateResultCounters(float dt);
    // The star effect of the completion panel: stars of the level, one picture each.
    void showStars();

    // Video share ---------------------------------------------------------------------------------
    // Stops the recording and hands the video service the level, the score and the share texts with
    // the next tip.
    void prepareVideoShare();
    void showVideoShareView();

private:
    // What every outcome does first: the end delay starts, the global effects, a waiting lesson, the
    // lesson marks on units and the hero's revival offer end.
    void endTheFight();
    // A lesson still waiting ends with the battle: its description's "teach_finished" trigger takes its
    // mask and hint away, so that none of it lies over the result panel or holds its taps.
    static void endLesson();

    static void replacePanel(GK::Object*& slot, GK::Object* panel);
    // The failure panel's cause line: its text for a known cause, hidden for an unexplained one.
    void showDefeatCause(DefeatCause cause);

    Battlefield& m_field;
    BattleHud& m_hud;
    Purse& m_purse;
    bool m_paused = false;
    bool m_missionFailed = false;
    bool m_missionCompleted = false;
    float m_endDelay;
    int m_completionReward = 0;
    int m_crystalsCollectedAtEnd = 0;
    GK::Object* m_failurePanel = nullptr;
    GK::Object* m_completionPanel = nullptr;
    std::array<GK::Object*, kResultCount> m_resultLabels{};
    std::array<int, kResultCount> m_resultShown{};
    std::array<ShiftyNumber, kResultCount> m_resultCounters;
};
