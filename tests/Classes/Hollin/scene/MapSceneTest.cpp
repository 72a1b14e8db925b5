// The world map: which gates and roads the progress opens, a new gate's opening played once (and kept
// for later when the map cannot play it), the news badges, the service buttons by language, the rating
// prompt and its three answers, and the "map_event" ids with and without a map shown.
#include "MapTestSupport.h"

#include "AnalyticsService.h"
#include "AssetCodec.h"
#include "UIButton.h"
#include "UILabel.h"
#include "dialogs/CommonTMDDlg.h"
#include "online/DataInterface.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <algorithm>
#include <ctime>

using testsupport::arrange;

namespace {

using maptest::MapFixture;
using maptest::MapParts;

class MapSceneTest : public MapFixture {
protected:
    // The visibility of the map's gate buttons 1, 2, 3, 71 and roads 1, 2, in that order.
    std::vector<bool> gatesAndRoads() const {
        std::vector<bool> shown;
        for (const char* name : {"map_entry_1", "map_entry_2", "map_entry_3", "map_entry_71", "line_1", "line_2"}) {
            GK::Object* object = onMap(name);
            EXPECT_NE(object, nullptr) << name;
            shown.push_back(object != nullptr && object->isVisible());
        }
        return shown;
    }
    // The slot file as it lies on disk, decoded.
    PlayerRecord savedRecord() const {
        PlayerRecord record{};
        const std::string stored = testsupport::readFile(player->getSavePath());
        EXPECT_EQ(stored.size(), sizeof(PlayerRecord));
        if (stored.size() == sizeof(PlayerRecord)) {
            GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(stored.data()),
                                 reinterpret_cast<unsigned char*>(&record), sizeof(record));
        }
        return record;
    }
    // The unlock effects added to a gate button.
    int effectsOn(const std::string& button) const {
        GK::Object* object = onMap(button);
        int count = 0;
        for (unsigned i = 0; object != nullptr && object->getChildren() != nullptr && i < object->getChildrenCount();
             ++i) {
            auto* child = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(object->getChildren()->objectAtIndex(i)));
            count += child != nullptr && child->getName() == "unlock_effect" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(MapSceneTest, TheProgressOpensGatesAndRoads) {
    const struct Case {
        int progressGate;
        std::vector<bool> shown;
    } cases[] = {
        // A fresh save: the first gate only; the optional gate needs progress 1.
        {0, {true, false, false, false, false, false}},
        {1, {true, true, false, true, true, false}},
        // Gate 2 below the frontier but asking for progress 3 stays closed, its road too.
        {2, {true, true, false, true, true, false}},
        {3, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress gate " << c.progressGate);
        arrange(player)->progressGate = c.progressGate;
        ASSERT_NE(showMap(), nullptr);
        EXPECT_EQ(gatesAndRoads(), c.shown);
        EXPECT_EQ(effectsOn("map_entry_2"), 0);
    }
}

TEST_F(MapSceneTest, ANewGateOpensOnceThroughItsAnimatedRoad) {
    // The last level of gate 0 was won on the frontier: the next map applies it.
    arrange(player)->progressSubGate = 1;
    lib->currentGate = 0;
    lib->currentSubGate = 1;
    lib->flagNewProgress();
    ASSERT_EQ(player->record().newProgressPending, 1);

    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(player->record().progressGate, 1);
    EXPECT_EQ(player->record().newProgressPending, 0);
    EXPECT_EQ(lib->newGateOpened, 0) << "the opening plays once";
    // The new gate's button and road wait; its glowing road played and raised the unlock effect.
    EXPECT_EQ(gatesAndRoads(), (std::vector<bool>{true, false, false, true, false, false}));
    EXPECT_TRUE(onMap("aline_1")->isVisible());
    EXPECT_EQ(effectsOn("map_entry_2"), 1);
    // The applied progress is on disk.
    const PlayerRecord saved = savedRecord();
    EXPECT_EQ(saved.progressGate, 1);
    EXPECT_EQ(saved.newProgressPending, 0);

    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(gatesAndRoads(), (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_FALSE(onMap("aline_1")->isVisible());
    EXPECT_EQ(effectsOn("map_entry_2"), 0);
}

TEST_F(MapSceneTest, WithoutTheAnimatedRoadTheOpeningWaitsForALaterMap) {
    MapParts parts;
    parts.animatedLine1 = false;
    rewriteMap(parts);
    arrange(player)->progressGate = 1;
    lib->newGateOpened = 1;
    gktest::LogCapture log;
    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "aline_1 not exist in mapscene.gk"), 1u) << log.all();
    EXPECT_EQ(lib->newGateOpened, 1) << "the flag is kept";
    EXPECT_FALSE(onMap("map_entry_2")->isVisible());
    EXPECT_FALSE(onMap("line_1")->isVisible());

    // A map that has the road plays the opening and clears the flag.
    rewriteMap(MapParts{});
    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(lib->newGateOpened, 0);
    EXPECT_EQ(effectsOn("map_entry_2"), 1);
}

TEST_F(MapSceneTest, NewsBadgesFollowTheNewsBits) {
    const struct Case {
        unsigned bits;
        std::vector<bool> shown; // hero, unlock, guardtower, gallery, achievement, store
    } cases[] = {
        {0, {false, false, false, false, false, false}},
        {5, {true, false, true, false, false, false}},
        {63, {true, true, true, true, true, true}},
        {64, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "news bits " << c.bits);
        arrange(player)->newsFlags = c.bits;
        ASSERT_NE(showMap(), nullptr);
        std::vector<bool> shown;
        for (const MapLayer::NewsBadge& badge : MapLayer::kNewsBadges) {
            shown.push_back(onMap(badge.name)->isVisible());
        }
        EXPECT_EQ(shown, c.shown);
    }

    // A map without the store's badge is built all the same.
    MapParts parts;
    parts.badges.pop_back();
    rewriteMap(parts);
    gktest::LogCapture log;
    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "map.gk cannot find child news_event_store"), 1u) << log.all();
}

TEST_F(MapSceneTest, ServiceButtonsFollowTheLanguage) {
    data.writeEncoded("lang/Chinese.lang", gametest::GameDataFolder::languageFile({"Chinese"}, {{1, "开始"}}));
    const struct Case {
        const char* language;
        bool sina;
        bool others;
    } cases[] = {{"Chinese", true, false}, {"English", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(LanguageText::getInstance()->setLanguage(c.language));
        ASSERT_NE(showMap(), nullptr);
        EXPECT_EQ(onMap("btn_share_sina")->isVisible(), c.sina);
        EXPECT_EQ(onMap("btn_share_twitter")->isVisible(), c.others);
        EXPECT_EQ(onMap("btn_share_facebook")->isVisible(), c.others);
        for (const char* hidden : {"btn_share_91", "btn_forum_91", "btn_redeemcode_91", "btn_follow_91"}) {
            EXPECT_FALSE(onMap(hidden)->isVisible()) << hidden;
        }
        for (const char* shown : {"btn_home_gamecenter", "btn_redeemcode", "btn_appstore_vote", "btn_watch_video"}) {
            EXPECT_TRUE(onMap(shown)->isVisible()) << shown;
        }
    }

    // A map without one of them is logged and built without it.
    MapParts parts;
    parts.buttons.pop_back();
    rewriteMap(parts);
    gktest::LogCapture log;
    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap);
    EXPECT_EQ(log.countContaining("ERR", "btn_watch_video not found!"), 1u) << log.all();
    EXPECT_TRUE(onMap("btn_appstore_vote")->isVisible());

    // Without its description there is no map.
    data.writeEncoded("logo/map.TMD", "not a description");
    GK::TMD::clearCache(1);
    EXPECT_EQ(Game::createGameScene(Game::kStateMap), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "The screen description logo/map.TMD cannot be built"), 1u);
}

