#include "scene/ScreenEvents.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/SystemEvent.h"
#include "battle/BattleEvents.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementReporter.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/RedeemCodeDlg.h"
#include "hud/PayDialog.h"
#include "hud/PopupStack.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "online/Network.h"
#include "scene/StoreScene.h"
#include "world/LevelSettings.h"

namespace {

// The pay dialog in the running scene, found by its tag: at most one at a time.
constexpr int kPayDialogTag = 3333333;

bool changeState(int state) {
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

template <int state> bool goTo(int, const GK::EventData&) {
    return changeState(state);
}

// A paused battle resumes before the screen changes.
template <int state> bool leaveBattleTo(int, const GK::EventData&) {
    resumePausedBattle();
    return changeState(state);
}

// The level of the map's selection becomes the next level, then the battle starts; logged, and no
// battle, when the selection names no level.
bool startGate(int, const GK::EventData&) {
    const std::string level = GameLib::getInstance()->getCurrentLevelFile();
    if (level.empty()) {
        GK_LOG_ERROR("SETID_START_GATE: the selection names no level; no battle", "SystemEvent.Debug");
        // The loading screen would wait for ever: the main menu takes over, as when a screen cannot be
        // built from there.
        Game* game = Game::getInstance();
        if (game != nullptr && game->getCurrentState() == Game::kStateLoading) {
            return changeState(Game::kStateMain);
        }
        return true;
    }
    NextLevelInfo::instance().levelPath = level;
    return changeState(Game::kStateBattle);
}

// After SETID_SET_GAME_END: counts the game's end and shows the end screen; otherwise the map.
bool gateEnd(int, const GK::EventData&) {
    if (takeGameEnd()) {
        Achievement::addCounter(kCounterPlaythroughs, 1, kCounterKeepNegative);
        return changeState(Game::kStateEnd);
    }
    return changeState(Game::kStateMap);
}

// Loads the slot's record, or starts a new game there; the first entry of a slot goes to the loading
// screen, later ones to the map. The game centre hears the record's achievements.
template <int slot> bool selectSlot(int, const GK::EventData&) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(slot);
    if (!player->loadPlayerInfo()) {
        // A new game, saved at once.
        player->reset();
    }
    AchievementReporter::getInstance()->reportAll();
    // The reply resets the daily allowances once per new day; without the server they stay.
    Network::requestServerDate(Network::getServiceClient(), gameSettings().vivuru_ip);
    if (player->record().firstEntryDone) {
        return changeState(Game::kStateMap);
    }
    const bool changed = changeState(Game::kStateLoading);
    player->markFirstEntryDone();
    return changed;
}

bool closeDialog(int, const GK::EventData&) {
    CommonDialog::close();
    return true;
}

// The store screen over the running one, which stays below; the game's current screen and state do not
// change. The pushed store is owned by StoreScene until it is popped.
bool pushStore(int, const GK::EventData&) {
    CommonDialog::close();
    if (!StoreScene::pushOverRunningScene()) {
        GK_LOG_ERROR("SETID_PUSH_STORE: the store screen is not there", "SystemEvent.Debug");
        return false;
    }
    return true;
}

bool showPayDialog(int, const GK::EventData&) {
    CommonDialog::close();
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        return false;
    }
    if (running->getChildByTag(kPayDialogTag) != nullptr) {
        return true;
    }
    PayDialog* dialog = PayDialog::create(PayDialog::kDescriptionFile);
    if (dialog == nullptr) {
        return false;
    }
    running->addChild(dialog, 0, kPayDialogTag);
    return true;
}

// The sender's top description object sits in the dialog to close; false when the sender is gone.
bool closeTMDDialog(int sender, const GK::EventData&) {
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

bool showRedeemCode(int, const GK::EventData&) {
    return RedeemCodeDlg::openOnRunningScene();
}

// The notice of the achievement record whose index is the tag of the sender's top description object;
// false (logged) when the sender has no description object, its tag names no achievement record, the
// notice cannot be made or no scene runs.
bool showAchievementInfo(int sender, const GK::EventData&) {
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

// False when the sender has no description object or the dialog cannot be made or shown.
bool showRewardDialog(int sender, const GK::EventData& event) {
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
        reward->setText(GK::stringFormat("%d", field->getMissionEnd().getCompletionReward()));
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

} // namespace

void registerScreenEvents() {
    SystemEvent::registerHandler(SETID_GOTO_MAIN, goTo<Game::kStateMain>);
    SystemEvent::registerHandler(SETID_QUIT_BATTLE, leaveBattleTo<Game::kStateMain>);
    SystemEvent::registerHandler(SETID_GOTO_MAP, leaveBattleTo<Game::kStateMap>);
    SystemEvent::registerHandler(SETID_GOTO_HERO_PAY, goTo<Game::kStateHeroPay>);
    SystemEvent::registerHandler(SETID_GOTO_LOADING, goTo<Game::kStateLoading>);
    SystemEvent::registerHandler(SETID_GOTO_UPGRADE, goTo<Game::kStateUpgrade>);
    SystemEvent::registerHandler(SETID_GOTO_GALLERY, goTo<Game::kStateGallery>);
    SystemEvent::registerHandler(SETID_GOTO_SELECT_GALLERY, goTo<Game::kStateSelectGallery>);
    SystemEvent::registerHandler(SETID_GOTO_GUARD_TOWER, goTo<Game::kStateGuardTower>);
    SystemEvent::registerHandler(SETID_GOTO_STORE, goTo<Game::kStateStore>);
    SystemEvent::registerHandler(SETID_GOTO_CREDITS, goTo<Game::kStateCredits>);
    SystemEvent::registerHandler(SETID_GOTO_LOGIN, goTo<Game::kStateLogin>);
    SystemEvent::registerHandler(SETID_GOTO_ACHIEVEMENT, goTo<Game::kStateAchievement>);
    SystemEvent::registerHandler(SETID_GOTO_START, goTo<Game::kStateStart>);
    SystemEvent::registerHandler(SETID_GOTO_CARD, goTo<Game::kStateCard>);
    SystemEvent::registerHandler(SETID_START_GATE, startGate);
    SystemEvent::registerHandler(SETID_GATE_END, gateEnd);
    SystemEvent::registerHandler(SETID_SELECT_SLOT, selectSlot<1>);
    SystemEvent::registerHandler(SETID_SELECT_SLOT_2, selectSlot<2>);
    SystemEvent::registerHandler(SETID_SELECT_SLOT_3, selectSlot<3>);
    SystemEvent::registerHandler(SETID_CLOSE_DIALOG, closeDialog);
    SystemEvent::registerHandler(SETID_PUSH_STORE, pushStore);
    SystemEvent::registerHandler(SETID_SHOW_PAY_DIALOG, showPayDialog);
    SystemEvent::registerHandler(SETID_CLOSE_TMD_DIALOG, closeTMDDialog);
    SystemEvent::registerHandler(SETID_SHOW_REDEEM_CODE, showRedeemCode);
    SystemEvent::registerHandler(SETID_SHOW_ACHIEVEMENT_INFO, showAchievementInfo);
    SystemEvent::registerHandler(SETID_SHOW_REWARD_DIALOG, showRewardDialog);
}
