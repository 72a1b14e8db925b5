#include "battle/MissionEnd.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "VideoRecorder.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/Sound.h"
#include "base/GEArray.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/GlobalEffect.h"
#include "battle/HeroRevival.h"
#include "battle/LevelLoader.h"
#include "battle/Purse.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "hud/ArenaLeaderboard.h"
#include "hud/Notice.h"
#include "hud/PayDialog.h"
#include "hud/ScreenStage.h"
#include "hud/StarsGroup.h"
#include "nodes/GEDirector.h"
#include "online/DataInterface.h"
#include "online/LoginServer.h"
#include "script/EventNode.h"
#include "script/Gate.h"
#include "script/Teach.h"
#include "world/BattleWorld.h"
#include "world/GameObj.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// Set by a pause with its panel and cleared by the resume and a level load; a battle that goes takes
// its flag with it.
struct PauseFlag {
    bool pausedByPanel = false;
};

bool& pausedByPanel(BattleWorld& world) {
    return world.part<PauseFlag>().pausedByPanel;
}

constexpr int kMaxStars = StarsGroup::kMaxStars;
// The trigger of a lesson's description that takes its mask and hint away.
constexpr const char* kLessonFinishedTrigger = "teach_finished";
constexpr float kPanelDelaySeconds = 0.5f;
constexpr int kStarZ = 1000;
constexpr const char* kGameName = "Vexhold";
// The video-share tips are language texts 10000 .. 10020, taken in turn.
constexpr int kFirstTip = 10000;
constexpr int kTipCount = 21;

int counter(int index) {
    return Achievement::getCounter(index);
}

// Scores multiply and add numbers of the level file: they are worked out wide and kept in int range.
int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

const char* difficultyName(int difficulty) {
    switch (difficulty) {
    case 0:
        return "Easy";
    case 2:
        return "Hard";
    default:
        return "Normal";
    }
}

// The text of the current tip; the tip then moves on, from the last back to the first. The turn goes
// on from battle to battle for the whole run, so it is one number for the process.
std::string nextTip() {
    static int tipId = -1;
    if (tipId < 0) {
        tipId = kFirstTip + std::rand() % kTipCount;
    }
    const std::string tip = LanguageText::getInstance()->getText(static_cast<unsigned>(tipId));
    tipId = tipId + 1 >= kFirstTip + kTipCount ? kFirstTip : tipId + 1;
    return tip;
}

void logAnalytics(const std::string& event, const DataInterface::Attributes& attributes) {
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes(event, event, attributes);
    }
}

// The star picture of a "picture/star_N.TMD" object: its first child, which stands at the star's place.
ge::GENode* starPicture(GK::Object* star) {
    const ge::GEArray* children = star != nullptr ? star->getChildren() : nullptr;
    return children != nullptr && children->count() > 0 ? static_cast<ge::GENode*>(children->objectAtIndex(0))
                                                        : nullptr;
}

// 5 stars from "star_level_5" on, down to 1 below "star_level_2".
int starsForScore(const LevelSettings& s, int score) {
    const int thresholds[] = {s.starLevel5, s.starLevel4, s.starLevel3, s.starLevel2};
    for (int i = 0; i < 4; ++i) {
        if (score >= thresholds[i]) {
            return kMaxStars - i;
        }
    }
    return 1;
}

// The stage the battlefield stands on; null while it stands on none (a battle built without a screen).
ScreenStage* stageOf(ge::GENode* field) {
    for (ge::GENode* node = field; node != nullptr; node = node->getParent()) {
        if (auto* stage = dynamic_cast<ScreenStage*>(node)) {
            return stage;
        }
    }
    return nullptr;
}

} // namespace

MissionEnd::MissionEnd(Battlefield& field, BattleHud& hud, Purse& purse)
    : m_field(field), m_hud(hud), m_purse(purse), m_endDelay(MissionEnd::kEndDelaySeconds) {
    for (ShiftyNumber& number : m_resultCounters) {
        if (!gameSettings().score_sound_effect.empty()) {
            number.setSound(gameSettings().score_sound_effect);
        }
    }
}