TEST_F(MapSceneTest, TheRatingPromptAndItsAnswers) {
    DataInterface::createInstance(0);
    AnalyticsService* analytics = AnalyticsService::second();
    SystemInfo* system = SystemInfo::getInstance();
    home.write("services.cfg", "appstore_review_url=https://reviews.test/app/%s\n");
    static std::vector<std::string> opened;
    opened.clear();
    const struct Case {
        int answer;
        int crystals;
        bool voted;
        const char* label;
        bool thanked;
    } cases[] = {
        {SystemInfo::kCancel, 0, false, "wait_a_moment_appstore", false},
        {SystemInfo::kSecondOther, 0, true, "disablevote_appstore", false},
        {SystemInfo::kFirstOther, 20, true, "vote_appstore", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        ge::GEUserDefault::sharedUserDefault()->setBoolForKey("IsVoted", false);
        player->reset();
        const int before = player->getCrystals();
        system->reset();
        system->setReachability(1);
        system->setAlertAnswer(c.answer);
        system->setUrlOpener([](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        lib->setLastVotePrompt(0);
        analytics->clearJournal();
        opened.clear();
        MapLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        EXPECT_GE(lib->getLastVotePrompt(), std::time(nullptr) - 5) << "the time of the prompt is kept";
        ASSERT_EQ(std::count(system->getJournal().begin(), system->getJournal().end(), "showAlert Rate us?"), 1);
        // The answer comes in a later frame.
        frameAt(now + 0.125);
        frameAt(now + 0.125);
        EXPECT_EQ(system->getPendingDelegate(), nullptr);
        EXPECT_EQ(player->getCrystals() - before, c.crystals);
        EXPECT_EQ(GameLib::isVoted(), c.voted);
        const std::vector<std::string>& events = analytics->getJournal();
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string("event Vote label=") + c.label), 1);
        // On the map itself, which the answer reaches whether or not its scene has finished fading in.
        std::vector<CommonTMDDlg*> thanks;
        for (unsigned i = 0; i < map->getChildrenCount(); ++i) {
            if (auto* dialog =
                    dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(map->getChildren()->objectAtIndex(i)))) {
                thanks.push_back(dialog);
            }
        }
        ASSERT_EQ(thanks.size(), c.thanked ? 1u : 0u);
        EXPECT_EQ(opened.size(), c.thanked ? 1u : 0u);
        if (c.thanked) {
            auto* text = dynamic_cast<GK::UILabelTTF*>(thanks[0]->getContent()->findObjectByName("ID_INFORMATION", 1));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text->getCoreLabel()->getString()), "Thanks: 20 crystals");
            EXPECT_EQ(opened, std::vector<std::string>{"https://reviews.test/app/123"}) << "the review page";
            // Rated already: the same answer again pays nothing.
            map->onAlertResult(SystemInfo::kFirstOther);
            EXPECT_EQ(player->getCrystals() - before, c.crystals);
        }

        // The next map within the interval asks nothing; after it, only a player who did not rate.
        system->reset();
        system->setReachability(1);
        ASSERT_NE(showMap(), nullptr);
        EXPECT_TRUE(system->getJournal().empty());
        lib->setLastVotePrompt(std::time(nullptr) - 900);
        ASSERT_NE(showMap(), nullptr);
        EXPECT_EQ(std::count(system->getJournal().begin(), system->getJournal().end(), "showAlert Rate us?"),
                  c.voted ? 0 : 1);
    }
}

