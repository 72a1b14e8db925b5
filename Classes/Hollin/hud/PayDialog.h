#pragma once
// PayDialog: the crystal store's panel, built from a dialog description. It lists the packs of the store
// table with their crystals and prices, shows the player's crystals, buys a pack through the purchase
// service when its button raises "store_event" N or 1000 + N, and grants the crystals when the service
// reports success. It stands embedded in the store screen, over any scene (system event 17) and on the
// battle's HUD; create() returns it autoreleased and its parent owns it. The process keeps the pack
// table (read once), the count of open panels and the current one (the last made), which the close
// event 9999 takes away. Event 9998 (the waiting notice's cancel) stops waiting for the purchase. A purchase that ends
// after every panel went is still credited and saved.

#include "PurchaseService.h"
#include "app/Broadcast.h"
#include "hud/StoreItem.h"
#include "nodes/GENode.h"

#include <string>
#include <vector>

namespace GK {
class Object;
class UILabelBase;
} // namespace GK

class PayDialog : public ge::GENode, public IPurchaseDelegate {
public:
    static constexpr const char* kReceiverName = "store_event";
    // The panel's description wherever it stands.
    static constexpr const char* kDescriptionFile = "logo/pay_dlg_gamecenter.TMD";
    static constexpr const char* kStoreTable = "cfg/store_appstore.cfg";
    static constexpr int kCloseEvent = 9999;
    // Raised by the waiting notice's cancel button: the player stops waiting for the purchase.
    static constexpr int kCancelPurchaseEvent = 9998;
    // The waiting dialog's tag among the panel's children while a purchase is under way (with its
    // cancel button).
    static constexpr int kWaitingTag = 10;
    // Texts: the crystals bought ("%d"), the first-purchase bonus ("%d" in all), no network, a purchase
    // that gave nothing.
    static constexpr unsigned kBoughtText = 10331;
    static constexpr unsigned kBonusText = 10332;
    static constexpr unsigned kNoNetworkText = 10336;
    static constexpr unsigned kNotBoughtText = 10337;
    // A restored purchase is no failure: it says so, and that a crystal pack brings nothing back.
    static constexpr unsigned kRestoredText = 21777;
    // A pack's price as the language writes an amount of dollars ("$%s" of the price as the store
    // table has it).
    static constexpr unsigned kPriceText = 22121;
    // The achievement counter of the crystals bought (the bonus not counted).
    static constexpr int kCrystalsCounter = 9;

    // A new panel from the dialog description, autoreleased; null when the description does not load,
    // lacks its "crystals_cnt" label or the store table cannot be read. Each panel made counts as open.
    static PayDialog* create(const std::string& file);
    // Closes one open panel: the count falls by one (not below 0); at 0 the current panel leaves its
    // parent. Each panel's share of the count falls once, whether through here or when it goes.
    static void releaseInstance();
    static int getLiveCount();
    // Told when releaseInstance has closed the last open panel.
    static Broadcast<>& lastClosed();
    // Told when a purchase has credited its crystals to the record and saved it.
    static Broadcast<>& crystalsCredited();
    // Told when a panel's close button (kCloseEvent) is tapped, before the panel closes.
    static Broadcast<>& closing();
    // The last panel made that is still alive, or null.
    static PayDialog* getCurrent();

    // The pack table as read; empty before the first panel read it.
    static const std::vector<StoreItem>& getStoreItems();
    // Forgets the pack table and the first-purchase bonus (Rewards::resetFirstPurchaseBonus): the
    // process's start state.
    static void resetStore();

    // Buys pack `index` (from 1) when the network is reachable, else shows the no-network notice on
    // the current panel. Nothing for an index beyond the table.
    static void buyPack(int index);

    // Its share of the open count falls when it still holds one; it stops being the current panel and
    // the purchase service's delegate.
    ~PayDialog() override;
    // The description object, a child of the panel.
    GK::Object* getDialog() const { return m_dialog; }
    // An information box with the no-network text, a child of the panel.
    void showNetworkError();

    void onPurchaseBegin() override;
    void onPurchaseEnd() override;
    void onPurchaseSucceeded(const char* productId) override;
    void onPurchaseRestored(const char* productId) override;
    void onPurchaseFailed(const char* message) override;

private:
    PayDialog();
    // Description, packs, crystals, delegate, bonus flag; false when a required part is missing.
    bool initWithFile(const std::string& file);
    // Fills each pack's crystals and price labels and hides its "yd" sprite, until a pack lacks one.
    void showItems();
    void showCrystals();
    // A message box with `text` as a child of the panel.
    void showResult(const std::string& text, float touchLock, int effect);

    GK::Object* m_dialog = nullptr;
    GK::UILabelBase* m_crystalsLabel = nullptr; // in the description
};
