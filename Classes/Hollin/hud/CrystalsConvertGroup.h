#pragma once
// CrystalsConvertGroup: the small panel on a conversion button that shows an armed crystal conversion,
// what it costs in crystals and what it gives. create() returns it autoreleased; the battlefield adds it
// to the button, which owns it from then on.

#include "nodes/GENode.h"

class CrystalsConvertGroup : public ge::GENode {
public:
    static constexpr const char* kMoneyFile = "logo/crystals_convert_money.TMD";
    static constexpr const char* kRedStoneFile = "logo/crystals_convert_redstone.TMD";

    // Kind 0 converts into money, 1 into red stone; null (logged) for another kind, a description that
    // does not load or one without its two labels.
    static CrystalsConvertGroup* create(int kind);
    // The kind's description as the panel's only child, its bitmap-font labels "crystals" (the cost,
    // coloured "no_enough_crystals" while the player's crystals do not cover it) and "money" (what the
    // conversion gives) filled from the conversion settings.
    bool init(int kind);
    using ge::GENode::init;
};