MissionEnd::~MissionEnd() {
    ge::releaseSlot(m_failurePanel);
    ge::releaseSlot(m_completionPanel);
}

bool MissionEnd::isPausedByPanel() {
    return pausedByPanel(BattleWorld::current());
}

void MissionEnd::startLevel() {
    m_paused = false;
    m_missionFailed = false;
    m_missionCompleted = false;
    m_endDelay = MissionEnd::kEndDelaySeconds;
    m_completionReward = 0;
    m_crystalsCollectedAtEnd = 0;
    pausedByPanel(m_field.getWorld()) = false;
}

// The end ---------------------------------------------------------------------------------------------

void MissionEnd::endLesson() {
    Teach* teach = Teach::getInstance();
    if (!teach->isTeaching()) {
        return;
    }
    const int ownerId = teach->getOwnerId();
    teach->reset();
    if (GK::Object* owner = GK::Object::getObjectById(ownerId)) {
        owner->runTrigger(kLessonFinishedTrigger);
    }
}

void MissionEnd::endTheFight() {
    m_endDelay = MissionEnd::kEndDelaySeconds;
    GlobalEffect::clearAll();
    endLesson();
    // A lesson's marks on units (an arrow over the goblin its hint names) go with the lesson: a unit
    // that outlives the fight would still carry one over the result panel.
    for (GameObj* object : m_field.getFieldIndex().getObjects()) {
        if (ge::GENode* view = object->getNode()) {
            while (view->getChildByTag(EventNode::kMarkTag) != nullptr) {
                view->removeChildByTag(EventNode::kMarkTag, true);
            }
        }
    }
    // At once, not at the revival's next step: the message of a fall that ended the fight would
    // otherwise promise the hero's return over its end.
    m_field.getRevival().withdrawOffer();
}

void MissionEnd::missionFailed(DefeatCause cause) {
    // The first outcome stands: a keep that falls in the moments before the victory panel takes nothing
    // from the victory.
    if (m_missionFailed || m_missionCompleted) {
        return;
    }
    m_missionFailed = true;
    showDefeatCause(cause);
    endTheFight();
    // The fight's counters (the deaths that lost it) are kept with the outcome.
    PlayerInfo::getInstance()->keepStatistics();
    if (!m_field.getLevelLoader().getSettings().arenaModel) {
        logAnalytics("MissionFailed", {{"hero", m_field.getLevelLoader().getHeroDescriptionPath()},
                                       {"gate", m_field.getLevelLoader().getLevelFileName()}});
        return;
    }
    const int score = counter(kCounterArenaScore);
    PlayerInfo::setArenaScore(score);
    // The panel tells the round's score whether or not the server answers with the ranks.
    if (ArenaLeaderboardSelf* board = m_field.getArenaLeaderboard()) {
        board->showCurrentScore();
    }
    LoginServer::getInstance()->submitArenaScore(gameSettings().loginserver_ip, PlayerInfo::getArenaAccount(), score);
}

void MissionEnd::showDefeatCause(DefeatCause cause) {
    auto* line = m_failurePanel != nullptr
                     ? dynamic_cast<GK::UILabelBase*>(m_failurePanel->findObjectByName(kDefeatCauseLabel, 1))
                     : nullptr;
    if (line == nullptr) {
        return;
    }
    const unsigned text = cause == DefeatCause::kKeepFell   ? kKeepFellText
                          : cause == DefeatCause::kWardFell ? kWardFellText
                                                            : 0;
    line->setVisible(text != 0);
    line->setText(text != 0 ? LanguageText::getInstance()->getText(text) : std::string());
}

