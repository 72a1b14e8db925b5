// The end of a battle: failure and completion with the level's statistics, score, stars and crystal
// reward, the pause with its panels, the reload, the map position after a victory, the star effect,
// the early call of the next wave and the video-share information.
#include "battle/Battlefield.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "VideoRecorder.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "battle/GlobalEffect.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/PayDialog.h"
#include "nodes/GEDirector.h"
#include "online/DataInterface.h"
#include "online/NetworkClients.h"
#include "script/Campaign.h"
#include "script/Gate.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// Achievement counters: all-time kills by the hero, units and towers, hero deaths and deaths of the
// player's units (0..4); stars and score of all time; the arena score of the running battle; the
// level's copies / gains of 0..4 (18..22), red stone spent (23), the scores (24..30) and stars (31).
enum Counter {
    kHeroKills = 0,
    kUnitKills = 1,
    kTowerKills = 2,
    kHeroDeaths = 3,
    kUnitDeaths = 4,
    kStarsAllTime = 11,
    kScoreAllTime = 14,
    kArenaScore = 16,
    kLevelHeroKills = 18,
    kLevelUnitKills = 19,
    kLevelTowerKills = 20,
    kLevelHeroDeaths = 21,
    kLevelUnitDeaths = 22,
    kLevelRedStoneSpent = 23,
    kHeroKillScore = 24,
    kUnitKillScore = 25,
    kTowerKillScore = 26,
    kHeroSurvivalScore = 27,
    kUnitSurvivalScore = 28,
    kTowerScore = 29,
    kLevelScore = 30,
    kLevelStars = 31,
};
// addCounter modes.
constexpr int kKeepNegative = 0;
constexpr int kAbsolute = 1;
constexpr int kNotBelowZero = 2;

// crystalReward() divides by a literal 5.0 and starsForScore() holds four thresholds, so a change
// here has to be carried into both.
constexpr int kMaxStars = 5;
constexpr float kPanelDelaySeconds = 0.5f;
constexpr int kStarZ = 1000;
constexpr const char* kGameName = "Vexhold";
// The video-share tips are language texts 10000 .. 10020, taken in turn.
constexpr int kFirstTip = 10000;
constexpr int kTipCount = 21;
// Negative means that no tip has been taken yet. The value outlives a battle, so the next share
// goes on with the following tip.
int g_tipId = -1;

int counter(int index) {
    return Achievement::getCounter(index);
}

// Scores multiply and add numbers of the level file: they are worked out wide and kept in int range.
int clampToInt(long long value) {
    // The explicit long long makes both limits the same type as the value, and the cast comes
    // after the clamp, so it cannot overflow.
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

// The text of the current tip; the tip then moves on, from the last back to the first.
std::string nextTip() {
    // Only the first call draws at random: the remainder is 0 to 20, which gives 10000 to 10020.
    if (g_tipId < 0) {
        g_tipId = kFirstTip + std::rand() % kTipCount;
    }
    const std::string tip = LanguageText::getInstance()->getText(static_cast<unsigned>(g_tipId));
    // After 10020 the next id would be 10021, which has no tip, so it becomes 10000.
    g_tipId = g_tipId + 1 >= kFirstTip + kTipCount ? kFirstTip : g_tipId + 1;
    return tip;
}

void logAnalytics(const std::string& event, const DataInterface::Attributes& attributes) {
    // Without an analytics instance the event is dropped and the battle carries on.
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes(event, event, attributes);
    }
}

// 5 stars from "star_level_5" on, down to 1 below "star_level_2".
int starsForScore(const LevelSettings& s, int score) {
    // The search runs from the highest threshold down and stops at the first one reached, so the
    // level file has to give them in falling order. With 900, 700, 500 and 300, a score of 750
    // fails the first, passes the second at i = 1 and earns 5 - 1 = 4 stars. A score below all
    // four still earns 1, so a completed level never has zero stars.
    const int thresholds[] = {s.starLevel5, s.starLevel4, s.starLevel3, s.starLevel2};
    for (int i = 0; i < 4; ++i) {
        if (score >= thresholds[i]) {
            return kMaxStars - i;
        }
    }
    return 1;
}

