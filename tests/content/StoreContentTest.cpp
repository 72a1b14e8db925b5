// The crystal store as a player meets it over the built data, every tap through SDL's event queue: the
// battle's pay dialog, opened by a conversion the player cannot pay for, lists the shipped packs, buys
// one (the purchase stand-in scripted to succeed) behind its waiting notice, shows the crystals bought
// and keeps them in the save; the store pushed over the main menu sells a pack and its back button
// returns to the menu; a purchase the service never answers ("purchase_result=never") is left through
// the waiting notice's cancel, nothing bought, and the game goes on; the notice, its crystal and its
// cancel stand on a board of their own over the packs, in both languages.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "PurchaseService.h"
#include "Sprite.h"
#include "SystemInfo.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "battle/BattleHud.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/PurchaseWaitingDlg.h"
#include "hud/PayDialog.h"
#include "scene/StoreScene.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <string>

using testsupport::arrange;

namespace {

using namespace gamerun;

std::string storeLabelText(ge::GENode* root, const char* name) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(findNamed(root, name));
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "<none>";
}

class StoreContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        PurchaseService::getInstance()->setOutcome(PurchaseService::kSucceed);
        SystemInfo::getInstance()->setReachability(1);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void TearDown() override {
        ::unsetenv("VEXHOLD_PURCHASE_RESULT");
        StoreScene::closePushed();
        PurchaseService::getInstance()->reset();
        SystemInfo::getInstance()->reset();
        GameRunFixture::TearDown();
    }

    // A tap on the named object under `root`; false when there is none.
    bool tapNamed(ge::GENode* root, const char* name) {
        GK::Object* object = findNamed(root, name);
        if (object == nullptr) {
            return false;
        }
        tap(buttonCentre(object));
        return true;
    }
    // The message box the purchase left, read and closed by a tap beside it once it takes touches.
    std::string closeMessageBox() {
        std::vector<CommonTMDDlg*> boxes = collect<CommonTMDDlg>(runningScene());
        if (boxes.size() != 1u) {
            return "<" + std::to_string(boxes.size()) + " boxes>";
        }
        const std::string text = storeLabelText(boxes[0], "ID_INFORMATION");
        runFor(kFramesPerSecond);
        tap(20, 20);
        runFor(2);
        return collect<CommonTMDDlg>(runningScene()).empty() ? text : "<still open> " + text;
    }
    // The saved record of the slot, read back from its file.
    int savedCrystals() {
        PlayerInfo* player = PlayerInfo::getInstance();
        const int inMemory = player->getCrystals();
        arrange(player)->crystals = -1;
        const int saved = player->loadPlayerInfo() ? player->getCrystals() : -1;
        arrange(player)->crystals = inMemory;
        return saved;
    }
    std::string text(unsigned id, int value) {
        std::string format = LanguageText::getInstance()->getText(id);
        return format.replace(format.find("%d"), 2, std::to_string(value));
    }
};

