/*
 * Builds a dimmed layer with a waiting notice on it. onInitDialog() loads the content, adds it and
 * has setNoticeText() write the line taken from LanguageText. setNoticeText() is static and
 * searches the children of the node it is given, so it works on other dialogs that hold the same
 * label.
 */
#include "dialogs/ConnectServerWaitingDlg.h"

#include "app/LanguageText.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "UILabel.h"

ConnectServerWaitingDlg* ConnectServerWaitingDlg::create() {
    auto* dialog = new ConnectServerWaitingDlg();
    return ge::finishCreate(dialog, dialog->init());
}

void ConnectServerWaitingDlg::setNoticeText(ge::GENode* dialog, const std::string& text) {
    const ge::GEArray* children = dialog != nullptr ? dialog->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* content = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (content == nullptr) {
            continue;
        }
        // Content without the label is passed over; the first label found takes the text and ends
        // the search.
        if (auto* label = dynamic_cast<GK::UILabelBase*>(content->findObjectByName(kTextLabel, 1))) {
            label->setText(text);
            return;
        }
    }
}

bool ConnectServerWaitingDlg::onInitDialog() {
    GK::Object* content = GK::createObjectFromFile(kDescription, 1);
    if (content == nullptr) {
        GK_LOG_ERROR(std::string("The server waiting dialog cannot be built: ") + kDescription, "Network");
        return false;
    }
    content->applyAction();
    addChild(content);
    // Must follow addChild(), because the label is looked up through this dialog's children.
    setNoticeText(this, LanguageText::getInstance()->getText(kWaitingText));
    return true;
}
