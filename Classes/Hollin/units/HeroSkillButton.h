#pragma once

#include "hud/SkillButton.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

class Hero;
class LabelPrograss;
class Weapon;

// The button of one of the hero's three skills: the skill's weapon-slot position (1 to 3), a lock
// overlay while the hero has not unlocked it, and the skill's level as stars. A tap casts the skill
// while the hero lives; a tap on a locked one says when it opens. The overlay, stars and effects are
// children of the button's item.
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
    // A touch on a locked skill: a notice says at which hero level it opens and, when the hero's level
    // cap stands below that level, that the cap must be raised first.
    void onDisabledTouch() override;
    // "This skill opens when your hero reaches level %d."
    static constexpr unsigned kLockedText = 21948;
    // The same with the cap: the level it opens at, then the cap.
    static constexpr unsigned kLockedOverCapText = 22007;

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
