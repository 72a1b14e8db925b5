#pragma once
// The upgrade screen (game state 7): crystals buy the levels 2 and 3 of the four unit kinds of the
// player's side and the hero's level cap 4 to 10, one level after the other, and a reset gives every
// bought level back for its full price. UpgradeScene builds the engine scene around an UpgradeLayer,
// which the engine scene's tree owns; UpgradeEvent is the receiver "upgrade_event" of the screen's
// buttons and of the reset dialog, one for the process, acting on the live layer.

#include "data/PlayerInfo.h"
#include "hud/MutexButton.h"
#include "scene/LiveLayer.h"
#include "scene/PagedShopLayer.h"

#include <cstdint>
#include <map>
#include <string>

// One level on sale: its three nodes of the description and the record field it raises.
struct UpgradeItem {
    GK::Object* levelNode = nullptr;  // its name is the key and the name of the upgrade record
    GK::Object* normalNode = nullptr; // its size is the touch area, centred on the level node
    GK::Object* grayNode = nullptr;   // shown while the level is not bought
    ge::GENode* boughtMark = nullptr; // the tick on the level's corner, shown once it is bought
    int level = 0;
    int32_t PlayerRecord::*field = nullptr;
    unsigned titleText = 0; // the caption of its row ("Warriors")

    // A level not bought is veiled; a bought one shows its tick, so that the two never look alike.
    void showBought(bool bought) const;
    bool isShownBought() const;
};

// The upgrade screen shows all its levels on one page.
class UpgradeLayer : public PagedShopLayer, public LiveLayer<UpgradeLayer> {
public:
    // Why a level cannot be bought yet: "Buy level %d first".
    static constexpr unsigned kOrderTipsText = 21609;
    // The notices of a tap on the button of a level not to be bought: "%s, level %d, is locked: buy
    // level %d first." and "%s, level %d, is yours already." (the row's caption, the levels).
    static constexpr unsigned kLockedText = 21946;
    static constexpr unsigned kOwnedText = 21947;

    static constexpr const char* kContentPath = "logo/upgrade.gk";
    static constexpr const char* kSelectEffectPath = "picture/upgrade_selected_effect.gk";
    static constexpr const char* kUpgradeEffectPath = "picture/upgrade_upgrade_effect.gk";
    static constexpr const char* kAcceptDialogPath = "picture/upgrade_accept_dlg.gk";
    // The ids of the button group: buy, already bought, waiting for a lower level.
    enum : int { kButtonUpgrade = 0, kButtonAlreadyUpgraded = 1, kButtonWaiting = 2 };
    static constexpr int kDefaultHeroLevelCap = 3;
    static constexpr int kDefaultUnitLevel = 1;

    UpgradeLayer();
    ~UpgradeLayer() override;

    // Makes `layer` the one on show; the reset dialog of a layer that stops being shown is forgotten.
    static void setLive(UpgradeLayer* layer);

    // Shows the item: the select effect on it, its description, price, buttons and icon.
    void selectUpgrade(const UpgradeItem& item);
    // Buys the selected level: a level bought already, or one whose level before it is not bought,
    // is not bought and a notice says why; with too few crystals the crystal-shop prompt opens;
    // otherwise the level is raised, paid and saved.
    void buyUpgrade();
    // Every bought level (gray node hidden) goes back to its default, its price refunded; saved.
    void resetUpgrades();
    // The group shows buy, bought or waiting for the item named `name`; nothing for an unknown name.
    void updateUpgradeButtons(const std::string& name);

    // The reset dialog: opened over the layer (touches off) or closed (touches on).
    void setDialogOpen(bool open);
    bool isDialogOpen() const { return m_dialogOpen; }

    const std::map<std::string, UpgradeItem>& getItems() const { return m_items; }
    const UpgradeItem* findItem(const std::string& name) const;
    const std::string& getSelectedName() const { return m_selectedName; }
    GK::Object* getHeader() const { return m_header; }

protected:
    bool onInit() override;
    void onTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;
    void refreshPrice() override;

private:
    bool buildItems();

    std::map<std::string, UpgradeItem> m_items;
    std::string m_selectedName;
    GK::Object* m_header = nullptr;
    MutexButton m_buttons;
    GK::UILabelBase* m_descriptionLabel = nullptr;
    GK::UILabelBase* m_orderTips = nullptr; // optional: shown while the selected level waits for another
    bool m_dialogOpen = false;
};

class UpgradeScene : public ScreenScene<UpgradeLayer> {
public:
    UpgradeScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
};

class UpgradeEvent : public PagedShopEvent<UpgradeLayer> {
public:
    static constexpr const char* kReceiverName = "upgrade_event";
    enum : int { kEventUpgrade = 1, kEventOpenReset = 2, kEventAcceptReset = 3, kEventCancelReset = 4 };

    // Ids 1..4 are handled (true), whether or not a screen shows; others: false. 1 and 2 do nothing
    // while the reset dialog is open; 3 and 4 nothing while it is not.
    UpgradeEvent();
    // Registers the one receiver the first time; later calls do nothing.
    static void registerInstance();
    static UpgradeEvent* getInstance();

    // The object id of the open reset dialog; -1 when none is open.
    int getDialogId() const { return m_dialogId; }
    // The dialog went with its layer.
    void forgetDialog() { m_dialogId = -1; }

private:
    void openDialog(UpgradeLayer* layer);
    void closeDialog(UpgradeLayer* layer);

    // Kept by object id: the dialog belongs to the layer's tree and may go with it.
    int m_dialogId = -1;
};
