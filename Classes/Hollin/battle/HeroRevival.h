#pragma once
// HeroRevival: the return of the level's dead hero. At the hero's death a countdown starts and the
// revival clock (the hero portrait of the heads-up display) sweeps over it; when it runs out the hero
// comes back for free at the level's hero start with its level and experience. The revival dialog
// offers to bring it back at once for crystals. Once the mission has ended (failed or completed, and
// in the arena its score sent) a revival can change nothing: the offer, the countdown and the first
// fall's message that the hero returns after it are withdrawn and nothing is charged. The battlefield
// owns the revival and hands it the parts it works with: the heads-up display (the clock, the hero
// panel), the purse (the no-crystals dialog) and the skill buttons; the dialog is a child of the
// heads-up layer.

#include <string>

class BattleHud;
class Battlefield;
class HeroSkillButtons;
class Purse;

class HeroRevival {
public:
    // The paid revival's dialog on the heads-up layer and its price label.
    static constexpr const char* kReliveDialogFile = "logo/hero_relive.TMD";
    static constexpr const char* kReliveDialogPriceLabel = "relive_crystals";
    static constexpr int kReliveDialogTag = 12;

    HeroRevival(Battlefield& field, BattleHud& hud, Purse& purse, HeroSkillButtons& skillButtons)
        : m_field(field), m_hud(hud), m_purse(purse), m_skillButtons(skillButtons) {}

    // A level starts with no revival pending.
    void startLevel();
    // The hero has died: the dead hero's id becomes the grave id and the level has no hero. While the
    // mission goes on, the countdown of `seconds` starts, the revival clock sweeps over it and the
    // revival dialog (its price in its price label) goes on the heads-up layer when it loads.
    void showReliveDialog(float seconds);
    // Half-second step: the offer is withdrawn once the mission has ended; else the countdown (the hero
    // returns for free once it runs out). Then the hero panel.
    void update(float elapsed);
    // A new hero from `path` at (x, y) with the kept level and experience; the grave, the dialog, the
    // message that the hero returns after the countdown, the countdown and the clock are cleared and
    // the skill buttons enabled. A hero that does not load is
    // logged and the level goes on without one.
    void reliveHeroFree(const std::string& path, float x, float y);
    // Paid revival at the level's hero start.
    void reliveHero();
    // After the mission's end: the offer is withdrawn, nothing charged. Too few crystals for the price:
    // the no-crystals dialog, nothing charged. Otherwise a dead hero comes back at once (its body goes
    // on its next update) and the price is charged and saved; a living hero costs nothing.
    void reliveHeroWithCrystals(const std::string& path, float x, float y);
    // Takes the revival dialog off the heads-up layer and the first fall's message (that the hero
    // returns after the countdown) off the field, and stops the countdown and its clock; the hero stays
    // dead.
    void withdrawOffer();
    // Takes the first fall's message (Hero::kDeadTeach) off the field, when it is there.
    void removeDeadTeach();
    // Seconds left until the free revival; 0 when none is pending.
    float getReliveCountdown() const { return m_reliveCountdown; }
    // The dead hero's object id while the revival is pending, else -1.
    int getGraveId() const { return m_graveId; }

private:
    // The mission has failed or been completed: no revival changes its outcome.
    bool isOutcomeDecided() const;

    Battlefield& m_field;
    BattleHud& m_hud;
    Purse& m_purse;
    HeroSkillButtons& m_skillButtons;
    float m_reliveCountdown = 0.0f;
    int m_graveId = -1;
};
