/*
 * Changes the battle's money and red stone, tracks crystals dropped on the field and runs the
 * two-tap conversion. Income and conversions go through addMoney and addRedStone, which clamp the
 * amount, refresh the tower buttons and retarget the rolling counters; startLevel sets both
 * amounts directly. A dropped crystal goes from rollCrystalLoot through showCrystalDrop into
 * m_crystalDrops and leaves by collect, reached from a touch or from the sweep of the whole field.
 * Conversion taps enter at onCrystalsConvert, which arms or converts according to m_convertState.
 * When a level's layers go, forgetLevelObjects has to drop what still refers to them.
 */
#include "battle/Purse.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"
#include "app/GameSettings.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "data/Achievement.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "hud/CrystalsConvertGroup.h"
#include "hud/PayDialog.h"
#include "hud/TrapButton.h"
#include "online/DataInterface.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The red stone spent in the level, an achievement counter of the level's statistics.
// A picked-up crystal flies to the crystals display in half a second, shrinking to half its size.
constexpr float kPickUpSeconds = 0.5f;
constexpr float kPickUpScale = 0.5f;
constexpr int kAlwaysDrops = 100;
constexpr const char* kConvertEvent = "BattlefiledConvert";

// What one conversion kind costs and gives, and its keys of the analytics event.
struct ConvertRate {
    // Crystals taken from the player for one conversion.
    int source;
    // Money or red stone given in return, depending on the kind.
    int target;
    // Of these three keys one is logged per tap: this one when the crystals were short, the next
    // after a conversion, the last when the tap armed the kind.
    const char* noCrystalsKey;
    const char* convertedKey;
    const char* readyKey;
};

// Any kind other than kConvertMoney gets the red stone rate, so a caller has to sort out
// kConvertNone and -1 beforehand. The settings are read on every call, nothing is cached.
ConvertRate rateOf(int kind) {
    const GameSettings& settings = gameSettings();
    if (kind == Purse::kConvertMoney) {
        return {settings.crystals_convert2_money_src, settings.crystals_convert2_money_target, "ConvertMoneyNoCyrstals",
                "ConvertMoney", "ConvertMoneyReady"};
    }
    return {settings.crystals_convert2_redstone_src, settings.crystals_convert2_redstone_target,
            "ConvertStoneNoCyrstals", "ConvertStone", "ConvertStoneReady"};
}

// A missing button or a button without a panel is passed over, so callers may use it without
// knowing which kind was armed.
void removeConvertPanel(GK::Object* button) {
    if (button != nullptr && button->getChildByTag(Purse::kConvertPanelTag) != nullptr) {
        button->removeChildByTag(Purse::kConvertPanelTag, true);
    }
}

// A description object made for an effect: its actions started and its triggers collected; null when
// the file does not load.
GK::Object* makeEffect(const char* file) {
    GK::Object* effect = GK::createObjectFromFile(file, 1);
    if (effect != nullptr) {
        effect->applyAction();
        effect->collectTriggers();
    }
    return effect;
}

} // namespace

Purse::Purse(Battlefield& field) : m_field(field), m_convertState(Purse::kConvertNone) {}

// Money and red stone -------------------------------------------------------------------------------

void Purse::startLevel(int money, int redStone) {
    // Assigned directly, not through addMoney, so the starting money does not count as a gain and
    // leaves m_moneyGained as it was.
    m_money = money;
    m_redStone = redStone;
    m_goldClock = 0.0f;
    m_redStoneClock = 0.0f;
    BattleHud::moneyCounter().setTarget(m_money);
    BattleHud::redStoneCounter().setTarget(m_redStone);
}

// A negative amount takes money away. With 30 in hand, -50 gives -20, which is raised to 0; the
// gained flag stays untouched because the amount is below 1.
void Purse::addMoney(int amount) {
    m_money += amount;
    if (amount >= 1) {
        m_moneyGained = true;
    }
    if (m_money < 0) {
        m_money = 0;
    }
    refreshAffordability();
    BattleHud::moneyCounter().setTarget(m_money);
}

void Purse::addRedStone(int amount) {
    // Clamped before the buttons are refreshed, since they compare their cost with m_redStone.
    m_redStone = std::max(0, m_redStone + amount);
    refreshAffordability();
    BattleHud::redStoneCounter().setTarget(m_redStone);
}

