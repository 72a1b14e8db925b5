#pragma once
// The tower shop (game state 10): every guard tower of the game tables, ten to a page, with the
// selected tower's big picture, description, attributes and price; towers are bought with crystals,
// and bought towers are dragged into the five guard slots that decide the towers a battle offers.
// GuardTowerScene builds the engine scene around a GuardTowerLayer, which the engine scene's tree
// owns; GuardTowerEvent is the receiver "guard_tower_event" of the screen's buttons, one for the
// process, acting on the live layer. The page and purchase live in GuardTowerScene.cpp, the dragging
// of towers into and out of the slots in GuardTowerDrag.cpp.

#include "hud/MutexButton.h"
#include "scene/LiveLayer.h"
#include "scene/PagedShopLayer.h"

#include <string>

struct TrapInfo;

class GuardTowerLayer : public PagedShopLayer, public LiveLayer<GuardTowerLayer> {
public:
    static constexpr int kTowersPerPage = 10;
    static constexpr int kAttributeHolders = 4;
    // Tags and z orders of what the shop puts on cells and slots: a cell's tower picture; a slot's
    // frame and tower picture; the drag icon on the layer.
    static constexpr int kCellPictureTag = 1;
    static constexpr int kSlotFrameTag = 1;
    static constexpr int kSlotPictureTag = 2;
    static constexpr int kDragIconTag = 100;
    // Tower state bytes of the save record.
    static constexpr unsigned char kStateLocked = 0xFF;
    static constexpr unsigned char kStateForSale = 0;
    static constexpr unsigned char kStateBought = 1;
    // A slot tower released farther than this from its slot (and on no slot) leaves the slot.
    static constexpr float kDragOutDistance = 64.0f;

    // The texts of the hint under the slots: where a dragged tower goes, or why a touched tower
    // cannot be dragged (locked: the card lottery deals it, or nothing in the game unlocks it but a
    // redeem code; not bought yet; already in a slot); the line of a tower's battle price.
    static constexpr unsigned kDragHintText = 10732;
    static constexpr unsigned kLockedHintText = 21606;
    static constexpr unsigned kNeverUnlockedHintText = 22003;
    static constexpr unsigned kBuyFirstHintText = 21605;
    static constexpr unsigned kInSlotHintText = 21607;
    static constexpr unsigned kBattleCostText = 21604;

    static constexpr const char* kContentPath = "logo/guard_tower.gk";
    static constexpr const char* kPurchaseEffectPath = "picture/guard_tower_pruchase_effect.gk";

    GuardTowerLayer();
    ~GuardTowerLayer() override;

    // Rebuilds the ten cells and the five slots for the current page; a cell or slot missing from the
    // description stops it there (those before it are rebuilt).
    void showPage() override;
    int getItemCount() const override;
    // Selects list index `index` and shows its details; false outside the list.
    bool selectTower(int index);
    // Selects the first tower of the list with `id`; nothing when none has it.
    void selectTowerById(int id);
    // Buys the selected tower when it is for sale: with too few crystals the crystal-shop prompt opens
    // and nothing changes; otherwise the price is paid, the tower bought, counted and saved. For a
    // tower bought already a notice says it is the player's, to drag into a guard slot (or that it
    // stands in one already), for a locked one how it is won; after a purchase the hint under the
    // slots says where the tower goes.
    void buyTower();
    // "%s is yours: drag it into a guard slot to take it into battle." (the tower's name).
    static constexpr unsigned kBoughtText = 21950;
    // The id is a tower id 1..126 whose state is for sale or bought.
    static bool isTowerAvailable(int id);
    // A tower's small picture: `iconName` with its red-stone cost drawn on it; null when the picture
    // cannot be made.
    static ge::GESprite* createTowerIcon(const std::string& iconName, int redStoneCost);

