#include "app/SystemEvent.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/IGameScene.h"
#include "app/Sound.h"
#include "battle/Battlefield.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/RedeemCodeDlg.h"
#include "hud/LayerMask.h"
#include "hud/PayDialog.h"
#include "hud/PopupStack.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "online/Network.h"
#include "online/ScreenShot.h"
#include "online/ServiceEvents.h"
#include "scene/GameScene.h"
#include "scene/StoreScene.h"
#include "script/Gate.h"
#include "script/PlotDialog.h"
#include "script/Teach.h"
#include "units/Farmer.h"
#include "units/Hero.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLanguageSelect = "ui/language_select.TMD";
constexpr const char* kPayDialogFile = "logo/pay_dlg_gamecenter.TMD";
// The pay dialog in the running scene, found by its tag: at most one at a time.
constexpr int kPayDialogTag = 3333333;
// Where the tutorial's touch mask sits in the running scene: above everything, found by its tag.
constexpr int kLayerMaskTag = 8080;
constexpr int kLayerMaskZ = 10000;

SystemEvent::ExitFunction s_exit = std::exit;
// SETID_SET_GAME_END marks the end of the game, SETID_GATE_END takes it; SETID_SELECT_LEVEL asks for a
// level.
bool s_gameEnd = false;
bool s_levelRequested = false;
std::string s_requestedLevel;

// The share screenshot's size.
constexpr int kScreenshotWidth = 480;
constexpr int kScreenshotHeight = 320;
// Set to every enemy unit by SETID_KILL_ENEMIES: below any life, so each dies.
constexpr int kKillLife = -1000;

// The screen each screen event goes to; -1 for an id that is no screen event.
int stateOfScreenEvent(int id) {
    switch (id) {
    case SETID_GOTO_MAIN:
    case SETID_QUIT_BATTLE:
        return Game::kStateMain;
    case SETID_GOTO_MAP:
        return Game::kStateMap;
    case SETID_GOTO_HERO_PAY:
        return Game::kStateHeroPay;
    case SETID_GOTO_LOADING:
        return Game::kStateLoading;
    case SETID_GOTO_UPGRADE:
        return Game::kStateUpgrade;
    case SETID_GOTO_GALLERY:
        return Game::kStateGallery;
    case SETID_GOTO_SELECT_GALLERY:
        return Game::kStateSelectGallery;
    case SETID_GOTO_GUARD_TOWER:
        return Game::kStateGuardTower;
    case SETID_GOTO_STORE:
        return Game::kStateStore;
    case SETID_GOTO_CREDITS:
        return Game::kStateCredits;
    case SETID_GOTO_LOGIN:
        return Game::kStateLogin;
    case SETID_GOTO_ACHIEVEMENT:
        return Game::kStateAchievement;
    case SETID_GOTO_START:
        return Game::kStateStart;
    case SETID_GOTO_CARD:
        return Game::kStateCard;
    default:
        return -1;
    }
}

// Resumes the running battle, with its panel, when it is paused; true when it was.
bool resumeBattle() {
    Battlefield* field = Battlefield::current();
    if (field == nullptr || !field->isPaused()) {
        return false;
    }
    field->setPaused(false, true, true);
    return true;
}

// The hero (SETID_REWARD_UNLOCK_HERO) or tower (SETID_REWARD_UNLOCK_TOWER) reward: what it unlocks,
// where its state lives and how it becomes owned.
struct UnlockReward {
    const char* name;
    const char* what;
    const char* idKey;
    int idCount;
    uint8_t* states;
    bool (*own)(int id);
};