// The balance is not checked here and the result is true in every case, so whether the player can
// afford it is for the caller to settle first.
bool Purse::spendRedStone(int amount) {
    Achievement::addCounter(kCounterLevelRedStoneSpent, amount, kCounterKeepNegative);
    addRedStone(-amount);
    return true;
}

void Purse::refreshAffordability() {
    const std::vector<TrapButton*> buttons = m_field.getHeadsUp().getTrapButtons();
    for (TrapButton* button : buttons) {
        // A cost equal to the balance still counts as covered: with 50 red stone a 50 button looks
        // enabled and a 51 button does not.
        button->setEnabledLook(m_redStone >= button->getCost());
    }
}

void Purse::growResources(float elapsed) {
    const LevelSettings& settings = m_field.getLevelLoader().getSettings();
    // The clock is tested before it advances, and the granting step adds no time. With a delay of
    // 2 and steps of 0.5, four steps bring the clock to 2.0 and the fifth grants the unit and
    // resets it to 0.
    if (m_goldClock - static_cast<float>(settings.goldGrowDelay) >= 0.0f) {
        m_goldClock = 0.0f;
        addMoney(settings.goldGrowUnit);
    } else {
        m_goldClock += elapsed;
    }
    // The red stone clock runs on its own delay, so both incomes may fall in the same step.
    if (m_redStoneClock - static_cast<float>(settings.redStoneGrowDelay) >= 0.0f) {
        m_redStoneClock = 0.0f;
        addRedStone(settings.redStoneGrowUnit);
    } else {
        m_redStoneClock += elapsed;
    }
}

void Purse::showMoneyGenerate(const ge::GEPoint& position, int amount) {
    // Where the heads-up display keeps its income numbers, else (a level without the display) the layer.
    ge::GENode* hud = m_field.getHeadsUp().getWidgets().incomeNumbers;
    if (hud == nullptr) {
        hud = m_field.getLayer(Battlefield::kLayerHud);
    }
    if (hud == nullptr) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(Purse::kMoneyGenerateFile, 1);
    if (effect == nullptr) {
        return;
    }
    // An effect whose label is absent or of another type is still shown, just without the number.
    if (auto* label = dynamic_cast<GK::UILabelBase*>(effect->findObjectByName("gene_money", 1))) {
        label->setText(GK::stringFormat("%d", amount));
    }
    effect->setPosition(position);
    effect->applyAction();
    hud->addChild(effect);
}

// Crystals on the field -----------------------------------------------------------------------------

void Purse::rollCrystalLoot(float x, float y) {
    const LevelSettings& s = m_field.getLevelLoader().getSettings();
    // Loot needs a minimum of at least 1, a maximum above the minimum and a ratio of at least 1;
    // any other settings mean that this level drops none.
    if (s.lootCrystalsMax <= s.lootCrystalsMin || s.lootCrystalsMin < 1 || s.lootCrystalsRatio < 1) {
        return;
    }
    // The remainder lies between 0 and 99, so a ratio of 30 passes for 0 to 29, which is 30 of 100
    // values. A ratio of 100 skips the draw.
    if (s.lootCrystalsRatio == kAlwaysDrops || std::rand() % 100 < s.lootCrystalsRatio) {
        showCrystalDrop(s.lootCrystalsMax - s.lootCrystalsMin, x, y);
    }
}

bool Purse::showCrystalDrop(int count, float x, float y) {
    ge::GENode* layer = m_field.getLayer(Battlefield::kLayerObjects);
    if (layer == nullptr) {
        GK_LOG_ERROR("a crystal drop without a level's objects layer", "Debug.Battlefield");
        return true;
    }
    GK::Object* drop = GK::createObjectFromFile(Purse::kCrystalDropFile, 1);
    if (drop == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load crystal drop %s failed!", Purse::kCrystalDropFile), "Debug.Battlefield");
        return true;
    }
    drop->setPosition(x, y);
    drop->applyAction();
    drop->collectTriggers();
    layer->addChild(drop, 0);
    // The id is stored instead of the pointer because the layer holds the object and may release
    // it first. Recorded last, so an entry stands only for a drop that was put on the layer.
    m_crystalDrops.push_back({count, drop->getObjectId()});
    return true;
}