// The sub gate's reward for the difficulty, by the configured ratio when that is valid, times
// stars / 5; at least 1.
int crystalReward(int stars) {
    const GameLib* lib = GameLib::getInstance();
    int base = 0;
    // An unknown sub gate leaves the base at 0, and the player then gets the minimum of 1 crystal.
    if (const SubGateInfo* sub = lib->getSubGate(lib->currentGate, lib->currentSubGate)) {
        // Like the star table: a difficulty other than normal and hard counts as easy.
        const int difficulty = lib->difficulty == 1 || lib->difficulty == 2 ? lib->difficulty : 0;
        base = sub->rewardCrystals[difficulty];
    }
    const GameSettings& settings = gameSettings();
    if (settings.gate_reward_crystal_radio_is_valid) {
        base = static_cast<int>(static_cast<float>(base) * settings.gate_reward_crystal_radio);
    }
    // Fractions are cut off twice, after the ratio and after the stars. A base of 12 with a ratio
    // of 1.5 becomes 18, and 3 stars make it 10.8, paid as 10.
    const int reward = static_cast<int>(static_cast<float>(base) * (static_cast<float>(stars) / 5.0));
    return std::max(reward, 1);
}

} // namespace

// A repeated call returns at once, so the end delay is not restarted and an arena score is not
// submitted twice. An ordinary level logs the failure and saves the player; an arena battle stores
// its score and sends it to the login server instead.
void Battlefield::missionFailed() {
    if (m_missionFailed) {
        return;
    }
    m_missionFailed = true;
    m_endDelay = kEndDelaySeconds;
    GlobalEffect::clearAll();
    if (!m_keys.settings.arenaModel) {
        logAnalytics("MissionFailed", {{"hero", m_heroPath}, {"gate", m_levelFileName}});
        PlayerInfo::getInstance()->save();
        return;
    }
    const int score = counter(kArenaScore);
    PlayerInfo::setArenaScore(score);
    LoginServer::getInstance()->submitArenaScore(gameSettings().loginserver_ip, PlayerInfo::getArenaAccount(), score);
}

// The steps build on each other: the kill and death differences feed the scores, their sum gives
// the stars, and the stars give the crystals. The guard matters because the counters and crystals
// are added to, so a second pass would pay twice and spoil the differences.
void Battlefield::missionCompleted() {
    if (m_missionCompleted) {
        return;
    }
    m_missionCompleted = true;
    m_endDelay = kEndDelaySeconds;
    GlobalEffect::clearAll();
    if (m_gate) {
        // For good: a tutorial step that resumes the script afterwards must not restart it.
        m_gate->stopForGood();
    }

    // What the level added to the all-time counters: the copies taken at load become the differences.
    const struct {
        int level;
        int allTime;
    } gains[] = {{kLevelHeroDeaths, kHeroDeaths},
                 {kLevelUnitDeaths, kUnitDeaths},
                 {kLevelHeroKills, kHeroKills},
                 {kLevelUnitKills, kUnitKills},
                 {kLevelTowerKills, kTowerKills}};
    for (const auto& gain : gains) {
        // With 40 kills copied at load and 52 now, 40 - 52 = -12 is stored as 12.
        Achievement::addCounter(gain.level, -counter(gain.allTime), kAbsolute);
    }

    const LevelSettings& s = m_keys.settings;
    // Held as long long so that the products below are worked out in 64 bits and not in int.
    const long long enemyScore = s.enemyScore;
    const struct {
        int counter;
        long long score;
    } scores[] = {
        {kHeroKillScore, enemyScore * counter(kLevelHeroKills)},
        {kUnitKillScore, enemyScore * counter(kLevelUnitKills)},
        {kTowerKillScore, enemyScore * counter(kLevelTowerKills)},
        {kHeroSurvivalScore, static_cast<long long>(s.levelTotalHeroScore) -
                                 static_cast<long long>(s.heroDeadScore) * counter(kLevelHeroDeaths)},
        {kUnitSurvivalScore, static_cast<long long>(s.levelTotalFarmerScore) -
                                 static_cast<long long>(s.farmerDeadScore) * counter(kLevelUnitDeaths)},
        {kTowerScore, counter(kLevelRedStoneSpent)},
    };
    long long total = 0;
    for (const auto& score : scores) {
        Achievement::addCounter(score.counter, clampToInt(score.score), kNotBelowZero);
        // The sum takes the stored counter and not the raw score, so a survival score that fell
        // below zero does not eat into the others. With a hero total of 500, 200 lost per death
        // and three deaths, -100 is stored as 0 and adds 0.
        total += counter(score.counter);
    }
    const int levelScore = clampToInt(total);
    Achievement::addCounter(kLevelScore, levelScore, kKeepNegative);
    Achievement::addCounter(kScoreAllTime, levelScore, kKeepNegative);

    // The result panel's rows: hero, units, towers (survival or spending, kills, their sum), then the
    // level score.
    const long long targets[kResultCount] = {
        counter(kHeroSurvivalScore),
        counter(kHeroKillScore),
        static_cast<long long>(counter(kHeroKillScore)) + counter(kHeroSurvivalScore),
        counter(kUnitSurvivalScore),
        counter(kUnitKillScore),
        static_cast<long long>(counter(kUnitKillScore)) + counter(kUnitSurvivalScore),
        counter(kTowerScore),
        counter(kTowerKillScore),
        static_cast<long long>(counter(kTowerKillScore)) + counter(kTowerScore),
        counter(kLevelScore),
    };
    for (int i = 0; i < kResultCount; ++i) {
        // The sums of two counters can exceed int, hence the wide table and the clamp. The order
        // of the table has to match the order of m_resultCounters.
        m_resultCounters[i].setTarget(clampToInt(targets[i]));
    }

    const int stars = starsForScore(m_keys.settings, levelScore);
    Achievement::addCounter(kLevelStars, stars, kKeepNegative);

    GameLib* lib = GameLib::getInstance();
    // The reward follows the stars of this run, not the improvement over the best one, so a replay
    // pays again.
    const int reward = crystalReward(stars);
    PlayerInfo* player = PlayerInfo::getInstance();
    player->addCrystals(reward);
    // Saved after the crystals are added, so that the stored balance includes the reward.
    player->save();
    setCrystalsLabel(player->getCrystals());
    m_completionReward = reward;

    const int best = lib->getStars(lib->currentGate, lib->currentSubGate, lib->difficulty);
    // Only an improvement counts: going from 3 stars to 5 adds 2 to the all-time stars, and a
    // replay with 3 or fewer adds none. The old best is read before setStars() replaces it.
    if (stars > best) {
        lib->setStars(lib->currentGate, lib->currentSubGate, lib->difficulty, stars);
        Achievement::addCounter(kStarsAllTime, stars - best, kKeepNegative);
        Achievement::checkAndNotify();
    }
    logAnalytics("MissionCompleted", {{"hero", m_heroPath}, {"gate", m_levelFileName}});
    lib->flagNewProgress();
}

