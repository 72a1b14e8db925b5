#include "scene/GalleryScene.h"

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
#include "base/GESet.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/AttrGroupControl.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "scene/ScreenReceiver.h"

#include <string>

namespace {

const char* const kLogTag = "game.gallery";
constexpr int kEffectZ = 100;
constexpr float kFlashSeconds = 0.25f;
const ge::geColor3B kWhite{255, 255, 255};

int& chosenKind() {
    static int s_kind = 0;
    return s_kind;
}

} // namespace

GalleryLayer::GalleryLayer() {
    GalleryEvent::registerInstance();
}

GalleryLayer::~GalleryLayer() {
    forgetLive(this);
}

void GalleryLayer::setChosenKind(int kind) {
    chosenKind() = kind;
}

int GalleryLayer::getChosenKind() {
    return chosenKind();
}

bool GalleryLayer::isUnlocked(const GalleryInfo& entry, int gate, int subGate) {
    return entry.lockGate < gate + 1 || (entry.lockGate == gate + 1 && entry.lockSubGate < subGate + 1);
}

bool GalleryLayer::isItemUnlocked(const GalleryInfo& entry) const {
    const PlayerInfo* player = PlayerInfo::getInstance();
    return isUnlocked(entry, player->record().progressGate, player->record().progressSubGate);
}

const std::vector<GalleryInfo>* GalleryLayer::chosenList() const {
    switch (chosenKind()) {
    case 1:
        return &m_kindOne;
    case 2:
        return &m_kindTwo;
    default:
        return nullptr;
    }
}

int GalleryLayer::getItemCount() const {
    const std::vector<GalleryInfo>* list = chosenList();
    return list != nullptr ? static_cast<int>(list->size()) : 0;
}

const GalleryInfo* GalleryLayer::getItem(int index) const {
    const std::vector<GalleryInfo>* list = chosenList();
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size())) {
        return nullptr;
    }
    return &(*list)[static_cast<size_t>(index)];
}

GK::Object* GalleryLayer::getHolder(int index) const {
    return index >= 0 && index < kEntriesPerPage ? m_holders[index] : nullptr;
}

GK::Object* GalleryLayer::getAttributeHolder(int index) const {
    return index >= 0 && index < kAttributeHolders ? m_attributeHolders[index] : nullptr;
}

bool GalleryLayer::onInit() {
    m_root = GK::createObjectFromFile(kContentPath, 1);
    if (m_root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", kContentPath), kLogTag);
        return false;
    }
    addChild(m_root);
    m_root->applyAction();

    for (const GalleryInfo& entry : GameLib::getInstance()->getGalleries()) {
        if (entry.galleryType == 1) {
            m_kindOne.push_back(entry);
        } else if (entry.galleryType == 2) {
            m_kindTwo.push_back(entry);
        }
    }

    const auto find = [this](const std::string& name) {
        GK::Object* node = m_root->findObjectByName(name, 1);
        if (node == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", name.c_str()), kLogTag);
        }
        return node;
    };
    GK::Object* desc = find("desc");
    m_descriptionLabel = dynamic_cast<GK::UILabelTTF*>(desc);
    if (desc != nullptr && m_descriptionLabel == nullptr) {
        GK_LOG_ERROR("desc is not a TTF label", kLogTag);
    }
    bool complete = m_descriptionLabel != nullptr;
    for (int i = 0; i < kEntriesPerPage; ++i) {
        m_holders[i] = find(GK::stringFormat("pic_%d", i));
        complete = complete && m_holders[i] != nullptr;
    }
    m_head = find("head");
    complete = complete && m_head != nullptr;
    for (int i = 0; i < kAttributeHolders; ++i) {
        m_attributeHolders[i] = find(GK::stringFormat("attr_%d", i));
        complete = complete && m_attributeHolders[i] != nullptr;
    }
    if (!complete) {
        return false;
    }

    m_selectEffect = GK::createObjectFromFile(kSelectEffectPath, 1);
    if (m_selectEffect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The select effect %s cannot be built", kSelectEffectPath), kLogTag);
        return false;
    }
    m_selectEffect->setVisible(false);
    m_root->addChild(m_selectEffect, kEffectZ);

    showPage();
    moveSelectEffectTo(m_holders[0]);
    showItemInfo();
    setTouchEnabled(true);
    return true;
}

ge::GEPoint GalleryLayer::positionInLayer(ge::GENode* node) {
    ge::GENode* parent = node->getParent();
    return parent != nullptr ? convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()))
                             : node->getPosition();
}

void GalleryLayer::moveSelectEffectTo(GK::Object* holder) {
    m_selectEffect->setPosition(m_root->convertToNodeSpace(convertToWorldSpace(positionInLayer(holder))));
    m_selectEffect->setVisible(true);
    m_selectEffect->applyAction();
}