bool unlockReward(const GK::EventData& event, const UnlockReward& reward) {
    Game::showEventEffect(event);
    auto found = event.properties.find(reward.idKey);
    if (found == event.properties.end()) {
        GK_LOG_ERROR(GK::stringFormat("Game SystemEvent %s has invalid unlock %s attribute %s", reward.name,
                                      reward.what, reward.idKey),
                     "System.Debug");
        return false;
    }
    const int id = GK::toInt(found->second);
    // Compared unsigned, so negative ids are refused too.
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(reward.idCount)) {
        GK_LOG_ERROR(GK::stringFormat("Game SystemEvent %s has invalid unlock %s id %d", reward.name, reward.what, id),
                     "System.Debug");
        return false;
    }
    const int type = GK::toInt(eventProperty(event, "unlock_type"));
    PlayerInfo* player = PlayerInfo::getInstance();
    if (type == 1) {
        reward.own(id);
    } else if (type == 0) {
        // An owned hero or tower stays owned.
        if (reward.states[id] != 1) {
            reward.states[id] = 0;
        }
    } else {
        GK_LOG_ERROR(GK::stringFormat("Game systemEvent %s has invalid reward type %d", reward.name, type),
                     "System.Debug");
        return false;
    }
    Achievement::checkAndNotify();
    player->save();
    return true;
}

// SETID_TEACH_GIVE_A_TOWER: the tutorial's free tower. The tower goes into the last guard-tower slot:
// taken out of the slot it held (unless it is the only tower), or appended after the filled slots,
// replacing the tower of the last slot when all five are filled. It becomes owned, and a running battle's cabinet
// shows it.
bool giveFreeTower(const GK::EventData& event) {
    const std::string value = eventProperty(event, "free_tower_id");
    if (value.empty()) {
        GK_LOG_ERROR(GK::stringFormat("SETID_TEACH_GIVE_A_TOWER invalid param %s", "free_tower_id"),
                     "Debug.SystemEvent");
        return false;
    }
    const int id = GK::toInt(value);
    // 0 is no tower, and the tower states end at 126.
    if (!PlayerInfo::isTowerSlotFilled(id)) {
        GK_LOG_ERROR(GK::stringFormat("SETID_TEACH_GIVE_A_TOWER invalid tower id %d", id), "Debug.SystemEvent");
        return false;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    int8_t* slots = player->towerSlots;
    constexpr int kSlots = static_cast<int>(sizeof(player->towerSlots));
    int held = -1;
    int firstEmpty = -1;
    int filled = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (PlayerInfo::isTowerSlotFilled(slots[i])) {
            ++filled;
            if (held < 0 && slots[i] == id) {
                held = i;
            }
        } else if (firstEmpty < 0) {
            firstEmpty = i;
        }
    }
    const int gap = held >= 0 ? (filled >= 2 ? held : -1) : firstEmpty;
    if (gap >= 0) {
        std::memmove(slots + gap, slots + gap + 1, static_cast<size_t>(kSlots - 1 - gap));
    }
    if (held < 0 || gap >= 0) {
        slots[kSlots - 1] = static_cast<int8_t>(id);
    }
    player->ownTower(id);
    player->save();
    if (Battlefield* field = Battlefield::current()) {
        field->loadCabinet();
    }
    return true;
}

void logAnalytics(const std::string& event, const std::string& label) {
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithLabel(event, label);
    }
}

void killEnemies(Battlefield& field) {
    // Collected first: a death may take objects off the field.
    std::vector<LifeObj*> enemies;
    for (GameObj* object : field.getObjects()) {
        auto* farmer = dynamic_cast<Farmer*>(object);
        if (farmer != nullptr && dynamic_cast<Hero*>(farmer) == nullptr && farmer->getCamp() == kCampEnemy) {
            enemies.push_back(farmer);
        }
    }
    for (LifeObj* enemy : enemies) {
        if (field.hasObject(enemy)) {
            enemy->setLife(kKillLife);
        }
    }
}

