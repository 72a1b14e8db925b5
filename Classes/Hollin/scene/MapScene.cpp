/*
 * Builds the map screen, keeps it in step with the player's record, and turns "map_event" events
 * into calls on the map that is showing. onInit builds the description, sets badges and service
 * buttons, takes over a pending win and then draws the gates from the updated progress. After that
 * onUpdate compares the record with the values last drawn and redraws what differs, while the
 * crystals follow a schedule of their own. The event receiver outlives single maps, so it asks for
 * the live layer at each event. Answers to the rating prompt and to the arena's registration come
 * back to the layer later.
 */
#include "MapScene.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "VideoRecorder.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/ArenaRegistDlg.h"
#include "dialogs/CommonDialog.h"
#include "dialogs/CommonTMDDlg.h"
#include "online/DataInterface.h"
#include "online/LoginServer.h"
#include "scene/ShareButtons.h"
#include "nodes/GEDirector.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr const char* kMapFile = "logo/map.TMD";
constexpr const char* kUnlockEffectFile = "logo/map_gate_unlock_effect.TMD";
constexpr const char* kFirstUnlockTrigger = "gate_first_unlock";
// Optional gates stand after the regular ones on the map, from this index on.
constexpr int kFirstOptionalGate = 70;

// The rating prompt's texts: the question, its cancel (later), first (rate now) and second (never)
// buttons, and the thanks with the reward.
constexpr unsigned kVoteQuestionText = 10304;
constexpr unsigned kVoteNowText = 10305;
constexpr unsigned kVoteNeverText = 10306;
constexpr unsigned kVoteLaterText = 10324;
constexpr unsigned kVoteThanksText = 10044;

// The thanks: the information text only, closing on a touch once half a second has passed.
constexpr float kThanksTouchLock = 0.5f;

// Buttons of services this platform lacks, hidden; and those it offers, shown. Each must exist.
const char* const kHiddenButtons[] = {"btn_share_91", "btn_forum_91", "btn_redeemcode_91", "btn_follow_91"};
// These are positions in no particular order; onInit pairs this table with true and the one above
// with false.
const char* const kShownButtons[] = {"btn_home_gamecenter", "btn_redeemcode", "btn_appstore_vote", "btn_watch_video"};

void logVote(const char* label) {
    DataInterface::logLabelledEvent(MapLayer::kVoteEvent, label);
}

} // namespace

// The masks are single bits of the record's newsFlags, so several badges can show together: flags
// of 5 (1 + 4) light "news_event_hero" and "news_event_guardtower".
const MapLayer::NewsBadge MapLayer::kNewsBadges[6] = {
    {"news_event_hero", 1},    {"news_event_unlock", 2},       {"news_event_guardtower", 4},
    {"news_event_gallery", 8}, {"news_event_achievement", 16}, {"news_event_store", 32},
};

// Filled by the first MapLayer and shared by the ones after it.
MapEvent* MapEvent::s_instance = nullptr;

// The subscription is keyed by `this`, which is how the destructor withdraws it.
MapLayer::MapLayer() : ScreenLayer(kMapFile, "MapScene") {
    MapEvent::registerInstance();
    // The arena's gate opens on the live map only: a map still fading out has nothing to open it on.
    LoginServer::registrationAccepted().subscribe(this, [this] {
        if (getLive() == this) {
            showGateSelect(LoginServer::kArenaGate);
        }
    });
}

// The subscribed lambda and the rating alert both hold this layer's address; unless they are
// withdrawn here, a late answer would call into a destroyed object.
MapLayer::~MapLayer() {
    LoginServer::registrationAccepted().unsubscribe(this);
    SystemInfo::getInstance()->cancelAlert(this);
    forgetLive(this);
}