void GalleryLayer::showPage() {
    for (GK::Object* holder : m_holders) {
        holder->removeAllChildrenWithCleanup(true);
    }
    const int first = m_page * kEntriesPerPage;
    for (int i = 0; i < kEntriesPerPage; ++i) {
        const GalleryInfo* entry = getItem(first + i);
        if (entry == nullptr) {
            break;
        }
        const std::string picture = isItemUnlocked(*entry) ? entry->icon : std::string(kLockSmallPicture);
        ge::GESprite* sprite = GK::createCoreSprite(picture);
        if (sprite == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("The gallery picture %s cannot be made", picture.c_str()), kLogTag);
            continue;
        }
        sprite->setPosition(ge::GEPoint(0.0f, 0.0f));
        m_holders[i]->addChild(sprite, 0, kPictureTag);
    }
    m_selectEffect->setVisible(m_selectedIndex >= first && m_selectedIndex <= first + kEntriesPerPage - 1);
    // A book of one page shows no page buttons: an arrow that turns nowhere must not look like one.
    const struct {
        const char* name;
        bool shown;
    } arrows[] = {{"pre_page", m_page > 0}, {"next_page", hasNextPage()}};
    for (const auto& arrow : arrows) {
        if (auto* button = dynamic_cast<GK::UIButton*>(m_root->findObjectByName(arrow.name, 1))) {
            button->setVisible(arrow.shown);
        }
    }
}

bool GalleryLayer::hasNextPage() const {
    return m_page * kEntriesPerPage + kEntriesPerPage - 1 < getItemCount() - 1;
}

void GalleryLayer::nextPage() {
    if (hasNextPage()) {
        ++m_page;
        showPage();
    }
}

void GalleryLayer::previousPage() {
    if (m_page != 0) {
        --m_page;
        showPage();
    }
}

void GalleryLayer::showItemInfo() {
    m_head->removeAllChildrenWithCleanup(true);
    const GalleryInfo* entry = getItem(m_selectedIndex);
    if (entry == nullptr) {
        return;
    }
    const bool unlocked = isItemUnlocked(*entry);
    const std::string picture = unlocked ? entry->iconBig : std::string(kLockPicture);
    if (unlocked) {
        m_descriptionLabel->setText(entry->description);
        m_descriptionLabel->setColor(kWhite);
        showAttributes(*entry);
    } else {
        m_descriptionLabel->setText("");
        m_descriptionLabel->setColor(kWhite);
        for (GK::Object* holder : m_attributeHolders) {
            holder->removeAllChildrenWithCleanup(true);
        }
    }
    ge::GESprite* big = GK::createCoreSprite(picture);
    ge::GESprite* flash = GK::createCoreSprite(picture);
    if (big == nullptr || flash == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The gallery picture %s cannot be made", picture.c_str()), kLogTag);
        return;
    }
    flash->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
    m_head->addChild(big);
    m_head->addChild(flash);
    flash->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kFlashSeconds, 0.0f, 1.0f),
                                                          GK::Action::Remove::createWithNode(flash)));
}

void GalleryLayer::showAttributes(const GalleryInfo& entry) {
    for (GK::Object* holder : m_attributeHolders) {
        holder->removeAllChildrenWithCleanup(true);
    }
    const std::string* texts[6] = {&entry.stats.life,        &entry.stats.defense,     &entry.stats.attack,
                                   &entry.stats.attackRange, &entry.stats.attackSpeed, &entry.stats.moveSpeed};
    int shown = 0;
    for (int type = 0; type < 6 && shown < kAttributeHolders; ++type) {
        if (texts[type]->empty()) {
            continue;
        }
        AttrGroupControl* control = AttrGroupControl::create();
        if (control == nullptr) {
            continue;
        }
        control->setAttribute(GameLib::getInstance()->getAttrIconPath(type),
                              AttrGroupControl::captionedText(type, *texts[type]));
        m_attributeHolders[shown++]->addChild(control);
    }
}

void GalleryLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    auto* touch = touches != nullptr ? static_cast<ge::GETouch*>(touches->anyObject()) : nullptr;
    if (touch == nullptr) {
        return;
    }
    const ge::GEPoint point = Game::toGLPoint(touch->getLocationInView());
    const int first = m_page * kEntriesPerPage;
    for (int i = 0; i < kEntriesPerPage && first + i < getItemCount(); ++i) {
        ge::GENode* picture = m_holders[i]->getChildByTag(kPictureTag);
        if (picture == nullptr) {
            continue;
        }
        const ge::GEPoint centre = positionInLayer(m_holders[i]);
        const ge::GESize& size = picture->getContentSize();
        if (point.x >= centre.x - size.width / 2 && point.x <= centre.x + size.width / 2 &&
            point.y >= centre.y - size.height / 2 && point.y <= centre.y + size.height / 2) {
            m_selectedIndex = first + i;
            moveSelectEffectTo(m_holders[i]);
            showItemInfo();
            return;
        }
    }
}

void GalleryEvent::registerInstance() {
    registerScreenReceiver<GalleryEvent>(kReceiverName);
}

bool GalleryEvent::onEvent(int, const GK::EventData& event) {
    if (event.eventId != kEventPreviousPage && event.eventId != kEventNextPage) {
        return false;
    }
    if (GalleryLayer* layer = GalleryLayer::getLive()) {
        if (event.eventId == kEventPreviousPage) {
            layer->previousPage();
        } else {
            layer->nextPage();
        }
    }
    return true;
}
