/*
 * Fills the tower shop's page, shows the selected tower and carries out a purchase. onInit finds
 * the named parts of the content, then selects a tower and draws the page. From then on showPage
 * redraws cells and slots from the game tables and the player's record, and has to run again after
 * tower states or slots change. A selection goes through selectTower, which sets m_selectedIndex
 * before showTowerInfo reads it. Tower states are bytes in the record indexed by tower id, so an
 * id is checked with isTowerSlotFilled first. GuardTowerEvent leads the screen's buttons to paging
 * and to buyTower.
 */
#include "scene/GuardTowerScene.h"

#include "Log.h"
#include "Object.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "data/CardRewards.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/Rewards.h"
#include "data/GuardSlots.h"
#include "data/PlayerInfo.h"
#include "hud/Notice.h"
#include "hud/RedStonePrice.h"
#include "nodes/GESprite.h"
#include "online/DataInterface.h"
#include "scene/ScreenReceiver.h"
#include "text/GELabelAtlas.h"

namespace {

// The news bit the shop clears: "something new in the tower shop".
constexpr unsigned kTowerShopNewsBit = 4;
// The language text that names the recommended badge's image file.
constexpr unsigned kRecommendBadgeText = 6102;
// fillSlot adds the frame after the tower picture, so these z orders, not the order of adding,
// keep the picture on top.
constexpr int kSlotFrameZ = 1;
constexpr int kSlotPictureZ = 2;
constexpr int kCellPictureZ = 1;
constexpr float kBadgeScale = 0.8f;
constexpr float kBadgeOffset = 8.0f;
// A tower's price on its picture: the number on the picture's right edge, its red stone under it.
const ge::GEPoint kCostLabelPosition(45.0f, 30.0f);
const ge::GEPoint kCostStonePosition(46.0f, 14.0f);
const ge::geColor3B kGrey{128, 128, 128};
const ge::geColor3B kFullColour{255, 255, 255};
const char* const kLogTag = "GuardTower";

// The ids follow the order of the button names that onInit gives to findButtonGroup; the two must
// change together.
enum BuyButtonId : int { kBuyButtonId = 0, kBoughtButtonId = 1, kWaitingButtonId = 2 };

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

// A sprite of `path` centred on `node`; null when the picture does not load.
ge::GESprite* addCentred(ge::GENode* node, const std::string& path) {
    ge::GESprite* sprite = GK::createCoreSprite(path);
    if (sprite != nullptr) {
        const ge::GESize& size = node->getContentSize();
        sprite->setPosition(ge::GEPoint(size.width / 2, size.height / 2));
        node->addChild(sprite);
    }
    return sprite;
}

} // namespace

GuardTowerLayer::GuardTowerLayer() : PagedShopLayer(kContentPath, "GuardTowerScene", kLogTag, kTowersPerPage) {
    GuardTowerEvent::registerInstance();
}

GuardTowerLayer::~GuardTowerLayer() {
    // The receiver outlives this layer and acts on the live one, so the layer has itself forgotten
    // before it goes.
    forgetLive(this);
}

GK::Object* GuardTowerLayer::getCell(int number) const {
    return number >= 1 && number <= kTowersPerPage ? findInContent(GK::stringFormat("s%d", number).c_str()) : nullptr;
}

GK::Object* GuardTowerLayer::getSlot(int number) const {
    return number >= 1 && number <= GuardSlots::kCount ? findInContent(GK::stringFormat("d%d", number).c_str())
                                                       : nullptr;
}

ge::GESprite* GuardTowerLayer::getCellPicture(int number) const {
    GK::Object* cell = getCell(number);
    return cell != nullptr ? dynamic_cast<ge::GESprite*>(cell->getChildByTag(kCellPictureTag)) : nullptr;
}

ge::GESprite* GuardTowerLayer::getSlotPicture(int number) const {
    GK::Object* slot = getSlot(number);
    return slot != nullptr ? dynamic_cast<ge::GESprite*>(slot->getChildByTag(kSlotPictureTag)) : nullptr;
}