bool Purse::pickUpCrystal(float x, float y, float radius) {
    for (auto entry = m_crystalDrops.begin(); entry != m_crystalDrops.end(); ++entry) {
        GK::Object* drop = GK::Object::getObjectById(entry->objectId);
        // Takes the first match in falling order, not the nearest one; a distance exactly equal to
        // the radius still counts. Entries whose object is gone are skipped and stay in the list.
        if (drop == nullptr || ge::ptDistance(drop->getPosition(), ge::GEPoint(x, y)) > radius) {
            continue;
        }
        // Must come before the erase, which destroys the entry that collect reads. The erase also
        // invalidates the iterator, so the loop is left right after it.
        collect(*entry, drop);
        m_crystalDrops.erase(entry);
        return true;
    }
    return false;
}

int Purse::collectAllCrystals() {
    int collected = 0;
    for (const CrystalDrop& entry : m_crystalDrops) {
        if (GK::Object* drop = GK::Object::getObjectById(entry.objectId)) {
            collect(entry, drop);
            // Entries without a live object give nothing and are not counted: drops of 3, 2 and 3
            // with the middle one gone return 6.
            collected += entry.count;
        }
    }
    // Emptied while the crystals are still flying, so that a touch during the flight cannot grant
    // them a second time.
    m_crystalDrops.clear();
    return collected;
}

void Purse::collect(const CrystalDrop& entry, GK::Object* drop) {
    // The crystal flies to the crystals display: its place on the screen, seen from the drop's layer.
    ge::GEPoint target(0.0f, 0.0f);
    // The label's position is relative to its own parent, so it goes to world space first and then
    // into the space of the drop's parent, where the move runs. Without a label the world origin
    // is the target.
    if (GK::UILabelBase* label = m_field.getHeadsUp().getWidgets().crystalsLabel) {
        if (label->getParent() != nullptr) {
            target = label->getParent()->convertToWorldSpace(label->getPosition());
        }
    }
    if (drop->getParent() != nullptr) {
        target = drop->getParent()->convertToNodeSpace(target);
    }
    // An action calls an engine object: the battlefield, which hands the call to its purse.
    drop->runAction(
        ge::GESequence::create(ge::GEMoveTo::create(kPickUpSeconds, target),
                               ge::GECallFunc::create(&m_field, callfunc_selector(Battlefield::onLootCrystalsEffect)),
                               GK::Action::Remove::createWithNode(drop)));
    // A separate action, so it runs alongside the move; the equal duration makes the shrinking end
    // as the crystal arrives.
    drop->runAction(ge::GEScaleBy::create(kPickUpSeconds, kPickUpScale));
    drop->applyAction();
    // Granted at the pick-up, not on arrival, so a flight cut short by the layer's removal does
    // not cost the player the crystals.
    Rewards::grantCrystals(entry.count, Rewards::Source::kPickUp);
}

// Reached through the battlefield at the end of each drop's flight, so a sweep of several crystals
// adds one flash for each.
void Purse::onLootCrystalsEffect() {
    ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud);
    if (hud == nullptr) {
        return;
    }
    if (GK::Object* effect = makeEffect(Purse::kLootCrystalsEffectFile)) {
        hud->addChild(effect);
    }
}

// Only the bookkeeping is cleared; no object is removed here. A conversion left armed would make
// the first tap of that kind in the next level convert at once.
void Purse::forgetLevelObjects() {
    m_crystalDrops.clear();
    m_convertState = Purse::kConvertNone;
}

// Conversion ----------------------------------------------------------------------------------------

void Purse::setCrystalsCounter(int count) {
    // Moves the display only; the player's own crystals are changed elsewhere.
    BattleHud::crystalsCounter().setTarget(count);
}

bool Purse::isConvertPending() const {
    return m_convertState != Purse::kConvertNone;
}

bool Purse::convertCrystals(int kind) {
    const ConvertRate rate = rateOf(kind);
    PlayerInfo* player = PlayerInfo::getInstance();
    // Payment comes first, so a refusal leaves money and red stone untouched. With a source of 5
    // and a target of 200, a player holding 4 crystals gets the dialog, and one holding 5 ends
    // with 0 crystals and 200 more.
    if (!player->spendCrystals(rate.source)) {
        showNoCrystalsDialog();
        // -1 is neither kind, so this takes the cancelling branch, which returns before any
        // conversion or event; the two methods therefore do not call each other endlessly.
        onCrystalsConvert(-1);
        return false;
    }
    // Read after the payment, so the counter rolls to the reduced amount.
    setCrystalsCounter(player->getCrystals());
    if (kind == Purse::kConvertMoney) {
        addMoney(rate.target);
    } else {
        addRedStone(rate.target);
    }
    onCrystalsConvert(-1);
    showCrystalsConvertSucceedEffect(kind);
    return true;
}

