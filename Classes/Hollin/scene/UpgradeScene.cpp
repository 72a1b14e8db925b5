#include "scene/UpgradeScene.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "base/GESet.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/Rewards.h"
#include "app/TextFormat.h"
#include "dialogs/CommonDialog.h"
#include "app/LanguageText.h"
#include "hud/CrystalPrice.h"
#include "hud/Notice.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"

namespace {

const char* const kLogTag = "game.upgrade";
// The news bit the screen clears: "something new among the upgrades".
constexpr unsigned kUpgradeNewsBit = 2;
constexpr int kEffectZ = 100;
constexpr int kDialogZ = 2000;
constexpr float kFlashSeconds = 0.25f;
const char* const kButtonNames[3] = {"button_upgrade", "button_already_upgrade", "button_waiting_for_upgrade"};

// The kinds on sale, in the order their items are built.
struct UpgradeKind {
    const char* prefix;
    int firstLevel;
    int lastLevel;
    int32_t PlayerRecord::*field;
    unsigned titleText; // the caption of the kind's row
};
const UpgradeKind kKinds[] = {
    {"hero", 4, 10, &PlayerRecord::heroLevelCap, 10761}, {"warrior", 2, 3, &PlayerRecord::warriorLevel, 10762},
    {"arrow", 2, 3, &PlayerRecord::arrowLevel, 10763},   {"magic", 2, 3, &PlayerRecord::magicLevel, 10764},
    {"priest", 2, 3, &PlayerRecord::priestLevel, 10765},
};

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

} // namespace

UpgradeLayer::UpgradeLayer() {
    UpgradeEvent::registerInstance();
}

UpgradeLayer::~UpgradeLayer() {
    if (forgetLive(this)) {
        UpgradeEvent::getInstance()->forgetDialog();
    }
}

void UpgradeLayer::setLive(UpgradeLayer* layer) {
    if (getLive() != layer) {
        // A dialog of the layer that goes is no longer open.
        UpgradeEvent::getInstance()->forgetDialog();
    }
    LiveLayer<UpgradeLayer>::setLive(layer);
}

GK::Object* UpgradeLayer::findNode(const std::string& name) const {
    GK::Object* node = m_root->findObjectByName(name, 1);
    if (node == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s not found!", name.c_str()), kLogTag);
    }
    return node;
}

const UpgradeItem* UpgradeLayer::findItem(const std::string& name) const {
    auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : &found->second;
}

bool UpgradeLayer::onInit() {
    m_root = GK::createObjectFromFile(kContentPath, 1);
    if (m_root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", kContentPath), kLogTag);
        return false;
    }
    addChild(m_root);
    m_root->applyAction();

    m_header = findNode("header");
    m_crystalLabel = dynamic_cast<GK::UILabelBase*>(findNode("star_count"));
    m_priceLabel = dynamic_cast<GK::UILabelBase*>(findNode("crystals_need"));
    m_descriptionLabel = dynamic_cast<GK::UILabelBase*>(findNode("description"));
    m_orderTips = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("upgrade_order_tips", 1));
    if (m_header == nullptr || m_crystalLabel == nullptr || m_priceLabel == nullptr || m_descriptionLabel == nullptr) {
        GK_LOG_ERROR("The upgrade screen's header or one of its labels is missing or not a label", kLogTag);
        return false;
    }
    setCrystalsTotal(player()->getCrystals());
    setCrystalsNeed(0);
    m_descriptionLabel->setText("");

    m_selectEffect = GK::createObjectFromFile(kSelectEffectPath, 1);
    if (m_selectEffect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The select effect %s cannot be built", kSelectEffectPath), kLogTag);
        return false;
    }
    m_selectEffect->setVisible(false);
    m_root->addChild(m_selectEffect, kEffectZ);

    if (!buildItems()) {
        return false;
    }
    m_selectedName = GK::stringFormat("warrior_level_%d", 2);
    for (auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        item.grayNode->setVisible(player()->record().*item.field < item.level);
    }
    for (int id = 0; id < 3; ++id) {
        m_buttonNodes[id] = dynamic_cast<GK::UIButton*>(findNode(kButtonNames[id]));
        if (m_buttonNodes[id] == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s is not a button", kButtonNames[id]), kLogTag);
            return false;
        }
        m_buttons.addMutexButtonByID(id, m_buttonNodes[id]);
    }
    m_buttons.select(kButtonUpgrade);
    selectUpgrade(m_items.at(m_selectedName));

    schedule(static_cast<ge::SEL_SCHEDULE>(&UpgradeLayer::refreshCrystals), gameSettings().duration_refresh_crystals);
    setTouchEnabled(true);
    player()->clearNewsFlag(kUpgradeNewsBit);
    return true;
}

