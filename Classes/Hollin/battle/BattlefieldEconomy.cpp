// The battle's purse (money, red stone, their growth and the tower buttons' affordability), the
// crystals that killed enemies drop and a touch picks up, the two-tap crystal conversion on the
// heads-up buttons, and the small effects that show income.
#include "battle/Battlefield.h"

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
#include "base/GEArray.h"
#include "data/Achievement.h"
#include "data/PlayerInfo.h"
#include "hud/CooldownButton.h"
#include "hud/CrystalsConvertGroup.h"
#include "hud/PayDialog.h"
#include "online/DataInterface.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Growth carries over from one level to the next.
float g_goldAccumulator = 0.0f;
float g_redStoneAccumulator = 0.0f;

// The red stone spent in the level, an achievement counter of the level's statistics.
constexpr int kRedStoneSpentCounter = 23;
// A picked-up crystal flies to the crystals display in half a second, shrinking to half its size.
constexpr float kPickUpSeconds = 0.5f;
constexpr float kPickUpScale = 0.5f;
// At this ratio rollCrystalLoot skips the random roll; every value of the roll (0 to 99) would
// pass it anyway.
constexpr int kAlwaysDrops = 100;
// Goes to the analytics as it stands, so respelling it would file later conversions under a
// different event.
constexpr const char* kConvertEvent = "BattlefiledConvert";

// What one conversion kind costs and gives, and its keys of the analytics event.
struct ConvertRate {
    // Crystals taken from the player, and below it the money or red stone given for them.
    int source;
    int target;
    // The three keys stand for the outcomes of a tap in onCrystalsConvert: a second tap without
    // enough crystals, a second tap that converted, and a first tap that armed the kind.
    const char* noCrystalsKey;
    const char* convertedKey;
    const char* readyKey;
};

// Any kind other than money gets the red stone rate, so a caller must rule out other values first,
// as onCrystalsConvert does.
ConvertRate rateOf(int kind) {
    const GameSettings& settings = gameSettings();
    if (kind == Battlefield::kConvertMoney) {
        return {settings.crystals_convert2_money_src, settings.crystals_convert2_money_target, "ConvertMoneyNoCyrstals",
                "ConvertMoney", "ConvertMoneyReady"};
    }
    return {settings.crystals_convert2_redstone_src, settings.crystals_convert2_redstone_target,
            "ConvertStoneNoCyrstals", "ConvertStone", "ConvertStoneReady"};
}

