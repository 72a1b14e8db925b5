/*
 * Builds a message box from a description and runs it from opening to close(). create() stores the
 * arguments with setup(), then init() leads to onInitDialog(), which applies the button mask,
 * text, pause, touch lock and effect. While m_touchesEnabled is false a beginning touch is
 * swallowed; once unlockTouches() has run, touches go through the base class's routing, and one
 * that ends outside the windows may lead to close(). m_closed lets the closing happen once and
 * keeps showInformation() from handing back a box on its way out.
 */
#include "dialogs/CommonTMDDlg.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "nodes/GEDirector.h"
#include "online/DataInterface.h"

namespace {

constexpr const char* kSucceedEffect = "logo/common_effect_succeed.TMD";
constexpr const char* kFailedEffect = "logo/common_effect_failed.TMD";

} // namespace

CommonTMDDlg* CommonTMDDlg::create(const std::string& path, const std::map<std::string, std::string>& contentMap,
                                   int buttonMask, bool pauseDirector, bool closeOnTouch, float touchLockSeconds,
                                   int effectKind) {
    auto* dialog = new CommonTMDDlg();
    // init() takes no arguments, so onInitDialog() can read the path, mask and times only from the
    // fields set here.
    dialog->setup(path, contentMap, buttonMask, pauseDirector, closeOnTouch, touchLockSeconds, effectKind);
    return ge::finishCreate(dialog, dialog->init());
}

CommonTMDDlg* CommonTMDDlg::showInformation(ge::GENode* parent, int z, const std::string& path, const std::string& text,
                                            float touchLockSeconds, int effectKind) {
    if (parent == nullptr) {
        return nullptr;
    }
    // A server that repeats itself, or a tap that repeats a request, must not pile up boxes the player
    // has to dismiss one by one.
    const ge::GEArray* children = parent->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* shown = dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        // Path and text must both match, so the same text from another description gets its own
        // box. A box found here keeps its z order, lock time and effect; the ones passed in are
        // not applied to it.
        if (shown != nullptr && !shown->m_closed && shown->m_path == path && shown->getInformation() == text) {
            return shown;
        }
    }
    CommonTMDDlg* box =
        create(path, {{"information", text}}, kButtonInformation, false, true, touchLockSeconds, effectKind);
    if (box != nullptr) {
        parent->addChild(box, z);
    }
    return box;
}

std::string CommonTMDDlg::getInformation() const {
    const auto found = m_contentMap.find("information");
    return found != m_contentMap.end() ? found->second : std::string();
}

CommonTMDDlg* CommonTMDDlg::s_firstShareTips = nullptr;

CommonTMDDlg::~CommonTMDDlg() {
    if (s_firstShareTips == this) {
        s_firstShareTips = nullptr;
    }
}

void CommonTMDDlg::closeFirstShareTips() {
    if (CommonTMDDlg* dialog = s_firstShareTips) {
        // Emptied before the removal, so the slot does not name a dialog being torn down. The page
        // view below is ended even when the slot was already empty.
        s_firstShareTips = nullptr;
        dialog->removeFromParentAndCleanup(true);
    }
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->endLogPageView("FirstShareScene");
    }
}

void CommonTMDDlg::setup(const std::string& path, const std::map<std::string, std::string>& contentMap, int buttonMask,
                         bool pauseDirector, bool closeOnTouch, float touchLockSeconds, int effectKind) {
    m_path = path;
    m_contentMap = contentMap;
    m_buttonMask = buttonMask;
    m_pauseDirector = pauseDirector;
    m_closeOnTouch = closeOnTouch;
    m_touchLockSeconds = touchLockSeconds;
    m_effectKind = effectKind;
}

