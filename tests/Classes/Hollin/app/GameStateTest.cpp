// Game states and their scenes, drawn headless: the scene switch with recording scenes, the
// transition of the scene being left, failing builds, the layers' frames and page views, and the
// language switch with and without a return to the start screen.
#include "app/Game.h"

#include "DirectorFixture.h"
#include "AnalyticsService.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "RecordingGameScene.h"
#include "actions/GETransition.h"
#include "actions/GETransitionFlip.h"
#include "actions/GETransitionMotion.h"
#include "actions/GETransitionTiles.h"
#include "app/LanguageText.h"
#include "online/DataInterface.h"
#include "NetClient.h"
#include "loopserver/LoopbackServer.h"
#include "online/Network.h"
#include "online/LoginServer.h"
#include "platform/GETouchDispatcher.h"
#include "render/GETextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <typeindex>

namespace {

using gametest::Journal;
using gametest::RecordingLayer;
using gametest::sceneJournal;
using gametest::scenePlans;

// Fixture for tests that drive Game and the director frame by frame. The journal and the scene
// plans are global and shared with the recording scenes, so a test sets the plans it depends on
// before it builds the scenes that read them.
class GameStateTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // Game builds scenes only from registered classes, so this has to run before any test
        // changes state.
        gametest::registerRecordingScenes();
        sceneJournal().clear();
    }

    // Runs frames 0.125 s apart until `scene` runs; false when it does not within `frames` frames.
    bool runUntil(ge::GEScene* scene, int frames = 60) {
        // The check comes before each frame, so a scene that already runs costs none. The default
        // of 60 frames covers 7.5 s, enough for the longest transition used here (3 s, 24 frames).
        for (int i = 0; i < frames && director->getRunningScene() != scene; ++i) {
            frameAt(now + 0.125);
        }
        return director->getRunningScene() == scene;
    }

    // Starts `game` in `state` the way the launch starts state 0: the scene is built and run.
    void start(Game& game, int state) {
        // changeState alone builds the scene but does not run it when no scene runs yet, so the
        // director is handed it here. A failed assertion leaves only this helper, not the calling
        // test.
        game.changeState(state);
        ASSERT_NE(game.getCurrentScene(), nullptr);
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
        // Drops the first scene's "init" entry, so that a test's journal begins with its own first
        // switch.
        sceneJournal().clear();
    }
};

TEST_F(GameStateTest, TheNewSceneIsBuiltBeforeTheOldExitsAndTheOldOnesTransitionIsUsed) {
    // A plan starts with the transition kind and its seconds. States 13 and 0 share kind 18 but
    // differ in duration, which lets the test tell whose plan was used.
    scenePlans()[1] = {0, 0.0f};
    scenePlans()[13] = {18, 3.0f};
    scenePlans()[0] = {18, 1.0f};
    {
        Game game;
        start(game, 1);

        game.changeState(13);
        // No frame has run yet: changeState itself builds the new scene, lets the old one exit and
        // deletes it. State 1's plan has kind 0, so no transition stands between them.
        EXPECT_EQ(sceneJournal(), (Journal{"init 13", "exit 1", "delete 1"}));
        EXPECT_EQ(game.getCurrentState(), 13);
        ge::GEScene* credits = game.getCurrentScene()->getScene();
        // The director takes up the new scene only with the next frame, so the running scene is
        // read after it.
        frameAt(now + 0.125);
        EXPECT_EQ(director->getRunningScene(), credits) << "kind 0 switches directly";

        sceneJournal().clear();
        game.changeState(0);
        EXPECT_EQ(sceneJournal(), (Journal{"init 0", "exit 13", "delete 13"}));
        frameAt(now + 0.125);
        auto* fade = dynamic_cast<ge::GETransitionFade*>(director->getRunningScene());
        ASSERT_NE(fade, nullptr) << "the credits scene leaves with its kind 18";
        // 3 s is the plan of state 13, the scene being left; the 1 s of state 0, the scene
        // arriving, would show that the wrong plan was read.
        EXPECT_FLOAT_EQ(fade->getDuration(), 3.0f);
        EXPECT_EQ(fade->getInScene(), game.getCurrentScene()->getScene());
        EXPECT_TRUE(runUntil(game.getCurrentScene()->getScene()));
        // Cleared just before the block ends, so that what remains afterwards comes from Game's
        // destructor alone.
        sceneJournal().clear();
    }
    EXPECT_EQ(sceneJournal(), (Journal{"delete 0"})) << "the game deletes its last scene once, without exit";
}

