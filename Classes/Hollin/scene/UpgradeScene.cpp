/*
 * Builds the upgrade screen and carries out its purchases and its reset. buildItems turns the
 * kKinds table into m_items, keyed by level node name, and selection, buying and reset all work on
 * that map. A touch picks an item and sets m_selectedName; the buttons reach the layer through
 * UpgradeEvent, which buys the selected level or runs the reset dialog. The player record holds
 * the levels owned, and the gray nodes mirror it, so a change to one has to be followed by the
 * other.
 */
#include "scene/UpgradeScene.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/Rewards.h"
#include "hud/Notice.h"
#include "nodes/GESprite.h"

namespace {

const char* const kLogTag = "game.scene";
// The news bit the screen clears: "something new among the upgrades".
constexpr unsigned kUpgradeNewsBit = 2;
constexpr int kEffectZ = 100;
constexpr int kDialogZ = 2000;
// The tick of a bought level: on the upper right corner of its 52-point picture, over the picture.
constexpr const char* kBoughtMarkPath = "ui/common/hook.png";
constexpr float kBoughtMarkScale = 0.75f;
const ge::GEPoint kBoughtMarkPosition(17.0f, 17.0f);
constexpr int kBoughtMarkZ = 10;

// The kinds on sale, in the order their items are built.
struct UpgradeKind {
    // Makes the node names: "hero" with level 4 gives "hero_level_4", "hero_4" and "hero_4_gray".
    const char* prefix;
    int firstLevel;
    int lastLevel;
    // A pointer to member lets the same code read and raise the level of whichever kind an item
    // belongs to.
    int32_t PlayerRecord::*field;
    unsigned titleText; // the caption of the kind's row
};
// Each first level is one above the default a reset restores: 4 after a hero cap of 3, 2 after a
// unit level of 1. The ranges make 7 hero items and 2 for each of the four units, 15 in all.
const UpgradeKind kKinds[] = {
    {"hero", 4, 10, &PlayerRecord::heroLevelCap, 10761}, {"warrior", 2, 3, &PlayerRecord::warriorLevel, 10762},
    {"arrow", 2, 3, &PlayerRecord::arrowLevel, 10763},   {"magic", 2, 3, &PlayerRecord::magicLevel, 10764},
    {"priest", 2, 3, &PlayerRecord::priestLevel, 10765},
};

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

} // namespace

UpgradeLayer::UpgradeLayer() : PagedShopLayer(kContentPath, "UpgradeScene", kLogTag, 0) {
    UpgradeEvent::registerInstance();
}

UpgradeLayer::~UpgradeLayer() {
    // The receiver is shared by the process, so its dialog id is dropped only when forgetLive
    // answers true; otherwise the id may belong to another layer's dialog.
    if (forgetLive(this)) {
        UpgradeEvent::getInstance()->forgetDialog();
    }
}

void UpgradeLayer::setLive(UpgradeLayer* layer) {
    // Compared before the base call below puts the new layer in place. Setting the same layer
    // again keeps the id of its open dialog.
    if (getLive() != layer) {
        // A dialog of the layer that goes is no longer open.
        UpgradeEvent::getInstance()->forgetDialog();
    }
    LiveLayer<UpgradeLayer>::setLive(layer);
}

void UpgradeItem::showBought(bool bought) const {
    grayNode->setVisible(!bought);
    // The mark is null when its picture could not be built; the gray node alone then tells the two
    // states apart.
    if (boughtMark != nullptr) {
        boughtMark->setVisible(bought);
    }
}

bool UpgradeItem::isShownBought() const {
    // The gray node's visibility is the state itself, and resetUpgrades decides by it what to
    // refund and lower. Hiding that node for another reason would make the level count as bought.
    return !grayNode->isVisible();
}

const UpgradeItem* UpgradeLayer::findItem(const std::string& name) const {
    auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : &found->second;
}

bool UpgradeLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();

    m_header = findPart("header");
    auto* crystalLabel = dynamic_cast<GK::UILabelBase*>(findPart("star_count"));
    auto* priceLabel = dynamic_cast<GK::UILabelBase*>(findPart("crystals_need"));
    m_descriptionLabel = dynamic_cast<GK::UILabelBase*>(findPart("description"));
    m_orderTips = dynamic_cast<GK::UILabelBase*>(findInContent("upgrade_order_tips"));
    // The casts give null for a missing part and for one of the wrong type, so one test covers
    // both. The order tips are left out because they are optional.
    if (m_header == nullptr || crystalLabel == nullptr || priceLabel == nullptr || m_descriptionLabel == nullptr) {
        GK_LOG_ERROR("The upgrade screen's header or one of its labels is missing or not a label", kLogTag);
        return false;
    }
    setCrystalLabels(crystalLabel, priceLabel, findInContent("crystals_need_icon"));
    showCrystals();
    showPrice(0);
    m_descriptionLabel->setText("");

    if (!buildSelectEffect(kSelectEffectPath, kEffectZ) || !buildItems()) {
        return false;
    }
    // The first selection is "warrior_level_2". The at() below throws on an unknown key, so
    // buildItems has to have run before it.
    m_selectedName = GK::stringFormat("warrior_level_%d", 2);
    for (auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        // The record holds the highest level owned: a warriorLevel of 2 shows level 2 as bought (2
        // >= 2) and level 3 as not (2 >= 3).
        item.showBought(player()->record().*item.field >= item.level);
    }
    if (!findButtonGroup(m_buttons, {"button_upgrade", "button_already_upgrade", "button_waiting_for_upgrade"})) {
        return false;
    }
    m_buttons.select(kButtonUpgrade);
    selectUpgrade(m_items.at(m_selectedName));

    startCrystalRefresh();
    setTouchEnabled(true);
    player()->clearNewsFlag(kUpgradeNewsBit);
    return true;
}