TEST_F(MapSceneTest, NoPromptWithoutTheNetworkAndNoAnswerToAGoneMap) {
    SystemInfo* system = SystemInfo::getInstance();
    lib->setLastVotePrompt(0);
    ASSERT_NE(showMap(), nullptr);
    EXPECT_TRUE(system->getJournal().empty()) << "unreachable";

    // A map layer that goes before the answer leaves no one to answer to.
    system->setReachability(1);
    system->setAlertAnswer(SystemInfo::kFirstOther);
    lib->setLastVotePrompt(0);
    const int before = player->getCrystals();
    auto* layer = new MapLayer();
    ASSERT_TRUE(layer->init());
    ASSERT_EQ(system->getPendingDelegate(), layer);
    // As its scene's removal does: its timers stop (they hold it), then it goes.
    layer->cleanup();
    layer->release();
    EXPECT_EQ(system->getPendingDelegate(), nullptr);
    frameAt(now + 0.125);
    frameAt(now + 0.125);
    EXPECT_EQ(player->getCrystals(), before);
    EXPECT_FALSE(GameLib::isVoted());
    EXPECT_EQ(std::count(system->getJournal().begin(), system->getJournal().end(), "alertResult 0"), 0);
}

TEST_F(MapSceneTest, MapEventsActOnTheShownMapOnly) {
    ASSERT_NE(showMap(), nullptr);
    {
        gktest::LogCapture log;
        // Called directly: the dispatch drops an event of id 0 before any receiver.
        for (int id : {0, 1013, -4}) {
            EXPECT_FALSE(MapEvent::getInstance()->onEvent(-1, maptest::mapEvent(id))) << id;
            EXPECT_EQ(log.countContaining("ERR", "invalid id " + std::to_string(id)), 1u) << id;
        }
    }
    // The unlock effect: one more each time, none without "map_id" or for a button the map lacks.
    EXPECT_TRUE(raise(MapEvent::kGateUnlockEffect));
    EXPECT_TRUE(raise(MapEvent::kGateUnlockEffect, {{"map_id", "9"}}));
    EXPECT_EQ(effectsOn("map_entry_2"), 0);
    EXPECT_TRUE(raise(MapEvent::kGateUnlockEffect, {{"map_id", "2"}}));
    EXPECT_TRUE(raise(MapEvent::kGateUnlockEffect, {{"map_id", "2"}}));
    EXPECT_EQ(effectsOn("map_entry_2"), 2);

    // A description dialog opens over the map, but not while the gate dialog holds the one place.
    MapLayer* map = MapLayer::getLive();
    EXPECT_TRUE(raise(MapEvent::kOpenDescriptionDialog, {{"gk_path", "logo/common_tmd_dlg.TMD"}}));
    auto* described = dynamic_cast<CommonDialog*>(map->getChildByTag(MapLayer::kDescriptionDialogTag));
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->getZOrder(), MapLayer::kDescriptionDialogTag);
    CommonDialog::close();
    EXPECT_TRUE(raise(1));
    CommonDialog* gateDialog = map->getGateDialog();
    ASSERT_NE(gateDialog, nullptr);
    {
        gktest::LogCapture log;
        EXPECT_TRUE(raise(MapEvent::kOpenDescriptionDialog, {{"gk_path", "logo/common_tmd_dlg.TMD"}}));
        EXPECT_EQ(map->getChildByTag(MapLayer::kDescriptionDialogTag), nullptr);
        EXPECT_EQ(map->getGateDialog(), gateDialog) << "the gate dialog stays";
        EXPECT_EQ(CommonDialog::getOpen(), gateDialog);
    }

    // With the map gone every event is accepted and does nothing.
    game.changeState(Game::kStateMain);
    EXPECT_EQ(MapLayer::getLive(), nullptr);
    const int gateBefore = lib->currentGate;
    for (int id : {2, 1001, 1002, 1004, 1007, 1011}) {
        EXPECT_TRUE(raise(id, {{"map_id", "2"}, {"gk_path", "logo/common_tmd_dlg.TMD"}})) << id;
    }
    EXPECT_EQ(lib->currentGate, gateBefore);
    EXPECT_EQ(lib->difficulty, 1);
    EXPECT_EQ(game.getCurrentState(), Game::kStateMain);
}

TEST_F(MapSceneTest, TheMapStopsARecordingAndLeavesWithAFade) {
    ASSERT_EQ(VideoRecorder::getInstance()->getState(), VideoRecorder::kRecording);
    ASSERT_NE(showMap(), nullptr);
    EXPECT_EQ(VideoRecorder::getInstance()->getState(), VideoRecorder::kStopped);
    EXPECT_EQ(game.getCurrentScene()->getTransitionKind(), 18);
    EXPECT_FLOAT_EQ(game.getCurrentScene()->getTransitionDuration(), 1.0f);
}

} // namespace
