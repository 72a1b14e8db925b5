#pragma once
// UIButton and UIToggleButton: the clickable description widgets. A button shows three pictures
// (normal, pressed, disabled) through an engine image menu item; a click raises the button's "click"
// event to its named receiver and then fires its "click" trigger. A toggle button turns its child
// buttons into the states of an engine toggle item and raises the "click" event of the state that was
// showing when it was pressed. Each widget holds a reference to its menu item while it lives; when it
// dies it takes the item out of the menu or toggle that shows it and clears the item's listener, so
// nothing pressable is left pointing at it. Objects come out autoreleased (see Object).

#include "UIWidget.h"

#include <string>

namespace ge {
class GEMenuItemImage;
class GEMenuItemToggle;
class GEObject;
} // namespace ge

namespace GK {

class KeyReader;

class UIButton : public UIWidget {
public:
    UIButton() = default;
    ~UIButton() override;

    // "button_normal", "button_selected" and "button_disable" (required pictures, resolved against the
    // description's folder) and "enable" build the menu item; then the widget's load (group keys and
    // events); then the item takes the node's position, rotation, scale, visibility and anchor (once)
    // and the enabled state, and the button collects its triggers.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UIButton"; }
    // Stored, then given to the three pictures of the item.
    void setOpacity(unsigned char opacity) override;
    ge::GEMenuItem* getMenuItem() const override;
    // Stored, and the item's enabled state (a disabled item shows its disabled picture and cannot be
    // pressed).
    void setEnabled(bool enabled) override;
    // The item's enabled state; the stored flag while there is no item.
    bool isEnabled() const override;

    // A new image menu item whose listener is this button (onClick) and whose user data is this widget,
    // showing the three pictures (a list "list.plist|frame" gives that frame, an image file the whole
    // image; a picture that cannot be found leaves that image unset). An earlier item is let go first.
    void createMenuItem(const std::string& normal, const std::string& selected, const std::string& disabled);
    // The click: the "click" event of the widget that made `sender` goes to its receiver, then the
    // "click" trigger of this button fires. The receiver may destroy the button (close its window):
    // nothing of the button is touched after the event, and the trigger is fired by object id.
    void onClick(ge::GEObject* sender);
    // Adds the menu item to `toggle` as a sub-item; the toggle is kept until the button dies, which
    // takes the item out of it again.
    void addToToggle(ge::GEMenuItemToggle* toggle);

private:
    bool readPictures(const KeyReader& reader);
    void finishLoad();
    void releaseMenuItem();

    ge::GEMenuItemImage* m_menuItem = nullptr; // retained
    ge::GEMenuItemToggle* m_toggle = nullptr;  // retained; the toggle item holding m_menuItem as a state
};

class UIToggleButton : public UIWidget {
public:
    // An empty toggle item (nothing shown) whose listener is this toggle (onToggle).
    UIToggleButton();
    ~UIToggleButton() override;

    // The menu items of the direct-child buttons become the states, in child order, and the first is
    // shown; "enable" sets the enabled state; then the widget's load. The item keeps its own place
    // ((0, 0) of its menu) and the toggle's triggers are not collected here.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UIToggleButton"; }
    ge::GEMenuItem* getMenuItem() const override;
    // Stored, and the toggle item's state, which reaches every state item.
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;

    // Runs after the toggle item has stepped to its next state: the state that was showing, when
    // enabled, raises the "click" event of its button (the sender being that button), then the
    // toggle's own "click" trigger fires.
    void onToggle(ge::GEObject* sender);

private:
    void takeStates(const KeyReader& reader);

    ge::GEMenuItemToggle* m_menuItem = nullptr; // retained
};

class UIButtonObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UIButton"; }
    Object* onCreate(TMD::Node* node) override;
};

class UIToggleButtonObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UIToggleButton"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