bool UpgradeLayer::buildItems() {
    for (const UpgradeKind& kind : kKinds) {
        for (int level = kind.firstLevel; level <= kind.lastLevel; ++level) {
            UpgradeItem item;
            item.levelNode = findPart(GK::stringFormat("%s_level_%d", kind.prefix, level));
            item.normalNode = findPart(GK::stringFormat("%s_%d", kind.prefix, level));
            item.grayNode = findPart(GK::stringFormat("%s_%d_gray", kind.prefix, level));
            // One missing node fails the whole screen, so the code after the build uses these
            // three pointers without testing them.
            if (item.levelNode == nullptr || item.normalNode == nullptr || item.grayNode == nullptr) {
                return false;
            }
            // Every level shown must have its price and texts in the game tables.
            if (GameLib::getInstance()->findUpgrade(item.levelNode->getName()) == nullptr) {
                GK_LOG_ERROR(GK::stringFormat("No upgrade record named %s", item.levelNode->getName().c_str()),
                             kLogTag);
                return false;
            }
            if (ge::GESprite* tick = GK::createCoreSprite(kBoughtMarkPath)) {
                tick->setScale(kBoughtMarkScale);
                tick->setPosition(kBoughtMarkPosition);
                item.levelNode->addChild(tick, kBoughtMarkZ);
                item.boughtMark = tick;
            }
            item.level = level;
            item.field = kind.field;
            item.titleText = kind.titleText;
            // The map stores a copy, so the item has to be complete, its mark included, before
            // this line.
            m_items[item.levelNode->getName()] = item;
        }
    }
    return true;
}

void UpgradeLayer::refreshPrice() {
    if (const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(m_selectedName)) {
        showPrice(info->starNeed);
    }
}

void UpgradeLayer::updateUpgradeButtons(const std::string& name) {
    const UpgradeItem* item = name.empty() ? nullptr : findItem(name);
    if (item == nullptr) {
        return;
    }
    // The number of levels still to buy up to this one. With a hero cap of 5, level 7 gives 2
    // (waiting), level 6 gives 1 (buy) and level 5 gives 0 (already bought); lower levels give
    // negative numbers and count as bought too.
    const int steps = item->level - player()->record().*item->field;
    m_buttons.select(steps > 1 ? kButtonWaiting : steps == 1 ? kButtonUpgrade : kButtonAlreadyUpgraded);
    // A level bought has no price left to pay, as the other shops show it.
    setPriceShown(steps > 0);
    if (m_orderTips != nullptr) {
        m_orderTips->setVisible(steps > 1);
        // Names the level just before this one, so level 7 asks for level 6 even when level 5 is
        // also still to be bought.
        m_orderTips->setText(formatText(kOrderTipsText, {item->level - 1}));
    }
}

void UpgradeLayer::selectUpgrade(const UpgradeItem& item) {
    moveSelectEffectTo(item.levelNode);

    // The name is set before the buttons are updated, since refreshPrice, buyUpgrade and
    // resetUpgrades all find the selected level through it.
    m_selectedName = item.levelNode->getName();
    const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(m_selectedName);
    if (info == nullptr) {
        return;
    }
    m_descriptionLabel->setText(info->description);
    showPrice(info->starNeed);
    updateUpgradeButtons(m_selectedName);
    showBigPicture(m_header, info->icon);
}

void UpgradeLayer::buyUpgrade() {
    const UpgradeItem* item = m_selectedName.empty() ? nullptr : findItem(m_selectedName);
    const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(m_selectedName);
    if (item == nullptr || info == nullptr) {
        return;
    }
    PlayerInfo* record = player();
    // A level is bought in order, once: a level bought already or one whose level before it is not
    // bought is no question of crystals, and the notice says which it is.
    const int owned = record->record().*item->field;
    const std::string title = LanguageText::getInstance()->getText(item->titleText);
    if (item->level <= owned) {
        Notice::show(formatText(kOwnedText, {title, item->level}));
        return;
    }
    // With level 1 owned, level 3 stops here and the notice asks for level 2. Past this point the
    // purchase raises the field by exactly one.
    if (item->level != owned + 1) {
        Notice::show(formatText(kLockedText, {title, item->level, item->level - 1}));
        return;
    }
    {
        // Paid and raised in one write.
        PlayerInfo::Batch purchase;
        // Spending comes before raising, so a refused payment leaves the level as it was.
        if (!record->spendCrystals(info->starNeed)) {
            openCrystalShopPrompt();
            return;
        }
        record->setLevel(item->field, item->level);
    }
    // From here on the purchase stands: an effect that cannot be built is logged and takes nothing
    // back.
    item->showBought(true);
    if (GK::Object* effect = GK::createObjectFromFile(kUpgradeEffectPath, 1)) {
        effect->setPosition(convertPositionOf(item->levelNode));
        effect->applyAction();
        addChild(effect, kEffectZ);
    } else {
        GK_LOG_ERROR(GK::stringFormat("The upgrade effect %s cannot be built", kUpgradeEffectPath), kLogTag);
    }
    refreshCrystals(0.0f);
    // The level bought is now 0 steps away, so the button turns to already bought and the price is
    // hidden.
    updateUpgradeButtons(m_selectedName);
}