GK::Object* GuardTowerLayer::getAttributeHolder(int number) const {
    return number >= 0 && number < kAttributeHolders ? m_attributeHolders[number] : nullptr;
}

const TrapInfo* GuardTowerLayer::towerAt(int index) const {
    const std::vector<TrapInfo>& towers = GameLib::getInstance()->getTraps();
    // An index outside the list, negative ones included, gives null. showPage and
    // beginDragFromList dereference the result untested because they keep the index below
    // getItemCount first.
    return index >= 0 && index < static_cast<int>(towers.size()) ? &towers[static_cast<size_t>(index)] : nullptr;
}

int GuardTowerLayer::getItemCount() const {
    return static_cast<int>(GameLib::getInstance()->getTraps().size());
}

bool GuardTowerLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();

    GK::UILabelBase* crystalLabel = nullptr;
    GK::UILabelBase* priceLabel = nullptr;
    // These parts are required: the chain stops at the first one missing and onInit fails.
    // showTowerInfo relies on this when it writes to m_descriptionLabel without a null test.
    if ((m_header = findPart("header")) == nullptr || findPart("crystals") == nullptr ||
        (priceLabel = findPartAs<GK::UILabelBase>("crystals_need")) == nullptr ||
        (m_descriptionLabel = findPartAs<GK::UILabelBase>("description")) == nullptr ||
        findPart("crystals_righttop") == nullptr ||
        (crystalLabel = findPartAs<GK::UILabelBase>("crystals_total_cnt")) == nullptr) {
        return false;
    }
    setCrystalLabels(crystalLabel, priceLabel, findInContent("crystals_need_icon"));
    if (!findButtonGroup(m_buyButtons, {"buy_button", "already_unlock_button", "waiting_for_unlock"})) {
        return false;
    }
    m_buyButtons.select(kBuyButtonId);
    if (!findPageButtons(true)) {
        return false;
    }
    for (int i = 0; i < kAttributeHolders; ++i) {
        m_attributeHolders[i] = findInContent(GK::stringFormat("attr_%d", i).c_str());
    }
    setSelectEffect(findInContent("select_effect"));
    // These labels are optional: a missing part, or one that is no label, leaves null, which
    // showTowerInfo and showDragHint test for.
    m_nameLabel = dynamic_cast<GK::UILabelBase*>(findInContent("tower_name"));
    m_battleCostLabel = dynamic_cast<GK::UILabelBase*>(findInContent("tower_battle_cost"));
    m_dragHint = dynamic_cast<GK::UILabelBase*>(findInContent("drag_hint"));

    // Selecting comes after the lookups because showTowerInfo uses the parts found above. With an
    // empty list it returns false and the page is still drawn, with no tower.
    selectTower(m_selectedIndex);
    showPage();
    startCrystalRefresh();
    setTouchEnabled(true);
    // The news is marked as seen only when the shop has opened; a required part missing above
    // returns before this.
    player()->clearNewsFlag(kTowerShopNewsBit);
    return true;
}

bool GuardTowerLayer::isTowerAvailable(int id) {
    // This test guards the array access below it, so it must stay first. A state byte that is
    // neither for sale nor bought, such as 0xFF for locked, makes the tower unavailable.
    if (!PlayerInfo::isTowerSlotFilled(id)) {
        return false;
    }
    const unsigned char state = player()->record().towerState[id];
    return state == kStateForSale || state == kStateBought;
}

