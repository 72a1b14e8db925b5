/*
 * Builds a price out of two loose nodes, a number label and a stone picture, and hands both back
 * unplaced. The parent owns them; the returned pointers only let the caller position them, so each
 * must be checked for null first.
 */
#include "hud/RedStonePrice.h"

#include "Sprite.h"
#include "app/GameSettings.h"
#include "nodes/GESprite.h"
#include "text/GELabelAtlas.h"

#include <string>

RedStonePrice RedStonePrice::addTo(ge::GENode* parent, int cost, int z) {
    RedStonePrice price;
    const GameSettings& settings = gameSettings();
    // A font needs a name and a positive character size; otherwise nothing is added to the parent.
    if (parent == nullptr || settings.icon_label_font.empty() || settings.icon_label_char_width <= 0 ||
        settings.icon_label_char_height <= 0) {
        return price;
    }
    price.number = ge::GELabelAtlas::create(std::to_string(cost).c_str(), settings.icon_label_font.c_str(),
                                            static_cast<unsigned>(settings.icon_label_char_width),
                                            static_cast<unsigned>(settings.icon_label_char_height), '.');
    if (price.number == nullptr) {
        return price;
    }
    parent->addChild(price.number, z);
    // The number is already in place here, so a missing stone picture still leaves a readable
    // price.
    price.stone = GK::createCoreSprite(kStonePicture);
    if (price.stone != nullptr) {
        parent->addChild(price.stone, z);
    }
    return price;
}
