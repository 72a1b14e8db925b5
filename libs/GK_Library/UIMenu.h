#pragma once
// UIMenu: the touch layer of a description window, an engine menu whose touch priority depends on
// whether its window is modal: -129 (served before every ordinary menu) when it is, -128 otherwise.
// Only UIWindow makes these menus; create() returns an autoreleased menu, which the window keeps as
// its child.

#include "text/GEMenu.h"

namespace GK {

class UIMenu : public ge::GEMenu {
public:
    static constexpr int kModalPriority = ge::kGEMenuHandlerPriority - 1;

    // An empty, window-sized menu (the engine menu's initWithArray with no items), not modal. Null
    // when the layer cannot be initialised.
    static UIMenu* create();

    // A targeted handler that swallows what it claims, at kModalPriority when modal, else at
    // kGEMenuHandlerPriority. The flag is read here only, when the menu enters the stage.
    void registerWithTouchDispatcher() override;

    bool isModel() const { return m_model; }
    void setModel(bool model) { m_model = model; }

private:
    bool m_model = false;
};

} // namespace GK