// The rows that act on the running battle.
void battleEvent(Battlefield& field, int id) {
    switch (id) {
    case SETID_SHOW_STARS:
        field.showStars();
        break;
    case SETID_MISSION_COMPLETED:
    case SETID_COMPLETE_MISSION:
        field.missionCompleted();
        break;
    case SETID_MISSION_FAILED:
        field.missionFailed();
        break;
    case SETID_CALL_WAVE_NOW:
        field.callNextWave();
        break;
    case SETID_PAUSE_FOR_UI:
        // A plot dialog on screen keeps the battle as it is.
        if (!PlotDialogText::hasLabel()) {
            field.setPaused(true, true, true);
            clearBuildSelection();
        }
        break;
    case SETID_TELL_FRIEND:
        field.prepareVideoShare();
        break;
    case SETID_SHARE_VIDEO:
        field.showVideoShareView();
        logAnalytics("ShareVideo", field.getLevelName());
        break;
    case SETID_KILL_ENEMIES:
        killEnemies(field);
        break;
    case SETID_EMPTY_HANDLER:
        field.emptyHandler();
        break;
    default:
        break;
    }
}

// SETID_PUSH_STORE: the store screen over the running one, which stays below; the game's current
// screen and state do not change. The pushed store is owned by StoreScene until it is popped.
bool pushStore() {
    CommonDialog::close();
    if (!StoreScene::pushOverRunningScene()) {
        GK_LOG_ERROR("SETID_PUSH_STORE: the store screen is not there", "SystemEvent.Debug");
        return false;
    }
    return true;
}

bool showPayDialog() {
    CommonDialog::close();
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        return false;
    }
    if (running->getChildByTag(kPayDialogTag) != nullptr) {
        return true;
    }
    PayDialog* dialog = PayDialog::create(kPayDialogFile);
    if (dialog == nullptr) {
        return false;
    }
    running->addChild(dialog, 0, kPayDialogTag);
    return true;
}

// SETID_CLOSE_TMD_DIALOG: the sender's top description object sits in the dialog to close.
bool closeTMDDialog(int sender) {
    GK::Object* source = GK::Object::getObjectById(sender);
    ge::GENode* root = source != nullptr ? Game::findRootObject(source) : nullptr;
    if (root == nullptr) {
        return false;
    }
    if (auto* dialog = dynamic_cast<CommonTMDDlg*>(root->getParent())) {
        dialog->close();
    }
    return true;
}

} // namespace

bool SystemEvent::takeRequestedLevel(std::string& level) {
    if (!s_levelRequested) {
        return false;
    }
    level = s_requestedLevel;
    s_levelRequested = false;
    return true;
}

bool SystemEvent::isLevelRequested() {
    return s_levelRequested;
}

bool SystemEvent::isGameEndSet() {
    return s_gameEnd;
}

void SystemEvent::setGameEnd(bool end) {
    s_gameEnd = end;
}

SystemEvent* SystemEvent::getInstance() {
    static SystemEvent instance;
    return &instance;
}

void SystemEvent::setExitFunction(ExitFunction exitFunction) {
    s_exit = exitFunction ? exitFunction : std::exit;
}

bool SystemEvent::changeState(int state) {
    Game* game = Game::getInstance();
    if (!game) {
        GK_LOG_ERROR("System event without a running game", "SystemEvent.Debug");
        return false;
    }
    // A store pushed over the screen is an overlay: its back button returns to the screen below it,
    // whichever screen the button names.
    if (StoreScene::closePushed()) {
        return true;
    }
    game->changeState(state);
    return true;
}

bool SystemEvent::selectSlot(int slot) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(slot);
    if (!player->loadPlayerInfo()) {
        // A new game, saved at once.
        player->reset();
    }
    // The reply resets the daily allowances once per new day; without the server they stay.
    Network::requestServerDate(Network::getServiceClient(), gameSettings().vivuru_ip);
    if (player->firstEntryDone) {
        return changeState(Game::kStateMap);
    }
    const bool changed = changeState(Game::kStateLoading);
    // Kept by the next save of the slot.
    player->firstEntryDone = 1;
    return changed;
}

bool SystemEvent::startGate() {
    const std::string level = GameLib::getInstance()->getCurrentLevelFile();
    if (level.empty()) {
        GK_LOG_ERROR("SETID_START_GATE: the selection names no level; no battle", "SystemEvent.Debug");
        return true;
    }
    NextLevelInfo::instance().levelPath = level;
    return changeState(Game::kStateBattle);
}