ge::GESprite* GuardTowerLayer::createTowerIcon(const std::string& iconName, int redStoneCost) {
    ge::GESprite* sprite = GK::createCoreSprite(iconName);
    if (sprite == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The tower picture %s cannot be made", iconName.c_str()), kLogTag);
        return nullptr;
    }
    const RedStonePrice price = RedStonePrice::addTo(sprite, redStoneCost);
    if (price.number != nullptr) {
        price.number->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
        price.number->setPosition(kCostLabelPosition);
    }
    if (price.stone != nullptr) {
        price.stone->setPosition(kCostStonePosition);
    }
    // The origin puts the picture on its cell's or slot's own position; startDrag gives the drag
    // icon another place afterwards.
    sprite->setPosition(ge::GEPoint(0.0f, 0.0f));
    return sprite;
}

bool GuardTowerLayer::fillSlot(int number) {
    GK::Object* slot = getSlot(number);
    if (slot == nullptr) {
        // False is kept for a missing slot, which makes showPage stop. A frame that cannot be made
        // returns true further down, leaving this slot bare while the others are still filled.
        return false;
    }
    slot->removeAllChildrenWithCleanup(true);
    const GameSettings& settings = gameSettings();
    ge::GESprite* frame = GK::createCoreSprite(settings.getImagePath(GUARDTOWER_SLOT));
    if (frame == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The frame of guard slot %d cannot be made", number), kLogTag);
        return true;
    }
    const GuardSlots slots(player()->record().towerSlots);
    // Slots are numbered from 1 here and from 0 in GuardSlots. A locked slot gets a lock on its
    // frame; a slot with id 0 counts as empty and shows just the frame.
    if (slots.isLocked(number - 1)) {
        addCentred(frame, settings.getImagePath(COMMON_LOCK));
    } else if (const int id = slots.towerAt(number - 1)) {
        // A slot holding a tower the tables no longer list shows empty.
        if (const TrapInfo* tower = GameLib::getInstance()->findTrap(id)) {
            if (ge::GESprite* picture = createTowerIcon(tower->icon, tower->redStoneCost)) {
                slot->addChild(picture, kSlotPictureZ, kSlotPictureTag);
            }
        }
    }
    // Locked and empty slots get the frame as well: unlockedSlotAt finds a drop's target by this
    // tag.
    slot->addChild(frame, kSlotFrameZ, kSlotFrameTag);
    return true;
}

void GuardTowerLayer::showPage() {
    const int first = getPage() * kTowersPerPage;
    if (GK::Object* effect = getSelectEffect()) {
        // Without towers nothing is selected, whatever the index says.
        effect->setVisible(isOnPage(m_selectedIndex) && m_selectedIndex < getItemCount());
    }
    // All cells are emptied before any is filled, so a short last page keeps no pictures of the
    // page before. The loop also proves that every cell exists, which lets the filling below use
    // getCell(k + 1) without a test.
    for (int number = 1; number <= kTowersPerPage; ++number) {
        GK::Object* cell = getCell(number);
        if (cell == nullptr) {
            return;
        }
        cell->removeAllChildrenWithCleanup(true);
    }
    for (int number = 1; number <= GuardSlots::kCount; ++number) {
        if (!fillSlot(number)) {
            return;
        }
    }
    const GameSettings& settings = gameSettings();
    const GuardSlots slots(player()->record().towerSlots);
    // With 23 towers, page 2 starts at 20 and min(23 - 20, 10) fills 3 cells. An empty list gives
    // 0 on the first page and the loop does not run.
    const int count = std::min(getItemCount() - first, kTowersPerPage);
    for (int k = 0; k < count; ++k) {
        const TrapInfo& tower = *towerAt(first + k);
        ge::GESprite* picture = createTowerIcon(tower.icon, tower.redStoneCost);
        if (picture == nullptr) {
            continue;
        }
        if (isTowerAvailable(tower.id)) {
            if (player()->record().towerState[tower.id] == kStateForSale) {
                picture->setColor(kGrey);
            }
            if (slots.contains(tower.id)) {
                addCentred(picture, settings.getImagePath(GUARDTOWER_SELECT));
            }
        } else {
            addCentred(picture, settings.getImagePath(COMMON_LOCK));
            picture->setColor(kGrey);
        }
        // The badge draws the eye to a tower the player can buy; a bought or locked one has none.
        if (tower.recommend && isTowerAvailable(tower.id) && player()->record().towerState[tower.id] == kStateForSale) {
            const std::string badgePath = LanguageText::getInstance()->getText(kRecommendBadgeText);
            if (ge::GESprite* badge = GK::createCoreSprite(badgePath)) {
                const ge::GESize& size = picture->getContentSize();
                badge->setScale(kBadgeScale);
                badge->setPosition(ge::GEPoint(size.width / 2 + kBadgeOffset, size.height / 2 + kBadgeOffset));
                picture->addChild(badge);
            }
        }
        getCell(k + 1)->addChild(picture, kCellPictureZ, kCellPictureTag);
    }
    updatePageButtons();
}

