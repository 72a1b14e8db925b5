#pragma once
// HeroStage: the running battle's hero as the units, weapons and the level script use it: who it is,
// the level and experience the battle keeps for it through its deaths, its revival and its skill
// buttons. The battlefield implements it (through BattleStage); HeroStage::current() is null outside a
// battle.

class Hero;
class HeroSkillButton;

class HeroStage {
public:
    virtual ~HeroStage() = default;

    // The current battle's hero; null outside a battle.
    static HeroStage* current() { return s_current; }

    // The id of the level's hero, -1 while the level has none.
    virtual int getHeroId() const = 0;
    // The hero of that id, or null.
    virtual Hero* getHero() const = 0;
    virtual int getHeroLevel() const = 0;
    virtual void setHeroLevel(int level) = 0;
    virtual void setHeroExp(int exp) = 0;
    // The hero has died: its revival countdown of `seconds` starts.
    virtual void showReliveDialog(float seconds) = 0;
    // Takes the first fall's message (that the hero returns after the countdown) off the field, when it
    // is there: the hero portrait's notice, which says the same, takes its place.
    virtual void dismissFallMessage() = 0;
    // Each unlocked skill button: cooldown ended, item enabled or disabled.
    virtual void enableHeroSkillButtons(bool enable) = 0;
    // Ends the cooldown of the buttons of the skills the hero has unlocked.
    virtual void resetUnlockedSkillButtons() = 0;
    // Shows button 0..2 unlocked; other indexes do nothing.
    virtual void unlockHeroSkillButton(int index) = 0;
    // Button 0..2, or null.
    virtual HeroSkillButton* getHeroSkillButton(int index) const = 0;

private:
    friend class BattleStage;
    inline static HeroStage* s_current = nullptr;
};