// Does nothing until the battle has ended, then counts down the delay set by missionFailed() or
// missionCompleted() and opens the result panel. The delay is not reset here, so each further call
// after it has run out pauses again.
void Battlefield::updateEndDelay(float dt) {
    if (!m_missionFailed && !m_missionCompleted) {
        return;
    }
    m_endDelay -= dt;
    if (m_endDelay <= 0.0f) {
        setPaused(true, true, true);
    }
}

// Without showPanel only the flag and the visibility of the heads-up display change; the director
// and the video recorder are left as they are.
void Battlefield::setPaused(bool paused, bool showPanel, bool toggleHud) {
    m_paused = paused;
    if (toggleHud && !m_keys.settings.hideUi && m_layers[kLayerHud] != nullptr) {
        m_layers[kLayerHud]->setVisible(!paused);
    }
    if (!showPanel) {
        return;
    }
    // Completion takes precedence over failure. During play this is null, and so is a result panel
    // that was not made; pausing then builds the pause panel.
    GK::Object* panel = m_missionCompleted ? m_completionPanel : (m_missionFailed ? m_failurePanel : nullptr);
    if (paused) {
        if (panel == nullptr) {
            panel = GK::createObjectFromFile(kPausePanelFile, 0);
            if (panel == nullptr) {
                // Without a panel there would be no way back into the battle.
                GK_LOG_ERROR(std::string("pause panel cannot be made: ") + kPausePanelFile, "Debug.Battlefield");
                m_paused = false;
                // Takes back the hiding done at the top, under the same condition.
                if (toggleHud && !m_keys.settings.hideUi && m_layers[kLayerHud] != nullptr) {
                    m_layers[kLayerHud]->setVisible(true);
                }
                return;
            }
            addChild(panel, kPanelZ);
            panel->collectTriggers();
            if (GK::Object* dialog = panel->findObjectByName("dialog", 1)) {
                GK::Object::callTrigger(dialog->getObjectId(), "show");
            }
        }
        setPausedByPanel(true);
        panel->setVisible(true);
        // During play the director stops once the panel's own animation has played; after the end it
        // keeps running so that the result panel animates.
        const bool ended = m_missionCompleted || m_missionFailed;
        panel->runAction(ge::GESequence::createWithTwoActions(
            ge::GEDelayTime::create(kPanelDelaySeconds),
            ge::GECallFunc::create(this, ended ? callfunc_selector(Battlefield::rememberMapPosition)
                                               : callfunc_selector(Battlefield::applyDirectorPause))));
        PayDialog::releaseInstance();
        VideoRecorder::getInstance()->pause();
    } else {
        setPausedByPanel(false);
        // Resumed directly, since applyDirectorPause() may have stopped the director during the
        // pause.
        ge::GEDirector::sharedDirector()->resume();
        VideoRecorder::getInstance()->resume();
    }
    if (panel != nullptr) {
        panel->applyAction();
        panel->collectTriggers();
    }
}

