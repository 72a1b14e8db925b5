#include "scene/GuardTowerScene.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "data/CardRewards.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "app/TextFormat.h"
#include "hud/Notice.h"
#include "hud/AttrGroupControl.h"
#include "hud/CrystalPrice.h"
#include "data/GuardSlots.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "online/DataInterface.h"
#include "scene/ScreenReceiver.h"
#include "text/GELabelAtlas.h"

#include <cstdio>

namespace {

// The news bit the shop clears: "something new in the tower shop".
constexpr unsigned kTowerShopNewsBit = 4;
// The language text that names the recommended badge's image file.
constexpr unsigned kRecommendBadgeText = 6102;
constexpr int kSlotFrameZ = 1;
constexpr int kSlotPictureZ = 2;
constexpr int kCellPictureZ = 1;
constexpr float kFlashSeconds = 0.25f;
constexpr float kBadgeScale = 0.8f;
constexpr float kBadgeOffset = 8.0f;
const ge::GEPoint kCostLabelPosition(45.0f, 30.0f);
constexpr const char* kRedStonePicture = "picture/red_stone.png";
const ge::GEPoint kCostStonePosition(46.0f, 14.0f);
const ge::geColor3B kGrey{128, 128, 128};
const ge::geColor3B kFullColour{255, 255, 255};
const char* const kLogTag = "GuardTower";
const char* const kEffectLogTag = "HeroPayScene";

enum BuyButtonId : int { kBuyButtonId = 0, kBoughtButtonId = 1, kWaitingButtonId = 2 };

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

std::string numberText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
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

GuardTowerLayer::GuardTowerLayer() {
    GuardTowerEvent::registerInstance();
}

GuardTowerLayer::~GuardTowerLayer() {
    forgetLive(this);
}

GK::Object* GuardTowerLayer::getCell(int number) const {
    return m_root != nullptr && number >= 1 && number <= kTowersPerPage
               ? m_root->findObjectByName(GK::stringFormat("s%d", number), 1)
               : nullptr;
}

GK::Object* GuardTowerLayer::getSlot(int number) const {
    return m_root != nullptr && number >= 1 && number <= GuardSlots::kCount
               ? m_root->findObjectByName(GK::stringFormat("d%d", number), 1)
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

ge::GEPoint GuardTowerLayer::positionInLayer(ge::GENode* node) {
    ge::GENode* parent = node->getParent();
    const ge::GEPoint world =
        parent != nullptr ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return convertToNodeSpace(world);
}

const TrapInfo* GuardTowerLayer::towerAt(int index) const {
    const std::vector<TrapInfo>& towers = GameLib::getInstance()->getTraps();
    return index >= 0 && index < static_cast<int>(towers.size()) ? &towers[static_cast<size_t>(index)] : nullptr;
}

int GuardTowerLayer::towerCount() const {
    return static_cast<int>(GameLib::getInstance()->getTraps().size());
}

bool GuardTowerLayer::onInit() {
    m_root = GK::createObjectFromFile(kContentPath, 1);
    if (m_root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", kContentPath), kLogTag);
        return false;
    }
    addChild(m_root);
    m_root->applyAction();
    m_root->collectTriggers();

    const auto find = [this](const char* name) -> GK::Object* {
        GK::Object* object = m_root->findObjectByName(name, 1);
        if (object == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", name), kLogTag);
        }
        return object;
    };
    // Finds `name` as a T; logs and gives null when it is missing or of another kind.
    const auto findAs = [this](const char* name, auto* kind) -> decltype(kind) {
        auto* object = dynamic_cast<decltype(kind)>(m_root->findObjectByName(name, 1));
        if (object == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", name), kLogTag);
        }
        return object;
    };
    constexpr GK::UILabelBase* kLabel = nullptr;
    constexpr GK::UIButton* kButton = nullptr;
    if ((m_header = find("header")) == nullptr || (m_crystals = find("crystals")) == nullptr ||
        (m_priceLabel = findAs("crystals_need", kLabel)) == nullptr ||
        (m_descriptionLabel = findAs("description", kLabel)) == nullptr ||
        (m_crystalsRightTop = find("crystals_righttop")) == nullptr ||
        (m_crystalLabel = findAs("crystals_total_cnt", kLabel)) == nullptr) {
        return false;
    }
    if ((m_buyButton = findAs("buy_button", kButton)) == nullptr) {
        return false;
    }
    m_buyButtons.addMutexButtonByID(kBuyButtonId, m_buyButton);
    if ((m_boughtButton = findAs("already_unlock_button", kButton)) == nullptr) {
        return false;
    }
    m_buyButtons.addMutexButtonByID(kBoughtButtonId, m_boughtButton);
    if ((m_waitingButton = findAs("waiting_for_unlock", kButton)) == nullptr) {
        return false;
    }
    m_buyButtons.addMutexButtonByID(kWaitingButtonId, m_waitingButton);
    m_buyButtons.select(kBuyButtonId);
    if ((m_previousPageButton = findAs("pre_page", kButton)) == nullptr ||
        (m_nextPageButton = findAs("next_page", kButton)) == nullptr) {
        return false;
    }
    for (int i = 0; i < kAttributeHolders; ++i) {
        m_attributeHolders[i] = m_root->findObjectByName(GK::stringFormat("attr_%d", i), 1);
    }
    m_selectEffect = m_root->findObjectByName("select_effect", 1);
    m_nameLabel = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("tower_name", 1));
    m_battleCostLabel = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("tower_battle_cost", 1));
    m_dragHint = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("drag_hint", 1));
    m_priceIcon = m_root->findObjectByName("crystals_need_icon", 1);

    selectTower(m_selectedIndex);
    showPage(m_page);
    // The crystals may change while the shop shows (the store pushed over it): the count and the
    // price's colour follow them.
    schedule(static_cast<ge::SEL_SCHEDULE>(&GuardTowerLayer::refreshCrystals),
             gameSettings().duration_refresh_crystals);
    setTouchEnabled(true);
    player()->clearNewsFlag(kTowerShopNewsBit);
    return true;
}