bool UpgradeLayer::buildItems() {
    for (const UpgradeKind& kind : kKinds) {
        for (int level = kind.firstLevel; level <= kind.lastLevel; ++level) {
            UpgradeItem item;
            item.levelNode = findNode(GK::stringFormat("%s_level_%d", kind.prefix, level));
            item.normalNode = findNode(GK::stringFormat("%s_%d", kind.prefix, level));
            item.grayNode = findNode(GK::stringFormat("%s_%d_gray", kind.prefix, level));
            if (item.levelNode == nullptr || item.normalNode == nullptr || item.grayNode == nullptr) {
                return false;
            }
            // Every level shown must have its price and texts in the game tables.
            if (GameLib::getInstance()->findUpgrade(item.levelNode->getName()) == nullptr) {
                GK_LOG_ERROR(GK::stringFormat("No upgrade record named %s", item.levelNode->getName().c_str()),
                             kLogTag);
                return false;
            }
            item.level = level;
            item.field = kind.field;
            item.titleText = kind.titleText;
            m_items[item.levelNode->getName()] = item;
        }
    }
    return true;
}

ge::GEPoint UpgradeLayer::positionInRoot(GK::Object* node) const {
    ge::GENode* parent = node->getParent();
    if (parent == nullptr || parent == m_root) {
        return node->getPosition();
    }
    return m_root->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

void UpgradeLayer::setCrystalsTotal(int value) {
    m_crystalLabel->setText(GK::stringFormat("%d", value));
}

void UpgradeLayer::setCrystalsNeed(int value) {
    CrystalPrice::show(m_priceLabel, value);
}

void UpgradeLayer::refreshCrystals(float) {
    setCrystalsTotal(player()->getCrystals());
    // The price turns red or back as the crystals change.
    if (const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(m_selectedName)) {
        setCrystalsNeed(info->starNeed);
    }
}

void UpgradeLayer::updateUpgradeButtons(const std::string& name) {
    const UpgradeItem* item = name.empty() ? nullptr : findItem(name);
    if (item == nullptr) {
        return;
    }
    const int steps = item->level - player()->record().*item->field;
    m_buttons.select(steps > 1 ? kButtonWaiting : steps == 1 ? kButtonUpgrade : kButtonAlreadyUpgraded);
    if (m_orderTips != nullptr) {
        m_orderTips->setVisible(steps > 1);
        m_orderTips->setText(formatText(kOrderTipsText, {item->level - 1}));
    }
}

void UpgradeLayer::selectUpgrade(const UpgradeItem& item) {
    m_selectEffect->setPosition(positionInRoot(item.levelNode));
    m_selectEffect->setVisible(true);
    m_selectEffect->applyAction();

    m_selectedName = item.levelNode->getName();
    const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(m_selectedName);
    if (info == nullptr) {
        return;
    }
    m_descriptionLabel->setText(info->description);
    setCrystalsNeed(info->starNeed);
    updateUpgradeButtons(m_selectedName);

    m_header->removeAllChildrenWithCleanup(true);
    ge::GESprite* icon = GK::createCoreSprite(info->icon);
    if (icon == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The upgrade icon %s cannot be made", info->icon.c_str()), kLogTag);
        return;
    }
    icon->setPosition(ge::GEPoint(0.0f, 0.0f));
    if (ge::GESprite* flash = GK::createCoreSprite(info->icon)) {
        flash->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
        flash->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        flash->setPosition(ge::GEPoint(0.0f, 0.0f));
        icon->addChild(flash);
        flash->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kFlashSeconds, 0.0f, 1.0f),
                                                              GK::Action::Remove::createWithNode(flash)));
    }
    m_header->addChild(icon);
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
    if (item->level != owned + 1) {
        Notice::show(formatText(kLockedText, {title, item->level, item->level - 1}));
        return;
    }
    {
        // Paid and raised in one write.
        PlayerInfo::Batch purchase;
        if (!record->spendCrystals(info->starNeed)) {
            if (CommonDialog* prompt = CommonDialog::create(kCrystalShopPromptPath, false, false)) {
                addChild(prompt);
            }
            return;
        }
        record->setLevel(item->field, item->level);
    }
    item->grayNode->setVisible(false);
    if (GK::Object* effect = GK::createObjectFromFile(kUpgradeEffectPath, 1)) {
        effect->setPosition(convertToNodeSpace(m_root->convertToWorldSpace(positionInRoot(item->levelNode))));
        effect->applyAction();
        addChild(effect, kEffectZ);
    } else {
        GK_LOG_ERROR(GK::stringFormat("The upgrade effect %s cannot be built", kUpgradeEffectPath), kLogTag);
    }
    refreshCrystals(0.0f);
    updateUpgradeButtons(m_selectedName);
}