void UpgradeLayer::resetUpgrades() {
    PlayerInfo* record = player();
    // The levels lowered and their price given back in one write. Only a level that was bought is
    // paid back: one given free (a redeem code) cost nothing. Counted before any level is lowered,
    // which forgets the free marks of the levels above it.
    PlayerInfo::Batch reset;
    int refund = 0;
    for (auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        // If levels 4, 5 and 6 are shown bought and 5 was free, the refund is the prices of 4 and
        // 6. Level 5 is still lowered by the second loop.
        if (!item.isShownBought() || record->isLevelFree(item.field, item.level)) {
            continue;
        }
        if (const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(entry.first)) {
            refund += info->starNeed;
        }
    }
    for (auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        if (!item.isShownBought()) {
            continue;
        }
        item.showBought(false);
        // This writes the unit default of 1 for hero items as well; the hero cap gets its own
        // default of 3 after the loops.
        record->setLevel(item.field, kDefaultUnitLevel);
    }
    if (refund > 0) {
        Rewards::grantCrystals(refund, Rewards::Source::kRefund);
    }
    record->setLevel(&PlayerRecord::heroLevelCap, kDefaultHeroLevelCap);
    refreshCrystals(0.0f);
    // The selection stays, but its state may not: a unit's level 2 can be bought again, and its
    // level 3 goes back to waiting.
    updateUpgradeButtons(m_selectedName);
}

void UpgradeLayer::setDialogOpen(bool open) {
    m_dialogOpen = open;
    // With touches off, the levels under the dialog cannot be selected while it is open.
    setTouchEnabled(!open);
}

void UpgradeLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (!touchPoint(touches, &point)) {
        return;
    }
    for (const auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        // Items are tried in the order of their names and the first hit wins. A touch outside
        // every box keeps the selection.
        if (isInBox(point, convertPositionOf(item.levelNode), item.normalNode->getObjectSize())) {
            selectUpgrade(item);
            return;
        }
    }
}

UpgradeEvent::UpgradeEvent()
    : PagedShopEvent({{kEventUpgrade,
                       [](UpgradeLayer& layer) {
                           if (!layer.isDialogOpen()) {
                               layer.buyUpgrade();
                           }
                       }},
                      {kEventOpenReset,
                       [this](UpgradeLayer& layer) {
                           if (!layer.isDialogOpen()) {
                               openDialog(&layer);
                           }
                       }},
                      {kEventAcceptReset,
                       [this](UpgradeLayer& layer) {
                           // closeDialog clears this flag, so a second accept from the same dialog
                           // does not reset again.
                           if (layer.isDialogOpen()) {
                               layer.resetUpgrades();
                               closeDialog(&layer);
                           }
                       }},
                      {kEventCancelReset,
                       [this](UpgradeLayer& layer) {
                           if (layer.isDialogOpen()) {
                               closeDialog(&layer);
                           }
                       }}},
                     false) {}

UpgradeEvent* UpgradeEvent::getInstance() {
    // Created on first use and not deleted here, so a layer destroyed late can still reach it.
    static UpgradeEvent* s_instance = new UpgradeEvent();
    return s_instance;
}

void UpgradeEvent::registerInstance() {
    static bool s_registered = false;
    if (!s_registered) {
        s_registered = true;
        getInstance()->registerReceiver(kReceiverName);
    }
}

void UpgradeEvent::openDialog(UpgradeLayer* layer) {
    GK::Object* dialog = GK::createObjectFromFile(UpgradeLayer::kAcceptDialogPath, 1);
    // Checked before the layer is changed: a dialog that cannot be built leaves touches on and the
    // old id in place.
    if (dialog == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The reset dialog %s cannot be built", UpgradeLayer::kAcceptDialogPath), kLogTag);
        return;
    }
    dialog->applyAction();
    dialog->collectTriggers();
    layer->setDialogOpen(true);
    layer->addChild(dialog, kDialogZ);
    m_dialogId = dialog->getObjectId();
}

void UpgradeEvent::closeDialog(UpgradeLayer* layer) {
    layer->setDialogOpen(false);
    // The dialog is addressed by its id, so the id is cleared after this call.
    GK::Object::callTrigger(m_dialogId, "close_dialog");
    m_dialogId = -1;
}