bool GuardTowerLayer::hasNextPage() const {
    return m_page * kTowersPerPage + kTowersPerPage - 1 < towerCount() - 1;
}

void GuardTowerLayer::previousPage() {
    if (m_page != 0) {
        --m_page;
        showPage(m_page);
    }
}

void GuardTowerLayer::nextPage() {
    if (hasNextPage()) {
        ++m_page;
        showPage(m_page);
    }
}

void GuardTowerLayer::updatePageButtons() {
    if (m_previousPageButton != nullptr) {
        m_previousPageButton->setVisible(m_page != 0);
    }
    if (m_nextPageButton != nullptr) {
        m_nextPageButton->setVisible(hasNextPage());
    }
}

bool GuardTowerLayer::isTowerAvailable(int id) {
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
    const GameSettings& settings = gameSettings();
    if (!settings.icon_label_font.empty() && settings.icon_label_char_width > 0 &&
        settings.icon_label_char_height > 0) {
        if (ge::GELabelAtlas* label =
                ge::GELabelAtlas::create(numberText(redStoneCost).c_str(), settings.icon_label_font.c_str(),
                                         static_cast<unsigned>(settings.icon_label_char_width),
                                         static_cast<unsigned>(settings.icon_label_char_height), '.')) {
            label->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
            label->setPosition(kCostLabelPosition);
            sprite->addChild(label);
            // The number is the tower's price in red stone: the stone stands under it.
            if (ge::GESprite* stone = GK::createCoreSprite(kRedStonePicture)) {
                stone->setPosition(kCostStonePosition);
                sprite->addChild(stone);
            }
        }
    }
    sprite->setPosition(ge::GEPoint(0.0f, 0.0f));
    return sprite;
}

bool GuardTowerLayer::fillSlot(int number) {
    GK::Object* slot = getSlot(number);
    if (slot == nullptr) {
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
    slot->addChild(frame, kSlotFrameZ, kSlotFrameTag);
    return true;
}

bool GuardTowerLayer::showPage(int page) {
    m_page = page;
    const int first = page * kTowersPerPage;
    if (m_selectEffect != nullptr) {
        // Without towers nothing is selected, whatever the index says.
        m_selectEffect->setVisible(first <= m_selectedIndex && m_selectedIndex < first + kTowersPerPage &&
                                   m_selectedIndex < towerCount());
    }
    for (int number = 1; number <= kTowersPerPage; ++number) {
        GK::Object* cell = getCell(number);
        if (cell == nullptr) {
            return false;
        }
        cell->removeAllChildrenWithCleanup(true);
    }
    for (int number = 1; number <= GuardSlots::kCount; ++number) {
        if (!fillSlot(number)) {
            return false;
        }
    }
    const GameSettings& settings = gameSettings();
    const GuardSlots slots(player()->record().towerSlots);
    const int count = std::min(towerCount() - first, kTowersPerPage);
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
    return true;
}

bool GuardTowerLayer::selectTower(int index) {
    const TrapInfo* tower = towerAt(index);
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
    GK::Object* cell = getCell(m_selectedIndex % kTowersPerPage + 1);
    if (cell == nullptr) {
        return;
    }
    if (m_selectEffect != nullptr) {
        m_selectEffect->setVisible(true);
        m_selectEffect->setPosition(cell->getPosition());
    }
    m_header->removeAllChildrenWithCleanup(true);
    ge::GESprite* big = GK::createCoreSprite(tower->iconBig);
    if (big == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The big picture %s cannot be made", tower->iconBig.c_str()), kLogTag);
        return;
    }
    if (!available) {
        big->setColor(kGrey);
    }
    if (ge::GESprite* flash = GK::createCoreSprite(tower->iconBig)) {
        flash->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
        flash->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        flash->setPosition(ge::GEPoint(0.0f, 0.0f));
        big->addChild(flash);
        flash->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kFlashSeconds, 0.0f, 1.0f),
                                                              GK::Action::Remove::createWithNode(flash)));
    }
    m_header->addChild(big);
    m_descriptionLabel->setText(tower->description);
    if (m_nameLabel != nullptr) {
        m_nameLabel->setText(tower->name);
    }
    if (m_battleCostLabel != nullptr) {
        m_battleCostLabel->setText(formatText(kBattleCostText, {tower->redStoneCost}));
    }
    setCrystalsNeed(tower->cost);
    // A bought tower has no price left to show.
    const bool bought =
        PlayerInfo::isTowerSlotFilled(tower->id) && player()->record().towerState[tower->id] == kStateBought;
    CrystalPrice::setShown(m_priceLabel, m_priceIcon, !bought);
    setCrystalsTotal(player()->getCrystals());
    showAttributes(*tower);
    updateBuyButtons(*tower);
}

