/*
 * Keeps up to three image nodes as children of a menu item and switches their visibility. The
 * three setters go through replaceImage, which swaps a child and its member together, and then
 * updateImagesVisibility picks the image from the enabled flag. Highlighting in selected() and
 * unselected() sets visibility directly, so a later refresh drops the highlight. Colour and
 * opacity are written to the images that take them but read back from the normal one.
 */
#include "text/GEMenuItemSprite.h"

#include "base/GELog.h"

namespace ge {

namespace {

void show(GENode* image, bool visible) {
    if (image) {
        image->setVisible(visible);
    }
}

GERGBAProtocol* rgbaOf(GENode* image) {
    return image ? image->asRGBAProtocol() : nullptr;
}

} // namespace

GEMenuItemSprite* GEMenuItemSprite::create(GENode* normal, GENode* selected, GENode* disabled, GEObject* listener,
                                           SEL_MenuHandler selector) {
    GEMenuItemSprite* item = new GEMenuItemSprite();
    return finishCreate(item, item->initWithNormalSprite(normal, selected, disabled, listener, selector));
}

bool GEMenuItemSprite::initWithNormalSprite(GENode* normal, GENode* selected, GENode* disabled, GEObject* listener,
                                            SEL_MenuHandler selector) {
    initWithTarget(listener, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // Covers a repeated init with the same normal image: setNormalImage then finds nothing to
    // replace and leaves the size alone.
    if (m_normalImage) {
        setContentSize(m_normalImage->getContentSize());
    }
    return true;
}

bool GEMenuItemSprite::replaceImage(GENode*& member, GENode* image, int tag) {
    if (image == member) {
        return false;
    }
    // A node already under a parent, this item included, is turned away, so one node cannot fill
    // two slots: the selected image passed as the disabled one stops here.
    if (image && image->getParent()) {
        GELog("GEMenuItemSprite: an image that already has a parent is refused");
        return false;
    }
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(GEPoint(0.0f, 0.0f));
    }
    // The child list holds the reference, so this removal may free the old node; the member is
    // overwritten right after and must not be used in between.
    if (member) {
        removeChild(member, true);
    }
    member = image;
    return true;
}

void GEMenuItemSprite::setNormalImage(GENode* image) {
    if (replaceImage(m_normalImage, image, kNormalTag)) {
        setContentSize(m_normalImage ? m_normalImage->getContentSize() : GESize(0.0f, 0.0f));
        updateImagesVisibility();
    }
}

void GEMenuItemSprite::setSelectedImage(GENode* image) {
    // The normal image's own node is ignored quietly here, before replaceImage could log a
    // refusal.
    if (image != m_normalImage && replaceImage(m_selectedImage, image, kSelectedTag)) {
        updateImagesVisibility();
    }
}

void GEMenuItemSprite::setDisabledImage(GENode* image) {
    if (image != m_normalImage && replaceImage(m_disabledImage, image, kDisabledTag)) {
        updateImagesVisibility();
    }
}

void GEMenuItemSprite::setColor(const geColor3B& color) {
    for (GENode* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (GERGBAProtocol* rgba = rgbaOf(image)) {
            rgba->setColor(color);
        }
    }
}

const geColor3B& GEMenuItemSprite::getColor() const {
    static const geColor3B white = {255, 255, 255};
    const GERGBAProtocol* rgba = rgbaOf(m_normalImage);
    return rgba ? rgba->getColor() : white;
}

void GEMenuItemSprite::setOpacity(GLubyte opacity) {
    for (GENode* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (GERGBAProtocol* rgba = rgbaOf(image)) {
            rgba->setOpacity(opacity);
        }
    }
}

GLubyte GEMenuItemSprite::getOpacity() const {
    const GERGBAProtocol* rgba = rgbaOf(m_normalImage);
    return rgba ? rgba->getOpacity() : 255;
}

void GEMenuItemSprite::selected() {
    GEMenuItem::selected();
    if (!m_normalImage) {
        return;
    }
    show(m_disabledImage, false);
    // Without a selected image the normal one stays up, so a highlighted item does not go blank.
    if (m_selectedImage) {
        m_normalImage->setVisible(false);
        m_selectedImage->setVisible(true);
    } else {
        m_normalImage->setVisible(true);
    }
}

void GEMenuItemSprite::unselected() {
    GEMenuItem::unselected();
    if (!m_normalImage) {
        return;
    }
    m_normalImage->setVisible(true);
    show(m_selectedImage, false);
    show(m_disabledImage, false);
}

void GEMenuItemSprite::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        // The base call comes first because updateImagesVisibility reads the flag it changes.
        GEMenuItem::setEnabled(enabled);
        updateImagesVisibility();
    }
}

void GEMenuItemSprite::updateImagesVisibility() {
    if (m_enabled) {
        show(m_normalImage, true);
        show(m_selectedImage, false);
        show(m_disabledImage, false);
    } else if (m_disabledImage) {
        show(m_normalImage, false);
        show(m_selectedImage, false);
        show(m_disabledImage, true);
    } else {
        // Disabled without a disabled image looks the same as enabled: the normal image stays.
        show(m_normalImage, true);
        show(m_selectedImage, false);
    }
}

} // namespace ge
