// The pay dialog: made from its description with the packs of the store table and the player's
// crystals shown, counted while it lives, closed by its "store_event" 9999 (which resumes the battle the
// missing crystals paused), buying packs through the purchase service and granting what it reports.
#include "hud/PayDialog.h"

#include "AnalyticsService.h"
#include "BattlefieldTestSupport.h"
#include "EventReceiver.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectCD.h"
#include "PurchaseService.h"
#include "StoreTestData.h"
#include "SystemInfo.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "data/Achievement.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/PurchaseWaitingDlg.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GEScheduler.h"
#include "online/DataInterface.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;

// Sends an event addressed to the panel's receiver name, the way the panel's buttons reach it. The
// result tells whether a receiver handled the event, which is separate from whether anything was
// bought.
bool storeEvent(int id) {
    GK::EventData event;
    event.eventId = id;
    event.eventTarget = PayDialog::kReceiverName;
    return GK::dispatchEvent(-1, event);
}

CDText payTtfLabel(const std::string& name) {
    return CDText{"UILabelTTF", {{"name", name}, {"text", "-"}, {"font_name", "interface"}, {"font_size", "12"}}, {}};
}

// The text a description label shows.
std::string payLabelText(GK::Object* root, const std::string& name) {
    auto* label = root != nullptr ? dynamic_cast<GK::UILabelTTF*>(root->findObjectByName(name.c_str(), 1)) : nullptr;
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "<none>";
}

// The message boxes a panel shows, oldest first.
std::vector<CommonTMDDlg*> panelMessageBoxes(PayDialog* dialog) {
    // Looks at direct children only. The waiting dialog is a direct child as well but is not a
    // CommonTMDDlg, so it is not counted as a message.
    std::vector<CommonTMDDlg*> boxes;
    const ge::GEArray* children = dialog->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* box = dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// Fixture for panels that work on shared state: the player, the purchase service, the network
// state, the texts and the store table. SetUp gives each of them a known start, TearDown resets
// the services, texts and caches, and the parent node keeps opened panels alive in between.
class PayDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        writeDialog("pay.TMD", "crystals_cnt");
        // Its label is named "crystals" and not "crystals_cnt", which makes it the description
        // that create has to refuse.
        writeDialog("countless.TMD", "crystals");
        root.write(PayDialog::kStoreTable, storetest::defaultTable());
        root.write("logo/common_tmd_dlg.TMD",
                   leveltest::compileTMD(CDText{"Root", {{"name", "box"}}, {payTtfLabel("ID_INFORMATION")}}.str()));
        root.write(PurchaseWaitingDlg::kDescription,
                   leveltest::compileTMD(CDText{"Root", {{"name", "waiting"}}, {payTtfLabel("wait")}}.str()));
        root.write(PurchaseWaitingDlg::kCancelDescription,
                   leveltest::compileTMD(CDText{"Root", {{"name", "cancel"}}, {payTtfLabel("cancel_text")}}.str()));
        LanguageText* texts = LanguageText::getInstance();
        // Each outcome gets a text of its own, so the text in a message box tells which path the
        // panel took. The bonus text is joined to the bought text with a space when a bonus
        // applies.
        texts->setText(PayDialog::kBoughtText, "Bought %d.");
        texts->setText(PayDialog::kBonusText, "Bonus: %d in all.");
        texts->setText(PayDialog::kNoNetworkText, "No network.");
        texts->setText(PayDialog::kNotBoughtText, "Not bought.");
        texts->setText(PayDialog::kRestoredText, "Restored.");
        texts->setText(PayDialog::kPriceText, "$%s");
        player->setSlot(1);
        arrange(player)->crystals = 0;
        // 0 means that the first purchase bonus can still be had; a purchase that uses it sets the
        // entry to 1.
        arrange(player)->purchaseBonusUsed[0] = 0;
        // 1 stands for a reachable network here; the test without a network sets 0.
        SystemInfo::getInstance()->setReachability(1);
    }
    void TearDown() override {
        // Objects waiting in the pool go first, while the store, the service and the texts they
        // may use are still set up. Panels under the parent live on until the fixture's
        // destructor.
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
        PayDialog::resetStore();
        PurchaseService::getInstance()->reset();
        SystemInfo::getInstance()->reset();
        LanguageText::getInstance()->clear();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
    }
    // A panel description with the crystals label named `label` and, for `packs` packs, their labels
    // and marks.
    void writeDialog(const std::string& path, const std::string& label, int packs = 0, bool flag = false) {
        CDText text{"Root", {{"name", "pay"}}, {payTtfLabel(label)}};
        // Packs are numbered from 1, so pack 1 has crystals_1, yd_1 and price_1. With the default
        // of 0 the description has no pack labels at all, and a panel is still made from it.
        for (int n = 1; n <= packs; ++n) {
            text.children.push_back(payTtfLabel("crystals_" + std::to_string(n)));
            text.children.push_back(CDText{"Group", {{"name", "yd_" + std::to_string(n)}}, {}});
            text.children.push_back(payTtfLabel("price_" + std::to_string(n)));
        }
        if (flag) {
            text.children.push_back(CDText{"Group", {{"name", "first_recharge_reward_flag"}}, {}});
        }
        root.write(path, leveltest::compileTMD(text.str()));
    }
    // A panel kept by a parent the test holds.
    PayDialog* openPanel(const std::string& path = "pay.TMD") {
        // A null result is passed on and not added, so tests can check it. Once the pool has been
        // popped the parent is the panel's only holder, and removing the panel from it then
        // deletes the panel.
        PayDialog* dialog = PayDialog::create(path);
        if (dialog != nullptr) {
            parent->addChild(dialog);
        }
        return dialog;
    }
    int savedCrystals() {
        // Reads the saved amount without changing the one in memory. The -1 is put in first, so a
        // load that leaves the crystals untouched cannot pass for a good one. With 257 in memory
        // and saved: memory becomes -1, the load brings 257, that is returned, and memory is set
        // back to 257.
        const int inMemory = player->getCrystals();
        arrange(player)->crystals = -1;
        const int saved = player->loadPlayerInfo() ? player->getCrystals() : -1;
        arrange(player)->crystals = inMemory;
        return saved;
    }

    testsupport::TempDir home;
    battletest::ResourceRoot root;
    PlayerInfo* player = PlayerInfo::getInstance();
    PurchaseService* service = PurchaseService::getInstance();
    // Retained as soon as it is made, so it survives the pool being popped in the middle of a
    // test.
    ge::GENode* parent = [] {
        ge::GENode* node = ge::GENode::create();
        node->retain();
        return node;
    }();