void UpgradeLayer::resetUpgrades() {
    PlayerInfo* record = player();
    // The levels lowered and their price given back in one write.
    PlayerInfo::Batch reset;
    for (auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        if (item.grayNode->isVisible()) {
            continue;
        }
        item.grayNode->setVisible(true);
        record->setLevel(item.field, kDefaultUnitLevel);
        if (const UpgradeInfo* info = GameLib::getInstance()->findUpgrade(entry.first)) {
            Rewards::grantCrystals(info->starNeed, Rewards::Source::kRefund);
        }
    }
    record->setLevel(&PlayerRecord::heroLevelCap, kDefaultHeroLevelCap);
    refreshCrystals(0.0f);
    updateUpgradeButtons(m_selectedName);
}

void UpgradeLayer::setDialogOpen(bool open) {
    m_dialogOpen = open;
    setTouchEnabled(!open);
}

void UpgradeLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    auto* touch = touches != nullptr ? static_cast<ge::GETouch*>(touches->anyObject()) : nullptr;
    if (touch == nullptr) {
        return;
    }
    const ge::GEPoint point = Game::toGLPoint(touch->getLocationInView());
    for (const auto& entry : m_items) {
        const UpgradeItem& item = entry.second;
        const ge::GEPoint centre = convertToNodeSpace(m_root->convertToWorldSpace(positionInRoot(item.levelNode)));
        const ge::GESize size = item.normalNode->getObjectSize();
        if (point.x >= centre.x - size.width / 2 && point.x <= centre.x + size.width / 2 &&
            point.y >= centre.y - size.height / 2 && point.y <= centre.y + size.height / 2) {
            selectUpgrade(item);
            return;
        }
    }
}

UpgradeEvent* UpgradeEvent::getInstance() {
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
    GK::Object::callTrigger(m_dialogId, "close_dialog");
    m_dialogId = -1;
}

bool UpgradeEvent::onEvent(int, const GK::EventData& event) {
    if (event.eventId < kEventUpgrade || event.eventId > kEventCancelReset) {
        return false;
    }
    UpgradeLayer* layer = UpgradeLayer::getLive();
    if (layer == nullptr) {
        return true;
    }
    switch (event.eventId) {
    case kEventUpgrade:
        if (!layer->isDialogOpen()) {
            layer->buyUpgrade();
        }
        break;
    case kEventOpenReset:
        if (!layer->isDialogOpen()) {
            openDialog(layer);
        }
        break;
    case kEventAcceptReset:
        if (layer->isDialogOpen()) {
            layer->resetUpgrades();
            closeDialog(layer);
        }
        break;
    default:
        if (layer->isDialogOpen()) {
            closeDialog(layer);
        }
        break;
    }
    return true;
}
