#pragma once
// GEMenuItemImage: a sprite menu item whose images are sprites made from image files or sprite frames.
// The library's push buttons and the game's skill buttons use it. create() returns an autoreleased
// item; its sprites are its children.

#include "text/GEMenuItemSprite.h"

namespace ge {

class GESpriteFrame;

class GEMenuItemImage : public GEMenuItemSprite {
public:
    GEMenuItemImage() = default;
    ~GEMenuItemImage() override = default;

    // No images, no listener; the images come later through the sprite-frame setters.
    static GEMenuItemImage* create();
    static GEMenuItemImage* create(const char* normalImage, const char* selectedImage);
    // A null file name, or a file that cannot be loaded, leaves that image unset.
    static GEMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                   GEObject* listener, SEL_MenuHandler selector);
    // Always true.
    bool initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                             GEObject* listener, SEL_MenuHandler selector);

    // A new sprite of the frame as the normal, selected or disabled image (a null frame: none).
    void setNormalSpriteFrame(GESpriteFrame* frame);
    void setSelectedSpriteFrame(GESpriteFrame* frame);
    void setDisabledSpriteFrame(GESpriteFrame* frame);
};

} // namespace ge
