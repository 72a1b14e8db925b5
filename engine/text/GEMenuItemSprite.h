#pragma once
// GEMenuItemSprite: a menu item that shows one of three image nodes (normal, selected, disabled) by
// its flags. The images are children of the item (tags 1, 2, 3; anchored at their lower-left corner);
// the child list holds the references, the members only point. Colour and opacity go to every image
// that takes them (sprites do). create() returns an autoreleased item.

#include "nodes/GEProtocols.h"
#include "text/GEMenuItem.h"

namespace ge {

class GEMenuItemSprite : public GEMenuItem, public GERGBAProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    // The tags of the three image children.
    static constexpr int kNormalTag = 1;
    static constexpr int kSelectedTag = 2;
    static constexpr int kDisabledTag = 3;

    GEMenuItemSprite() = default;
    ~GEMenuItemSprite() override = default;

    // Any image may be null; the item takes the normal image's content size.
    static GEMenuItemSprite* create(GENode* normal, GENode* selected, GENode* disabled = nullptr,
                                    GEObject* listener = nullptr, SEL_MenuHandler selector = nullptr);
    // Always true.
    bool initWithNormalSprite(GENode* normal, GENode* selected, GENode* disabled, GEObject* listener,
                              SEL_MenuHandler selector);

    // Each setter replaces its image: the new node becomes a child, the old one is removed with
    // cleanup. The node that already is the normal image, or already is this slot's image, changes
    // nothing; a node that belongs to another parent is refused. The normal image sets the content
    // size (zero when it is cleared).
    virtual GENode* getNormalImage() const { return m_normalImage; }
    virtual void setNormalImage(GENode* image);
    virtual GENode* getSelectedImage() const { return m_selectedImage; }
    virtual void setSelectedImage(GENode* image);
    virtual GENode* getDisabledImage() const { return m_disabledImage; }
    virtual void setDisabledImage(GENode* image);

    // Given to the normal, selected and disabled images in that order; read from the normal image
    // (white and opaque without one).
    void setColor(const geColor3B& color) override;
    const geColor3B& getColor() const override;
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() const override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    void selected() override;
    void unselected() override;
    // A change shows the disabled (or normal) image; the same value changes nothing.
    void setEnabled(bool enabled) override;
    // Shows the image that fits the enabled flag.
    virtual void updateImagesVisibility();

private:
    // Puts `image` in the slot `member` under `tag`; false when nothing changed.
    bool replaceImage(GENode*& member, GENode* image, int tag);

    GENode* m_normalImage = nullptr;
    GENode* m_selectedImage = nullptr;
    GENode* m_disabledImage = nullptr;
};

} // namespace ge