    // Drag handling on the cells and slots (GuardTowerDrag.cpp); `p` in the layer's space.
    void beginDrag(const ge::GEPoint& p);
    bool beginDragFromList(const ge::GEPoint& p);
    bool beginDragFromSlot(const ge::GEPoint& p);
    void dropFromList(const ge::GEPoint& p);
    void dropFromSlot(const ge::GEPoint& p);
    // A drag whose touch was cancelled: the icon flies back to where the drag began, nothing changes.
    void cancelDrag();
    // Called when the drag icon has landed: the icon goes and the drag state is idle again.
    void onDragFinished();
    bool isDragging() const { return m_dragSource != -1 || m_dragIcon != nullptr; }
    // The drag icon is flying to its end place: touches change nothing until it lands.
    bool isFlying() const { return m_flying; }

    int getSelectedIndex() const { return m_selectedIndex; }
    int getDragSource() const { return m_dragSource; }
    int getDraggedTrapId() const { return m_draggedTrapId; }
    bool isDragFromSlot() const { return m_dragFromSlot; }
    ge::GESprite* getDragIcon() const { return m_dragIcon; }
    GK::Object* getHeader() const { return m_header; }
    GK::Object* getAttributeHolder(int number) const;
    // Cell 1..10 and slot 1..5 of the description; null outside or when missing.
    GK::Object* getCell(int number) const;
    GK::Object* getSlot(int number) const;
    // The tower picture in cell 1..10 or slot 1..5; null when there is none.
    ge::GESprite* getCellPicture(int number) const;
    ge::GESprite* getSlotPicture(int number) const;

protected:
    bool onInit() override;
    void onTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;
    void onTouchesMoved(ge::GESet* touches, ge::GEEvent* event) override;
    void onTouchesEnded(ge::GESet* touches, ge::GEEvent* event) override;
    void onTouchesCancelled(ge::GESet* touches, ge::GEEvent* event) override;
    void refreshPrice() override;

private:
    const TrapInfo* towerAt(int index) const;
    void showTowerInfo(const TrapInfo* tower);
    void updateBuyButtons(const TrapInfo& tower);
    // The text of the hint under the slots (shown and hidden by the description's drag triggers).
    void showDragHint(unsigned textId);
    void showDragHint(const std::string& text);
    // The hint of a locked tower: what unlocks it.
    static unsigned lockedHint(int id);
    // What a tower's state asks of the player: how a locked tower is won, that one for sale is bought
    // first, that one in a guard slot is dragged from there, or that a bought one is dragged into a slot.
    static std::string stateHint(const TrapInfo& tower);
    bool fillSlot(int number);
    // Drag helpers (GuardTowerDrag.cpp).
    bool hits(GK::Object* node, ge::GENode* picture, const ge::GEPoint& p, ge::GEPoint* r);
    // The guard slot (0-based) whose frame is under `p` and that is not locked; -1 for none.
    int unlockedSlotAt(const ge::GEPoint& p);
    void startDrag(int source, bool fromSlot, int id, GK::Object* node, ge::GESprite* picture, const ge::GEPoint& r);
    void flyIcon(const ge::GEPoint& to, float seconds);
    void runTrigger(const char* name);

    GK::Object* m_header = nullptr;
    MutexButton m_buyButtons;
    GK::UILabelBase* m_descriptionLabel = nullptr;
    // Optional parts of the description: the selected tower's name and battle price, the drag hint.
    GK::UILabelBase* m_nameLabel = nullptr;
    GK::UILabelBase* m_battleCostLabel = nullptr;
    GK::UILabelBase* m_dragHint = nullptr;
    GK::Object* m_attributeHolders[kAttributeHolders] = {};
    ge::GESprite* m_dragIcon = nullptr; // a child of the layer while a drag runs
    bool m_dragFromSlot = false;
    bool m_flying = false;
    int m_dragSource = -1;
    int m_draggedTrapId = -1;
    int m_selectedIndex = 0;
    ge::GEPoint m_dragOffset;
};

class GuardTowerScene : public ScreenScene<GuardTowerLayer> {
public:
    GuardTowerScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
};

class GuardTowerEvent : public PagedShopEvent<GuardTowerLayer> {
public:
    static constexpr const char* kReceiverName = "guard_tower_event";
    enum : int {
        kEventPreviousPage = 1,
        kEventNextPage = 2,
        kEventBuy = 3,
    };

    // Every id is handled (true); ids 1..3 act on the live shop, when there is one.
    GuardTowerEvent();
    // Registers the one receiver the first time; later calls do nothing.
    static void registerInstance();
};
