#pragma once
// Purse: the battle's money and red stone with their income, the tower buttons' affordability, and the
// player's crystals at work in the battle: those killed enemies drop and a touch picks up, and the
// two-tap conversion of crystals into money or red stone on the heads-up buttons. The battlefield owns
// the purse; the purse reads the level's settings and the heads-up widgets through it. Every level
// load starts the amounts and the income clocks afresh (startLevel).

#include "hud/PayDialog.h"

#include <vector>

namespace ge {
class GEPoint;
} // namespace ge

namespace GK {
class Object;
} // namespace GK

class Battlefield;

class Purse {
public:
    // The armed conversion's panel on its button, and the pay dialog on the heads-up layer.
    static constexpr int kConvertPanelTag = 10;
    static constexpr int kPayDialogTag = 13;
    static constexpr const char* kPayDialogFile = PayDialog::kDescriptionFile;
    static constexpr const char* kMoneyGenerateFile = "picture/money_generate.TMD";
    static constexpr const char* kCrystalDropFile = "logo/crystal_drop.TMD";
    static constexpr const char* kLootCrystalsEffectFile = "picture/loot_crystals_effect.TMD";
    static constexpr const char* kMoneyConvertSucceedFile = "logo/crystals_convert_money_succeed.TMD";
    static constexpr const char* kRedStoneConvertSucceedFile = "logo/crystals_convert_redstone_succeed.TMD";

    // Conversion kinds and states: a money or a red-stone conversion armed, or none.
    enum ConvertKind { kConvertMoney = 0, kConvertRedStone = 1, kConvertNone = 2 };

    // A crystal lying on the field: what it is worth and the id of its description object, which the
    // objects layer holds (an id that names no live object any more is passed over).
    struct CrystalDrop {
        int count;
        int objectId;
    };

    explicit Purse(Battlefield& field);
    Purse(const Purse&) = delete;
    Purse& operator=(const Purse&) = delete;

    // Money and red stone ------------------------------------------------------------------------
    // A level starts with these amounts, and both income clocks from nothing: the first income of
    // every level comes a full delay after its load, as in a fresh run.
    void startLevel(int money, int redStone);
    // Money never goes below 0; a gain of 1 or more marks the money gained. The rolling counter follows.
    void addMoney(int amount);
    // Red stone never goes below 0; the rolling counter follows.
    void addRedStone(int amount);
    // Counts the red stone spent in the level's statistics, then takes it; true.
    bool spendRedStone(int amount);
    // Each tower button looks enabled while the red stone covers its cost.
    void refreshAffordability();
    // One step of the half-second block: each income grants its unit once its clock has reached the
    // level's delay (and starts again from 0), else the clock counts on.
    void growResources(float elapsed);
    int getMoney() const { return m_money; }
    int getRedStone() const { return m_redStone; }
    // Seconds each income clock has counted since its last grant.
    float getGoldClock() const { return m_goldClock; }
    float getRedStoneClock() const { return m_redStoneClock; }
    // Read and cleared by the battle layer.
    bool isMoneyGained() const { return m_moneyGained; }
    void clearMoneyGained() { m_moneyGained = false; }
    // The income effect of a building: the money-generate description with the amount in its
    // "gene_money" label, at the position among the heads-up display's income numbers (on the
    // heads-up layer); nothing without that layer or file.
    void showMoneyGenerate(const ge::GEPoint& position, int amount);

    // Crystals on the field ----------------------------------------------------------------------
    // The crystal loot of a killed unit at (x, y), by the level's loot settings.
    void rollCrystalLoot(float x, float y);
    // A crystal of `count` lies at (x, y) on the objects layer until a touch picks it up; true (a drop
    // that cannot be shown is logged).
    bool showCrystalDrop(int count, float x, float y);
    // Picks up the first dropped crystal within radius of the touch: the player gets it, and it flies
    // to the heads-up crystals label; false when none is near.
    bool pickUpCrystal(float x, float y, float radius);
    // Picks up every crystal still lying on the field, as touches would (a won level leaves none
    // behind); the number of crystals they held.
    int collectAllCrystals();
    // The flash on the heads-up layer when a picked-up crystal arrives.
    void onLootCrystalsEffect();
    // The crystals lying on the field, in the order they fell.
    const std::vector<CrystalDrop>& getCrystalDrops() const { return m_crystalDrops; }

    // Conversion ---------------------------------------------------------------------------------
    // The crystals counter's target.
    void setCrystalsCounter(int count);
    bool isConvertPending() const;
    // kConvertMoney, kConvertRedStone or kConvertNone.
    int getConvertState() const { return m_convertState; }
    // Money or red stone: the first tap arms (its panel on its button), the second converts; any other
    // kind cancels.
    void onCrystalsConvert(int kind);
    // One conversion of that kind at once: the crystals it costs are taken and saved, the money or red
    // stone given, the armed conversion cancelled and the success shown. When the crystals are short
    // nothing is charged: the pay dialog opens, the conversion is cancelled and false comes back.
    bool convertCrystals(int kind);
    void showCrystalsConvertSucceedEffect(int kind);
    // Pauses the battle and shows the pay dialog (once) on the heads-up layer. A pay dialog that cannot
    // be made leaves the battle as it was (nothing would resume it).
    void showNoCrystalsDialog();

    // The dropped crystals and the armed conversion's panel went with the layers.
    void forgetLevelObjects();

private:
    // The player gets the drop's crystals and the drop flies to the heads-up crystals label.
    void collect(const CrystalDrop& entry, GK::Object* drop);

    Battlefield& m_field;
    int m_money = 0;
    int m_redStone = 0;
    bool m_moneyGained = false;
    float m_goldClock = 0.0f;
    float m_redStoneClock = 0.0f;
    int m_convertState;
    std::vector<CrystalDrop> m_crystalDrops;
};
