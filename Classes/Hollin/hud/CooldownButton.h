#pragma once
// The battle's circular countdown buttons: a picture, a stencil over it and a radial sweep from empty
// to full over the cooldown, after which the button is ready again. SkillButton is a menu button
// (skills, clocks, the hero portrait); SpecialButton a plain picture that lets touches through when
// ready (TrapButton, the tower buttons that are dragged onto the field). HeroSkillButton adds the hero's
// skills to SkillButton. create() returns autoreleased buttons; their sprites are their children.

#include "actions/GEActionInstant.h"
#include "nodes/GELayer.h"

#include <string>

namespace ge {
class GELabelAtlas;
class GEMenu;
class GEMenuItemSprite;
class GEProgressTimer;
class GESprite;
} // namespace ge

namespace GK {
class Object;
} // namespace GK

class Hero;
class LabelPrograss;
class Weapon;

// The stencil and the radial sweep a button shows while it cools down; both are children of the button.
class CooldownSweep {
public:
    // The stencil picture (hidden) at z 0 and a hidden sweep over a copy of the normal picture at z 100;
    // a picture that cannot be made leaves its part absent.
    void build(ge::GENode* button, const std::string& stencil, const std::string& normal);
    // Shows both and sweeps from empty to full over `seconds`, then calls `finished` on `target`; a
    // running sweep starts over.
    void start(float seconds, ge::GEObject* target, ge::SEL_CallFunc finished);
    // Hides both and stops the sweep at empty.
    void end();
    bool isStencilVisible() const;
    bool isSweepVisible() const;
    ge::GEProgressTimer* getProgress() const { return m_progress; }

private:
    ge::GESprite* m_stencil = nullptr;
    ge::GEProgressTimer* m_progress = nullptr;
};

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

// The button of one of the hero's three skills: the skill's weapon-slot position (1 to 3), a lock
// overlay while the hero has not unlocked it, and the skill's level as stars. A tap casts the skill
// while the hero lives. The overlay, stars and effects are children of the button's item.
class HeroSkillButton : public SkillButton {
public:
    static constexpr int kLockedOverlayTag = 10;
    static constexpr int kStarsZ = 1000;
    static constexpr float kGlowSeconds = 0.75f;
    static constexpr const char* kLockedFile = "logo/hero_skill_locked.TMD";
    static constexpr const char* kUnlockedFile = "logo/hero_skill_unlocked.TMD";
    static constexpr const char* kLevelEffectFile = "picture/skill_level_effect.TMD";

    // An autoreleased button without pictures (a skill the hero's weapons do not hold); init builds it.
    static HeroSkillButton* create();
    // SkillButton::init, armed, then the level stars ("COMMON_SKILL_STAR") on the item at the configured
    // offset. True.
    bool init(float cooldown, const std::string& stencil, const std::string& normal,
              const std::string& pressed) override;
    // While ready and the hero lives: the hero uses the skill, the cooldown starts and the skill's
    // picture glows once.
    void onClick() override;
    // The glow again, while the hero lives and holds the skill.
    void onCooldownEnd() override;

    // A level other than the shown one sets the stars and plays the level-up effect.
    void setLevel(int level);
    // Locking puts the lock overlay (tag 10) on the item; unlocking removes it and plays the unlock
    // effect. The same state again changes nothing.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    void setSkillNumber(int position) { m_skillNumber = position; }
    int getSkillNumber() const { return m_skillNumber; }
    int getLevel() const { return m_level; }
    LabelPrograss* getStars() const { return m_stars; }

private:
    // The hero of the current battlefield while it lives, else null.
    static Hero* livingHero();
    // The skill's weapon of a living hero, else null.
    Weapon* skillWeapon() const;
    // The weapon's picture over the item, drawn additively, fading out and removed.
    void playGlow(const Weapon& weapon);
    // A description for the item (placed at the item's centre when `centred`) with its actions
    // started, not yet added; null when it does not load or the button has no item.
    GK::Object* makeEffect(const char* file, bool centred) const;

    bool m_locked = false;
    int m_skillNumber = -1;
    int m_level = 0;
    LabelPrograss* m_stars = nullptr;
};

class SpecialButton : public ge::GELayer {
public:
    static constexpr unsigned char kDisabledGrey = 142;

    // A disabled button swallows every touch on it; an enabled one only while cooling down, so that a
    // ready button's touch reaches the battle layer.
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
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

class TrapButton : public SpecialButton {
public:
    static TrapButton* create(const std::string& normal, float cooldown, int cost);
    // SpecialButton::init with the tower stencil of the configuration, and the cost label.
    bool init(const std::string& normal, float cooldown, int cost);
    void onCooldownEnd() override {}

    int getCost() const { return m_cost; }
    const std::string& getTowerFile() const { return m_towerFile; }
    void setTowerFile(const std::string& file) { m_towerFile = file; }

private:
    std::string m_towerFile;
    int m_cost = 0;
};