void Battlefield::applyDirectorPause() {
    // The call arrives half a second after the pause began, and the player may have resumed by
    // then. Checking the flag again keeps a late call from freezing a running battle.
    if (m_paused) {
        ge::GEDirector::sharedDirector()->pause();
    } else {
        ge::GEDirector::sharedDirector()->resume();
    }
}

void Battlefield::rememberMapPosition() {
    NextLevelInfo& next = NextLevelInfo::instance();
    // A second call for the same next level must not get through: it would copy the new position
    // over the previous one. Moving from (100, 50) to (300, 80) twice would leave (300, 80) as
    // both.
    if (!m_missionCompleted || m_keys.next == next.levelPath) {
        return;
    }
    // The old position has to be saved before mapX and mapY are overwritten below.
    next.previousMapX = next.mapX;
    next.previousMapY = next.mapY;
    next.levelPath = m_keys.next;
    next.mapX = m_keys.nextMapX;
    next.mapY = m_keys.nextMapY;
}

void Battlefield::hideNode(ge::GENode* node) {
    if (node != nullptr) {
        node->setVisible(false);
    }
}

void Battlefield::reloadLevel() {
    // Both values are copied before clear(), because they describe the battle that is being torn
    // down.
    const bool completed = m_missionCompleted;
    const std::string path = m_levelPath;
    clear();
    loadLevel(path);
    logAnalytics("ReloadLevel", {{completed ? "MissionCompleted" : "MissionFailed", m_levelFileName}});
}

void Battlefield::showStars() {
    if (m_completionPanel == nullptr) {
        return;
    }
    // Reads the stars that missionCompleted() stored. A star whose file cannot be made is skipped,
    // and the others still appear.
    const int stars = std::min(counter(kLevelStars), kMaxStars);
    for (int i = 1; i <= stars; ++i) {
        GK::Object* star = GK::createObjectFromFile(GK::stringFormat("picture/star_%d.TMD", i).c_str(), 1);
        if (star == nullptr) {
            continue;
        }
        star->applyAction();
        star->collectTriggers();
        m_completionPanel->addChild(star, kStarZ);
    }
}

// Skips the wait only when the script stands at a campaign node that is a camp node and does not
// demand that all enemies be killed first; otherwise the call has no effect.
void Battlefield::callNextWave() {
    PlotNode* node = m_gate ? m_gate->currentNode() : nullptr;
    if (node == nullptr || node->getKind() != PlotNode::kCampaign) {
        return;
    }
    auto* wave = dynamic_cast<Campaign*>(node);
    if (wave != nullptr && !wave->isWaitAllKill() && wave->isCampNode()) {
        wave->skipWait();
    }
}

void Battlefield::prepareVideoShare() {
    VideoRecorder* recorder = VideoRecorder::getInstance();
    recorder->stop();
    const GameLib* lib = GameLib::getInstance();
    // Gates count from 0 and are shown from 1: gate 0, sub gate 2 and difficulty 2 read "Vexhold -
    // Level 1-3 - Hard".
    const std::string title = GK::stringFormat("%s - Level %d-%d - %s", kGameName, lib->currentGate + 1,
                                               lib->currentSubGate + 1, difficultyName(lib->difficulty));
    VideoRecorder::VideoInfo info;
    info.title = title;
    info.level = GK::stringFormat("%d-%d", lib->currentGate + 1, lib->currentSubGate + 1);
    info.score = static_cast<double>(counter(kLevelScore));
    recorder->setVideoInfo(info);

    // Has to precede nextTip(), whose first call draws from rand(). It reseeds the generator for
    // the whole program.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const std::string tip = nextTip();

    const GameSettings& settings = gameSettings();
    VideoRecorder::ShareTexts texts;
    texts.facebookAppId = settings.video_share_facebook_id;
    // This text carries the short link, while the tweet and the mail carry the store link.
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
    // Handed over last, once every text is filled in.
    recorder->setShareTexts(texts);
}

void Battlefield::showVideoShareView() {
    VideoRecorder::getInstance()->openShareView();
}
