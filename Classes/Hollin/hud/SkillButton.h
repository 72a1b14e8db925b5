#pragma once
// A circular countdown menu button of the battle (skills, clocks, the hero portrait): a picture, and
// over it the stencil and sweep of CooldownSweep while it cools down. create() returns an autoreleased
// button; its sprites are its children.

#include "hud/CooldownSweep.h"
#include "nodes/GELayer.h"

#include <string>

namespace ge {
class GEMenu;
class GEMenuItemSprite;
class GEProgressTimer;
} // namespace ge

class SkillButton : public ge::GELayer {
public:
    static SkillButton* create(float cooldown, const std::string& stencil, const std::string& normal,
                               const std::string& pressed);

    // While armed, claims (and so swallows) every touch on the item while the button is on show: a ready
    // item's menu takes its taps first (menus come before priority 0), a cooling or disabled item's taps
    // end here instead of reaching the field below. An unarmed button (a clock standing on the field)
    // lets them through.
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    // The heads-up display arms its buttons; clocks on the field stay unarmed.
    void setTouchArmed(bool armed) { m_touchArmed = armed; }
    bool isTouchArmed() const { return m_touchArmed; }
    // Targeted, priority 0, swallowing.
    void registerWithTouchDispatcher() override;

    // Builds the item (normal, pressed and a grey copy of the normal picture), its menu, the stencil and
    // the sweep. Always true: a missing picture leaves its part absent.
    virtual bool init(float cooldown, const std::string& stencil, const std::string& normal,
                      const std::string& pressed);
    // Disables the item and runs the sweep to 100 over the cooldown, then onCooldownEnd and endCooldown.
    // Starting while a sweep runs restarts it.
    virtual void startCooldown();
    // Ready at once, without onCooldownEnd.
    virtual void endCooldown();
    virtual void onCooldownStart() {}
    virtual void onClick() {}
    // A touch on the button while its item is disabled (cooling down, or a kind's own reason).
    virtual void onDisabledTouch() {}
    virtual void onCooldownEnd() {}

    bool isCoolingDown() const;
    ge::GEMenuItemSprite* getItem() const { return m_item; }
    ge::GEProgressTimer* getProgress() const { return m_sweep.getProgress(); }
    float getCooldown() const { return m_cooldown; }
    // The length of the next sweep.
    void setCooldown(float seconds) { m_cooldown = seconds; }

private:
    void itemActivated(ge::GEObject* sender);
    void sweepFinished();

    ge::GEMenuItemSprite* m_item = nullptr;
    ge::GEMenu* m_menu = nullptr;
    CooldownSweep m_sweep;
    float m_cooldown = 1.0f;
    bool m_touchArmed = false;
};