void MissionEnd::missionCompleted() {
    // A lost level stays lost: the last enemy falling in the moments before the defeat panel wins nothing.
    if (m_missionCompleted || m_missionFailed) {
        return;
    }
    m_missionCompleted = true;
    endTheFight();
    if (Gate* gate = m_field.getLevelLoader().getGate()) {
        // For good: a tutorial step that resumes the script afterwards must not restart it.
        gate->stopForGood();
    }

    // What the level added to the all-time counters: the copies taken at load become the differences.
    const struct {
        int level;
        int allTime;
    } gains[] = {{kCounterLevelHeroDeaths, kCounterHeroDeaths},
                 {kCounterLevelUnitDeaths, kCounterUnitDeaths},
                 {kCounterLevelHeroKills, kCounterHeroKills},
                 {kCounterLevelUnitKills, kCounterUnitKills},
                 {kCounterLevelTowerKills, kCounterTowerKills}};
    for (const auto& gain : gains) {
        Achievement::addCounter(gain.level, -counter(gain.allTime), kCounterAbsolute);
    }

    const LevelSettings& s = m_field.getLevelLoader().getSettings();
    const long long enemyScore = s.enemyScore;
    const struct {
        int counter;
        long long score;
    } scores[] = {
        {kCounterHeroKillScore, enemyScore * counter(kCounterLevelHeroKills)},
        {kCounterUnitKillScore, enemyScore * counter(kCounterLevelUnitKills)},
        {kCounterTowerKillScore, enemyScore * counter(kCounterLevelTowerKills)},
        {kCounterHeroSurvivalScore, static_cast<long long>(s.levelTotalHeroScore) -
                                        static_cast<long long>(s.heroDeadScore) * counter(kCounterLevelHeroDeaths)},
        {kCounterUnitSurvivalScore, static_cast<long long>(s.levelTotalFarmerScore) -
                                        static_cast<long long>(s.farmerDeadScore) * counter(kCounterLevelUnitDeaths)},
        {kCounterTowerScore, counter(kCounterLevelRedStoneSpent)},
    };
    long long total = 0;
    for (const auto& score : scores) {
        Achievement::addCounter(score.counter, clampToInt(score.score), kCounterNotBelowZero);
        total += counter(score.counter);
    }
    const int levelScore = clampToInt(total);
    Achievement::addCounter(kCounterLevelScore, levelScore, kCounterKeepNegative);
    Achievement::addCounter(kCounterScoreAllTime, levelScore, kCounterKeepNegative);

    // The result panel's rows: hero, units, towers (survival or spending, kills, their sum), then the
    // level score.
    const long long targets[kResultCount] = {
        counter(kCounterHeroSurvivalScore),
        counter(kCounterHeroKillScore),
        static_cast<long long>(counter(kCounterHeroKillScore)) + counter(kCounterHeroSurvivalScore),
        counter(kCounterUnitSurvivalScore),
        counter(kCounterUnitKillScore),
        static_cast<long long>(counter(kCounterUnitKillScore)) + counter(kCounterUnitSurvivalScore),
        counter(kCounterTowerScore),
        counter(kCounterTowerKillScore),
        static_cast<long long>(counter(kCounterTowerKillScore)) + counter(kCounterTowerScore),
        counter(kCounterLevelScore),
    };
    for (int i = 0; i < kResultCount; ++i) {
        m_resultCounters[i].setTarget(clampToInt(targets[i]));
    }

    const int stars = starsForScore(s, levelScore);
    Achievement::addCounter(kCounterLevelStars, stars, kCounterKeepNegative);

    // All the victory gives (the crystals on the field, the reward, the stars, the win on the frontier
    // and the achievements they complete) in one write.
    PlayerInfo::Batch victory;
    GameLib* lib = GameLib::getInstance();
    // Crystals still lying on the field are the player's: they fly to the counter and are kept with
    // the reward.
    m_crystalsCollectedAtEnd = m_purse.collectAllCrystals();
    const int reward = Rewards::grantVictory(lib->currentGate, lib->currentSubGate, lib->difficulty, stars);
    PlayerInfo* player = PlayerInfo::getInstance();
    m_hud.setCrystalsLabel(player->getCrystals());
    m_completionReward = reward;
    if (auto* earned = m_completionPanel != nullptr
                           ? dynamic_cast<GK::UILabelBase*>(
                                 m_completionPanel->findObjectByName(MissionEnd::kCompletionRewardLabel, 1))
                           : nullptr) {
        // All that the victory gave: the reward and the crystals it picked up from the field.
        earned->setText(GK::stringFormat("+%d", reward + m_crystalsCollectedAtEnd));
    }

    const int best = lib->getStars(lib->currentGate, lib->currentSubGate, lib->difficulty);
    if (stars > best) {
        lib->setStars(lib->currentGate, lib->currentSubGate, lib->difficulty, stars);
        Achievement::addCounter(kCounterStarsAllTime, stars - best, kCounterKeepNegative);
        Achievement::checkAndNotify();
    }
    logAnalytics("MissionCompleted", {{"hero", m_field.getLevelLoader().getHeroDescriptionPath()},
                                      {"gate", m_field.getLevelLoader().getLevelFileName()}});
    lib->flagNewProgress();
}