// Accepts a null button, which is what findHudWidget gives when the widget is not on the heads-up
// layer, and a button without a panel, so both buttons can be cleared without knowing which one is
// armed.
void removeConvertPanel(GK::Object* button) {
    if (button != nullptr && button->getChildByTag(Battlefield::kConvertPanelTag) != nullptr) {
        button->removeChildByTag(Battlefield::kConvertPanelTag, true);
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

// Purse ---------------------------------------------------------------------------------------------

void Battlefield::setGrowth(int goldUnit, int goldDelay, int redStoneUnit, int redStoneDelay) {
    // growResources reads these four on its next call. The time already gathered is kept, so it
    // counts towards the new delays.
    m_keys.settings.goldGrowUnit = goldUnit;
    m_keys.settings.goldGrowDelay = goldDelay;
    m_keys.settings.redStoneGrowUnit = redStoneUnit;
    m_keys.settings.redStoneGrowDelay = redStoneDelay;
}

// Only shows the income and adds no money. The position is taken in the heads-up layer's
// coordinates, since the effect becomes that layer's child; without the label the effect still
// plays, just without the number.
void Battlefield::showMoneyGenerate(const ge::GEPoint& position, int amount) {
    ge::GENode* hud = m_layers[kLayerHud];
    if (hud == nullptr) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(kMoneyGenerateFile, 1);
    if (effect == nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<GK::UILabelBase*>(effect->findObjectByName("gene_money", 1))) {
        label->setText(GK::stringFormat("%d", amount));
    }
    effect->setPosition(position);
    effect->applyAction();
    hud->addChild(effect);
}

// A negative amount spends. The total stops at zero: 30 with an amount of -50 becomes 0, not -20.
// Spending leaves m_moneyGained as it was.
void Battlefield::addMoney(int amount) {
    m_money += amount;
    if (amount >= 1) {
        m_moneyGained = true;
    }
    if (m_money < 0) {
        m_money = 0;
    }
    refreshAffordability();
    // Set after the clamp, so the displayed number never heads for a negative total.
    moneyCounter().setTarget(m_money);
}

void Battlefield::addRedStone(int amount) {
    // Clamped like the money, and before the two calls below, which both read the new total.
    m_redStone = std::max(0, m_redStone + amount);
    refreshAffordability();
    redStoneCounter().setTarget(m_redStone);
}

bool Battlefield::spendRedStone(int amount) {
    Achievement::addCounter(kRedStoneSpentCounter, amount, 0);
    // Spending is a negative addition, so the clamp, the tower buttons and the displayed counter
    // follow without code of their own.
    addRedStone(-amount);
    return true;
}

void Battlefield::refreshAffordability() {
    // Walks a copy, so the loop stays valid even if a button's update changes m_trapButtons. The
    // copy holds plain pointers and does not keep the buttons alive.
    const std::vector<TrapButton*> buttons = m_trapButtons;
    for (TrapButton* button : buttons) {
        // The exact price is enough: 50 red stone enables a button that costs 50.
        button->setEnabledLook(m_redStone >= button->getCost());
    }
}

void Battlefield::growResources(float elapsed) {
    // The check comes before the time is added, so the payment falls on the call after the delay
    // is reached. With a delay of 2 and calls of 0.5, four calls gather 2.0 and the fifth pays and
    // starts again from zero. A delay of 0 pays on each call.
    if (g_goldAccumulator - static_cast<float>(m_keys.settings.goldGrowDelay) >= 0.0f) {
        g_goldAccumulator = 0.0f;
        addMoney(m_keys.settings.goldGrowUnit);
    } else {
        g_goldAccumulator += elapsed;
    }
    // Red stone runs on its own accumulator, so the two incomes may fall on the same call or on
    // different ones.
    if (g_redStoneAccumulator - static_cast<float>(m_keys.settings.redStoneGrowDelay) >= 0.0f) {
        g_redStoneAccumulator = 0.0f;
        addRedStone(m_keys.settings.redStoneGrowUnit);
    } else {
        g_redStoneAccumulator += elapsed;
    }
}

// Crystals on the field -----------------------------------------------------------------------------

GK::Object* Battlefield::findHudWidget(const std::string& name) const {
    // Searches the descriptions on the heads-up layer in child order and returns the first match.
    // Null means no layer or no such widget, and callers have to check for it.
    ge::GENode* hud = m_layers[kLayerHud];
    if (hud == nullptr || hud->getChildren() == nullptr) {
        return nullptr;
    }
    ge::GEArray* children = hud->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        // The layer also holds nodes that are not descriptions; the dynamic cast gives null for
        // these and they are passed over.
        auto* description = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (description == nullptr) {
            continue;
        }
        if (GK::Object* widget = description->findObjectByName(name, 1)) {
            return widget;
        }
    }
    return nullptr;
}

void Battlefield::rollCrystalLoot(float x, float y) {
    const LevelSettings& s = m_keys.settings;
    // A level drops crystals only with a minimum of at least 1, a larger maximum and a ratio of at
    // least 1. The larger maximum also keeps the count passed on below positive.
    if (s.lootCrystalsMax <= s.lootCrystalsMin || s.lootCrystalsMin < 1 || s.lootCrystalsRatio < 1) {
        return;
    }
    // The ratio is a percentage: with 30, the 30 roll values from 0 to 29 out of 100 give a drop.
    if (s.lootCrystalsRatio == kAlwaysDrops || std::rand() % 100 < s.lootCrystalsRatio) {
        showCrystalDrop(s.lootCrystalsMax - s.lootCrystalsMin, x, y);
    }
}

bool Battlefield::showCrystalDrop(int count, float x, float y) {
    ge::GENode* layer = m_layers[kLayerObjects];
    if (layer == nullptr) {
        GK_LOG_ERROR("a crystal drop without a level's objects layer", "Debug.Battlefield");
        return true;
    }
    GK::Object* drop = GK::createObjectFromFile(kCrystalDropFile, 1);
    if (drop == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load crystal drop %s failed!", kCrystalDropFile), "Debug.Battlefield");
        return true;
    }
    drop->setPosition(x, y);
    drop->applyAction();
    drop->collectTriggers();
    layer->addChild(drop, 0);
    // The crystals are not credited yet; pickUpCrystal does that from this entry. It keeps the
    // object's id instead of a pointer, so a drop that is gone by then is looked up as null rather
    // than followed through a dangling pointer.
    m_crystalDrops.push_back({count, drop->getObjectId()});
    return true;
}

bool Battlefield::pickUpCrystal(float x, float y, float radius) {
    // Takes one drop per call, the earliest in the list within the radius rather than the nearest:
    // with drops 30 and then 10 away and a radius of 40, the first is taken. A distance equal to
    // the radius counts.
    for (auto entry = m_crystalDrops.begin(); entry != m_crystalDrops.end(); ++entry) {
        GK::Object* drop = GK::Object::getObjectById(entry->objectId);
        if (drop == nullptr || ge::ptDistance(drop->getPosition(), ge::GEPoint(x, y)) > radius) {
            continue;
        }
        // The crystal flies to the crystals display: its place on the screen, seen from the drop's layer.
        ge::GEPoint target(0.0f, 0.0f);
        if (GK::Object* label = findHudWidget(kCrystalsLabel)) {
            if (label->getParent() != nullptr) {
                target = label->getParent()->convertToWorldSpace(label->getPosition());
            }
        }
        // A move action works in the coordinates of the node's parent, so the screen position has
        // to be converted into the drop's layer. Without a label the flight goes to the screen's
        // origin.
        if (drop->getParent() != nullptr) {
            target = drop->getParent()->convertToNodeSpace(target);
        }
        // The removal comes last because it takes away the node that runs the sequence; the
        // arrival effect has to be started before it. The scaling below runs beside the flight for
        // the same time.
        drop->runAction(
            ge::GESequence::create(ge::GEMoveTo::create(kPickUpSeconds, target),
                                   ge::GECallFunc::create(this, callfunc_selector(Battlefield::onLootCrystalsEffect)),
                                   GK::Action::Remove::createWithNode(drop)));
        drop->runAction(ge::GEScaleBy::create(kPickUpSeconds, kPickUpScale));
        drop->applyAction();
        // Credited at the touch, not on arrival, so the crystals count even if the flight is cut
        // short.
        PlayerInfo::getInstance()->addCrystals(entry->count);
        // Dropping the entry keeps the flying crystal from being picked up twice. The erase
        // invalidates the iterator, so the method must return without stepping on.
        m_crystalDrops.erase(entry);
        return true;
    }
    return false;
}

// Called by the flight's sequence in pickUpCrystal when the crystal arrives. It is display only,
// as the crystals were credited at the touch.
void Battlefield::onLootCrystalsEffect() {
    ge::GENode* hud = m_layers[kLayerHud];
    if (hud == nullptr) {
        return;
    }
    if (GK::Object* effect = makeEffect(kLootCrystalsEffectFile)) {
        hud->addChild(effect);
    }
}

// Conversion ----------------------------------------------------------------------------------------

void Battlefield::setCrystalsCounter(int count) {
    // Moves the displayed number only; the player's balance lives in PlayerInfo, so callers change
    // that first.
    crystalsCounter().setTarget(count);
}

// True between the tap that arms a conversion and the one that carries it out or cancels it.
bool Battlefield::isConvertPending() const {
    return m_convertState != kConvertNone;
}

bool Battlefield::convertCrystals(int kind) {
    const ConvertRate rate = rateOf(kind);
    PlayerInfo* player = PlayerInfo::getInstance();
    // A balance equal to the cost is enough: at a cost of 10, 10 crystals convert and 9 bring up
    // the dialog.
    if (player->getCrystals() < rate.source) {
        showNoCrystalsDialog();
        onCrystalsConvert(-1);
        return false;
    }
    // The crystals are taken and saved before the money or red stone is handed out, and the
    // display is then set from the reduced balance.
    player->addCrystals(-rate.source);
    player->save();
    setCrystalsCounter(player->getCrystals());
    if (kind == kConvertMoney) {
        addMoney(rate.target);
    } else {
        addRedStone(rate.target);
    }
    // Disarms and removes both panels. With -1 the call returns before it looks at the armed kind,
    // so it cannot lead back into a conversion.
    onCrystalsConvert(-1);
    showCrystalsConvertSucceedEffect(kind);
    return true;
}

void Battlefield::onCrystalsConvert(int kind) {
    GK::Object* moneyConvert = findHudWidget(kMoneyConvertButton);
    GK::Object* redStoneConvert = findHudWidget(kRedStoneConvertButton);
    // Any other kind, such as the -1 from convertCrystals, cancels: both panels go, nothing stays
    // armed and no analytics event is sent.
    if (kind != kConvertMoney && kind != kConvertRedStone) {
        removeConvertPanel(moneyConvert);
        removeConvertPanel(redStoneConvert);
        m_convertState = kConvertNone;
        return;
    }
    const ConvertRate rate = rateOf(kind);
    GK::Object* own = kind == kConvertMoney ? moneyConvert : redStoneConvert;
    GK::Object* other = kind == kConvertMoney ? redStoneConvert : moneyConvert;
    // Holds for a first tap; a second tap replaces it with the key of its outcome.
    const char* key = rate.readyKey;
    if (m_convertState == kind) {
        // The second tap of the armed kind converts.
        key = convertCrystals(kind) ? rate.convertedKey : rate.noCrystalsKey;
        m_convertState = kConvertNone;
        removeConvertPanel(own);
        if (kind == kConvertMoney) {
            if (GK::Object* moneyButton = findHudWidget(kMoneyButton)) {
                moneyButton->removeAllChildrenWithCleanup(true);
            }
        }
    } else {
        // The first tap arms this kind; an armed other kind gives way.
        m_convertState = kind;
        removeConvertPanel(other);
        if (own != nullptr) {
            if (CrystalsConvertGroup* panel = CrystalsConvertGroup::create(kind)) {
                // The tag is how removeConvertPanel finds the panel again, so both must use the
                // same one.
                own->addChild(panel, 0, kConvertPanelTag);
            }
        }
    }
    if (DataInterface* analytics = DataInterface::getInstance()) {
        // The outcome's key is paired with the level's file name, which tells in which level the
        // tap was made.
        analytics->logEventWithAttributes(kConvertEvent, kConvertEvent, {{key, m_levelFileName}});
    }
}

void Battlefield::showCrystalsConvertSucceedEffect(int kind) {
    if (kind != kConvertMoney && kind != kConvertRedStone) {
        return;
    }
    GK::Object* button = findHudWidget(kind == kConvertMoney ? kMoneyConvertButton : kRedStoneConvertButton);
    if (button == nullptr) {
        return;
    }
    const char* file = kind == kConvertMoney ? kMoneyConvertSucceedFile : kRedStoneConvertSucceedFile;
    GK::Object* effect = makeEffect(file);
    if (effect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load crystals convert effect %s failed!", file), "Debug.Battlefield");
        return;
    }
    // As a child of the button the effect is placed relative to it and leaves the screen with it.
    button->addChild(effect);
}

void Battlefield::showNoCrystalsDialog() {
    ge::GENode* hud = m_layers[kLayerHud];
    // The tag keeps the dialog single: a further request finds the open one and just makes sure
    // the battle is paused.
    if (hud != nullptr && hud->getChildByTag(kPayDialogTag) != nullptr) {
        m_paused = true;
        return;
    }
    PayDialog* dialog = hud != nullptr ? PayDialog::create(kPayDialogFile) : nullptr;
    if (dialog == nullptr) {
        // Only the pay dialog's closing resumes the battle: without it the battle goes on.
        GK_LOG_ERROR(GK::stringFormat("pay dialog %s cannot be shown; the battle goes on", kPayDialogFile),
                     "Debug.Battlefield");
        return;
    }
    m_paused = true;
    hud->addChild(dialog, 0, kPayDialogTag);
}
