#pragma once
// The gallery (game state 8): the picture book of the game's units of the chosen book (kind 1 or 2),
// nine small pictures to a page and the selected entry's big picture, description and first four
// attributes; entries past the player's campaign frontier show a lock. GalleryScene builds the engine
// scene around a GalleryLayer, which the engine scene's tree owns; GalleryEvent is the receiver
// "gallery_event" of the page buttons, one for the process, acting on the live layer.

#include "data/GameInfo.h"
#include "scene/LiveLayer.h"
#include "scene/PagedShopLayer.h"

#include <vector>

namespace GK {
class UILabelTTF;
} // namespace GK

class GalleryLayer : public PagedShopLayer, public LiveLayer<GalleryLayer> {
public:
    static constexpr const char* kContentPath = "logo/gallery.gk";
    static constexpr const char* kSelectEffectPath = "picture/gallery_selected_effect.gk";
    static constexpr const char* kLockSmallPicture = "picture/gallrypic_1.plist|gallery_lock_small.png";
    static constexpr const char* kLockPicture = "picture/gallrypic_1.plist|gallery_lock.png";
    static constexpr int kEntriesPerPage = 9;
    static constexpr int kAttributeHolders = 4;
    // The tag of the picture in a holder.
    static constexpr int kPictureTag = 0;

    GalleryLayer();
    ~GalleryLayer() override;

    // The book the next gallery shows (1 or 2; any other value shows an empty book).
    static void setChosenKind(int kind);
    static int getChosenKind();

    // Whether an entry is open at the campaign frontier gate `gate`, sub gate `subGate`: its lock point
    // lies at or before the next gate's sub gate after the frontier.
    static bool isUnlocked(const GalleryInfo& entry, int gate, int subGate);

    int getItemCount() const override;
    // The entry at list position `index` of the chosen book; null outside it.
    const GalleryInfo* getItem(int index) const;
    // Whether the entry is open for the player's record.
    bool isItemUnlocked(const GalleryInfo& entry) const;

    // The current page's pictures; the page buttons show only where there is a page to turn to.
    void showPage() override;
    // The selected entry's big picture, description and first four attributes (a lock and nothing else
    // when it is locked); an empty head when there is no entry at the selection.
    void showItemInfo();

    int getSelectedIndex() const { return m_selectedIndex; }
    GK::Object* getHead() const { return m_head; }
    GK::Object* getHolder(int index) const;
    GK::Object* getAttributeHolder(int index) const;
    GK::UILabelTTF* getDescriptionLabel() const { return m_descriptionLabel; }

protected:
    bool onInit() override;
    void onTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;

private:
    const std::vector<GalleryInfo>* chosenList() const;

    GK::Object* m_holders[kEntriesPerPage] = {};
    GK::Object* m_head = nullptr;
    int m_selectedIndex = 0;
    GK::UILabelTTF* m_descriptionLabel = nullptr;
    GK::Object* m_attributeHolders[kAttributeHolders] = {};
    std::vector<GalleryInfo> m_kindOne;
    std::vector<GalleryInfo> m_kindTwo;
};

class GalleryScene : public ScreenScene<GalleryLayer> {
public:
    GalleryScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
};

class GalleryEvent : public PagedShopEvent<GalleryLayer> {
public:
    static constexpr const char* kReceiverName = "gallery_event";
    enum : int { kEventPreviousPage = 1, kEventNextPage = 2 };

    // 1 and 2 turn the live gallery's page (true, whether or not a gallery shows); others: false.
    GalleryEvent();
    // Registers the one receiver the first time; later calls do nothing.
    static void registerInstance();
};