TEST_F(GameStateTest, EveryTransitionKindRunsItsTransitionOnceAndGivesTheTouchesBack) {
    using namespace ge;
    // Pairs a kind with the exact class expected to run in the frame after the switch; type_index
    // makes the typeid results storable and comparable.
    struct Case {
        int kind;
        std::type_index transition;
    };
    const Case cases[] = {
        {1, typeid(GETransitionRotoZoom)},
        {2, typeid(GETransitionJumpZoom)},
        {3, typeid(GETransitionMoveInL)},
        {4, typeid(GETransitionMoveInR)},
        {5, typeid(GETransitionMoveInT)},
        {6, typeid(GETransitionMoveInB)},
        {7, typeid(GETransitionSlideInL)},
        {8, typeid(GETransitionSlideInR)},
        {9, typeid(GETransitionSlideInT)},
        {10, typeid(GETransitionSlideInB)},
        {11, typeid(GETransitionShrinkGrow)},
        {12, typeid(GETransitionFlipX)},
        {13, typeid(GETransitionFlipY)},
        {14, typeid(GETransitionFlipAngular)},
        {15, typeid(GETransitionZoomFlipX)},
        {16, typeid(GETransitionZoomFlipY)},
        {17, typeid(GETransitionZoomFlipAngular)},
        {18, typeid(GETransitionFade)},
        {19, typeid(GETransitionCrossFade)},
        {20, typeid(GETransitionTurnOffTiles)},
        {21, typeid(GETransitionSplitCols)},
        {22, typeid(GETransitionSplitRows)},
        {23, typeid(GETransitionFadeTR)},
        {24, typeid(GETransitionFadeBL)},
        {25, typeid(GETransitionFadeUp)},
        {26, typeid(GETransitionFadeDown)},
        // No transition: the scene itself replaces the running one.
        {0, typeid(GEScene)},
        {27, typeid(GEScene)},
        {-3, typeid(GEScene)},
    };
    // State 1 leaves with kind 0, so each round reaches state 13 directly and only the way back
    // uses the kind under test.
    scenePlans()[1] = {0, 0.0f};
    Game game;
    start(game, 1);
    gktest::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        log.clear();
        // The credits screen is built with the kind it leaves by, then left for the main menu.
        scenePlans()[13] = {c.kind, 0.25f};
        game.changeState(13);
        ASSERT_TRUE(runUntil(game.getCurrentScene()->getScene()));
        RecordingLayer* leaving = static_cast<gametest::RecordingScene*>(game.getCurrentScene())->layer;
        // changeState deletes the scene that owns this layer, yet its counters are read after the
        // transition. The extra reference keeps it alive until the release at the end of the
        // round.
        leaving->retain();

        game.changeState(1);
        RecordingLayer* arriving = static_cast<gametest::RecordingScene*>(game.getCurrentScene())->layer;
        frameAt(now + 0.125);
        ge::GEScene* running = director->getRunningScene();
        // typeid on a dereferenced null pointer throws, so the pointer is checked first.
        ASSERT_NE(running, nullptr);
        // Compares the dynamic type, so a base class or a sibling of the expected transition does
        // not pass.
        EXPECT_EQ(std::type_index(typeid(*running)), c.transition);
        EXPECT_TRUE(runUntil(game.getCurrentScene()->getScene()));
        // One frame beyond the arrival, so that a second enter or exit caused by the end of the
        // transition would be counted too.
        frameAt(now + 0.125);
        // A transition shows both scenes before the director runs the new one by itself. Exactly
        // one enter and one exit for each layer means that this handover does not repeat them.
        EXPECT_EQ(leaving->enters, 1);
        EXPECT_EQ(leaving->exits, 1);
        EXPECT_EQ(arriving->enters, 1);
        EXPECT_EQ(arriving->exits, 0);
        EXPECT_TRUE(ge::GEDirector::sharedDirector()->getTouchDispatcher()->isDispatchEvents()) << "touches flow again";
        // Kind 0 is a valid way to switch directly and logs nothing. Of the cases, only 27 and -3
        // lie outside 0 to 26, and each of them must warn once.
        const bool outside = c.kind < 0 || c.kind > 26;
        EXPECT_EQ(log.countContaining("WAR", "does not exist, switching directly"), outside ? 1u : 0u) << log.all();
        leaving->release();
    }
}

