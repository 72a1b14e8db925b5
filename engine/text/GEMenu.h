#pragma once
// GEMenu: the layer that turns touches into presses of its menu items. It claims a touch that begins on
// an enabled, visible item (as a targeted, swallowing touch handler at priority -128, ahead of ordinary
// layers), follows the finger from item to item and activates the item under the finger when the
// touch ends. The items are its children (retained there); create functions return an autoreleased
// menu whose origin sits in the middle of the window.

#include "base/GEArray.h"
#include "nodes/GELayer.h"
#include "nodes/GEProtocols.h"

namespace ge {

class GEMenuItem;

// The touch priority of menus.
constexpr int kGEMenuHandlerPriority = -128;

enum tGEMenuState {
    kGEMenuStateWaiting = 0,       // no touch claimed
    kGEMenuStateTrackingTouch = 1, // one touch claimed
};

class GEMenu : public GELayer, public GERGBAProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    GEMenu() = default;
    ~GEMenu() override = default;

    // A menu without items.
    static GEMenu* create();
    // The listed items up to the first null (a trailing nullptr may end the list), with z orders
    // 0, 1, 2, ... in list order.
    template <typename... Rest> static GEMenu* create(GEMenuItem* first, Rest... rest) {
        return createWithArray(GEArray::create(first, static_cast<GEMenuItem*>(rest)...));
    }
    // The items of the array (null: none) in array order. Null when the layer cannot be initialised.
    static GEMenu* createWithArray(GEArray* items);

    // The layer's init, touches on, enabled; window-sized, anchor ignored for positioning and placed
    // at the window's centre; the items added as children with z orders 0, 1, 2, ... Entries that are
    // no menu items are left out. False only when the layer cannot be initialised.
    bool initWithArray(GEArray* items);

    // The first visible, enabled item (in children order) whose content rectangle, in its own space,
    // holds the touch; null when none does.
    GEMenuItem* itemForTouch(GETouch* touch);

    bool geTouchBegan(GETouch* touch, GEEvent* event) override;
    void geTouchMoved(GETouch* touch, GEEvent* event) override;
    void geTouchEnded(GETouch* touch, GEEvent* event) override;
    void geTouchCancelled(GETouch* touch, GEEvent* event) override;
    // A targeted, swallowing handler at kGEMenuHandlerPriority.
    void registerWithTouchDispatcher() override;
    // A touch being tracked is dropped: its item returns to its normal look.
    void onExit() override;
    // An item removed while it is pressed stops being the pressed item: the touch then ends without
    // activating anything.
    void removeChild(GENode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Stored and given to every child that takes colours, in children order.
    const geColor3B& getColor() const override { return m_color; }
    void setColor(const geColor3B& color) override;
    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    // A disabled menu claims no touch.
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    tGEMenuState getState() const { return m_state; }
    // The item shown as pressed while a touch is tracked, or null.
    GEMenuItem* getSelectedItem() const { return m_selectedItem; }

private:
    geColor3B m_color = {255, 255, 255};
    GLubyte m_opacity = 0;
    bool m_enabled = false;
    tGEMenuState m_state = kGEMenuStateWaiting;
    GEMenuItem* m_selectedItem = nullptr; // one of the children; no reference of its own
};

} // namespace ge