void Purse::onCrystalsConvert(int kind) {
    const BattleHud::Widgets& hud = m_field.getHeadsUp().getWidgets();
    // Cancelling clears both buttons, whichever kind was armed, and logs no event.
    if (kind != Purse::kConvertMoney && kind != Purse::kConvertRedStone) {
        removeConvertPanel(hud.moneyConvertButton);
        removeConvertPanel(hud.redStoneConvertButton);
        m_convertState = Purse::kConvertNone;
        return;
    }
    const ConvertRate rate = rateOf(kind);
    const bool money = kind == Purse::kConvertMoney;
    GK::Object* own = money ? hud.moneyConvertButton : hud.redStoneConvertButton;
    GK::Object* other = money ? hud.redStoneConvertButton : hud.moneyConvertButton;
    // Assumes an arming tap; the converting branch below replaces the key with its outcome.
    const char* key = rate.readyKey;
    if (m_convertState == kind) {
        // The second tap of the armed kind converts.
        key = convertCrystals(kind) ? rate.convertedKey : rate.noCrystalsKey;
        m_convertState = Purse::kConvertNone;
        removeConvertPanel(own);
        if (money && hud.moneyButton != nullptr) {
            // Clears every child of this button, whoever added it, and does so even when the
            // crystals were short.
            hud.moneyButton->removeAllChildrenWithCleanup(true);
        }
    } else {
        // The first tap arms this kind; an armed other kind gives way.
        m_convertState = kind;
        removeConvertPanel(other);
        // The kind is already armed here, so a missing button or a panel that cannot be made does
        // not undo it: the next tap of that kind still converts.
        if (own != nullptr) {
            if (CrystalsConvertGroup* panel = CrystalsConvertGroup::create(kind)) {
                own->addChild(panel, 0, Purse::kConvertPanelTag);
            }
        }
    }
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes(kConvertEvent, kConvertEvent,
                                          {{key, m_field.getLevelLoader().getLevelFileName()}});
    }
}

void Purse::showCrystalsConvertSucceedEffect(int kind) {
    // Without this check kConvertNone would fall through to the red stone button and file below.
    if (kind != Purse::kConvertMoney && kind != Purse::kConvertRedStone) {
        return;
    }
    const BattleHud::Widgets& hud = m_field.getHeadsUp().getWidgets();
    const bool money = kind == Purse::kConvertMoney;
    GK::Object* button = money ? hud.moneyConvertButton : hud.redStoneConvertButton;
    // Checked before the effect is made, so none is created that has no button to hang on.
    if (button == nullptr) {
        return;
    }
    const char* file = money ? Purse::kMoneyConvertSucceedFile : Purse::kRedStoneConvertSucceedFile;
    GK::Object* effect = makeEffect(file);
    if (effect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load crystals convert effect %s failed!", file), "Debug.Battlefield");
        return;
    }
    button->addChild(effect);
}

void Purse::showNoCrystalsDialog() {
    ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud);
    // A dialog already open is found by its tag; the battle is paused again, but no second dialog
    // is stacked on it.
    if (hud != nullptr && hud->getChildByTag(Purse::kPayDialogTag) != nullptr) {
        m_field.setPaused(true, false, false);
        return;
    }
    PayDialog* dialog = hud != nullptr ? PayDialog::create(Purse::kPayDialogFile) : nullptr;
    if (dialog == nullptr) {
        // Only the pay dialog's closing resumes the battle: without it the battle goes on.
        GK_LOG_ERROR(GK::stringFormat("pay dialog %s cannot be shown; the battle goes on", Purse::kPayDialogFile),
                     "Debug.Battlefield");
        return;
    }
    m_field.setPaused(true, false, false);
    // The tag is what the check at the top looks for on the next call; without it each failed
    // conversion would add another dialog.
    hud->addChild(dialog, 0, Purse::kPayDialogTag);
}
