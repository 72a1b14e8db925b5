#pragma once
// A battle for code that drives one outside the game's screens (tests, fuzz targets, benchmarks): a new
// battlefield, made the current one, brought as far as the caller asks (grid and layers, entered,
// started), and the process-wide caches a battle fills emptied once it is over.
// HeldBattle owns its battlefield's reference and releases it when it goes, which deletes the field and
// every object on it unless the scheduler still holds it; addBattlefield hands the field to a parent node,
// which owns it from then on.

#include "battle/Battlefield.h"

namespace ge {
class GENode;
} // namespace ge

namespace harness {

// How far a new battlefield is brought; each stage includes the ones before it.
enum class BattleStage {
    kBare,    // made and current, nothing more: a level load makes its grid and layers
    kLaidOut, // with its cells and its layers
    kEntered, // entered, so that what it and its objects schedule runs when the scheduler steps
    kStarted, // started: the scheduler steps the battlefield itself every frame and every second
};

// A new battlefield brought to `stage`; the caller holds its one reference.
Battlefield* newBattlefield(BattleStage stage);

// A new battlefield brought to kBare or kLaidOut and added to `parent`, which owns it; a running parent
// enters it. The pointer stays valid while the parent keeps the field.
Battlefield* addBattlefield(ge::GENode* parent, BattleStage stage);

// A battlefield held for a scope: brought to its stage at construction, left (when it was entered) and
// released at destruction. A started battlefield is also held by the scheduler, which lets it go when
// its timers are stopped (unscheduleAllSelectors, or the director's purge); its objects' actions may
// hold parts of it the same way.
class HeldBattle {
public:
    explicit HeldBattle(BattleStage stage = BattleStage::kEntered);
    // Takes over `field`, a battlefield (or a subclass) fresh from new with its one reference.
    explicit HeldBattle(Battlefield* field, BattleStage stage = BattleStage::kEntered);
    ~HeldBattle();
    HeldBattle(const HeldBattle&) = delete;
    HeldBattle& operator=(const HeldBattle&) = delete;

    Battlefield* get() const { return m_field; }
    Battlefield* operator->() const { return m_field; }

private:
    Battlefield* m_field;
    bool m_entered;
};

// Empties the caches of loaded assets, for the next test or input to read its files anew and to leave
// no engine object behind: the description caches (CD trees and binary descriptions), the units'
// animation caches, the vision masks (after the current level's loaded bullets, which point into
// them) and the autorelease pool. A battle's own state needs nothing of the kind: a new battle starts
// with none of the last one's.
void emptyAssetCaches();

} // namespace harness