void MissionEnd::updateEndDelay(float dt) {
    if (!m_missionFailed && !m_missionCompleted) {
        return;
    }
    m_endDelay -= dt;
    if (m_endDelay <= 0.0f) {
        setPaused(true, true, true);
    }
}

// The pause -------------------------------------------------------------------------------------------

void MissionEnd::setPaused(bool paused, bool showPanel, bool toggleHud) {
    m_paused = paused;
    ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud);
    const bool hudFollows = toggleHud && !m_field.getLevelLoader().getSettings().hideUi && hud != nullptr;
    if (hudFollows) {
        hud->setVisible(!paused);
    }
    if (!showPanel) {
        return;
    }
    GK::Object* panel = m_missionCompleted ? m_completionPanel : (m_missionFailed ? m_failurePanel : nullptr);
    // What the level writes over the field (its lessons' boards and arrows, its banners) waits unseen
    // while a panel shows: drawn under the panel it would stand out on both sides of it, cut off.
    if (ge::GENode* effects = m_field.getLayer(Battlefield::kLayerEffects)) {
        effects->setVisible(!paused);
    }
    const bool ended = m_missionCompleted || m_missionFailed;
    if (paused) {
        if (panel == nullptr) {
            panel = GK::createObjectFromFile(MissionEnd::kPausePanelFile, 0);
            if (panel == nullptr) {
                // Without a panel there would be no way back into the battle.
                GK_LOG_ERROR(std::string("pause panel cannot be made: ") + MissionEnd::kPausePanelFile,
                             "Debug.Battlefield");
                m_paused = false;
                if (hudFollows) {
                    hud->setVisible(true);
                }
                return;
            }
            m_field.addChild(panel, MissionEnd::kPanelZ);
            panel->collectTriggers();
            if (GK::Object* dialog = panel->findObjectByName("dialog", 1)) {
                GK::Object::callTrigger(dialog->getObjectId(), "show");
            }
            // A notice answered a tap in play: it would stand over the panel's buttons, still while the
            // director stands still.
            Notice::dismiss();
        }
        pausedByPanel(m_field.getWorld()) = true;
        panel->setVisible(true);
        if (ended) {
            // The title and the stars stand at the top of a result panel, where an achievement's notice
            // shows in play: notices on show and later ones move to the place the panel keeps clear.
            if (ScreenStage* stage = stageOf(&m_field)) {
                stage->takeNoticePlace(panel);
                stage->placeNoticesOf(stage);
            }
        }
        // During play the director stops once the panel's own animation has played; after the end it
        // keeps running so that the result panel animates. The call goes to the battlefield, the
        // engine object that hands it on.
        panel->runAction(ge::GESequence::createWithTwoActions(
            ge::GEDelayTime::create(kPanelDelaySeconds),
            ge::GECallFunc::create(&m_field, ended ? callfunc_selector(Battlefield::rememberMapPosition)
                                                   : callfunc_selector(Battlefield::applyDirectorPause))));
        PayDialog::releaseInstance();
        VideoRecorder::getInstance()->pause();
        // The battle's music (its drums) is silent under the pause and the result panels.
        Sound::pauseMusic();
    } else {
        pausedByPanel(m_field.getWorld()) = false;
        ge::GEDirector::sharedDirector()->resume();
        VideoRecorder::getInstance()->resume();
        Sound::resumeMusic();
    }
    if (panel != nullptr) {
        panel->applyAction();
        panel->collectTriggers();
    }
}