public:
    // Runs after TearDown and takes the panels still under the parent along. The members home and
    // root are destroyed only after this body, so the files still exist at that point.
    ~PayDialogTest() override { parent->release(); }
};

TEST_F(PayDialogTest, ClosingResumesTheBattleAndTakesThePanelOffTheHud) {
    battletest::HeldBattlefield field;
    // The battle opens the panel from its own file name, so the description is copied there.
    root.write(Purse::kPayDialogFile, testsupport::readFile(root.path() + "pay.TMD"));
    arrange()->crystals = 3;
    field->showNoCrystalsDialog();
    ge::GENode* hud = field->getLayer(Battlefield::kLayerHud);
    auto* dialog = dynamic_cast<PayDialog*>(hud->getChildByTag(Purse::kPayDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    EXPECT_EQ(PayDialog::getCurrent(), dialog);
    ASSERT_NE(dialog->getDialog(), nullptr);
    EXPECT_EQ(dialog->getDialog()->getParent(), dialog);

    // The dialog already on the HUD is kept, and the repeated call neither adds nor counts
    // another.
    field->showNoCrystalsDialog();
    EXPECT_EQ(PayDialog::getLiveCount(), 1) << "one dialog at a time";

    EXPECT_TRUE(storeEvent(3)) << "a pack's button buys, the battle stays paused";
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    // Closing is complete when the dispatch returns: the pause is lifted, the panel is off the
    // HUD, and the count and the current panel are cleared.
    EXPECT_TRUE(storeEvent(PayDialog::kCloseEvent));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->getChildByTag(Purse::kPayDialogTag), nullptr);
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(PayDialog::getCurrent(), nullptr);
}

TEST_F(PayDialogTest, TheLastPanelLeavesOnlyWhenTheCountReachesZeroAndAGonePanelIsNeverClosedAgain) {
    // A local parent hides the fixture's, so the test can count its children exactly and decide
    // itself when they go.
    ge::GENode* parent = ge::GENode::create();
    parent->retain();
    PayDialog* first = PayDialog::create("pay.TMD");
    PayDialog* second = PayDialog::create("pay.TMD");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    parent->addChild(first);
    parent->addChild(second);
    EXPECT_EQ(PayDialog::getLiveCount(), 2);
    EXPECT_EQ(PayDialog::getCurrent(), second);
    // The count goes from 2 to 1, and since it has not reached 0 the current panel stays where it
    // is. The release that follows brings it to 0 and takes the current panel off, leaving only
    // the first one under the parent.
    EXPECT_TRUE(storeEvent(PayDialog::kCloseEvent)) << "without a battle it only closes";
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    EXPECT_EQ(second->getParent(), parent) << "two were open: the current one stays";
    PayDialog::releaseInstance();
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(parent->getChildrenCount(), 1u) << "the current one left";
    PayDialog::releaseInstance();
    EXPECT_EQ(PayDialog::getLiveCount(), 0) << "never below 0";

    // A panel that goes counts as closed as well.
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(PayDialog::getLiveCount(), 0);

    // The current panel goes while an older one lives: the count falls, and the next release has no
    // current panel to take off.
    PayDialog* third = PayDialog::create("pay.TMD");
    PayDialog* fourth = PayDialog::create("pay.TMD");
    parent->addChild(third);
    parent->addChild(fourth);
    // After this the parent alone holds the two new panels, so removing the fourth deletes it at
    // once.
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(PayDialog::getLiveCount(), 2);
    parent->removeChild(fourth, true);
    // The older panel does not become current in place of the deleted one.
    EXPECT_EQ(PayDialog::getCurrent(), nullptr);
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    PayDialog::releaseInstance();
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    // These are the first and the third panel.
    EXPECT_EQ(parent->getChildrenCount(), 2u) << "the older panels stay where they are";
    parent->release();
}

TEST_F(PayDialogTest, ADescriptionWithoutItsCrystalsLabelOrMissingMakesNoPanel) {
    gktest::LogCapture capture;
    // A refused description must leave no trace: the count and the current panel are checked after
    // both failures.
    EXPECT_EQ(PayDialog::create("countless.TMD"), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "crystals_cnt not found!"), 1u) << capture.all();
    EXPECT_EQ(PayDialog::create("missing.TMD"), nullptr);
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    EXPECT_EQ(PayDialog::getCurrent(), nullptr);
}