bool GuardTowerLayer::selectTower(int index) {
    const TrapInfo* tower = towerAt(index);
    // An index outside the list leaves the earlier selection and its details in place.
    if (tower == nullptr) {
        return false;
    }
    m_selectedIndex = index;
    showTowerInfo(tower);
    return true;
}

void GuardTowerLayer::selectTowerById(int id) {
    if (id < 0) {
        return;
    }
    // m_selectedIndex is a place in the list and not an id, so the id a slot holds has to be
    // searched for.
    const std::vector<TrapInfo>& towers = GameLib::getInstance()->getTraps();
    for (size_t i = 0; i < towers.size(); ++i) {
        if (towers[i].id == id) {
            selectTower(static_cast<int>(i));
            return;
        }
    }
}

void GuardTowerLayer::showTowerInfo(const TrapInfo* tower) {
    if (tower == nullptr) {
        return;
    }
    const bool available = isTowerAvailable(tower->id);
    // List index 23 stands in cell 23 % 10 + 1 = 4 of its page.
    GK::Object* cell = getCell(m_selectedIndex % kTowersPerPage + 1);
    if (cell == nullptr) {
        return;
    }
    if (GK::Object* effect = getSelectEffect()) {
        // A tower selected from its guard slot may stand on another page than the one shown: the cell
        // of its number there holds another tower, so the frame waits for the tower's own page.
        effect->setVisible(isOnPage(m_selectedIndex));
        // The position is set even while the frame is hidden, because showPage only switches its
        // visibility when the player turns to the tower's page.
        effect->setPosition(cell->getPosition());
    }
    ge::GESprite* big = showBigPicture(m_header, tower->iconBig);
    if (big == nullptr) {
        return;
    }
    if (!available) {
        big->setColor(kGrey);
    }
    m_descriptionLabel->setText(tower->description);
    if (m_nameLabel != nullptr) {
        m_nameLabel->setText(tower->name);
    }
    if (m_battleCostLabel != nullptr) {
        m_battleCostLabel->setText(formatText(kBattleCostText, {tower->redStoneCost}));
    }
    showPrice(tower->cost);
    // Only a tower for sale has a price to show: a bought one has none left, and a locked one is won or
    // granted, never bought.
    setPriceShown(PlayerInfo::isTowerSlotFilled(tower->id) &&
                  player()->record().towerState[tower->id] == kStateForSale);
    showCrystals();
    showAttributes(m_attributeHolders, kAttributeHolders, tower->stats);
    updateBuyButtons(*tower);
}

void GuardTowerLayer::updateBuyButtons(const TrapInfo& tower) {
    if (!PlayerInfo::isTowerSlotFilled(tower.id)) {
        return;
    }
    switch (player()->record().towerState[tower.id]) {
    case kStateBought:
        m_buyButtons.select(kBoughtButtonId);
        break;
    case kStateLocked:
        m_buyButtons.select(kWaitingButtonId);
        break;
    case kStateForSale:
        m_buyButtons.select(kBuyButtonId);
        break;
    default:
        break;
    }
}

