#pragma once
// UIWindow: a description group that owns a touch menu (UIMenu) at its origin and puts the menu items
// of its direct-child widgets into it, so each item is hit where its widget stands in the window. The
// menu is the window's child; the window also keeps a reference to it for its whole life. Objects come
// out autoreleased (see Object).

#include "Group.h"

namespace GK {

class UIMenu;

class UIWindow : public Group {
public:
    // The group part as every object, then an empty menu at (0, 0) added as a child.
    UIWindow();
    ~UIWindow() override;

    // "model" (false when absent) becomes the menu's modal flag; the menu item of every direct child
    // that is a widget joins the menu, in child order (widgets deeper down do not); then the group's
    // keys.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UIWindow"; }
    // Stored, then given to every item of the menu.
    void setOpacity(unsigned char opacity) override;

    // Null only when the menu could not be made.
    UIMenu* getMenu() const { return m_menu; }

private:
    void gatherWidgetItems();

    UIMenu* m_menu = nullptr;
};

class UIWindowObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UIWindow"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
