#include "dialogs/ServerDialogs.h"

#include "dialogs/ConnectServerWaitingDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "online/ServerBase.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"

#include <utility>

namespace {

constexpr int kWaitingZ = 999999;
constexpr int kWaitingTag = 55321;
constexpr int kRetryZ = 9999999;
constexpr int kRetryTag = 55322;

ge::GEScene* runningScene() {
    return ge::GEDirector::sharedDirector()->getRunningScene();
}

} // namespace

void showWaitingDialog() {
    ge::GEScene* scene = runningScene();
    if (scene == nullptr) {
        return;
    }
    // One request, one waiting dialog: the time-out of an older one must not end the new wait.
    hideWaitingDialog();
    if (ConnectServerWaitingDlg* dialog = ConnectServerWaitingDlg::create()) {
        scene->addChild(dialog, kWaitingZ, kWaitingTag);
    }
}

void hideWaitingDialog() {
    ge::GEScene* scene = runningScene();
    if (scene == nullptr) {
        return;
    }
    if (ge::GENode* dialog = scene->getChildByTag(kWaitingTag)) {
        dialog->removeFromParentAndCleanup(true);
    }
}

void showRetryDialog() {
    showRetryDialog(std::string(), [] { IServerBase::resendLast(); });
}

bool showRetryDialog(const std::string& text, std::function<void()> resend) {
    ge::GEScene* scene = runningScene();
    // One retry sends the one last request: a second dialog would only send it twice.
    if (scene == nullptr || RetrySendDataToServerReqDlg::getOpen() != nullptr) {
        return false;
    }
    RetrySendDataToServerReqDlg* dialog = RetrySendDataToServerReqDlg::create(text, std::move(resend));
    if (dialog == nullptr) {
        return false;
    }
    scene->addChild(dialog, kRetryZ, kRetryTag);
    return true;
}