void GuardTowerLayer::showAttributes(const TrapInfo& tower) {
    for (GK::Object* holder : m_attributeHolders) {
        if (holder != nullptr) {
            holder->removeAllChildrenWithCleanup(true);
        }
    }
    const std::string* texts[6] = {&tower.stats.life,        &tower.stats.defense,     &tower.stats.attack,
                                   &tower.stats.attackRange, &tower.stats.attackSpeed, &tower.stats.moveSpeed};
    int shown = 0;
    for (int type = 0; type < 6 && shown < kAttributeHolders; ++type) {
        if (texts[type]->empty()) {
            continue;
        }
        GK::Object* holder = m_attributeHolders[shown++];
        AttrGroupControl* control = AttrGroupControl::create();
        if (holder != nullptr && control != nullptr) {
            control->setAttribute(GameLib::getInstance()->getAttrIconPath(type),
                                  AttrGroupControl::captionedText(type, *texts[type]));
            holder->addChild(control);
        }
    }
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

void GuardTowerLayer::setCrystalsNeed(int value) {
    CrystalPrice::show(m_priceLabel, value);
}

void GuardTowerLayer::setCrystalsTotal(int value) {
    if (m_crystalLabel != nullptr) {
        m_crystalLabel->setText(numberText(value));
    }
}

void GuardTowerLayer::refreshCrystals(float) {
    setCrystalsTotal(player()->getCrystals());
    if (const TrapInfo* tower = towerAt(m_selectedIndex)) {
        setCrystalsNeed(tower->cost);
    }
}

unsigned GuardTowerLayer::lockedHint(int id) {
    // No level unlocks a tower: the card lottery deals some, and a redeem code may grant any.
    CardRewards* cards = CardRewards::getInstance();
    return cards->initCardRewards(CardRewards::kTablePath) && cards->dealsTower(id) ? kLockedHintText
                                                                                    : kNeverUnlockedHintText;
}

void GuardTowerLayer::showDragHint(unsigned textId) {
    if (m_dragHint != nullptr) {
        m_dragHint->setText(LanguageText::getInstance()->getText(textId));
    }
}

void GuardTowerLayer::buyTower() {
    const TrapInfo* tower = towerAt(m_selectedIndex);
    // A bought tower's button says "Bought": its tap says where the tower goes.
    if (tower != nullptr && PlayerInfo::isTowerSlotFilled(tower->id) &&
        player()->record().towerState[tower->id] == kStateBought) {
        Notice::show(formatText(kBoughtText, {tower->name}));
        return;
    }
    // Only a tower for sale is charged, whatever raised the event.
    if (tower == nullptr || !PlayerInfo::isTowerSlotFilled(tower->id) ||
        player()->record().towerState[tower->id] != kStateForSale) {
        return;
    }
    {
        // Paid and owned in one write.
        PlayerInfo::Batch purchase;
        if (!player()->spendCrystals(tower->cost)) {
            if (CommonDialog* prompt = CommonDialog::create(kCrystalShopPromptPath, false, false)) {
                addChild(prompt);
            }
            return;
        }
        Rewards::grantTower(tower->id, Rewards::Source::kShop);
    }
    // The page shows the tower bought: in full colour, without the badge that offered it.
    showPage(m_page);

    if (ge::GESprite* picture = getCellPicture(m_selectedIndex % kTowersPerPage + 1)) {
        picture->setColor(kFullColour);
        GK::Object* effect = GK::createObjectFromFile(kPurchaseEffectPath, 1);
        if (effect == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("HeroPayScene load purchase effect file [%s] failed!", kPurchaseEffectPath),
                         kEffectLogTag);
        } else {
            effect->applyAction();
            const ge::GESize& size = picture->getContentSize();
            effect->setPosition(ge::GEPoint(size.width / 2, size.height / 2));
            picture->addChild(effect);
        }
    }
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEvent("PurchaseTower", GK::stringFormat("ID:%d (%s)", tower->id, tower->name.c_str()));
    }
    showTowerInfo(tower);
}

void GuardTowerEvent::registerInstance() {
    registerScreenReceiver<GuardTowerEvent>(kReceiverName);
}

bool GuardTowerEvent::onEvent(int, const GK::EventData& event) {
    GuardTowerLayer* layer = GuardTowerLayer::getLive();
    if (layer == nullptr) {
        return true;
    }
    switch (event.eventId) {
    case kEventPreviousPage:
        layer->previousPage();
        break;
    case kEventNextPage:
        layer->nextPage();
        break;
    case kEventBuy:
        layer->buyTower();
        break;
    default:
        break;
    }
    return true;
}
