// The crystal store screen over a small data folder, drawn headless: the pay dialog stands in the
// description's slot without its own close and back buttons, the store's news bit is cleared and its
// page view reported; a store missing a part is not shown; a store pushed over another screen (system
// event 16) goes back to that screen when its back button asks for any screen, and is deleted then.
#include "scene/StoreScene.h"

#include "DirectorFixture.h"
#include "AnalyticsService.h"
#include "DescriptionCompiler.h"
#include "EventReceiver.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectCD.h"
#include "StoreTestData.h"
#include "TMDDescribe.h"
#include "app/Game.h"
#include "app/SystemEvent.h"
#include "app/SystemEventIds.h"
#include "base/GEAutoreleasePool.h"
#include "data/PlayerInfo.h"
#include "hud/PayDialog.h"
#include "online/DataInterface.h"
#include "scene/GameScenes.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;
using testsupport::RGBA;

// Drives the store screen through its two entrances: a state change of the game, and a system
// event that pushes it over the running screen. The fixture writes the descriptions, pictures and
// price table afresh, so a test can leave out one part and build again. Checks then follow the
// store from build to exit through pixels, the page journal, the scene stack and the count of live
// pay dialogs. The pushed store, the dialog's store state and the description caches outlive a
// test's own objects, so they are cleared between tests.
const RGBA kStoreBlack{0, 0, 0, 255};
const RGBA kStoreGreen{0, 255, 0, 255};

// A sprite of a square picture of `size` points at (x, y).
CDText storeSprite(const std::string& name, const std::string& path, int x, int y) {
    // Attribute values are text, so the coordinates are converted here. The tests read pixels back
    // at these same numbers.
    return CDText{
        "Sprite", {{"name", name}, {"path", path}, {"src_x", std::to_string(x)}, {"src_y", std::to_string(y)}}, {}};
}

// Holds the folder and the event registration that both ways into the store need. A test creates
// its own Game, and SetUp has by then registered the scenes, so changeState can find them.
class StoreSceneTest : public testsupport::DirectorFixture {
protected:
    // The base fixture goes first. The scenes, the folder and the system receiver are in place
    // before the record is filled and the screens are written, so each test starts from a complete
    // store and removes what it needs to.
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        registerGameScenes();
        data.install();
        // The result is kept so that TearDown gives back the receiver only if this fixture was the
        // one that got it registered.
        m_registeredSystem = SystemEvent::getInstance()->registerReceiver("system");
        PlayerInfo::getInstance()->setSlot(1);
        arrange()->crystals = 12;
        writeScreens(true, true, true);
    }
    // Undoes the set-up before the base fixture shuts down. A pushed store is closed first, since
    // a test that stops at a failed assertion can leave one standing.
    void TearDown() override {
        StoreScene::closePushed();
        if (m_registeredSystem) {
            SystemEvent::getInstance()->unregisterReceiver();
        }
        PayDialog::resetStore();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }

    // The store with its slot (or not), the pay dialog with a 100-point green board at the centre and a
    // red close and a blue back button (each may be left out), the store table and the credits.
    void writeScreens(bool slot, bool closeButton, bool backButton) {
        // Makes an opaque one-colour picture by appending four bytes per pixel: size 40 gives 1600
        // pixels and 6400 bytes. Flat colours let a single pixel tell which part was drawn.
        auto square = [](int size, uint8_t r, uint8_t g, uint8_t b) {
            std::vector<uint8_t> pixels;
            for (int i = 0; i < size * size; ++i) {
                pixels.insert(pixels.end(), {r, g, b, 255});
            }
            return imagefixtures::encodeRgbaPng(size, size, pixels);
        };
        data.writeEncoded("logo/green.png", square(100, 0, 255, 0));
        data.writeEncoded("logo/red.png", square(40, 255, 0, 0));
        data.writeEncoded("logo/blue.png", square(40, 0, 0, 255));
        CDText store{"Root", {{"name", "store_screen"}}, {}};
        if (slot) {
            // The slot is an empty group. The pay dialog is expected to become its child, which
            // the first test checks through getParent.
            store.children.push_back(CDText{"Group", {{"name", "slot"}}, {}});
        }
        data.writeEncoded(StoreLayer::kDescription, store.str());
        CDText pay{"Root",
                   {{"name", "pay"}},
                   {storeSprite("board", "./green.png", 400, 240),
                    CDText{"UILabelTTF",
                           {{"name", "crystals_cnt"}, {"text", "-"}, {"font_name", "interface"}, {"font_size", "1"}},
                           {}}}};
        // Each button has its own colour and lies outside the board, so a button that was wrongly
        // kept would show at its own position and could not be mistaken for the panel.
        if (closeButton) {
            pay.children.push_back(storeSprite("close_button", "./red.png", 100, 100));
        }
        if (backButton) {
            pay.children.push_back(storeSprite("back_button", "./blue.png", 700, 100));
        }
        // The pay dialog is compiled to a binary description, while the store and credits screens
        // are written as encoded text.
        writeTMD(StoreLayer::kPayDialogFile, pay);
        data.writeEncoded(PayDialog::kStoreTable, storetest::defaultTable());
        data.writeEncoded("logo/credits.gk", CDText{"Root", {{"name", "credits_screen"}}, {}}.str());
        // The same paths are rewritten with different content within one test. Without clearing
        // both caches, a description read earlier could be used in place of the new file.
        GK::TMD::clearCache(1);
        GK::clearCDCache();
    }
    void writeTMD(const std::string& path, const CDText& text) { ASSERT_TRUE(data.writeDescription(path, text)); }
    // Sixty frames of 0.125 s give 7.5 s, well over the store's 1 s transition. If the scene
    // already runs, no frame is drawn and the result is true.
    bool runUntil(ge::GEScene* scene, int frames = 60) {
        for (int i = 0; i < frames && director->getRunningScene() != scene; ++i) {
            frameAt(now + 0.125);
        }
        return director->getRunningScene() == scene;
    }
    // Sends the event to the name registered in SetUp. The result tells whether it was handled,
    // not whether it had an effect: a second push is handled too, yet adds no store.
    static bool raise(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = "system";
        return GK::dispatchEvent(-1, event);
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    // Stays false until SetUp registers the receiver, so TearDown does not unregister one it did
    // not obtain.
    bool m_registeredSystem = false;
};

