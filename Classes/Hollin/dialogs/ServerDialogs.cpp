#include "dialogs/ServerDialogs.h"

#include "dialogs/ConnectServerWaitingDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "online/ServerBase.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GEScheduler.h"

#include <utility>

namespace {

constexpr int kWaitingZ = 999999;
constexpr int kWaitingTag = 55321;
constexpr int kRetryZ = 9999999;
constexpr int kRetryTag = 55322;

// The scene the dialogs go on: the running one, or while a transition runs the scene it brings in,
// which stays when the transition goes.
ge::GEScene* dialogScene() {
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running != nullptr && running->getIncomingScene() != nullptr) {
        return running->getIncomingScene();
    }
    return running;
}

// The time-out of the wait, a timer of the director's scheduler of its own. It keeps the scheduler it
// runs on, so that stopping it never reaches a director that has gone since.
class WaitTimeout : public ge::GEObject {
public:
    static WaitTimeout& get() {
        static auto* timeout = new WaitTimeout();
        return *timeout;
    }

    void start() {
        stop();
        ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
        if (scheduler == nullptr) {
            return;
        }
        scheduler->retain();
        m_scheduler = scheduler;
        // Once, ConnectServerWaitingDlg::kTimeout seconds on.
        m_scheduler->scheduleSelector(static_cast<ge::SEL_SCHEDULE>(&WaitTimeout::fire), this,
                                      ConnectServerWaitingDlg::kTimeout, false, 0);
    }
    void stop() {
        if (m_scheduler == nullptr) {
            return;
        }
        m_scheduler->unscheduleSelector(static_cast<ge::SEL_SCHEDULE>(&WaitTimeout::fire), this);
        m_scheduler->release();
        m_scheduler = nullptr;
    }

private:
    // The request waits no more: the waiting dialog goes and the retry dialog comes.
    void fire(float) {
        hideWaitingDialog();
        IServerBase::onWaitTimedOut();
    }

    ge::GEScheduler* m_scheduler = nullptr;
};

} // namespace

void showWaitingDialog() {
    // One request, one wait: the time-out of an older one must not end the new wait.
    hideWaitingDialog();
    WaitTimeout::get().start();
    ge::GEScene* scene = dialogScene();
    if (scene == nullptr) {
        return;
    }
    if (ConnectServerWaitingDlg* dialog = ConnectServerWaitingDlg::create()) {
        scene->addChild(dialog, kWaitingZ, kWaitingTag);
    }
}

void hideWaitingDialog() {
    WaitTimeout::get().stop();
    ge::GEScene* scene = dialogScene();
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
    ge::GEScene* scene = dialogScene();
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