void SystemEvent::showLayerMask(const GK::EventData& event) {
    const std::string file = eventProperty(event, "filename");
    if (!file.empty()) {
        ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
        if (running == nullptr) {
            GK_LOG_ERROR("Layer mask " + file + " without a running scene", "Debug.Game");
        } else if (LayerMask* mask = LayerMask::create(file)) {
            mask->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
            running->addChild(mask, kLayerMaskZ, kLayerMaskTag);
        }
    }
    Battlefield* field = Battlefield::current();
    const std::string pauseGame = eventProperty(event, "pause_game");
    if (!pauseGame.empty() && field != nullptr) {
        const std::string hideUi = eventProperty(event, "pause_hide_ui");
        field->setPaused(GK::toBool(pauseGame), false, hideUi.empty() || GK::toBool(hideUi));
    }
    if (!eventProperty(event, "pause_gate").empty() && field != nullptr && field->getGate() != nullptr) {
        field->getGate()->setStopped(true);
    }
    GK_LOG_INFO(GK::stringFormat("Show layer mask %s!", file.c_str()), "Debug.Game");
}

void SystemEvent::removeLayerMask() {
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    // A scene that has exited is being torn down (the director's purge), masks and all: a battlefield
    // destroyed with it asks from inside that teardown.
    if (running == nullptr || !running->isRunning()) {
        return;
    }
    if (auto* mask = dynamic_cast<LayerMask*>(running->getChildByTag(kLayerMaskTag))) {
        mask->removeFromParentAndCleanup(true);
    }
}

bool SystemEvent::startTeach(int sender, const GK::EventData& event) {
    int owner = -1;
    GK::Object* action = GK::Object::getObjectById(sender);
    if (action != nullptr && std::strcmp(action->getTypeName(), "Action") == 0) {
        if (GK::Object* object = Game::findActionOwner(action)) {
            owner = object->getObjectId();
        }
    }
    const bool begun = Teach::getInstance()->beginTeach(owner, event.properties);
    GK_LOG_INFO(GK::stringFormat("Start teach %s!", eventProperty(event, "teach_type").c_str()), "Debug.Game");
    return begun;
}

bool SystemEvent::showAchievementInfo(int sender) {
    GK::Object* source = GK::Object::getObjectById(sender);
    ge::GENode* top = source != nullptr ? Game::findRootObject(source) : nullptr;
    if (top == nullptr) {
        GK_LOG_ERROR("Achievement notice without a sender", "SystemEvent.Debug");
        return false;
    }
    const std::vector<AchievementInfo>& records = GameLib::getInstance()->getAchievements();
    const int index = top->getTag();
    if (index < 0 || index >= static_cast<int>(records.size())) {
        GK_LOG_ERROR(GK::stringFormat("Achievement notice for record %d, which does not exist", index),
                     "SystemEvent.Debug");
        return false;
    }
    GK::Object* notice = Achievement::createNotice(records[static_cast<size_t>(index)]);
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (notice == nullptr || running == nullptr) {
        return false;
    }
    running->addChild(notice);
    PopupStack::getInstance()->remove(top);
    return true;
}

bool SystemEvent::showRewardDialog(int sender, const GK::EventData& event) {
    const std::string file = eventProperty(event, "dialog");
    if (file.empty()) {
        return true;
    }
    GK::Object* source = GK::Object::getObjectById(sender);
    if (source == nullptr || Game::findRootObject(source) == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Reward dialog %s without a sender", file.c_str()), "SystemEvent.Debug");
        return false;
    }
    GK::Object* dialog = GK::createObjectFromFile(file.c_str(), 1);
    if (dialog == nullptr) {
        return false;
    }
    for (const char* key : {"name", "descript"}) {
        if (auto* label = dynamic_cast<GK::UILabelTTF*>(dialog->findObjectByName(key, 1))) {
            label->setText(eventProperty(event, key));
        }
    }
    Battlefield* field = Battlefield::current();
    auto* reward = dynamic_cast<GK::UILabelTTF*>(dialog->findObjectByName("reward", 1));
    if (reward != nullptr && field != nullptr) {
        reward->setText(GK::stringFormat("%d", field->getCompletionReward()));
    }
    dialog->applyAction();
    dialog->collectTriggers();
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        // Never shown: the autorelease pool takes it.
        return false;
    }
    running->addChild(dialog);
    return true;
}