// Follows one store from the state change to the end of its exit. The flags start as 32 | 4 = 36
// and must end as 4, which shows that the store clears its own bit and leaves a neighbour's alone.
TEST_F(StoreSceneTest, TheStoreShowsItsPanelInTheSlotWithoutThePanelsOwnButtons) {
    DataInterface::createInstance(0);
    AnalyticsService* analytics = AnalyticsService::second();
    analytics->clearJournal();
    arrange()->newsFlags = 32 | 4;
    Game game;
    game.changeState(Game::kStateStore);
    auto* store = dynamic_cast<StoreScene*>(game.getCurrentScene());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getTransitionKind(), 18);
    EXPECT_FLOAT_EQ(store->getTransitionDuration(), 1.0f);
    StoreLayer* layer = store->getLayer();
    ASSERT_NE(layer, nullptr);
    PayDialog* pay = layer->getPayDialog();
    ASSERT_NE(pay, nullptr);
    ASSERT_NE(layer->getContent(), nullptr);
    EXPECT_EQ(pay->getParent(), layer->getContent()->findObjectByName("slot", 1));
    EXPECT_EQ(PayDialog::getCurrent(), pay);
    EXPECT_EQ(PlayerInfo::getInstance()->record().newsFlags, 4u) << "the store's news bit alone is cleared";
    EXPECT_EQ(analytics->getJournal(), std::vector<std::string>{"pageBegin appstore_StoreScene"});

    director->runWithScene(store->getScene());
    frameAt(0.0);
    // The target is wiped to black before the frame that is read, so a place where nothing is
    // drawn compares equal to kStoreBlack and earlier frames leave no trace.
    clear(0.0f, 0.0f, 0.0f);
    frameAt(0.1);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), kStoreGreen)) << "the panel's board in the slot";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(100, 100), kStoreBlack)) << "no close button";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(700, 100), kStoreBlack)) << "no back button";
    EXPECT_TRUE(noGLError());

    game.changeState(Game::kStateCredits);
    // The old screen is still part of the fade while it runs. The page end and the dialog count
    // are therefore checked only once the credits scene itself is running.
    ASSERT_TRUE(runUntil(game.getCurrentScene()->getScene()));
    EXPECT_EQ(analytics->getJournal().back(), "pageEnd appstore_StoreScene");
    EXPECT_EQ(PayDialog::getLiveCount(), 0) << "the panel went with the store";
}

