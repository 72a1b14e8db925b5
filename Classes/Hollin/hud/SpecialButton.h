#pragma once
// A circular countdown button of the battle that is a plain picture and lets touches through while
// ready (the tower buttons dragged onto the field, TrapButton), with the stencil and sweep of
// CooldownSweep while it cools down. Its sprites are its children.

#include "hud/CooldownSweep.h"
#include "nodes/GELayer.h"

#include <string>

namespace ge {
class GESprite;
} // namespace ge

class SpecialButton : public ge::GELayer {
public:
    static constexpr unsigned char kDisabledGrey = 142;

    // A disabled button swallows every touch on it (and tells onRefusedTouch); an enabled one only
    // while cooling down, so that a ready button's touch reaches the battle layer.
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    // A touch on the button while it has its disabled look: a kind says why it refuses.
    virtual void onRefusedTouch() {}
    void registerWithTouchDispatcher() override;

    virtual bool init(float cooldown, const std::string& stencil, const std::string& normal);
    // Only when enabled: the same sweep as SkillButton's, ending in onCooldownEnd and endCooldown.
    virtual void startCooldown();
    virtual void endCooldown();
    virtual void onCooldownEnd() {}

    bool isCoolingDown() const;
    // The hit rectangle in the parent's space, centred on the button.
    ge::GERect getRect() const;
    // The affordable look: white when enabled, grey otherwise.
    void setEnabledLook(bool enabled);
    bool isEnabledLook() const { return m_enabled; }
    ge::GESprite* getNormalSprite() const { return m_normal; }

private:
    void sweepFinished();

    ge::GESprite* m_normal = nullptr;
    CooldownSweep m_sweep;
    float m_cooldown = 1.0f;
    bool m_enabled = true;
};