// Fails only when the description cannot be built; a missing label, badge or service button is
// tolerated.
bool MapLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    refreshNewsBadges();
    // Null when the label is missing or of another type, which refreshCrystals checks before
    // writing.
    m_crystalLabel = dynamic_cast<GK::UILabelBMFont*>(find("crystals"));
    refreshCrystals(0.0f);

    // The service buttons; one the description lacks is logged and the map is built without it.
    std::vector<ShareButtons::Shown> buttons;
    for (const char* name : kHiddenButtons) {
        buttons.push_back({name, false});
    }
    for (const char* name : kShownButtons) {
        buttons.push_back({name, true});
    }
    // The language's buttons are appended last and applied in order, so for a name that stands in
    // two lists the language's choice wins.
    for (const ShareButtons::Shown& shown : ShareButtons::forLanguage()) {
        buttons.push_back(shown);
    }
    for (const ShareButtons::Shown& shown : buttons) {
        GK::Object* button = find(shown.name);
        if (button == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", shown.name), "Debug.Map");
            continue;
        }
        button->setVisible(shown.visible);
    }

    showContent();
    // Taps that no button takes reach the places the ground draws.
    setTouchEnabled(true);
    // The pending win comes before the gates are drawn, because refreshMapGate reads the progress
    // and the new-gate flag that hold after it.
    applyPendingProgress();
    refreshMapGate();
    askForRating();
    VideoRecorder* video = VideoRecorder::getInstance();
    if (video->getState() == VideoRecorder::kRecording) {
        video->stop();
    }
    schedule(schedule_selector(MapLayer::refreshCrystals), gameSettings().duration_refresh_crystals);
    return true;
}

// advanceProgress takes no arguments, so the selection is first moved to the recorded gate and sub
// gate. Clearing the record afterwards keeps the next map from taking the same win again.
void MapLayer::applyPendingProgress() {
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player->record().newProgressPending) {
        return;
    }
    GameLib* lib = GameLib::getInstance();
    lib->setCurrentGate(player->record().newProgressGate);
    lib->currentSubGate = player->record().newProgressSubGate;
    // The level opened and the win taken in one write.
    PlayerInfo::Batch progress;
    lib->advanceProgress();
    player->clearNewProgress();
}

void MapLayer::askForRating() {
    GameLib* lib = GameLib::getInstance();
    const std::time_t now = std::time(nullptr);
    // With a vote_duration of 86400, a prompt at 1000000 blocks the next until 1086400. The
    // subtraction is signed, so a clock set back gives a negative difference, which also counts as
    // too early.
    if (!SystemInfo::getInstance()->isNetworkReachable() || GameLib::isVoted() ||
        static_cast<long long>(now) - static_cast<long long>(lib->getLastVotePrompt()) <
            static_cast<long long>(gameSettings().vote_duration)) {
        return;
    }
    LanguageText* texts = LanguageText::getInstance();
    const std::string question = texts->getText(kVoteQuestionText);
    const std::string rateNow = texts->getText(kVoteNowText);
    const std::string never = texts->getText(kVoteNeverText);
    const std::string later = texts->getText(kVoteLaterText);
    SystemInfo::getInstance()->showAlert("", question.c_str(), rateNow.c_str(), never.c_str(), later.c_str(), this);
    // The time is stored when the prompt is shown, not when it is answered, so a prompt left
    // unanswered also starts the wait.
    lib->setLastVotePrompt(now);
}

void MapLayer::showNewsEventFlag(const char* name, unsigned mask) {
    GK::Object* badge = find(name);
    if (badge == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("map.gk cannot find child %s", name), "Debug.Map");
        return;
    }
    badge->setVisible((PlayerInfo::getInstance()->record().newsFlags & mask) != 0);
}

// Gates count from 0 and buttons from 1: gate 0 is "map_entry_1", and the first optional gate, 70,
// is "map_entry_71".
GK::UIButton* MapLayer::findGateButton(int gate) const {
    return dynamic_cast<GK::UIButton*>(find(GK::stringFormat("map_entry_%d", gate + 1)));
}