void GuardTowerLayer::refreshPrice() {
    if (const TrapInfo* tower = towerAt(m_selectedIndex)) {
        showPrice(tower->cost);
    }
}

unsigned GuardTowerLayer::lockedHint(int id) {
    // No level unlocks a tower: the card lottery deals some, and a redeem code may grant any.
    CardRewards* cards = CardRewards::getInstance();
    // The table must be loaded before dealsTower is asked. When loading fails, the hint is the one
    // for a tower nothing unlocks.
    return cards->initCardRewards(CardRewards::kTablePath) && cards->dealsTower(id) ? kLockedHintText
                                                                                    : kNeverUnlockedHintText;
}

void GuardTowerLayer::showDragHint(unsigned textId) {
    showDragHint(LanguageText::getInstance()->getText(textId));
}

void GuardTowerLayer::showDragHint(const std::string& text) {
    if (m_dragHint != nullptr) {
        m_dragHint->setText(text);
    }
}

// The order of the tests matters: isTowerAvailable sorts out locked towers and bad ids before
// towerState is read, and what passes all of them is a bought tower in no slot, which gets the
// line with its name.
std::string GuardTowerLayer::stateHint(const TrapInfo& tower) {
    LanguageText* texts = LanguageText::getInstance();
    if (!isTowerAvailable(tower.id)) {
        return texts->getText(lockedHint(tower.id));
    }
    if (player()->record().towerState[tower.id] == kStateForSale) {
        return texts->getText(kBuyFirstHintText);
    }
    if (GuardSlots(player()->record().towerSlots).contains(tower.id)) {
        return texts->getText(kInSlotHintText);
    }
    return formatText(kBoughtText, {tower.name});
}

void GuardTowerLayer::buyTower() {
    const TrapInfo* tower = towerAt(m_selectedIndex);
    if (tower == nullptr || !PlayerInfo::isTowerSlotFilled(tower->id)) {
        return;
    }
    // The buttons updateBuyButtons shows all raise this event: only a tower for sale is charged.
    switch (player()->record().towerState[tower->id]) {
    case kStateBought:
    case kStateLocked:
        // "Bought" says where the tower goes (or that it is in a slot already), "Locked" how it is won.
        Notice::show(stateHint(*tower));
        return;
    case kStateForSale:
        break;
    default:
        return;
    }
    {
        // Paid and owned in one write.
        PlayerInfo::Batch purchase;
        // Paying comes first: with too few crystals the return is taken before anything is
        // granted.
        if (!player()->spendCrystals(tower->cost)) {
            openCrystalShopPrompt();
            return;
        }
        Rewards::grantTower(tower->id, Rewards::Source::kShop);
    }
    // The page shows the tower bought: in full colour, without the badge that offered it.
    showPage();

    if (ge::GESprite* picture = getCellPicture(m_selectedIndex % kTowersPerPage + 1)) {
        picture->setColor(kFullColour);
        addCentredEffect(picture, kPurchaseEffectPath);
    }
    // Without an analytics instance the purchase stands and merely goes unlogged.
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEvent("PurchaseTower", GK::stringFormat("ID:%d (%s)", tower->id, tower->name.c_str()));
    }
    // The tower is now bought, so this second pass hides the price and switches to the button for
    // bought towers.
    showTowerInfo(tower);
    // The hint the touch left ("buy this tower first") now says where the bought tower goes.
    showDragHint(stateHint(*tower));
}

// Each event id is tied to a layer method: 1 and 2 turn the page, 3 buys whatever tower is
// selected at that moment.
GuardTowerEvent::GuardTowerEvent()
    : PagedShopEvent({{kEventPreviousPage, &GuardTowerLayer::previousPage},
                      {kEventNextPage, &GuardTowerLayer::nextPage},
                      {kEventBuy, &GuardTowerLayer::buyTower}},
                     true) {}

void GuardTowerEvent::registerInstance() {
    registerScreenReceiver<GuardTowerEvent>(kReceiverName);
}
