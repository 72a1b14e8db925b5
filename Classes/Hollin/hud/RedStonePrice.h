#pragma once
// RedStonePrice: a tower's price in red stone as it is drawn on the tower's picture, in the tower shop
// and on the battle's cabinet buttons: the number in the icon-label font the game's settings name, and a
// red stone by it (under it in the shop, beside it in the cabinet), so that the number reads as red stone
// and not as gold or crystals.

namespace ge {
class GELabelAtlas;
class GENode;
class GESprite;
} // namespace ge

struct RedStonePrice {
    // The picture of the red stone.
    static constexpr const char* kStonePicture = "picture/red_stone.png";

    // Adds the number `cost` and the stone to `parent` (z `z`), at the parent's origin: the caller
    // places them. Both null when the settings name no icon-label font; the stone null when its picture
    // is missing.
    static RedStonePrice addTo(ge::GENode* parent, int cost, int z = 0);

    ge::GELabelAtlas* number = nullptr;
    ge::GESprite* stone = nullptr;
};