// Draws unlocked gates with the lines leading to them, but holds back one that has just opened so
// its line can be animated. With the frontier at 3 and the flag set, "map_entry_4" and "line_3"
// are hidden and "aline_3" runs its trigger.
void MapLayer::refreshMapGate() {
    GameLib* lib = GameLib::getInstance();
    const bool newGateOpened = lib->newGateOpened != 0;
    const int frontier = PlayerInfo::getInstance()->record().progressGate;
    // Noted before the loops, so even an early return below does not make onUpdate call this again
    // in each frame.
    m_shownFrontier = frontier;
    for (int gate = 0;; ++gate) {
        GK::UIButton* button = findGateButton(gate);
        // The first missing number ends the row, so the description must number its gate buttons
        // without gaps.
        if (button == nullptr) {
            break;
        }
        const bool isNew = newGateOpened && gate == frontier;
        const bool unlocked = lib->isGateUnlocked(gate);
        button->setVisible(unlocked && !isNew);
        GK::Object* line = gate >= 1 ? find(GK::stringFormat("line_%d", gate)) : nullptr;
        // Gate 0 has no line, and a gate whose line is missing is not animated either.
        if (line == nullptr) {
            continue;
        }
        line->setVisible(unlocked && !isNew);
        if (!unlocked || !isNew) {
            continue;
        }
        GK::Object* animated = find(GK::stringFormat("aline_%d", gate));
        if (animated == nullptr) {
            // The opening waits for a map that can play it: the flag stays set.
            GK_LOG_ERROR(GK::stringFormat("aline_%d not exist in mapscene.gk", gate), "Debug.mapscene");
            return;
        }
        animated->runTrigger(kFirstUnlockTrigger);
    }
    for (int gate = kFirstOptionalGate;; ++gate) {
        GK::UIButton* button = findGateButton(gate);
        if (button == nullptr) {
            break;
        }
        button->setVisible(lib->isGateUnlocked(gate));
    }
    if (newGateOpened) {
        // The opening plays once; the next refresh shows the gate and its line like the others.
        lib->newGateOpened = 0;
    }
}

void MapLayer::onUpdate(float) {
    if (PlayerInfo::getInstance()->record().progressGate != m_shownFrontier) {
        refreshMapGate();
    }
    // The grant pass of what the last screen counted waits until the map is on screen: the notice of
    // an achievement it grants is drawn on the running scene, which is the screen being left while the
    // map is built and the transition while it fades in.
    if (!m_grantsChecked && ge::GEDirector::sharedDirector()->getRunningScene() == getParent()) {
        // Set before the check, so the grant pass runs once for a layer.
        m_grantsChecked = true;
        Achievement::checkAndNotify();
    }
    // Comes after the grant pass, so flags that changed during it are shown in the same frame.
    if (PlayerInfo::getInstance()->record().newsFlags != m_shownNews) {
        refreshNewsBadges();
    }
}

void MapLayer::refreshNewsBadges() {
    m_shownNews = PlayerInfo::getInstance()->record().newsFlags;
    for (const NewsBadge& badge : kNewsBadges) {
        showNewsEventFlag(badge.name, badge.mask);
    }
}

// The parameter is there for the scheduler; onInit calls this once by hand so the label is right
// before the first interval has passed.
void MapLayer::refreshCrystals(float) {
    if (m_crystalLabel != nullptr) {
        m_crystalLabel->setText(GK::stringFormat("%d", PlayerInfo::getInstance()->getCrystals()));
    }
}

// Here `n` is the button's own number, counted from 1, unlike the gate index findGateButton takes.
// The effect becomes the button's child and so moves and hides with it.
void MapLayer::showGateUnlockEffect(int n) {
    auto* button = dynamic_cast<GK::UIButton*>(find(GK::stringFormat("map_entry_%d", n)));
    if (button == nullptr) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(kUnlockEffectFile, 1);
    if (effect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s cannot be built", kUnlockEffectFile), "Debug.Map");
        return;
    }
    effect->applyAction();
    effect->collectTriggers();
    button->addChild(effect);
}