bool CommonTMDDlg::onInitDialog() {
    if (!m_path.empty()) {
        m_content = GK::createObjectFromFile(m_path.c_str(), 1);
        if (m_content == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("load common dialog %s failed!", m_path.c_str()), "CommonTMDDlg.Debug");
            return false;
        }
    }
    if (m_content != nullptr) {
        collectWindows(m_content->getChildren());
        const struct {
            const char* name;
            int bit;
        } buttons[] = {{"ID_CLOSE", kButtonClose}, {"ID_OK", kButtonOk}, {"ID_CANCEL", kButtonCancel}};
        for (const auto& button : buttons) {
            if (GK::Object* object = m_content->findObjectByName(button.name, 1)) {
                // Mask 8 hides all three, since 8 & 1, 8 & 2 and 8 & 4 are 0; mask 10 shows ID_OK
                // alone, since 10 & 2 is 2.
                object->setVisible((m_buttonMask & button.bit) != 0);
            }
        }
        if (auto* information = dynamic_cast<GK::UILabelBase*>(m_content->findObjectByName("ID_INFORMATION", 1))) {
            const bool shown = (m_buttonMask & kButtonInformation) != 0;
            information->setVisible(shown);
            if (shown) {
                auto text = m_contentMap.find("information");
                information->setText(text != m_contentMap.end() ? text->second : std::string());
            }
        }
        // Content supplied by a subclass may already have a parent; it must not be added a second
        // time.
        if (m_content->getParent() == nullptr) {
            addChild(m_content);
        }
        m_content->applyAction();
        m_content->collectTriggers();
    }
    if (m_pauseDirector) {
        holdDirectorPause();
    }
    if (m_touchLockSeconds > 0.0f) {
        // Cleared before showTapHint() below, so the hint stays hidden until the lock runs out. A
        // lock time of 0 or less skips this and leaves touches enabled from the start.
        m_touchesEnabled = false;
        schedule(static_cast<ge::SEL_SCHEDULE>(&CommonTMDDlg::unlockTouches), m_touchLockSeconds);
    }
    showTapHint();
    showEffect();
    return true;
}

void CommonTMDDlg::showEffect() {
    const char* path = m_effectKind == kEffectSucceed  ? kSucceedEffect
                       : m_effectKind == kEffectFailed ? kFailedEffect
                                                       : nullptr;
    if (path == nullptr) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(path, 1);
    // The effect is optional: when it does not load, the box still opens without it.
    if (effect == nullptr) {
        return;
    }
    effect->applyAction();
    effect->collectTriggers();
    // Above the content, whatever z order the content has.
    addChild(effect, m_content != nullptr ? m_content->getZOrder() + 1 : 0);
}

void CommonTMDDlg::unlockTouches(float) {
    m_touchesEnabled = true;
    // A scheduled selector repeats at its interval, so the callback takes itself off on its first
    // run.
    unschedule(static_cast<ge::SEL_SCHEDULE>(&CommonTMDDlg::unlockTouches));
    showTapHint();
}

void CommonTMDDlg::showTapHint() {
    GK::Object* hint = m_content != nullptr ? m_content->findObjectByName("ID_TAP_HINT", 1) : nullptr;
    if (hint != nullptr) {
        // The three button bits add up to 7: mask 8 gives 8 & 7 = 0, so no button shows, while
        // mask 9 gives 1 and keeps the hint hidden.
        const bool noButton = (m_buttonMask & (kButtonClose | kButtonOk | kButtonCancel)) == 0;
        hint->setVisible(m_closeOnTouch && noButton && m_touchesEnabled);
    }
}

bool CommonTMDDlg::geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) {
    if (!m_touchesEnabled) {
        // A finger put down during the lock is swallowed but not followed, so lifting it after the
        // unlock does not close the box.
        return true;
    }
    if (routeTouchBegan(touch, event) == Routed::kOutside && !m_closed && delegate != nullptr) {
        delegate->onTouchOutside();
    }
    return true;
}

void CommonTMDDlg::onOutsideTouchEnded() {
    if (m_closeOnTouch) {
        close();
    }
}

void CommonTMDDlg::geTouchMoved(ge::GETouch* touch, ge::GEEvent* event) {
    if (m_touchesEnabled) {
        CM::DialogLayer::geTouchMoved(touch, event);
    }
}

void CommonTMDDlg::geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) {
    if (m_touchesEnabled) {
        CM::DialogLayer::geTouchEnded(touch, event);
    }
}

void CommonTMDDlg::close() {
    if (m_closed) {
        return;
    }
    // Set before the delegate is called, so a close() made from inside onClose() returns at once.
    // By then the dialog has given back its pause but has not yet been taken off its parent here.
    m_closed = true;
    releaseDirectorPause();
    if (delegate != nullptr) {
        delegate->onClose();
    }
    removeFromParentAndCleanup(true);
}
