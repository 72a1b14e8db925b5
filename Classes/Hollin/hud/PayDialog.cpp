/*
 * Carries a crystal purchase from the button to the grant. Button events reach StoreEvent, which
 * hands a pack number to buyPack; the purchase service reports back to its delegate, a panel, or
 * to the fallback when no panel listens. Both credit through creditPurchase, so the grant needs no
 * panel and a panel only adds the display. The pack table, the list of counted panels and the
 * current panel are shared static state. A panel has to be made first, since that reads the table
 * and registers the receiver.
 */
#include "hud/PayDialog.h"

#include "EventReceiver.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "SystemInfo.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "data/Achievement.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/PurchaseWaitingDlg.h"
#include "online/DataInterface.h"

#include <algorithm>

namespace {

constexpr int kLastBuyEvent = 2000;
constexpr int kSecondBuyEvents = 1000;

// Pack numbers count from 1, so pack N is element N - 1. The order of the table therefore decides
// which pack a button buys.
std::vector<StoreItem> s_items;
// Open panels that still hold their share of the count (the count is their number), oldest first.
std::vector<PayDialog*> s_counted;
// A plain pointer that owns nothing: initWithFile sets it as its last step, so a panel that failed
// to build does not become current, and the destructor clears it.
PayDialog* s_current = nullptr;

// What one successful purchase gave.
struct Credit {
    int crystals = 0; // the pack's crystals
    int total = 0;    // with the first-purchase bonus
    bool bonus = false;
};

// Grants a purchased pack to the current slot in one write: the analytics event, the crystals (with the
// slot's first-purchase bonus when the redeem reward switched it on), the battle's counter and the
// achievement counter. False for a product no pack sells. Shared by the panels and by the purchase
// that ends after every panel went.
bool creditPurchase(const char* productId, Credit& credit) {
    // A std::string must not be built from a null pointer, so a null id becomes an empty one
    // before the search.
    const std::string id = productId != nullptr ? productId : "";
    auto pack =
        std::find_if(s_items.begin(), s_items.end(), [&id](const StoreItem& item) { return item.productId == id; });
    if (pack == s_items.end()) {
        GK_LOG_WARNING("A purchase of an unknown product is ignored: " + id, "store.gk");
        return false;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    credit.crystals = GK::toInt(pack->crystals);
    // A negative amount would take crystals away from the player; it is set to 0 and the rest of
    // the purchase goes on.
    if (credit.crystals < 0) {
        GK_LOG_ERROR("A pack with fewer than 0 crystals grants nothing: " + pack->productId, "store.gk");
        credit.crystals = 0;
    }
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        // Stored progress counts from 0 and is reported from 1: gate 2 with sub-gate 4 becomes
        // "3_5".
        const std::string progress =
            GK::stringFormat("%d_%d", player->record().progressGate + 1, player->record().progressSubGate + 1);
        analytics->logEventWithAttributes("Purchase", "Purchase",
                                          {{"AppStore", pack->name + "_" + pack->price},
                                           {"MaxFinishedGate_appstore", progress},
                                           {"MaxFinishedGate", progress},
                                           {"player_crystals_level_appstore", player->crystalRangeText()}});
    }
    // The batch has to stay in scope until the function returns, so that the grant and the
    // achievement counter fall into the same write.
    PlayerInfo::Batch purchase;
    // The call also sets credit.bonus, which onPurchaseSucceeded reads later to choose its text.
    credit.total = Rewards::grantPack(credit.crystals, credit.bonus);
    PayDialog::crystalsCredited().publish();
    if (credit.crystals > 0) {
        Achievement::addCounter(PayDialog::kCrystalsCounter, credit.crystals, kCounterKeepNegative);
        Achievement::checkAndNotify();
    }
    return true;
}

// Hears of the purchases that end while no panel listens: the crystals are granted all the same.
class UnattendedPurchase : public IPurchaseDelegate {
public:
    void onPurchaseBegin() override {}
    void onPurchaseEnd() override {}
    void onPurchaseSucceeded(const char* productId) override {
        Credit credit;
        creditPurchase(productId, credit);
    }
    void onPurchaseRestored(const char*) override {}
    void onPurchaseFailed(const char*) override {}
};

// The receiver of the panels' buttons ("store_event"), made with the first panel and kept for the rest
// of the process.
class StoreEvent : public GK::IEventReceiver {
public:
    bool onEvent(int, const GK::EventData& event) override {
        const int id = event.eventId;
        if (id >= 1 && id <= kLastBuyEvent) {
            // Ids above 1000 name the same packs a second time: 3 and 1003 both buy pack 3. 1000
            // itself is not shifted and stays pack 1000, which buyPack ignores unless the table is
            // that long.
            PayDialog::buyPack(id > kSecondBuyEvents ? id - kSecondBuyEvents : id);
            return true;
        }
        if (id == PayDialog::kCancelPurchaseEvent) {
            PayDialog* current = PayDialog::getCurrent();
            // The cast gives null when the panel has no child with the waiting tag. In that case,
            // and with no current panel, the pending purchase is cancelled at the service
            // directly.
            auto* waiting = current != nullptr
                                ? dynamic_cast<PurchaseWaitingDlg*>(current->getChildByTag(PayDialog::kWaitingTag))
                                : nullptr;
            if (waiting != nullptr) {
                waiting->cancelPurchase();
            } else {
                PurchaseService::getInstance()->cancelPending();
            }
            return true;
        }
        if (id == PayDialog::kCloseEvent) {
            PayDialog::closing().publish();
            PayDialog::releaseInstance();
            return true;
        }
        return false;
    }
};

// Runs for each panel made. The function statics give the process one receiver and one fallback,
// whose addresses stay valid after the panels are gone, and the check keeps the receiver from
// being registered twice.
void registerStoreEvent() {
    static StoreEvent receiver;
    static UnattendedPurchase unattended;
    if (!receiver.isRegistered()) {
        receiver.registerReceiver(PayDialog::kReceiverName);
    }
    PurchaseService::getInstance()->setFallbackDelegate(&unattended);
}

} // namespace

