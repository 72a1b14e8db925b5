/*
 * Adds a price label and a refusal notice to the countdown button. The tower's name is not an
 * argument of create, so it has to be set afterwards, before a refused touch puts it into the
 * notice.
 */
#include "hud/TrapButton.h"

#include "app/GameSettings.h"
#include "app/TextFormat.h"
#include "hud/Notice.h"
#include "hud/RedStonePrice.h"
#include "nodes/GESprite.h"
#include "text/GELabelAtlas.h"

TrapButton* TrapButton::create(const std::string& normal, float cooldown, int cost) {
    auto* button = new TrapButton();
    return ge::finishCreate(button, button->ge::GELayer::init() && button->init(normal, cooldown, cost));
}

bool TrapButton::init(const std::string& normal, float cooldown, int cost) {
    const GameSettings& settings = gameSettings();
    // Only the base's result decides success; a missing price label does not fail the button.
    const bool built = SpecialButton::init(cooldown, settings.getImagePath(GUARDTOWER_BUTTON_STENCIL), normal);
    // The cost stands on the picture's lower right corner, its red stone just right of it (the next
    // button starts where a two-digit cost's stone ends).
    const RedStonePrice price = RedStonePrice::addTo(this, cost, kCostZ);
    if (price.number != nullptr) {
        price.number->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
        price.number->setPosition(settings.icon_label_offset_x, settings.icon_label_offset_y);
    }
    if (price.number != nullptr && price.stone != nullptr) {
        price.stone->setAnchorPoint(ge::GEPoint(0.0f, 0.5f));
        // The number is centred on its offset, so half its width leads to its right edge, and 1
        // more leaves a gap: with an offset of 30 and a width of 20 the stone starts at 41.
        price.stone->setPosition(settings.icon_label_offset_x + price.number->getContentSize().width / 2.0f + 1.0f,
                                 settings.icon_label_offset_y);
    }
    m_cost = cost;
    return built;
}

void TrapButton::onRefusedTouch() {
    Notice::show(formatText(kShortOfRedStoneText, {m_towerName, m_cost}));
}