TEST_F(GameStateTest, APushedSceneLeavesTheRunningOneBelowIt) {
    Game game;
    start(game, 1);
    // createGameScene is static and gives the scene to no game, so this test owns the store and
    // deletes it at the end.
    IGameScene* store = Game::createGameScene(14);
    ASSERT_NE(store, nullptr);
    Game::pushSceneWithTransition(store->getScene(), 0, 0.0f);
    frameAt(now + 0.125);
    EXPECT_EQ(director->getRunningScene(), store->getScene());
    // The stack counts the running scene as well: state 1's scene below and the store above make
    // 2.
    EXPECT_EQ(director->getSceneStackCount(), 2u);
    EXPECT_EQ(game.getCurrentState(), 1) << "the game's scene and state stay";
    delete store;
}

TEST_F(GameStateTest, TheCurrentStateIsANoOpAndAFailedBuildKeepsTheRunningScene) {
    // State 5 has a scene class, but its init is told to fail, which is a different path from a
    // state that is refused outright.
    scenePlans()[5].failInit = true;
    Game game;
    start(game, 1);
    IGameScene* main = game.getCurrentScene();

    game.changeState(1);
    EXPECT_TRUE(sceneJournal().empty()) << "nothing is rebuilt";

    gktest::LogCapture log;
    // State 5 gets as far as init, so its half-built scene is deleted again. States 2, 18 and -1
    // are refused before anything is built and leave the journal empty. In no case may "exit 1"
    // appear.
    struct Case {
        int state;
        Journal journal;
        const char* logged;
    } cases[] = {
        {5, {"init 5", "delete 5"}, "game scene create failed!"},
        {2, {}, "Invalid game state!"},
        {18, {}, "Invalid game state!"},
        {-1, {}, "Invalid game state!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        sceneJournal().clear();
        log.clear();
        game.changeState(c.state);
        EXPECT_EQ(sceneJournal(), c.journal);
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        EXPECT_EQ(game.getCurrentState(), 1);
        EXPECT_EQ(game.getCurrentScene(), main);
        // A switch handed to the director would show only after a frame, so one runs before the
        // running scene is compared.
        frameAt(now + 0.125);
        EXPECT_EQ(director->getRunningScene(), main->getScene());
    }
}

TEST_F(GameStateTest, AStateWithoutASceneClassIsRefusedAndCannotBeRegisteredWhenInvalid) {
    gktest::LogCapture log;
    // State 3 is refused at registration even with a working builder, so the creation that follows
    // finds nothing.
    EXPECT_FALSE(Game::registerScene(3, gametest::makeRecordingScene<1>));
    EXPECT_EQ(Game::createGameScene(3), nullptr);
    // State 6 may be registered, but a null builder leaves it without a scene class; creation then
    // logs an error and returns null.
    Game::registerScene(6, nullptr);
    EXPECT_EQ(Game::createGameScene(6), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "No scene class for game state 6"), 1u) << log.all();
}

TEST_F(GameStateTest, OnlyALayerWhoseOnInitSucceedsIsTickedAndPollsTheNetworkClients) {
    // Each client connected to a server of its own that has sent it one message.
    ASSERT_TRUE(Network::initGameClient(Network::getGameClient()));
    ASSERT_TRUE(Network::initServiceClient(Network::getServiceClient()));
    ASSERT_TRUE(LoginServer::getInstance()->init());
    GK::NetClient* clients[] = {*Network::getGameClient(), *Network::getServiceClient(),
                                LoginServer::getInstance()->getClient()};
    std::vector<std::unique_ptr<loopserver::LoopbackServer>> servers;
    int delivered[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        servers.push_back(std::make_unique<loopserver::LoopbackServer>());
        GK::NETADDR address{};
        ASSERT_EQ(GK::sys_netaddr_resolve(servers.back()->address().c_str(), &address, GK::NETTYPE_IPV4), 0);
        ASSERT_TRUE(clients[i]->connect(address));
        // The lambda captures nothing and reaches its counter through the context pointer, so
        // every client counts into its own element of delivered.
        clients[i]->getDispatcher().handler = [](GK::NetAction*, void* count) { ++*static_cast<int*>(count); };
        clients[i]->getDispatcher().context = &delivered[i];
        // The server can send only to a peer it has accepted; the first one has index 0.
        ASSERT_EQ(servers.back()->acceptPeer(2000), 0);
        ASSERT_TRUE(servers.back()->sendFrame(0, 0x7777, {}));
    }
    // 20 ms for the three messages to cross the loopback connection before the first tick polls
    // for them.
    usleep(20000);

    ge::GEScene* scene = ge::GEScene::create();
    RecordingLayer* working = RecordingLayer::create(true);
    ASSERT_NE(working, nullptr);
    // Made with new and initialised by hand, so that a layer whose init returned false still
    // exists and can be put into the scene beside the working one.
    auto* failing = new RecordingLayer(false, nullptr);
    EXPECT_FALSE(failing->init());
    scene->addChild(working);
    scene->addChild(failing);
    // Gives up the reference from new; the scene's child list keeps the layer alive for the checks
    // below.
    failing->release();
    director->runWithScene(scene);

    for (int i = 0; i < 8; ++i) {
        frameAt(now + 0.125);
    }
    EXPECT_EQ(failing->updates, 0) << "nothing was scheduled";
    EXPECT_GT(working->updates, 0);
    // One message was sent to each client, so exactly 1 shows both that it was polled and that
    // eight frames did not deliver it twice.
    EXPECT_EQ(delivered[0], 1) << "the ticks update the live client";
    EXPECT_EQ(delivered[1], 1) << "and the service client";
    EXPECT_EQ(delivered[2], 1) << "and the login server's";
    for (GK::NetClient* client : clients) {
        client->close();
        // The counters are locals of this test while the clients outlive it, so no handler may
        // keep pointing at them.
        client->getDispatcher().handler = nullptr;
    }
}