void MissionEnd::applyDirectorPause() {
    if (m_paused) {
        ge::GEDirector::sharedDirector()->pause();
    } else {
        ge::GEDirector::sharedDirector()->resume();
    }
}

void MissionEnd::rememberMapPosition() {
    NextLevelInfo& next = NextLevelInfo::instance();
    if (!m_missionCompleted || m_field.getLevelLoader().getKeys().next == next.levelPath) {
        return;
    }
    next.previousMapX = next.mapX;
    next.previousMapY = next.mapY;
    next.levelPath = m_field.getLevelLoader().getKeys().next;
    next.mapX = m_field.getLevelLoader().getKeys().nextMapX;
    next.mapY = m_field.getLevelLoader().getKeys().nextMapY;
}

// The result panels -----------------------------------------------------------------------------------

void MissionEnd::replacePanel(GK::Object*& slot, GK::Object* panel) {
    if (panel != nullptr) {
        panel->retain();
    }
    if (slot != nullptr) {
        slot->removeFromParentAndCleanup(true);
        slot->release();
    }
    slot = panel;
}

void MissionEnd::setFailurePanel(GK::Object* panel) {
    replacePanel(m_failurePanel, panel);
}

void MissionEnd::setCompletionPanel(GK::Object* panel) {
    replacePanel(m_completionPanel, panel);
}

void MissionEnd::clearPanels() {
    setFailurePanel(nullptr);
    setCompletionPanel(nullptr);
    m_resultLabels.fill(nullptr);
    // The level starts again: its notices show where they do in play.
    if (ScreenStage* stage = stageOf(&m_field)) {
        stage->forgetNoticePlace();
    }
}

bool MissionEnd::loadPanels(const std::string& failurePanelFile) {
    m_resultLabels.fill(nullptr);
    const struct {
        const std::string file;
        GK::Object*& slot;
    } panels[] = {{failurePanelFile, m_failurePanel}, {MissionEnd::kCompletionPanelFile, m_completionPanel}};
    for (const auto& panel : panels) {
        replacePanel(panel.slot, nullptr);
        GK::Object* made = GK::createObjectFromFile(panel.file.c_str(), 0);
        if (made == nullptr) {
            GK_LOG_ERROR("result panel cannot be made: " + panel.file, "game.battlefield");
            return false;
        }
        replacePanel(panel.slot, made);
        m_field.addChild(made, MissionEnd::kPanelZ);
        made->setVisible(false);
    }
    for (int i = 0; i < kResultCount; ++i) {
        const std::string name = GK::stringFormat("score_%d", i + 1);
        m_resultLabels[i] = m_completionPanel->findObjectByName(name, 1);
        if (m_resultLabels[i] == nullptr) {
            GK_LOG_ERROR("result label missing: " + name, "game.battlefield");
            return false;
        }
    }
    for (const char* hidden : {"btn_home_91", "btn_share_91", "btn_home_gamecenter", "btn_share_facebook",
                               "btn_share_twitter", "btn_appstore_vote"}) {
        m_field.hideNode(m_completionPanel->findObjectByName(hidden, 1));
    }
    if (GK::Object* video = m_completionPanel->findObjectByName("btn_share_video", 1)) {
        video->setVisible(true);
    }
    for (ShiftyNumber& number : m_resultCounters) {
        number.setValue(0);
    }
    m_resultShown.fill(-1);
    return true;
}

