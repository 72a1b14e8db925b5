/*
 * Keeps one dialog at a time in a process-wide slot: create() fills it, and close() or the
 * destructor empties it. create() stores its arguments in the dialog, then init() leads to
 * onInitDialog(), which builds the content and takes the director's pause. The end of a touch
 * outside the windows comes back through the base class and may lead to close().
 */
#include "dialogs/CommonDialog.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "nodes/GEDirector.h"

namespace {

CommonDialog*& openDialog() {
    static CommonDialog* s_open = nullptr;
    return s_open;
}

} // namespace

CommonDialog* CommonDialog::create(const std::string& path, bool pauseDirector, bool closeOnTouch) {
    if (openDialog() != nullptr) {
        GK_LOG_ERROR("GotoCrystalsShop global variable already exist!", "debug.CommonDialog");
        return nullptr;
    }
    auto* dialog = new CommonDialog();
    // The slot is taken before init(), so another create() made while the content loads is
    // refused.
    openDialog() = dialog;
    dialog->m_path = path;
    dialog->m_pauseDirector = pauseDirector;
    dialog->m_closeOnTouch = closeOnTouch;
    // A dialog that fails leaves the slot in its destructor.
    return ge::finishCreate(dialog, dialog->init());
}

void CommonDialog::openCrystalShopPrompt(ge::GENode* parent) {
    if (CommonDialog* prompt = create(kCrystalShopPromptFile, false, false)) {
        parent->addChild(prompt);
    }
}

CommonDialog::~CommonDialog() {
    if (openDialog() == this) {
        openDialog() = nullptr;
    }
}

CommonDialog* CommonDialog::getOpen() {
    return openDialog();
}

bool CommonDialog::onInitDialog() {
    if (!m_path.empty()) {
        m_content = GK::createObjectFromFile(m_path.c_str(), 1);
        if (m_content == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("load common dialog %s failed!", m_path.c_str()), "CommonDialog.Debug");
            return false;
        }
        collectWindows(m_content->getChildren());
        addChild(m_content);
        m_content->applyAction();
        m_content->collectTriggers();
    }
    if (m_pauseDirector) {
        holdDirectorPause();
    }
    return true;
}

void CommonDialog::onOutsideTouchEnded() {
    // close() acts on whichever dialog is in the slot; without the comparison a dialog that has
    // already left it could close its successor.
    if (m_closeOnTouch && openDialog() == this) {
        close();
    }
}

void CommonDialog::close() {
    CommonDialog* dialog = openDialog();
    if (dialog == nullptr) {
        return;
    }
    // Emptied before the removal, which may run the destructor; the local pointer still names the
    // dialog to take down.
    openDialog() = nullptr;
    dialog->releaseDirectorPause();
    dialog->removeFromParentAndCleanup(true);
}