TEST_F(GameStateTest, EveryScreenReportsItsPageViewFromItsInitToItsExit) {
    DataInterface::createInstance(0);
    // The fourth field of a plan is the page name a scene reports; null, as for state 9, reports
    // nothing.
    scenePlans()[0] = {0, 0.0f, false, "StartScene"};
    scenePlans()[1] = {0, 0.0f, false, "MainScene"};
    scenePlans()[9] = {0, 0.0f, false, nullptr};
    AnalyticsService* service = AnalyticsService::second();
    Game game;
    start(game, 1);
    EXPECT_EQ(service->getJournal(), (std::vector<std::string>{"pageBegin MainScene"}));

    game.changeState(0);
    EXPECT_TRUE(runUntil(game.getCurrentScene()->getScene()));
    game.changeState(9);
    EXPECT_TRUE(runUntil(game.getCurrentScene()->getScene()));
    // StartScene begins before MainScene ends because the new scene's init comes before the old
    // one's exit. Going on to state 9 adds no begin, but StartScene still reports its end.
    EXPECT_EQ(service->getJournal(), (std::vector<std::string>{"pageBegin MainScene", "pageBegin StartScene",
                                                               "pageEnd MainScene", "pageEnd StartScene"}))
        << "the gallery selection reports no page";
}

TEST_F(GameStateTest, ALanguageSwitchInStateZeroReloadsWithoutRebuildingTheStartScreen) {
    gametest::GameDataFolder data;
    data.install();
    Game game;
    // onInit builds the scene of state 0 but leaves running it to the caller.
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    ASSERT_NE(game.getCurrentScene(), nullptr);
    director->runWithScene(game.getCurrentScene()->getScene());
    frameAt(0.0);
    IGameScene* start = game.getCurrentScene();
    sceneJournal().clear();

    ge::GETextureCache* textures = ge::GETextureCache::sharedTextureCache();
    // Puts a texture into the cache, so that the count of 0 after the language switch proves that
    // the switch emptied it.
    data.writeEncoded("ui/dot.png", imagefixtures::encodeRgbaPng(1, 1, {255, 255, 255, 255}));
    ASSERT_NE(textures->addImage("ui/dot.png"), nullptr);
    ASSERT_GT(textures->count(), 0u);

    EXPECT_TRUE(game.setLanguage("Chinese", true));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "Chinese");
    EXPECT_EQ(LanguageText::getInstance()->getText(1), "开始");
    EXPECT_EQ(textures->count(), 0u);
    EXPECT_TRUE(sceneJournal().empty()) << "state 0 stays as it is";
    EXPECT_EQ(game.getCurrentScene(), start);

    // Moves away from state 0, so that the next language switch has a screen to return from.
    game.changeState(1);
    sceneJournal().clear();
    EXPECT_TRUE(game.setLanguage("English", true));
    EXPECT_EQ(sceneJournal(), (Journal{"init 0", "exit 1", "delete 1"})) << "elsewhere the game returns to the start";

    sceneJournal().clear();
    EXPECT_TRUE(game.setLanguage("English", true));
    EXPECT_TRUE(sceneJournal().empty()) << "the loaded language again changes nothing";

    gktest::LogCapture log;
    // The load fails before anything is replaced, so the game stays usable in the language it had.
    EXPECT_FALSE(game.setLanguage("Klingon", true));
    EXPECT_EQ(log.countContaining("ERR", "Can't load language Klingon"), 1u) << log.all();
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "English") << "the old name and texts stay";
    EXPECT_EQ(LanguageText::getInstance()->getText(1), "Start");
}

} // namespace
