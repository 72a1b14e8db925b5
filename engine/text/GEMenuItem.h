#pragma once
// GEMenuItem: the pressable node a menu hit-tests, highlights and activates. It keeps the selected and
// enabled flags and calls a listener's member function when activated. The listener is not retained:
// whoever sets it must clear it (setTarget with nulls) before the listener goes, or outlive the item.
// Items are autoreleased by their create functions; the menu (their parent) retains them.

#include "base/GEGeometry.h"
#include "base/GEObject.h"
#include "nodes/GENode.h"

namespace ge {

class GEMenuItem : public GENode {
public:
    GEMenuItem() = default;
    ~GEMenuItem() override;

    // An item of zero size that calls `selector` on `listener` when activated; both may be null.
    static GEMenuItem* create(GEObject* listener, SEL_MenuHandler selector);

    // Anchor (0.5, 0.5), the listener and selector stored, not selected, enabled. Always true.
    virtual bool initWithTarget(GEObject* listener, SEL_MenuHandler selector);
    // Replaces (or, with nulls, clears) the listener and its selector.
    void setTarget(GEObject* listener, SEL_MenuHandler selector);

    // Calls the selector on the listener with this item as the sender, when enabled and both are set.
    virtual void activate();
    // The pressed look on / off; the base only keeps the flag.
    virtual void selected();
    virtual void unselected();
    // A script tap-handler id, kept for scripts; registering replaces the old one.
    virtual void registerScriptTapHandler(int handler);
    virtual void unregisterScriptTapHandler();
    int getScriptTapHandler() const { return m_scriptTapHandler; }
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool isSelected() const { return m_selected; }

    // The item's rectangle in its parent's space, ignoring rotation and scale.
    GERect rect() const;

protected:
    bool m_selected = false;
    bool m_enabled = false;
    GEObject* m_listener = nullptr; // not retained
    SEL_MenuHandler m_selector = nullptr;
    int m_scriptTapHandler = 0;
};

} // namespace ge