bool SystemEvent::onEvent(int sender, const GK::EventData& event) {
    if (event.eventId == SETID_GOTO_MAP || event.eventId == SETID_QUIT_BATTLE) {
        resumeBattle();
    }
    const int state = stateOfScreenEvent(event.eventId);
    if (state >= 0) {
        return changeState(state);
    }
    if (ServiceEvents::handles(event.eventId)) {
        return ServiceEvents::onEvent(event);
    }
    switch (event.eventId) {
    case SETID_START_GATE:
        return startGate();
    case SETID_RESUME_BATTLE:
        resumeBattle();
        return true;
    case SETID_RESTART_GATE:
        if (resumeBattle()) {
            Battlefield::current()->reloadLevel();
        }
        return true;
    case SETID_SHOW_STARS:
    case SETID_MISSION_COMPLETED:
    case SETID_MISSION_FAILED:
    case SETID_CALL_WAVE_NOW:
    case SETID_PAUSE_FOR_UI:
    case SETID_TELL_FRIEND:
    case SETID_SHARE_VIDEO:
    case SETID_KILL_ENEMIES:
    case SETID_COMPLETE_MISSION:
    case SETID_EMPTY_HANDLER:
        if (Battlefield* field = Battlefield::current()) {
            battleEvent(*field, event.eventId);
        }
        return true;
    case SETID_SHOW_REDEEM_CODE:
        return RedeemCodeDlg::openOnRunningScene();
    case SETID_GATE_END:
        if (s_gameEnd) {
            s_gameEnd = false;
            Achievement::addCounter(kCounterPlaythroughs, 1, kCounterKeepNegative);
            return changeState(Game::kStateEnd);
        }
        return changeState(Game::kStateMap);
    case SETID_SHOW_REWARD_DIALOG:
        return showRewardDialog(sender, event);
    case SETID_SHOW_ACHIEVEMENT_INFO:
        return showAchievementInfo(sender);
    case SETID_CLOSE_DIALOG:
        CommonDialog::close();
        return true;
    case SETID_PUSH_STORE:
        return pushStore();
    case SETID_SHOW_PAY_DIALOG:
        return showPayDialog();
    case SETID_CLOSE_TMD_DIALOG:
        return closeTMDDialog(sender);
    case SETID_TAKE_SCREENSHOT:
        ScreenShot::getInstance()->captureRunningScene(kScreenshotWidth, kScreenshotHeight);
        return true;
    case SETID_SELECT_LEVEL:
        s_requestedLevel = eventProperty(event, "level");
        s_levelRequested = true;
        return true;
    case SETID_SET_GAME_END:
        s_gameEnd = true;
        return true;
    case SETID_EXIT_GAME:
        Sound::shutdown();
        s_exit(0);
        return true;
    case SETID_SELECT_SLOT:
    case SETID_SELECT_SLOT_2:
    case SETID_SELECT_SLOT_3:
        return selectSlot(event.eventId - SETID_SELECT_SLOT + 1);
    case SETID_REWARD_CRYSTALS: {
        Game::showEventEffect(event);
        const int crystals = GK::toInt(eventProperty(event, "reward_crystals"));
        if (crystals > 0) {
            PlayerInfo* player = PlayerInfo::getInstance();
            player->addCrystals(crystals);
            player->save();
            Achievement::checkAndNotify();
        }
        return true;
    }
    case SETID_REWARD_UNLOCK_HERO:
        return unlockReward(event, {"SETID_REWARD_UNLOCK_HERO", "hero", "reward_unlock_hero_id",
                                    PlayerInfo::kHeroIdCount, PlayerInfo::getInstance()->heroState,
                                    [](int id) { return PlayerInfo::getInstance()->ownHero(id); }});
    case SETID_REWARD_UNLOCK_TOWER:
        return unlockReward(event, {"SETID_REWARD_UNLOCK_TOWER", "tower", "reward_unlock_tower_id",
                                    PlayerInfo::kTowerIdCount, PlayerInfo::getInstance()->towerState,
                                    [](int id) { return PlayerInfo::getInstance()->ownTower(id); }});
    case SETID_OPEN_CONVERT:
    case SETID_OPEN_CONVERT_REDSTONE:
        if (Battlefield* field = Battlefield::current()) {
            field->onCrystalsConvert(event.eventId == SETID_OPEN_CONVERT ? Battlefield::kConvertMoney
                                                                         : Battlefield::kConvertRedStone);
        }
        clearBuildSelection();
        return true;
    case SETID_CONVERT_TO_MONEY:
    case SETID_CONVERT_TO_REDSTONE:
        if (Battlefield* field = Battlefield::current()) {
            field->convertCrystals(event.eventId == SETID_CONVERT_TO_MONEY ? Battlefield::kConvertMoney
                                                                           : Battlefield::kConvertRedStone);
        }
        return true;
    case SETID_CLOSE_CONVERT:
        if (Battlefield* field = Battlefield::current()) {
            field->onCrystalsConvert(-1);
        }
        return true;
    case SETID_ADD_MONEY:
        if (Battlefield* field = Battlefield::current()) {
            field->addMoney(GK::toInt(eventProperty(event, "money")));
        }
        return true;
    case SETID_ADD_REDSTONE:
        if (Battlefield* field = Battlefield::current()) {
            field->addRedStone(GK::toInt(eventProperty(event, "redstone")));
        }
        return true;
    case SETID_ADD_BLOOD_DAMAGE:
        if (Battlefield* field = Battlefield::current()) {
            const float life = field->getArenaLifeFactor() + GK::toFloat(eventProperty(event, "blood"));
            const float damage = field->getArenaDamageFactor() + GK::toFloat(eventProperty(event, "damage"));
            field->setArenaFactors(std::max(0.0f, life), std::max(0.0f, damage));
            field->addMoney(GK::toInt(eventProperty(event, "money")));
        }
        return true;
    case SETID_TEACH_GIVE_A_TOWER:
        return giveFreeTower(event);
    case SETID_SET_NEWS_FLAG: {
        const std::string value = eventProperty(event, "ui_news_event");
        if (value.empty()) {
            return true;
        }
        const int bit = GK::toInt(value);
        if (bit >= 0 && bit <= 5) {
            PlayerInfo::getInstance()->setNewsFlag(1u << bit);
        } else {
            GK_LOG_ERROR(GK::stringFormat("systemevnet %d has invalid param %s", SETID_SET_NEWS_FLAG, "ui_news_event"),
                         "SystemEvent.Debug");
        }
        return true;
    }
    case SETID_SHOW_LAYER_MASK:
        showLayerMask(event);
        return true;
    case SETID_REMOVE_LAYER_MASK:
        removeLayerMask();
        return true;
    case SETID_START_TEACH:
        return startTeach(sender, event);
    case SETID_LOAD_PLOT:
        if (Battlefield* field = Battlefield::current()) {
            if (Gate* gate = field->getGate()) {
                gate->load(eventProperty(event, "gate_file"));
            }
        }
        return true;
    case SETID_ADD_COUNTER:
        Achievement::addCounter(kCounterScripted, GK::toInt(eventProperty(event, "count")), kCounterKeepNegative);
        Achievement::checkAndNotify();
        return true;
    case SETID_SHOW_LANGUAGE_SELECT:
        Game::addToRunningScene(kLanguageSelect);
        return true;
    case SETID_SET_LANGUAGE: {
        Game* game = Game::getInstance();
        if (!game) {
            return false;
        }
        const std::string language = eventProperty(event, "language");
        game->setLanguage(language.empty() ? "auto" : language, true);
        return true;
    }
    case SETID_ACCEPTED_23:
    case SETID_ACCEPTED_91:
    case SETID_ACCEPTED_93:
    case SETID_ACCEPTED_112:
        return true;
    default:
        return false;
    }
}
