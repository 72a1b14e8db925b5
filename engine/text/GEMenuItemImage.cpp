/*
 * Builds a menu item from image files for its normal, selected and disabled looks. The create
 * functions lead to initWithNormalImage, which turns the file names into sprites and hands them to
 * initWithNormalSprite together with the listener and selector. Later changes of a look can come
 * as sprite frames, each wrapped in a new sprite and passed to the setter of that look.
 */
#include "text/GEMenuItemImage.h"

#include "nodes/GESprite.h"

namespace ge {

namespace {

// A null name gives a null sprite, so callers can leave a look out.
GESprite* spriteOfFile(const char* file) {
    return file ? GESprite::create(file) : nullptr;
}

} // namespace

GEMenuItemImage* GEMenuItemImage::create() {
    return create(nullptr, nullptr, nullptr, nullptr, nullptr);
}

GEMenuItemImage* GEMenuItemImage::create(const char* normalImage, const char* selectedImage) {
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

GEMenuItemImage* GEMenuItemImage::create(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                         GEObject* listener, SEL_MenuHandler selector) {
    GEMenuItemImage* item = new GEMenuItemImage();
    return finishCreate(item, item->initWithNormalImage(normalImage, selectedImage, disabledImage, listener, selector));
}

bool GEMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                          GEObject* listener, SEL_MenuHandler selector) {
    return initWithNormalSprite(spriteOfFile(normalImage), spriteOfFile(selectedImage), spriteOfFile(disabledImage),
                                listener, selector);
}

void GEMenuItemImage::setNormalSpriteFrame(GESpriteFrame* frame) {
    setNormalImage(GESprite::createWithSpriteFrame(frame));
}

void GEMenuItemImage::setSelectedSpriteFrame(GESpriteFrame* frame) {
    setSelectedImage(GESprite::createWithSpriteFrame(frame));
}

void GEMenuItemImage::setDisabledSpriteFrame(GESpriteFrame* frame) {
    setDisabledImage(GESprite::createWithSpriteFrame(frame));
}

} // namespace ge
