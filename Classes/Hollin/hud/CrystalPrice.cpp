/*
 * Writes a price on a label and colours it by comparing it with the player's crystals at that
 * moment.
 */
#include "hud/CrystalPrice.h"

#include "StringUtils.h"
#include "UILabel.h"
#include "app/Color.h"
#include "data/PlayerInfo.h"

namespace CrystalPrice {

bool isAffordable(int price) {
    // An exact match is enough: 50 crystals afford a price of 50, not 51.
    return PlayerInfo::getInstance()->getCrystals() >= price;
}

void show(GK::UILabelBase* label, int price) {
    if (label == nullptr) {
        return;
    }
    label->setText(GK::stringFormat("%d", price));
    label->setColor(
        Color::getInstance()->getColor(isAffordable(price) ? Color::kCrystalsNormalColor : Color::kNoEnoughCrystals));
}

void setShown(GK::UILabelBase* label, GK::Object* icon, bool shown) {
    // The cast gives both elements one type, which the braced list needs.
    for (GK::Object* part : {static_cast<GK::Object*>(label), icon}) {
        if (part != nullptr) {
            part->setVisible(shown);
        }
    }
}

} // namespace CrystalPrice