// Each case breaks exactly one of five parts and keeps the other four, so a refusal can be put
// down to that part alone.
TEST_F(StoreSceneTest, AStoreMissingAPartIsNotShown) {
    struct Case {
        const char* what;
        bool slot, closeButton, backButton, table, description;
    } const cases[] = {
        {"no slot", false, true, true, true, true},
        {"no close button", true, false, true, true, true},
        {"no back button", true, true, false, true, true},
        {"no store table", true, true, true, false, true},
        {"no store description", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayDialog::resetStore();
        writeScreens(c.slot, c.closeButton, c.backButton);
        // writeScreens writes the table and the store description in every case, so a case that
        // lacks one deletes it afterwards.
        if (!c.table) {
            ::remove((data.path() + PayDialog::kStoreTable).c_str());
        }
        if (!c.description) {
            ::remove((data.path() + StoreLayer::kDescription).c_str());
        }
        gktest::LogCapture log;
        EXPECT_EQ(Game::createGameScene(Game::kStateStore), nullptr);
        EXPECT_GE(log.count("ERR"), 1u);
        // A failed build can leave objects waiting in the autorelease pool. Popping it releases
        // them, so the count that follows shows whether the dialog was really let go.
        ge::GEPoolManager::sharedPoolManager()->pop();
        EXPECT_EQ(PayDialog::getLiveCount(), 0);
    }
}

// Watches the scene stack go from 1 to 2 and back to 1 while the game's state stays at credits.
// The event changes the stack at once, but the running scene follows only after some frames, hence
// the runUntil calls.
TEST_F(StoreSceneTest, APushedStoreGoesBackToTheScreenBelowAndIsDeleted) {
    Game game;
    game.changeState(Game::kStateCredits);
    ge::GEScene* credits = game.getCurrentScene()->getScene();
    director->runWithScene(credits);
    frameAt(0.0);

    ASSERT_TRUE(raise(SETID_PUSH_STORE));
    StoreScene* pushed = StoreScene::getPushed();
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(game.getCurrentState(), Game::kStateCredits) << "the game's screen stays";
    EXPECT_EQ(director->getSceneStackCount(), 2u);
    ASSERT_TRUE(runUntil(pushed->getScene()));
    ASSERT_TRUE(raise(SETID_PUSH_STORE));
    EXPECT_EQ(StoreScene::getPushed(), pushed) << "one store at a time";
    EXPECT_EQ(director->getSceneStackCount(), 2u);

    // Its back button asks for the screen it stands on: the store goes, the screen below shows.
    ASSERT_TRUE(raise(SETID_GOTO_CREDITS));
    EXPECT_EQ(StoreScene::getPushed(), nullptr);
    EXPECT_EQ(director->getSceneStackCount(), 1u);
    ASSERT_TRUE(runUntil(credits));
    EXPECT_EQ(game.getCurrentState(), Game::kStateCredits);
    EXPECT_EQ(PayDialog::getLiveCount(), 0);

    // Whatever screen its back button names, a pushed store only goes back to the screen below.
    ASSERT_TRUE(raise(SETID_PUSH_STORE));
    ASSERT_TRUE(runUntil(StoreScene::getPushed()->getScene()));
    // This event names a screen other than the one below, so going back to credits shows that the
    // target is ignored while a store is pushed. The same event is raised again at the end, with
    // nothing pushed, and then changes the state.
    ASSERT_TRUE(raise(SETID_GOTO_STORE));
    EXPECT_EQ(StoreScene::getPushed(), nullptr);
    EXPECT_EQ(game.getCurrentState(), Game::kStateCredits);
    EXPECT_EQ(director->getSceneStackCount(), 1u);
    ASSERT_TRUE(runUntil(credits));
    EXPECT_EQ(PayDialog::getLiveCount(), 0);
    // With no store pushed the same event changes the screen.
    ASSERT_TRUE(raise(SETID_GOTO_STORE));
    EXPECT_EQ(game.getCurrentState(), Game::kStateStore);
}

} // namespace
