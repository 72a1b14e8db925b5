#pragma once
// The game's delegates around sharing. ShareDelegate is the share manager's delegate while the battle
// or a menu shares: it marks a post in progress, grants the daily share reward on success (saved) and
// shows the outcome; its embedded ShareSucceedDelegate resumes the battle when that message closes.
// ShareTipsDlgDelegate hears the share's confirmation close without its OK: the post is dropped. Both
// are static objects that live for the process.

#include "dialogs/CommonTMDDlg.h"
#include "online/ShareManager.h"

class ShareDelegate : public IShareDelegate {
public:
    // The text of the reward ("%d" crystals); the outcome's texts are the share dialog's
    // (ShareDlg::kSucceededText, kFailedText).
    static constexpr unsigned kRewardText = 10044;

    // Resumes the battle when the outcome's message closes.
    class ShareSucceedDelegate : public ICommonTMDDlgDelegate {
    public:
        void onTouchOutside() override {}
        void onClose() override;
    };

    static ShareDelegate* getInstance();

    void onLoginSucceeded(int type) override;
    void onLogout(int) override {}
    // Clears the mark, resumes the battle and says the post did not go out (text 10042).
    void onLoginCancelled(int type) override;
    void onTokenExpired(int) override {}
    void onShareBegin(int type) override;
    // Clears the mark; on success grants "share_rewards" crystals while rewards are left today (each
    // grant saved); shows the outcome on the running scene.
    void onShareResult(int type, int result, const std::string& message) override;

    // True from a post's start to its outcome (or a cancelled login).
    bool isSharing() const { return m_sharing; }
    void setSharing(bool sharing) { m_sharing = sharing; }
    ShareSucceedDelegate* getSucceedDelegate() { return &m_succeedDelegate; }

    virtual ~ShareDelegate() = default;

private:
    ShareDelegate() = default;
    // The outcome's message on the running scene; closing it resumes the battle.
    void showMessage(const std::string& text);

    bool m_sharing = false;
    ShareSucceedDelegate m_succeedDelegate;
};

// The share's confirmation closed by its cancel: nothing is posted and the battle the confirmation
// paused resumes. (Its OK takes the confirmation away without telling this delegate and posts.)
class ShareTipsDlgDelegate : public ICommonTMDDlgDelegate {
public:
    static ShareTipsDlgDelegate* getInstance();

    void onTouchOutside() override {}
    void onClose() override;

private:
    ShareTipsDlgDelegate() = default;
};

// Resumes the running battle, without its pause panel, when it is paused.
void resumeBattleAfterShare();
