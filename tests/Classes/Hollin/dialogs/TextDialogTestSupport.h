#pragma once
// Helpers of the text-entry dialog tests (redeem code, arena nickname) over the map fixture's started
// game: the dialogs' small descriptions, touches through the engine's dispatcher, typing through the
// input-method dispatcher, and the message boxes the dialogs leave on the running scene.

#include "MapTestSupport.h"
#include "UILabel.h"
#include "base/GEArray.h"
#include "base/GESet.h"
#include "dialogs/CommonTMDDlg.h"
#include "nodes/GEDirector.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GEIMEDispatcher.h"
#include "text/GELabelTTF.h"

#include <string>
#include <tuple>
#include <vector>

namespace textdialogtest {

using gametest::CDText;

// The field's group stands at (296, 240) on the screen: the window at the centre, the group 104
// points left of it. The field (anchor (0, 0.5), 208 x 40) then covers x 296..504, y 220..260.
constexpr float kFieldLeft = 296.0f;
constexpr float kFieldY = 240.0f;

// A dialog description: a window at the screen's centre holding the group the field goes into and a
// label.
inline CDText textDialog(const std::string& root, const std::string& group) {
    CDText window{"UIWindow",
                  {{"name", root + "_window"}, {"src_x", "400"}, {"src_y", "240"}},
                  {CDText{"Group", {{"name", group}, {"src_x", "-104"}, {"src_y", "0"}}, {}}, maptest::label("title")}};
    return CDText{"Root", {{"name", root}}, {window}};
}

// The text of the label `name` under `root`; "<none>" without one.
inline std::string labelText(ge::GENode* root, const std::string& name) {
    auto* object = dynamic_cast<GK::Object*>(root);
    auto* label = object != nullptr ? dynamic_cast<GK::UILabelTTF*>(object->findObjectByName(name, 1)) : nullptr;
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "<none>";
}

// The message boxes directly on `parent` that are plain CommonTMDDlg (not a dialog built on it), oldest
// first, with their information texts.
template <class Skip> std::vector<std::string> messageTexts(ge::GENode* parent) {
    std::vector<std::string> texts;
    const ge::GEArray* children = parent != nullptr ? parent->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* box = dynamic_cast<CommonTMDDlg*>(children->objectAtIndex(i));
        if (box != nullptr && dynamic_cast<Skip*>(box) == nullptr) {
            texts.push_back(labelText(box->getContent(), "ID_INFORMATION"));
        }
    }
    return texts;
}

// Takes every plain message box (see messageTexts) off `parent`.
template <class Skip> void closeMessageBoxes(ge::GENode* parent) {
    std::vector<CommonTMDDlg*> boxes;
    const ge::GEArray* children = parent != nullptr ? parent->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* box = dynamic_cast<CommonTMDDlg*>(children->objectAtIndex(i));
        if (box != nullptr && dynamic_cast<Skip*>(box) == nullptr) {
            boxes.push_back(box);
        }
    }
    for (CommonTMDDlg* box : boxes) {
        box->removeFromParentAndCleanup(true);
    }
}

// One touch of one finger from (x0, y0) to (x1, y1), screen points, through the touch dispatcher.
inline void touchFromTo(float x0, float y0, float x1, float y1) {
    auto* touch = new ge::GETouch();
    const float height = ge::GEDirector::sharedDirector()->getWinSize().height;
    for (auto [phase, x, y] : {std::tuple<unsigned int, float, float>{ge::GETOUCHBEGAN, x0, y0},
                               std::tuple<unsigned int, float, float>{ge::GETOUCHENDED, x1, y1}}) {
        touch->setTouchInfo(0, x, height - y);
        ge::GESet* set = new ge::GESet();
        set->addObject(touch);
        ge::GEDirector::sharedDirector()->getTouchDispatcher()->touches(set, nullptr, phase);
        set->release();
    }
    touch->release();
}

// Typing: each string is one insertion the keyboard delivers (a paste is one insertion of several
// characters).
inline void type(const std::vector<std::string>& insertions) {
    for (const std::string& text : insertions) {
        ge::GEIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), static_cast<int>(text.size()));
    }
}

} // namespace textdialogtest
