#include "hud/HeroPortrait.h"

#include "app/LanguageText.h"
#include "hud/Notice.h"
#include "world/HeroStage.h"

HeroPortrait* HeroPortrait::create(const std::string& stencil, const std::string& normal, const std::string& pressed) {
    auto* portrait = new HeroPortrait();
    return ge::finishCreate(portrait,
                            portrait->ge::GELayer::init() && portrait->init(0.0f, stencil, normal, pressed));
}

void HeroPortrait::onClick() {
    Notice::show(LanguageText::getInstance()->getText(kHowToLeadText));
}

void HeroPortrait::onDisabledTouch() {
    if (isCoolingDown()) {
        // The first fall's message on the field says the same: the notice takes its place, so that the
        // two do not stand over each other.
        if (HeroStage* heroes = HeroStage::current()) {
            heroes->dismissFallMessage();
        }
        Notice::show(LanguageText::getInstance()->getText(kReturnsText));
    }
}