TEST_F(PayDialogTest, EachPackButtonBuysItsPackAndOtherEventsDoNothing) {
    ASSERT_NE(openPanel(), nullptr);
    ASSERT_EQ(PayDialog::getStoreItems().size(), 5u);
    // Opening a panel registers it with the purchase service and attaches the service's observer;
    // no test has to do that by hand.
    EXPECT_EQ(service->getDelegate(), PayDialog::getCurrent());
    EXPECT_TRUE(service->isObserverAttached());
    struct Case {
        int event;
        bool handled;
        const char* bought; // null: nothing bought
    } const cases[] = {
        {3, true, "pack_3"},    {1003, true, "pack_3"}, {1, true, "pack_1"},
        {2005, false, nullptr}, {5, true, "pack_5"},    {1005, true, "pack_5"},
        {6, true, nullptr},     {1006, true, nullptr},  {1000, true, nullptr},
        {2001, false, nullptr}, {9997, false, nullptr}, {PayDialog::kCancelPurchaseEvent, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        // Empties the journal, including the entry the panel made when it attached its observer,
        // so the whole journal can be compared with the one expected purchase.
        service->reset();
        EXPECT_EQ(storeEvent(c.event), c.handled);
        const std::vector<std::string> expected =
            c.bought != nullptr ? std::vector<std::string>{std::string("buy ") + c.bought} : std::vector<std::string>{};
        EXPECT_EQ(service->getJournal(), expected);
    }
}

TEST_F(PayDialogTest, WithoutNetworkAPackIsNotBoughtAndThePanelSaysSo) {
    PayDialog* dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    SystemInfo::getInstance()->setReachability(0);
    EXPECT_TRUE(storeEvent(2));
    // The single entry comes from opening the panel; a started purchase would have added a "buy"
    // entry after it.
    EXPECT_EQ(service->getJournal(), std::vector<std::string>{"observer"}) << "nothing bought";
    const std::vector<CommonTMDDlg*> boxes = panelMessageBoxes(dialog);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(payLabelText(boxes[0]->getContent(), "ID_INFORMATION"), "No network.");
}

TEST_F(PayDialogTest, APurchaseWaitsBehindTheWaitingDialogAndGrantsThePackOnceItSucceeds) {
    DataInterface::createInstance(0);
    AnalyticsService* analytics = AnalyticsService::second();
    analytics->clearJournal();
    PayDialog* dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    {
        // The arrangement ends with this block, before the purchase reads the record.
        testsupport::RecordArrangement arranged(player);
        arranged->crystals = 7;
        arranged->progressGate = 1;
        arranged->progressSubGate = 2;
    }
    // The counter is shared and may already hold something, so only its rise is checked.
    const int counter = Achievement::getCounter(PayDialog::kCrystalsCounter);
    service->setOutcome(PurchaseService::kSucceed);
    // The event only starts the purchase; the chosen outcome is delivered later by finishPending.
    // This gap lets the test look at the waiting dialog before anything is granted.
    EXPECT_TRUE(storeEvent(1002));
    auto* waiting = dynamic_cast<PurchaseWaitingDlg*>(dialog->getChildByTag(PayDialog::kWaitingTag));
    ASSERT_NE(waiting, nullptr) << "the screen is blocked while the purchase runs";
    EXPECT_FLOAT_EQ(waiting->getTimeout(), 300.0f);
    EXPECT_TRUE(waiting->isCancellable()) << "a purchase's wait has its way out";
    EXPECT_TRUE(panelMessageBoxes(dialog).empty());

    // The answer is handled within this call: the waiting dialog goes, 7 + 250 = 257 crystals are
    // credited and saved, the label is refreshed and the message box appears.
    ASSERT_TRUE(service->finishPending());
    EXPECT_EQ(dialog->getChildByTag(PayDialog::kWaitingTag), nullptr);
    EXPECT_EQ(player->getCrystals(), 257);
    EXPECT_EQ(savedCrystals(), 257) << "saved";
    EXPECT_EQ(payLabelText(dialog->getDialog(), "crystals_cnt"), "257");
    EXPECT_EQ(Achievement::getCounter(PayDialog::kCrystalsCounter), counter + 250);
    const std::vector<CommonTMDDlg*> boxes = panelMessageBoxes(dialog);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(payLabelText(boxes[0]->getContent(), "ID_INFORMATION"), "Bought 250.");
    ASSERT_FALSE(analytics->getJournal().empty());
    // The gates are written one higher than stored, so 1 and 2 become 2_3. The crystal range 0~100
    // fits the 7 held before the purchase, not the 257 held after it.
    EXPECT_EQ(analytics->getJournal().back(),
              "event Purchase {AppStore=Pack 2_0.99,MaxFinishedGate=2_3,MaxFinishedGate_appstore=2_3,"
              "player_crystals_level_appstore=0~100}");
}

TEST_F(PayDialogTest, CrystalsGrantedFollowThePackAndTheFirstPurchaseBonus) {
    // With the bonus the grant is the pack times the ratio, cut to a whole number: 333 * 1.5 =
    // 499.5 gives 499. A ratio of 0, -3, 0.25, NaN or infinity is refused, and 2 applies. A pack
    // of 0 or -50 grants nothing and leaves the bonus unspent. 2000000000 * 10 does not fit an int
    // and stops at 2147483647.
    struct Case {
        const char* crystals; // the pack's text
        bool bonusOn;
        float ratio; // handed to the redeem reward; not finite or below 1 is refused and the factor stays 2
        int granted;
        bool bonusSpent;
        const char* message; // null: no message box
    } const cases[] = {
        {"500", true, 2.0f, 1000, true, "Bought 500. Bonus: 1000 in all."},
        {"333", true, 1.5f, 499, true, "Bought 333. Bonus: 499 in all."},
        {"500", true, 0.0f, 1000, true, "Bought 500. Bonus: 1000 in all."},
        {"500", true, -3.0f, 1000, true, "Bought 500. Bonus: 1000 in all."},
        {"100", true, 50.0f, 5000, true, "Bought 100. Bonus: 5000 in all."},
        {"100", true, 0.25f, 200, true, "Bought 100. Bonus: 200 in all."},
        {"100", true, std::numeric_limits<float>::quiet_NaN(), 200, true, "Bought 100. Bonus: 200 in all."},
        {"100", true, std::numeric_limits<float>::infinity(), 200, true, "Bought 100. Bonus: 200 in all."},
        {"500", false, 2.0f, 500, false, "Bought 500."},
        {"0", true, 2.0f, 0, false, nullptr},
        {"-50", true, 2.0f, 0, false, nullptr},
        {"2000000000", true, 10.0f, 2147483647, true, "Bought 2000000000. Bonus: 2147483647 in all."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crystals << " with bonus " << c.bonusOn << " x" << c.ratio);
        // The packs already read are dropped first; otherwise the panel would go on using the
        // table of the case before.
        PayDialog::resetStore();
        root.write(PayDialog::kStoreTable, storetest::table({c.crystals}));
        if (c.bonusOn) {
            Rewards::enableFirstPurchaseBonus();
            Rewards::setFirstPurchaseBonusRatio(c.ratio);
        }
        arrange(player)->crystals = 5;
        arrange(player)->purchaseBonusUsed[0] = 0;
        const int counter = Achievement::getCounter(PayDialog::kCrystalsCounter);
        PayDialog* dialog = openPanel();
        ASSERT_NE(dialog, nullptr);
        // The panel is called as the service would call it, which tests the grant without the
        // waiting dialog and the event.
        dialog->onPurchaseSucceeded("pack_1");
        // The sum is formed in long long because 5 + 2147483647 does not fit an int. The balance
        // is expected to stop at the largest int and not to wrap round.
        EXPECT_EQ(player->getCrystals(), std::min<long long>(5LL + c.granted, 2147483647LL));
        EXPECT_EQ(player->record().purchaseBonusUsed[0], c.bonusSpent ? 1 : 0);
        // The counter rises by what the pack itself holds, without the bonus: 500 crystals doubled
        // to 1000 still count as 500. A negative pack counts as 0.
        const int bought = std::max(0, std::atoi(c.crystals));
        EXPECT_EQ(Achievement::getCounter(PayDialog::kCrystalsCounter), counter + bought);
        const std::vector<CommonTMDDlg*> boxes = panelMessageBoxes(dialog);
        ASSERT_EQ(boxes.size(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr) {
            EXPECT_EQ(payLabelText(boxes[0]->getContent(), "ID_INFORMATION"), c.message);
        }
        // Takes the panel and its message boxes away, so the next case finds only its own.
        parent->removeAllChildrenWithCleanup(true);
        // Adds the negative difference to bring the counter back to its value before the case. The
        // pack of 2000000000 then starts from the same low counter as the others, and its large
        // sum is not carried on.
        Achievement::addCounter(PayDialog::kCrystalsCounter,
                                counter - Achievement::getCounter(PayDialog::kCrystalsCounter), 0);
    }
}

TEST_F(PayDialogTest, TheBonusIsSpentOnceAndItsFlagShowsOnlyWhileItCanBeHad) {
    writeDialog("flagged.TMD", "crystals_cnt", 0, true);
    // Looks in the panel's own description, so several panels open at once can be asked
    // separately. A description without the flag counts as not shown.
    auto flagShown = [](PayDialog* dialog) {
        GK::Object* flag = dialog->getDialog()->findObjectByName("first_recharge_reward_flag", 1);
        return flag != nullptr && flag->isVisible();
    };
    PayDialog* off = openPanel("flagged.TMD");
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(flagShown(off)) << "the redeem reward has not switched the bonus on";

    Rewards::enableFirstPurchaseBonus();
    PayDialog* dialog = openPanel("flagged.TMD");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(flagShown(dialog));
    arrange(player)->crystals = 0;
    // Pack 3 holds 500, and without a ratio set in this test the factor is 2, which gives 1000.
    // The open panel hides its flag as part of the same call.
    dialog->onPurchaseSucceeded("pack_3");
    EXPECT_EQ(player->getCrystals(), 1000);
    EXPECT_FALSE(flagShown(dialog)) << "spent";
    dialog->onPurchaseSucceeded("pack_3");
    EXPECT_EQ(player->getCrystals(), 1500) << "the second purchase has no bonus";
    // A panel opened later also has to know that the bonus is gone, not just the one that saw the
    // purchase.
    PayDialog* later = openPanel("flagged.TMD");
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(flagShown(later));
}

TEST_F(PayDialogTest, AnUnknownProductARestoreAndAFailureGrantNothing) {
    DataInterface::createInstance(0);
    AnalyticsService* analytics = AnalyticsService::second();
    PayDialog* dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    arrange(player)->crystals = 40;
    analytics->clearJournal();
    // An id that no pack carries and a null id both end without a grant, a message or an analytics
    // event.
    dialog->onPurchaseSucceeded("pack_99");
    dialog->onPurchaseSucceeded(nullptr);
    EXPECT_EQ(player->getCrystals(), 40);
    EXPECT_TRUE(panelMessageBoxes(dialog).empty());
    EXPECT_TRUE(analytics->getJournal().empty()) << "no purchase event for what no pack sells";

    // A restore and a failure each say what happened, in words of their own.
    struct Case {
        int outcome;
        const char* journal;
        const char* message;
    } const cases[] = {{PurchaseService::kRestore, "restored pack_4", "Restored."},
                       {PurchaseService::kFail, "failed No purchase service on this device", "Not bought."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal);
        // Removes the panel of the case before, so the single message box expected below belongs
        // to this case.
        parent->removeAllChildrenWithCleanup(true);
        dialog = openPanel();
        ASSERT_NE(dialog, nullptr);
        service->reset();
        // The panel registered itself when it was opened, but the reset came after that, so it is
        // made the delegate again before the service answers.
        service->setDelegate(dialog);
        service->setOutcome(c.outcome);
        EXPECT_TRUE(storeEvent(4));
        ASSERT_TRUE(service->finishPending());
        EXPECT_EQ(service->getJournal().back(), c.journal);
        EXPECT_EQ(player->getCrystals(), 40);
        EXPECT_EQ(dialog->getChildByTag(PayDialog::kWaitingTag), nullptr);
        const std::vector<CommonTMDDlg*> boxes = panelMessageBoxes(dialog);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(payLabelText(boxes[0]->getContent(), "ID_INFORMATION"), c.message);
    }
}

TEST_F(PayDialogTest, APurchaseEndingAfterThePanelClosedIsStillCreditedAndSaved) {
    PayDialog* dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    // Leaves the parent as the panel's only holder, so the close event below really deletes the
    // panel while its purchase is still running.
    ge::GEPoolManager::sharedPoolManager()->pop();
    arrange(player)->crystals = 3;
    service->setOutcome(PurchaseService::kSucceed);
    EXPECT_TRUE(storeEvent(5));
    // Closing does not cancel the purchase. The service only forgets the panel, and the answer
    // still arrives afterwards.
    EXPECT_TRUE(storeEvent(PayDialog::kCloseEvent));
    EXPECT_EQ(parent->getChildrenCount(), 0u) << "the panel went, deleted";
    EXPECT_EQ(service->getDelegate(), nullptr) << "the service no longer points at it";
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    ASSERT_TRUE(service->finishPending());
    // Pack 5 holds 3000, so 3 + 3000 = 3003, credited although there is no panel left to show it.
    EXPECT_EQ(player->getCrystals(), 3003);
    EXPECT_EQ(savedCrystals(), 3003);
}

TEST_F(PayDialogTest, PacksAreShownUntilTheDescriptionLacksOneAndTheirMarksAreHidden) {
    // The store table has five packs and this description labels only two. Filling stops at the
    // first pack without labels, and the panel is still made.
    writeDialog("two.TMD", "crystals_cnt", 2);
    arrange(player)->crystals = 42;
    PayDialog* dialog = openPanel("two.TMD");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(payLabelText(dialog->getDialog(), "crystals_cnt"), "42");
    const struct {
        int pack;
        const char* crystals;
    } shown[] = {{1, "100"}, {2, "250"}};
    for (const auto& pack : shown) {
        SCOPED_TRACE(pack.pack);
        const std::string n = std::to_string(pack.pack);
        EXPECT_EQ(payLabelText(dialog->getDialog(), "crystals_" + n), pack.crystals);
        EXPECT_EQ(payLabelText(dialog->getDialog(), "price_" + n), "$0.99");
        // Pack 1 is recommended in the default table and pack 2 is not, so both kinds of mark are
        // checked.
        EXPECT_FALSE(dialog->getDialog()->findObjectByName(("yd_" + n).c_str(), 1)->isVisible())
            << "hidden, recommended or not";
    }
}

TEST_F(PayDialogTest, AStoreTableIsTakenWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::string table; // empty: no file
        const char* missingKey;
    } const cases[] = {
        {"no file", "", nullptr},
        {"a pack without a price",
         [] {
             // The first pack is complete and only the second lacks its price, so this case shows
             // that a good pack read earlier is thrown away with the table.
             CDText root{"Root", {}, {storetest::pack(1, "10"), storetest::pack(2, "20")}};
             root.children[1].remove("gc_price");
             return root.str();
         }(),
         "gc_price"},
        {"a pack without its recommendation",
         [] {
             CDText root{"Root", {}, {storetest::pack(1, "10")}};
             root.children[0].remove("gc_recommend");
             return root.str();
         }(),
         "gc_recommend"},
        {"not a description", "<begin=Root\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the packs and the cached descriptions are dropped, so each case reads its own
        // files.
        PayDialog::resetStore();
        GK::clearCDCache();
        testsupport::TempDir other;
        // The fixture's directory already holds a good table. A separate directory is needed for
        // the case without a file and keeps the cases apart.
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(other.path());
        // The panel's description is present and complete in each case, which leaves the table as
        // the only cause of the failure.
        other.write("pay.TMD", testsupport::readFile(root.path() + "pay.TMD"));
        if (!c.table.empty()) {
            other.write(PayDialog::kStoreTable, c.table);
        }
        gktest::LogCapture log;
        EXPECT_EQ(PayDialog::create("pay.TMD"), nullptr);
        EXPECT_TRUE(PayDialog::getStoreItems().empty()) << "the packs read before the fault are not kept";
        EXPECT_EQ(PayDialog::getLiveCount(), 0);
        // A missing value is reported once with its key. For a missing or unreadable table only
        // the presence of some error is required.
        if (c.missingKey != nullptr) {
            EXPECT_EQ(log.countContaining("ERR", std::string("Cannot Find The Value:[") + c.missingKey + "]"), 1u)
                << log.all();
        } else {
            EXPECT_GE(log.count("ERR"), 1u);
        }
        ge::GEPoolManager::sharedPoolManager()->pop();
    }
    // The last case's directory is gone with its loop round, so the lookup goes back to the
    // fixture's files before the final panel is opened.
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(root.path());
    PayDialog::resetStore();
    ASSERT_NE(openPanel(), nullptr) << "a whole table is read by the next panel";
    EXPECT_EQ(PayDialog::getStoreItems().size(), 5u);
    // The list counts from 0, so index 1 is pack 2.
    EXPECT_EQ(PayDialog::getStoreItems()[1].productId, "pack_2");
    EXPECT_TRUE(PayDialog::getStoreItems()[0].recommended);
    EXPECT_FALSE(PayDialog::getStoreItems()[1].recommended);
}

TEST_F(PayDialogTest, ClosingOnePanelOfTwoKeepsTheOtherCountedWhenTheClosedOneGoes) {
    PayDialog* older = openPanel();
    PayDialog* newer = openPanel();
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    ge::GEPoolManager::sharedPoolManager()->pop();
    // Two panels are open, so the close event lowers the count from 2 to 1 and leaves the newer
    // panel under its parent.
    EXPECT_TRUE(storeEvent(PayDialog::kCloseEvent));
    EXPECT_EQ(PayDialog::getLiveCount(), 1);
    EXPECT_EQ(newer->getParent(), parent);
    // The closed panel goes with its parent: its share was already given up.
    parent->removeChild(newer, true);
    EXPECT_EQ(PayDialog::getLiveCount(), 1) << "the older panel is still open";
    // The newer panel was the delegate. When it goes the service is left without one; the role
    // does not pass back to the older panel.
    EXPECT_EQ(service->getDelegate(), nullptr);
    parent->removeChild(older, true);
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
}

TEST_F(PayDialogTest, APurchaseThatNeverEndsIsLeftByTheCancelOrTheTimeOutAndNothingIsBought) {
    struct Case {
        const char* what;
        bool byTimeOut;
    } const cases[] = {{"the cancel button", false}, {"the time-out", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The service is reset before the panel opens, so the panel's own registration as delegate
        // stays in place.
        service->reset();
        PayDialog* dialog = openPanel();
        ASSERT_NE(dialog, nullptr);
        arrange(player)->crystals = 7;
        // With this outcome finishPending has nothing to deliver and returns false, so the wait
        // can end only through the panel.
        service->setOutcome(PurchaseService::kNever);
        EXPECT_TRUE(storeEvent(2));
        auto* waiting = dynamic_cast<PurchaseWaitingDlg*>(dialog->getChildByTag(PayDialog::kWaitingTag));
        ASSERT_NE(waiting, nullptr);
        EXPECT_FALSE(service->finishPending()) << "the service never answers";
        if (c.byTimeOut) {
            // The time-out needs the scheduler to reach the dialog, so the parent is placed in an
            // entered scene for the duration. The steps add up to 299 s, one short of the 300 s
            // limit, and then to 301 s.
            ge::GEScene* scene = ge::GEScene::create();
            scene->addChild(parent);
            scene->onEnter();
            ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
            scheduler->update(0.0f);
            scheduler->update(299.0f);
            EXPECT_NE(dialog->getChildByTag(PayDialog::kWaitingTag), nullptr) << "still waiting";
            scheduler->update(2.0f);
            scene->onExit();
            // Removed without cleanup, because the parent belongs to the fixture and is used on
            // after the scene.
            scene->removeChild(parent, false);
        } else {
            EXPECT_TRUE(storeEvent(PayDialog::kCancelPurchaseEvent));
        }
        EXPECT_EQ(dialog->getChildByTag(PayDialog::kWaitingTag), nullptr) << "the screen takes taps again";
        // Both ways out have the same effect: nothing stays pending, the service records the
        // cancellation, one message says so and the 7 crystals are unchanged.
        EXPECT_EQ(service->getPendingCount(), 0);
        EXPECT_EQ(service->getJournal().back(), "cancelled pack_2") << "the service was told";
        const std::vector<CommonTMDDlg*> boxes = panelMessageBoxes(dialog);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(payLabelText(boxes[0]->getContent(), "ID_INFORMATION"), "Not bought.");
        EXPECT_EQ(player->getCrystals(), 7);
        // The second case then starts without the first one's panel and message box.
        parent->removeChild(dialog, true);
    }
    EXPECT_TRUE(storeEvent(PayDialog::kCancelPurchaseEvent)) << "nothing to stop: handled all the same";
}

TEST_F(PayDialogTest, TheWaitingDialogTakesItselfAwayAfterItsTimeOut) {
    ge::GEScene* scene = ge::GEScene::create();
    // The scene is entered before the dialog is added, so the dialog runs from the moment it
    // becomes a child.
    scene->onEnter();
    PurchaseWaitingDlg* waiting = PurchaseWaitingDlg::create();
    ASSERT_NE(waiting, nullptr);
    scene->addChild(waiting);
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    scheduler->update(0.0f);
    scheduler->update(299.0f);
    EXPECT_EQ(waiting->getParent(), scene);
    // Brings the total to 301 s. No owner reacts here, so an empty scene means the dialog removed
    // itself.
    scheduler->update(2.0f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    scene->onExit();

    gktest::LogCapture log;
    EXPECT_FALSE(waiting->isCancellable()) << "a wait its owner ends has no cancel";

    // Only the cancel part is broken. The plain waiting dialog does not need it and is still made,
    // while the cancellable one is refused.
    root.write(PurchaseWaitingDlg::kCancelDescription, "broken");
    GK::TMD::clearCache(1);
    EXPECT_NE(PurchaseWaitingDlg::create(), nullptr);
    EXPECT_EQ(PurchaseWaitingDlg::createCancellable(), nullptr) << "never a purchase's wait without its way out";
    root.write(PurchaseWaitingDlg::kDescription, "broken");
    // Both descriptions were loaded before, so without clearing the cache the rewritten file might
    // not be read.
    GK::TMD::clearCache(1);
    EXPECT_EQ(PurchaseWaitingDlg::create(), nullptr);
}

} // namespace