void MapLayer::onAlertResult(int result) {
    switch (result) {
    case SystemInfo::kFirstOther: {
        const GameSettings& settings = gameSettings();
        SystemInfo::getInstance()->openAppStoreReview(settings.appstore_appid.c_str());
        // The reward goes with the first rating only, however often the answer arrives.
        const bool rewarded = !GameLib::isVoted();
        // Must follow the reading of isVoted above, or the first rating would already count as a
        // repeated one and earn nothing.
        GameLib::setVoted();
        if (rewarded) {
            Rewards::grantCrystals(settings.vote_reward, Rewards::Source::kRating);
            CommonTMDDlg::showInformation(this, kThanksZ, CommonTMDDlg::kDescriptionFile,
                                          formatText(kVoteThanksText, {settings.vote_reward}), kThanksTouchLock,
                                          CommonTMDDlg::kEffectNone);
        }
        logVote("vote_appstore");
        break;
    }
    case SystemInfo::kSecondOther:
        // Refusing for good sets the same mark as rating does: askForRating stops asking, and a
        // rating answer arriving later brings no reward.
        GameLib::setVoted();
        logVote("disablevote_appstore");
        break;
    // Nothing is marked here, so the question returns once vote_duration has passed since this
    // prompt.
    case SystemInfo::kCancel:
        logVote("wait_a_moment_appstore");
        break;
    default:
        break;
    }
}

bool MapLayer::openDescriptionDialog(const std::string& path) {
    CommonDialog* dialog = CommonDialog::create(path, false, true);
    if (dialog == nullptr) {
        return false;
    }
    addChild(dialog, kDescriptionDialogTag, kDescriptionDialogTag);
    return true;
}

MapScene::MapScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}

// The live map is cleared only if it is this scene's own layer; when another map has become live
// in the meantime, it stays so.
MapScene::~MapScene() {
    if (getLayer() != nullptr && MapLayer::getLive() == getLayer()) {
        MapLayer::setLive(nullptr);
    }
}

// Needs no layer of its own. With both account and udid stored it registers at once, and the
// acceptance opens the arena's gate through the subscription made in the constructor. If either is
// empty, the live map shows the registration dialog; without a live map nothing happens.
void MapLayer::enterArena() {
    const std::string account = PlayerInfo::getArenaAccount();
    const std::string udid = PlayerInfo::getArenaUdid();
    if (!account.empty() && !udid.empty()) {
        ArenaRegistDlg::sendRegistration(gameSettings().loginserver_ip, account, udid);
        return;
    }
    if (MapLayer* live = getLive()) {
        if (ArenaRegistDlg* dialog = ArenaRegistDlg::create()) {
            live->addChild(dialog, kArenaDialogZ);
        }
    }
}

void MapEvent::registerInstance() {
    if (s_instance == nullptr) {
        s_instance = new MapEvent();
        s_instance->registerReceiver("map_event");
    }
}

// A known id counts as handled even when no map is live to act on it; false is left for ids that
// match nothing. The gate range is tested first, so the other ids must lie outside it.
bool MapEvent::onEvent(int, const GK::EventData& event) {
    const int id = event.eventId;
    MapLayer* live = MapLayer::getLive();
    if (id >= kFirstGate && id <= kLastGate) {
        if (live != nullptr) {
            // Event ids name gates from 1, GameLib from 0: id 5 opens gate 4.
            live->showGateSelect(id - 1);
        }
        return true;
    }
    switch (id) {
    case kOpenDescriptionDialog:
        if (live != nullptr) {
            live->openDescriptionDialog(eventProperty(event, "gk_path"));
        }
        return true;
    case kStartGate:
        if (live != nullptr) {
            live->startSelectedGate();
        }
        return true;
    case kEasy:
    case kNormal:
    case kHard:
        if (live != nullptr) {
            // Relies on the three ids following one another, which makes the difference 0, 1 or 2,
            // the difficulty as GameLib numbers it.
            live->setDifficulty(id - kEasy, false);
        }
        return true;
    default:
        break;
    }
    if (id >= kFirstSubGate && id <= kLastSubGate) {
        if (live != nullptr) {
            // The first id of the range gives sub gate 0; chooseSubGate then decides between
            // selecting it and the notice.
            live->chooseSubGate(id - kFirstSubGate);
        }
        return true;
    }
    if (id == kArenaEntry) {
        MapLayer::enterArena();
        return true;
    }
    if (id == kGateUnlockEffect) {
        auto found = event.properties.find("map_id");
        // An event without "map_id" is dropped but still reported as handled.
        if (found != event.properties.end() && live != nullptr) {
            live->showGateUnlockEffect(GK::toInt(found->second));
        }
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("invalid id %d", id), "Debug.MapEvent");
    return false;
}
