/*
 * Takes the share service's callbacks and turns them into game state: a flag that is set while a
 * post runs, a crystal reward, an outcome message and the end of the battle's pause. The paths
 * that resume the battle meet in one function that acts only on a paused battle, so several of
 * them may fire for one share.
 */
#include "battle/ShareDelegate.h"

#include "Log.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "battle/ServiceEvents.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/ShareDlg.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"

namespace {

// The outcome's message: text only, closes on a touch after half a second.
constexpr int kMessageMask = CommonTMDDlg::kButtonInformation;
constexpr float kMessageTouchLock = 0.5f;

} // namespace

void resumeBattleAfterShare() {
    Battlefield* field = Battlefield::current();
    // Outside a battle there is no field and nothing happens. A battle already running is left
    // alone, which makes a repeated call harmless.
    if (field != nullptr && field->getMissionEnd().isPaused()) {
        field->setPaused(false, false, true);
    }
}

ShareDelegate* ShareDelegate::getInstance() {
    static ShareDelegate instance;
    return &instance;
}

void ShareDelegate::ShareSucceedDelegate::onClose() {
    resumeBattleAfterShare();
}

void ShareDelegate::onLoginSucceeded(int) {
    // The confirmation paused the battle and the login kept it waiting, so it plays on here while
    // the post goes out.
    resumeBattleAfterShare();
}

void ShareDelegate::onLoginCancelled(int) {
    m_sharing = false;
    resumeBattleAfterShare();
    // The post the player confirmed does not go out: say so.
    showMessage(LanguageText::getInstance()->getText(ShareDlg::kFailedText));
}

void ShareDelegate::onShareBegin(int) {
    m_sharing = true;
}

void ShareDelegate::onShareResult(int, int result, const std::string&) {
    // Cleared whatever the result, so that the next share request need not wait for the retry
    // timer.
    m_sharing = false;
    LanguageText* texts = LanguageText::getInstance();
    std::string text;
    if (result == 1) {
        text = texts->getText(ShareDlg::kSucceededText);
        PlayerInfo* player = PlayerInfo::getInstance();
        if (player->record().shareRewardsLeft > 0) {
            const int reward = gameSettings().share_rewards;
            {
                // The reward and the allowance it uses in one write.
                PlayerInfo::Batch share;
                // With share_rewards at 5, a success pays 5 crystals and the message names the
                // same 5; once the allowance is used up, only the plain success text appears.
                Rewards::grantCrystals(reward, Rewards::Source::kShare);
                player->useShareReward();
            }
            if (Battlefield* field = Battlefield::current()) {
                // The counter takes the player's new total, not the amount added, so it is read
                // after the grant.
                field->setCrystalsCounter(player->getCrystals());
            }
            text += " " + formatText(kRewardText, {reward});
        }
    } else {
        text = texts->getText(ShareDlg::kFailedText);
    }
    showMessage(text);
}

void ShareDelegate::showMessage(const std::string& text) {
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        // Without a scene the message is dropped, but a reward granted before it stays.
        return;
    }
    CommonTMDDlg* dialog = CommonTMDDlg::create(CommonTMDDlg::kDescriptionFile, {{"information", text}}, kMessageMask,
                                                false, true, kMessageTouchLock, CommonTMDDlg::kEffectNone);
    if (dialog != nullptr) {
        dialog->delegate = &m_succeedDelegate;
        running->addChild(dialog);
    }
}

ShareTipsDlgDelegate* ShareTipsDlgDelegate::getInstance() {
    static ShareTipsDlgDelegate instance;
    return &instance;
}

void ShareTipsDlgDelegate::onClose() {
    GK_LOG_INFO("The player cancelled the post to " + ShareManager::getTypeName(ServiceEvents::getShareType()),
                "Share");
    resumeBattleAfterShare();
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->endLogPageView("FirstShareScene");
    }
}
