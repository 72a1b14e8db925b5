#pragma once
// GEMenuItemToggle: a menu item holding a list of sub-items; it shows one of them and steps to the
// next on each activation, before its listener is called. The sub-items array is retained; the shown
// sub-item is a child tagged kCurrentItem. createWithTarget returns an autoreleased toggle.

#include "nodes/GEProtocols.h"
#include "text/GEMenuItem.h"

namespace ge {

class GEArray;

class GEMenuItemToggle : public GEMenuItem, public GERGBAProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    // The tag of the shown sub-item (0xC0C05001).
    static constexpr int kCurrentItem = static_cast<int>(0xC0C05001u);
    // The selected index before anything was shown.
    static constexpr unsigned int kNoSelection = 0xFFFFFFFFu;

    GEMenuItemToggle() = default;
    ~GEMenuItemToggle() override;

    // The listed sub-items up to the first null (a trailing nullptr may end the list); the first
    // one is shown. With no sub-items nothing is shown until addSubItem and setSelectedIndex(0).
    template <typename... Rest>
    static GEMenuItemToggle* createWithTarget(GEObject* listener, SEL_MenuHandler selector, GEMenuItem* first,
                                              Rest... rest);
    // The same from an array of sub-items (null: none); the array is copied, not kept.
    static GEMenuItemToggle* createWithItems(GEObject* listener, SEL_MenuHandler selector, GEArray* items);

    using GEMenuItem::initWithTarget;
    // Always true.
    bool initWithTarget(GEObject* listener, SEL_MenuHandler selector, GEArray* items);

    // Appends a sub-item; what is shown does not change.
    void addSubItem(GEMenuItem* item);
    // Takes a sub-item out of the list. The item shown stays shown; when it is the one removed, the
    // sub-item that takes its place in the list (else the last one) is shown, or nothing when the
    // list is empty. An item that is not in the list changes nothing.
    void removeSubItem(GEMenuItem* item);
    // Shows sub-item `index` (centred in the toggle, whose content size follows it). The current
    // index, an empty list or an index beyond the list change nothing.
    virtual void setSelectedIndex(unsigned int index);
    virtual unsigned int getSelectedIndex() const { return m_selectedIndex; }
    virtual GEArray* getSubItems() const { return m_subItems; }
    // Retains the new array and releases the old; what is shown does not change.
    virtual void setSubItems(GEArray* items);
    // The sub-item shown, or null.
    GEMenuItem* selectedItem() const { return subItemAt(m_selectedIndex); }

    // Steps to the next sub-item, then calls the listener. Disabled, or without sub-items: nothing.
    void activate() override;
    void selected() override;
    void unselected() override;
    // A change reaches every sub-item.
    void setEnabled(bool enabled) override;

    // Stored and given to every sub-item that takes colours.
    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override;
    const geColor3B& getColor() const override { return m_color; }
    void setColor(const geColor3B& color) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

private:
    // Null beyond the list, or for an entry that is no menu item.
    GEMenuItem* subItemAt(unsigned int index) const;

    GLubyte m_opacity = 0;
    geColor3B m_color = {255, 255, 255};
    unsigned int m_selectedIndex = kNoSelection;
    GEArray* m_subItems = nullptr;
};

} // namespace ge

#include "base/GEArray.h"

namespace ge {

template <typename... Rest>
GEMenuItemToggle* GEMenuItemToggle::createWithTarget(GEObject* listener, SEL_MenuHandler selector, GEMenuItem* first,
                                                     Rest... rest) {
    return createWithItems(listener, selector, GEArray::create(first, static_cast<GEMenuItem*>(rest)...));
}

} // namespace ge
