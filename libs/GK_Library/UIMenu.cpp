/*
 * Creates the touch menu of a window and registers it with a priority chosen by its modal flag.
 */
#include "UIMenu.h"

#include "nodes/GEDirector.h"
#include "platform/GETouchDispatcher.h"

namespace GK {

UIMenu* UIMenu::create() {
    UIMenu* menu = new UIMenu();
    if (!menu->initWithArray(nullptr)) {
        // Not autoreleased yet, so the creation reference is dropped by hand.
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

void UIMenu::registerWithTouchDispatcher() {
    ge::GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(
        this, m_model ? kModalPriority : ge::kGEMenuHandlerPriority, true);
}

} // namespace GK
