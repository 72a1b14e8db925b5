#pragma once
// HeroPortrait: the hero's portrait on the battle's hero bar, a SkillButton whose sweep is the
// revival's countdown while the hero is down. A tap on it answers with a notice: while the hero
// stands, how he is led (the portrait itself does not lead him); while he is down, that he returns
// after the countdown, in place of the first fall's message on the field, which says the same.

#include "hud/SkillButton.h"

class HeroPortrait : public SkillButton {
public:
    // "Tap the ground to send your hero there, or an enemy to attack it."
    static constexpr unsigned kHowToLeadText = 22008;
    // "Your hero returns after the countdown."
    static constexpr unsigned kReturnsText = 10474;

    // An autoreleased portrait over SkillButton::init with these pictures, no cooldown yet.
    static HeroPortrait* create(const std::string& stencil, const std::string& normal, const std::string& pressed);

    void onClick() override;
    void onDisabledTouch() override;
};