TEST_F(StoreContentTest, APackBoughtFromTheBattlesPayDialogIsCreditedShownAndSaved) {
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    tap(400, 240);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
    PlayerInfo* player = PlayerInfo::getInstance();
    arrange(player)->crystals = 0;

    // Two taps on the conversion the player cannot pay for open the pay dialog over the paused battle.
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    for (int i = 0; i < 2; ++i) {
        tap(buttonCentre(field->getHeadsUp().getWidgets().moneyConvertButton));
    }
    ASSERT_TRUE(runUntil([&] { return hud->getChildByTag(Purse::kPayDialogTag) != nullptr; }, 5));
    auto* panel = dynamic_cast<PayDialog*>(hud->getChildByTag(Purse::kPayDialogTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    const struct {
        const char* crystals;
        const char* price;
        const char* shown;
        const char* priced;
    } packs[] = {{"crystals_1", "price_1", "100", "$0.99"},
                 {"crystals_2", "price_2", "550", "$4.99"},
                 {"crystals_5", "price_5", "7000", "$49.99"}};
    for (const auto& pack : packs) {
        EXPECT_EQ(storeLabelText(panel, pack.crystals), pack.shown);
        EXPECT_EQ(storeLabelText(panel, pack.price), pack.priced);
    }
    EXPECT_EQ(storeLabelText(panel, "crystals_cnt"), "0");

    const PlayerRecord beforeBuy = player->record();
    ASSERT_TRUE(tapNamed(panel, "pack_2"));
    EXPECT_NE(dynamic_cast<PurchaseWaitingDlg*>(panel->getChildByTag(PayDialog::kWaitingTag)), nullptr)
        << "the screen waits for the purchase";
    runFor(2);
    EXPECT_EQ(PurchaseService::getInstance()->getJournal().back(), "succeeded vexhold.crystals.sack")
        << "bought a frame later, the waiting notice gone again";
    EXPECT_EQ(panel->getChildByTag(PayDialog::kWaitingTag), nullptr);
    // The first pack bought may reach an achievement, which pays its crystals at once.
    const int granted = achievementRewardsSince(beforeBuy);
    EXPECT_EQ(player->getCrystals(), 550 + granted);
    EXPECT_EQ(storeLabelText(panel, "crystals_cnt"), std::to_string(550 + granted));
    EXPECT_EQ(closeMessageBox(), text(PayDialog::kBoughtText, 550));

    ASSERT_TRUE(tapNamed(panel, "close_button"));
    runFor(2);
    EXPECT_EQ(hud->getChildByTag(Purse::kPayDialogTag), nullptr);
    EXPECT_FALSE(field->getMissionEnd().isPaused()) << "the battle plays on";
    EXPECT_EQ(savedCrystals(), 550 + granted) << "kept by the slot's save";
}

TEST_F(StoreContentTest, TheStorePushedOverTheMenuSellsAPackAndGoesBackToTheMenu) {
    ge::GEScene* menu = runningScene();
    StoreScene* store = nullptr;
    PayDialog* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(pushStore(store, panel));
    for (const char* hidden : {"close_button", "back_button"}) {
        GK::Object* button = findNamed(panel, hidden);
        EXPECT_TRUE(button != nullptr && !button->isVisible()) << hidden;
    }
    // Crystals belong to a slot: the player has chosen the first.
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    const int before = player->getCrystals();
    const PlayerRecord beforeBuy = player->record();

    ASSERT_TRUE(tapNamed(panel, "pack_1"));
    runFor(2);
    // The first pack bought may reach an achievement, which pays its crystals at once.
    const int granted = achievementRewardsSince(beforeBuy);
    EXPECT_EQ(player->getCrystals(), before + 100 + granted);
    EXPECT_EQ(closeMessageBox(), text(PayDialog::kBoughtText, 100));

    ASSERT_TRUE(tapNamed(runningScene(), "btn_back"));
    ASSERT_TRUE(runUntil([&] { return runningScene() == menu; }, 3 * kFramesPerSecond));
    EXPECT_EQ(StoreScene::getPushed(), nullptr);
    EXPECT_TRUE(showing(Game::kStateMain));
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(savedCrystals(), before + 100 + granted);
}

TEST_F(StoreContentTest, APurchaseTheServiceNeverAnswersIsLeftThroughItsCancelAndTheGameGoesOn) {
    ::setenv("VEXHOLD_PURCHASE_RESULT", "never", 1);
    PurchaseService::getInstance()->setOutcome(-1);
    ge::GEScene* menu = runningScene();
    StoreScene* store = nullptr;
    PayDialog* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(pushStore(store, panel));
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    const int before = player->getCrystals();

    ASSERT_TRUE(tapNamed(panel, "pack_1"));
    runFor(5 * kFramesPerSecond);
    auto* waiting = dynamic_cast<PurchaseWaitingDlg*>(panel->getChildByTag(PayDialog::kWaitingTag));
    ASSERT_NE(waiting, nullptr) << "the service never answers";
    EXPECT_EQ(PurchaseService::getInstance()->getPendingCount(), 1);
    // The back button under the notice takes no tap while the purchase waits.
    ASSERT_TRUE(tapNamed(runningScene(), "btn_back"));
    runFor(kFramesPerSecond);
    EXPECT_EQ(runningScene(), store->getScene());
    GK::Object* cancel = findNamed(waiting, "purchase_cancel_button");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(storeLabelText(waiting, "purchase_cancel_text"), LanguageText::getInstance()->getText(21800))
        << "the cancel says what it does";

    // The way out: the service is told, the notice goes and says nothing was bought.
    tap(buttonCentre(cancel));
    runFor(2);
    EXPECT_EQ(panel->getChildByTag(PayDialog::kWaitingTag), nullptr);
    EXPECT_EQ(PurchaseService::getInstance()->getPendingCount(), 0);
    EXPECT_EQ(PurchaseService::getInstance()->getJournal().back(), "cancelled vexhold.crystals.pouch");
    EXPECT_EQ(closeMessageBox(), LanguageText::getInstance()->getText(PayDialog::kNotBoughtText));
    EXPECT_EQ(player->getCrystals(), before);

    // The game goes on: back to the menu, and on to the save slots.
    ASSERT_TRUE(tapNamed(runningScene(), "btn_back"));
    ASSERT_TRUE(runUntil([&] { return runningScene() == menu; }, 3 * kFramesPerSecond));
    EXPECT_EQ(player->getCrystals(), before);
    ASSERT_TRUE(tapNamed(runningScene(), "btn_play"));
    EXPECT_TRUE(runUntil([&] { return showing(Game::kStateLogin); }, 3 * kFramesPerSecond));
}

TEST_F(StoreContentTest, AWaitingPurchaseShowsItsNoticeAndCancelOnABoardOfTheirOwnInBothLanguages) {
    ::setenv("VEXHOLD_PURCHASE_RESULT", "never", 1);
    for (const char* language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(game->setLanguage(language, true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        PurchaseService::getInstance()->setOutcome(-1);
        StoreScene* store = nullptr;
        PayDialog* panel = nullptr;
        ASSERT_NO_FATAL_FAILURE(pushStore(store, panel));
        ASSERT_TRUE(tapNamed(panel, "pack_1"));
        runFor(kFramesPerSecond);
        auto* waiting = dynamic_cast<PurchaseWaitingDlg*>(panel->getChildByTag(PayDialog::kWaitingTag));
        ASSERT_NE(waiting, nullptr);

        // The board holds the crystal, the line and the cancel button, and it is drawn over the packs
        // it covers: nothing of the notice stands on a pack's button or price.
        auto* board = dynamic_cast<GK::Sprite*>(findNamed(waiting, "purchase_waiting_board"));
        ASSERT_TRUE(board != nullptr && board->getCoreSprite() != nullptr);
        EXPECT_TRUE(board->isVisible());
        const Rect boardBox = worldRect(board->getCoreSprite());
        std::vector<std::pair<std::string, Rect>> parts;
        for (const char* name : {"purchase_waiting_glow", "purchase_waiting_crystal"}) {
            auto* picture = dynamic_cast<GK::Sprite*>(findNamed(waiting, name));
            ASSERT_TRUE(picture != nullptr && picture->getCoreSprite() != nullptr) << name;
            parts.emplace_back(name, worldRect(picture->getCoreSprite()));
        }
        for (const auto& [node, text] : labelsUnder(waiting)) {
            parts.emplace_back(text, worldRect(node));
        }
        auto* cancel = dynamic_cast<GK::UIButton*>(findNamed(waiting, "purchase_cancel_button"));
        ASSERT_TRUE(cancel != nullptr && cancel->getMenuItem() != nullptr);
        parts.emplace_back("cancel", worldRect(cancel->getMenuItem()));
        for (const auto& [what, box] : parts) {
            EXPECT_TRUE(boardBox.contains(box)) << what << " " << box << " leaves the board " << boardBox;
        }
        bool covers = false;
        for (int pack = 1; pack <= 5; ++pack) {
            auto* button = dynamic_cast<GK::UIButton*>(findNamed(panel, "pack_" + std::to_string(pack)));
            ASSERT_TRUE(button != nullptr && button->getMenuItem() != nullptr);
            covers = covers || boardBox.overlaps(worldRect(button->getMenuItem()), 0.5f);
        }
        EXPECT_TRUE(covers) << "the notice stands over the packs, on its board";
        EXPECT_TRUE(screenlayout::readable(waiting));

        tap(buttonCentre(cancel));
        runFor(2);
        EXPECT_EQ(panel->getChildByTag(PayDialog::kWaitingTag), nullptr);
        closeMessageBox();
        StoreScene::closePushed();
        game->changeState(Game::kStateMain);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
}

} // namespace