void MissionEnd::updateResultCounters(float dt) {
    for (int i = 0; i < kResultCount; ++i) {
        m_resultCounters[i].step(dt);
        const int shown = m_resultCounters[i].getShown();
        // Labels are rewritten only when their number changed.
        if (shown != m_resultShown[i]) {
            if (auto* label = dynamic_cast<GK::UILabelBase*>(m_resultLabels[i])) {
                label->setText(std::to_string(shown));
                m_resultShown[i] = shown;
            }
        }
    }
}

void MissionEnd::showStars() {
    if (m_completionPanel == nullptr) {
        return;
    }
    // Each file puts its star at its own place on a five-star arc; fewer stars are centred on the arc
    // (at its middle places, or halfway between two), each keeping its own file's animation.
    std::array<GK::Object*, kMaxStars> made{};
    std::array<ge::GEPoint, kMaxStars> places{};
    for (int i = 0; i < kMaxStars; ++i) {
        made[i] = GK::createObjectFromFile(GK::stringFormat("picture/star_%d.TMD", i + 1).c_str(), 1);
        if (ge::GENode* picture = starPicture(made[i])) {
            places[i] = picture->getPosition();
        }
    }
    const int stars = std::clamp(counter(kCounterLevelStars), 0, kMaxStars);
    for (int i = 0; i < stars; ++i) {
        GK::Object* star = made[i];
        if (star == nullptr) {
            continue;
        }
        if (ge::GENode* picture = starPicture(star)) {
            picture->setPosition(StarsGroup::arcPlace(i, stars, places));
        }
        star->applyAction();
        star->collectTriggers();
        m_completionPanel->addChild(star, kStarZ);
    }
}

// Video share -----------------------------------------------------------------------------------------

void MissionEnd::prepareVideoShare() {
    VideoRecorder* recorder = VideoRecorder::getInstance();
    recorder->stop();
    const GameLib* lib = GameLib::getInstance();
    const std::string title = GK::stringFormat("%s - Level %d-%d - %s", kGameName, lib->currentGate + 1,
                                               lib->currentSubGate + 1, difficultyName(lib->difficulty));
    VideoRecorder::VideoInfo info;
    info.title = title;
    info.level = GK::stringFormat("%d-%d", lib->currentGate + 1, lib->currentSubGate + 1);
    info.score = static_cast<double>(counter(kCounterLevelScore));
    recorder->setVideoInfo(info);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const std::string tip = nextTip();

    const GameSettings& settings = gameSettings();
    VideoRecorder::ShareTexts texts;
    texts.facebookAppId = settings.video_share_facebook_id;
    texts.facebookText =
        GK::stringFormat("%s,the most popular &  bloody  IOS mobile game,    download from the AppStore:\n%s",
                         kGameName, settings.video_share_short_link.c_str());
    texts.defaultTweet = title;
    texts.twitterText = GK::stringFormat("%s,the most popular &  bloody  IOS mobile game,                        "
                                         "     download from the AppStore:\n%s",
                                         kGameName, settings.video_share_store_link.c_str());
    texts.videoDescription = texts.twitterText;
    texts.videoTags = settings.video_share_tags;
    texts.mailSubject = title;
    texts.mailBody =
        tip +
        GK::stringFormat("\nWanna to get in on the %s action:\n                Download from the AppStore: \n",
                         kGameName) +
        settings.video_share_store_link;
    recorder->setShareTexts(texts);
}

void MissionEnd::showVideoShareView() {
    VideoRecorder::getInstance()->openShareView();
}
