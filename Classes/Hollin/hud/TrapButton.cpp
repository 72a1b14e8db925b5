#include "hud/TrapButton.h"

#include "app/GameSettings.h"
#include "app/TextFormat.h"
#include "hud/Notice.h"
#include "text/GELabelAtlas.h"

#include <cstdio>

TrapButton* TrapButton::create(const std::string& normal, float cooldown, int cost) {
    auto* button = new TrapButton();
    return ge::finishCreate(button, button->ge::GELayer::init() && button->init(normal, cooldown, cost));
}

bool TrapButton::init(const std::string& normal, float cooldown, int cost) {
    const GameSettings& settings = gameSettings();
    const bool built = SpecialButton::init(cooldown, settings.getImagePath(GUARDTOWER_BUTTON_STENCIL), normal);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", cost);
    if (!settings.icon_label_font.empty() && settings.icon_label_char_width > 0 &&
        settings.icon_label_char_height > 0) {
        if (ge::GELabelAtlas* label = ge::GELabelAtlas::create(
                text, settings.icon_label_font.c_str(), static_cast<unsigned>(settings.icon_label_char_width),
                static_cast<unsigned>(settings.icon_label_char_height), '.')) {
            label->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
            label->setPosition(settings.icon_label_offset_x, settings.icon_label_offset_y);
            addChild(label, 10000);
        }
    }
    m_cost = cost;
    return built;
}

void TrapButton::onRefusedTouch() {
    Notice::show(formatText(kShortOfRedStoneText, {m_towerName, m_cost}));
}