PayDialog::PayDialog() {
    // The panel counts from construction, before its description has loaded; if the build fails,
    // the destructor takes the share back.
    s_counted.push_back(this);
    registerStoreEvent();
}

PayDialog::~PayDialog() {
    // Both roles are given up only if this panel still holds them. With A made before B,
    // destroying A leaves B as the current panel and the delegate.
    if (s_current == this) {
        s_current = nullptr;
    }
    PurchaseService* service = PurchaseService::getInstance();
    if (service->getDelegate() == this) {
        service->setDelegate(nullptr);
    }
    // Does nothing when releaseInstance has already taken this panel's share, so a share is not
    // counted down twice.
    s_counted.erase(std::remove(s_counted.begin(), s_counted.end(), this), s_counted.end());
}

PayDialog* PayDialog::create(const std::string& file) {
    auto* dialog = new PayDialog();
    return ge::finishCreate(dialog, dialog->init() && dialog->initWithFile(file));
}

bool PayDialog::initWithFile(const std::string& file) {
    m_dialog = GK::createObjectFromFile(file.c_str(), 1);
    if (m_dialog == nullptr) {
        GK_LOG_ERROR("pay dialog cannot be made: " + file, "store.gk");
        return false;
    }
    m_dialog->applyAction();
    m_dialog->collectTriggers();
    addChild(m_dialog);
    // Later panels reuse the table already read; resetStore empties it and so makes the next panel
    // read it again.
    if (s_items.empty() && !readStoreItems(kStoreTable, s_items)) {
        return false;
    }
    showItems();
    m_crystalsLabel = dynamic_cast<GK::UILabelBase*>(m_dialog->findObjectByName("crystals_cnt", 1));
    // showCrystals uses the label unchecked, here and after a purchase, so the panel must not
    // become the delegate without it.
    if (m_crystalsLabel == nullptr) {
        GK_LOG_ERROR("crystals_cnt not found!", "store.gk");
        return false;
    }
    showCrystals();
    PurchaseService* service = PurchaseService::getInstance();
    service->setDelegate(this);
    service->attachObserver();
    if (GK::Object* flag = m_dialog->findObjectByName("first_recharge_reward_flag", 1)) {
        flag->setVisible(Rewards::isFirstPurchaseBonusEnabled() &&
                         PlayerInfo::getInstance()->isPurchaseBonusAvailable());
    }
    s_current = this;
    return true;
}

void PayDialog::showItems() {
    // Element 0 fills crystals_1, yd_1 and price_1. The first incomplete set ends the loop:
    // without price_4, packs 1 to 3 are filled, and pack 4 and those after it keep what the
    // description gave them.
    for (std::size_t i = 0; i < s_items.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        auto* crystals = dynamic_cast<GK::UILabelBase*>(
            m_dialog->findObjectByName(GK::stringFormat("crystals_%d", number).c_str(), 1));
        GK::Object* mark = m_dialog->findObjectByName(GK::stringFormat("yd_%d", number).c_str(), 1);
        auto* price =
            dynamic_cast<GK::UILabelBase*>(m_dialog->findObjectByName(GK::stringFormat("price_%d", number).c_str(), 1));
        if (crystals == nullptr || mark == nullptr || price == nullptr) {
            return;
        }
        crystals->setText(s_items[i].crystals);
        mark->setVisible(false);
        price->setText(formatText(kPriceText, {s_items[i].price}));
    }
}

