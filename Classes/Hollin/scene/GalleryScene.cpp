/*
 * Sorts the library's gallery entries into two books and shows the chosen one page by page. The
 * choice is kept outside the layer, so it is set before the scene is built and outlives it. onInit
 * gathers the named parts of the description, then showPage fills the small pictures and
 * showItemInfo the details. After that a touch moves the selection and refreshes only the details,
 * while the page events redraw only the pictures. The selection is an index into the whole book,
 * not a place on the page.
 */
#include "scene/GalleryScene.h"

#include "Log.h"
#include "Object.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GESprite.h"
#include "scene/ScreenReceiver.h"

#include <string>

namespace {

const char* const kLogTag = "game.scene";
constexpr int kEffectZ = 100;
const ge::geColor3B kWhite{255, 255, 255};

// One value for the whole process; it starts at 0, which chosenList answers with no book, so a
// gallery opened before setChosenKind is empty.
int& chosenKind() {
    static int s_kind = 0;
    return s_kind;
}

} // namespace

GalleryLayer::GalleryLayer() : PagedShopLayer(kContentPath, "GalleryScene", kLogTag, kEntriesPerPage) {
    GalleryEvent::registerInstance();
}

GalleryLayer::~GalleryLayer() {
    // The page events act on the live layer, so a destroyed gallery must not stay recorded as it.
    forgetLive(this);
}

void GalleryLayer::setChosenKind(int kind) {
    chosenKind() = kind;
}

int GalleryLayer::getChosenKind() {
    return chosenKind();
}

bool GalleryLayer::isUnlocked(const GalleryInfo& entry, int gate, int subGate) {
    // With the frontier at gate 2, sub gate 3, lock gates 1 and 2 are open whatever their sub
    // gate; at lock gate 3, sub gate 3 is open and sub gate 4 is still locked.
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
    // Points into the layer's own vector, which only onInit fills, so the pointer holds no longer
    // than the layer.
    return &(*list)[static_cast<size_t>(index)];
}

GK::Object* GalleryLayer::getHolder(int index) const {
    return index >= 0 && index < kEntriesPerPage ? m_holders[index] : nullptr;
}

GK::Object* GalleryLayer::getAttributeHolder(int index) const {
    return index >= 0 && index < kAttributeHolders ? m_attributeHolders[index] : nullptr;
}

bool GalleryLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();

    for (const GalleryInfo& entry : GameLib::getInstance()->getGalleries()) {
        if (entry.galleryType == 1) {
            m_kindOne.push_back(entry);
        } else if (entry.galleryType == 2) {
            m_kindTwo.push_back(entry);
        }
    }

    GK::Object* desc = findPart("desc");
    m_descriptionLabel = dynamic_cast<GK::UILabelTTF*>(desc);
    if (desc != nullptr && m_descriptionLabel == nullptr) {
        GK_LOG_ERROR("desc is not a TTF label", kLogTag);
    }
    // showPage, showItemInfo and the touch code use these parts without null checks, so one
    // missing part must fail the whole screen. The loops still run to their end after a miss.
    bool complete = m_descriptionLabel != nullptr;
    for (int i = 0; i < kEntriesPerPage; ++i) {
        m_holders[i] = findPart(GK::stringFormat("pic_%d", i));
        complete = complete && m_holders[i] != nullptr;
    }
    m_head = findPart("head");
    complete = complete && m_head != nullptr;
    for (int i = 0; i < kAttributeHolders; ++i) {
        m_attributeHolders[i] = findPart(GK::stringFormat("attr_%d", i));
        complete = complete && m_attributeHolders[i] != nullptr;
    }
    if (!complete || !buildSelectEffect(kSelectEffectPath, kEffectZ)) {
        return false;
    }
    // Must come before showPage, which ends by updating these buttons.
    findPageButtons(false);

    showPage();
    moveSelectEffectTo(m_holders[0]);
    showItemInfo();
    setTouchEnabled(true);
    return true;
}

void GalleryLayer::showPage() {
    for (GK::Object* holder : m_holders) {
        // Old pictures go from all nine holders first, since a short last page fills only some of
        // them.
        holder->removeAllChildrenWithCleanup(true);
    }
    const int first = getPage() * kEntriesPerPage;
    for (int i = 0; i < kEntriesPerPage; ++i) {
        const GalleryInfo* entry = getItem(first + i);
        if (entry == nullptr) {
            // With 20 entries, page 2 starts at 18: entries 18 and 19 fill holders 0 and 1, and
            // index 20 ends the loop.
            break;
        }
        const std::string picture = isItemUnlocked(*entry) ? entry->icon : std::string(kLockSmallPicture);
        ge::GESprite* sprite = GK::createCoreSprite(picture);
        if (sprite == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("The gallery picture %s cannot be made", picture.c_str()), kLogTag);
            // The holder stays without a tagged picture, so touches pass over it, and the later
            // entries keep their own holders.
            continue;
        }
        sprite->setPosition(ge::GEPoint(0.0f, 0.0f));
        m_holders[i]->addChild(sprite, 0, kPictureTag);
    }
    getSelectEffect()->setVisible(isOnPage(m_selectedIndex));
    // A book of one page shows no page buttons.
    updatePageButtons();
}

void GalleryLayer::showItemInfo() {
    m_head->removeAllChildrenWithCleanup(true);
    const GalleryInfo* entry = getItem(m_selectedIndex);
    if (entry == nullptr) {
        return;
    }
    const bool unlocked = isItemUnlocked(*entry);
    m_descriptionLabel->setText(unlocked ? entry->description : "");
    m_descriptionLabel->setColor(kWhite);
    showAttributes(m_attributeHolders, kAttributeHolders, unlocked ? entry->stats : StatTexts{});
    showBigPicture(m_head, unlocked ? entry->iconBig : std::string(kLockPicture));
}

void GalleryLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (!touchPoint(touches, &point)) {
        return;
    }
    const int first = getPage() * kEntriesPerPage;
    for (int i = 0; i < kEntriesPerPage && first + i < getItemCount(); ++i) {
        ge::GENode* picture = m_holders[i]->getChildByTag(kPictureTag);
        if (picture == nullptr) {
            // Only a picture that was really made can be selected; a locked entry's lock picture
            // counts as one.
            continue;
        }
        if (isInBox(point, convertPositionOf(m_holders[i]), picture->getContentSize())) {
            // On page 1 the third holder gives 9 + 2 = 11.
            m_selectedIndex = first + i;
            moveSelectEffectTo(m_holders[i]);
            showItemInfo();
            return;
        }
    }
}

// Ties each event number to the layer method it calls; a further button event needs its number in
// the enum and its pair here.
GalleryEvent::GalleryEvent()
    : PagedShopEvent({{kEventPreviousPage, &GalleryLayer::previousPage}, {kEventNextPage, &GalleryLayer::nextPage}},
                     false) {}

void GalleryEvent::registerInstance() {
    registerScreenReceiver<GalleryEvent>(kReceiverName);
}
