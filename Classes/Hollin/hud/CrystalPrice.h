#pragma once
// CrystalPrice: a price in crystals as the shops show it: the number on its label, in the colour named
// "no_enough_crystals" while the player's crystals fall short of it and "crystals_normal_color"
// otherwise. The shops show it again whenever the player's crystals may have changed.

namespace GK {
class Object;
class UILabelBase;
} // namespace GK

namespace CrystalPrice {

// Whether the current slot's crystals pay `price`.
bool isAffordable(int price);
// `price` in decimal on `label`, coloured by isAffordable; nothing for a null label.
void show(GK::UILabelBase* label, int price);
// Shows or hides the price's label and its crystal icon together (either may be null).
void setShown(GK::UILabelBase* label, GK::Object* icon, bool shown);

} // namespace CrystalPrice