void PayDialog::showCrystals() {
    m_crystalsLabel->setText(GK::stringFormat("%d", PlayerInfo::getInstance()->getCrystals()));
}

// Takes one share per call, and a panel that lost its share can stay on screen until the last
// share goes. With A and then B open, the first call takes B's share and leaves B standing; the
// second takes A's, finds the list empty and removes B from its parent.
void PayDialog::releaseInstance() {
    if (s_counted.empty()) {
        return;
    }
    // The current panel gives up its share first; else the newest that still holds one.
    auto current = std::find(s_counted.begin(), s_counted.end(), s_current);
    s_counted.erase(current != s_counted.end() ? current : s_counted.end() - 1);
    if (!s_counted.empty()) {
        return;
    }
    if (s_current != nullptr) {
        PayDialog* closing = s_current;
        // Cleared before the removal, which may destroy the panel, so that code run meanwhile does
        // not reach it through getCurrent.
        s_current = nullptr;
        closing->removeFromParentAndCleanup(true);
    }
    lastClosed().publish();
}

// Kept for the process: screens unsubscribe while the program ends.
Broadcast<>& PayDialog::lastClosed() {
    static auto* news = new Broadcast<>();
    return *news;
}

Broadcast<>& PayDialog::crystalsCredited() {
    static auto* news = new Broadcast<>();
    return *news;
}

Broadcast<>& PayDialog::closing() {
    static auto* news = new Broadcast<>();
    return *news;
}

int PayDialog::getLiveCount() {
    return static_cast<int>(s_counted.size());
}

PayDialog* PayDialog::getCurrent() {
    return s_current;
}

const std::vector<StoreItem>& PayDialog::getStoreItems() {
    return s_items;
}

void PayDialog::resetStore() {
    s_items.clear();
    Rewards::resetFirstPurchaseBonus();
}

void PayDialog::buyPack(int index) {
    // Rejects numbers without a pack before index - 1 is used: with six packs, 0 and 7 do nothing.
    if (index < 1 || index > static_cast<int>(s_items.size())) {
        return;
    }
    if (SystemInfo::getInstance()->isNetworkReachable()) {
        PurchaseService::getInstance()->buy(s_items[index - 1].productId.c_str());
    } else if (s_current != nullptr) {
        s_current->showNetworkError();
    }
}

void PayDialog::showResult(const std::string& text, float touchLock, int effect) {
    CommonTMDDlg* box = CommonTMDDlg::create(CommonTMDDlg::kDescriptionFile, {{"information", text}},
                                             CommonTMDDlg::kButtonInformation, false, true, touchLock, effect);
    if (box != nullptr) {
        addChild(box);
    }
}

void PayDialog::showNetworkError() {
    showResult(LanguageText::getInstance()->getText(kNoNetworkText), 0.5f, CommonTMDDlg::kEffectNone);
}

void PayDialog::onPurchaseBegin() {
    // An earlier waiting dialog goes first, so that only one child carries the tag that the cancel
    // event looks up.
    removeChildByTag(kWaitingTag, true);
    if (PurchaseWaitingDlg* waiting = PurchaseWaitingDlg::createCancellable()) {
        addChild(waiting, 0, kWaitingTag);
    }
}

void PayDialog::onPurchaseEnd() {
    removeChildByTag(kWaitingTag, true);
}

void PayDialog::onPurchaseSucceeded(const char* productId) {
    Credit credit;
    // Crediting comes before the display; an unknown product ends here with no message box.
    if (!creditPurchase(productId, credit)) {
        return;
    }
    // The total is refreshed even for a pack of 0 crystals, which then gets no box.
    showCrystals();
    if (credit.crystals <= 0) {
        return;
    }
    std::string text = formatText(kBoughtText, {credit.crystals});
    // With the bonus the box holds two sentences, first the pack's own crystals and then the
    // total. The flag is hidden because this open panel would otherwise go on advertising the
    // bonus just given.
    if (credit.bonus) {
        text += " " + formatText(kBonusText, {credit.total});
        if (GK::Object* flag = m_dialog->findObjectByName("first_recharge_reward_flag", 1)) {
            flag->setVisible(false);
        }
    }
    showResult(text, 0.5f, CommonTMDDlg::kEffectSucceed);
}

void PayDialog::onPurchaseRestored(const char*) {
    showResult(LanguageText::getInstance()->getText(kRestoredText), 0.0f, CommonTMDDlg::kEffectNone);
}

void PayDialog::onPurchaseFailed(const char*) {
    showResult(LanguageText::getInstance()->getText(kNotBoughtText), 0.0f, CommonTMDDlg::kEffectFailed);
}
