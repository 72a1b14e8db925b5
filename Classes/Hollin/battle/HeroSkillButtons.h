#pragma once
// HeroSkillButtons: the three buttons of the hero's skills on the heads-up display. The battlefield
// owns this row; the row retains each button it made until release(), the heads-up container it was
// placed in holds it as a child.

#include <array>

namespace ge {
class GENode;
} // namespace ge

class Hero;
class HeroSkillButton;

class HeroSkillButtons {
public:
    static constexpr int kCount = 3;
    static constexpr float kSpacing = 60.0f;

    HeroSkillButtons() = default;
    ~HeroSkillButtons();
    HeroSkillButtons(const HeroSkillButtons&) = delete;
    HeroSkillButtons& operator=(const HeroSkillButtons&) = delete;

    // Makes the three buttons, each replacing the one before it. The button of skill i is built when the
    // hero's weapon slot holds a weapon at position i + 1 (its cooldown and icons), placed at
    // (60 x i, 0) in `container`, and locked and disabled while the hero has not unlocked the skill.
    // Without a hero the buttons stay empty and out of the container.
    void create(ge::GENode* container, Hero* hero);
    // Each unlocked button: cooldown ended, item enabled or disabled.
    void enable(bool enable);
    // Ends the cooldown of the buttons of the skills the hero has unlocked; nothing without a hero.
    void resetUnlocked(const Hero* hero);
    // Shows button 0..2 unlocked; other indexes do nothing.
    void unlock(int index);
    // Button 0..2, or null.
    HeroSkillButton* get(int index) const;
    // Lets go of every button.
    void release();

private:
    std::array<HeroSkillButton*, kCount> m_buttons{};
};
