// Game::onInit over small data folders: which configurations start the game and which stop it, what
// the settings, fonts and colours become, the language fallback, analytics and sharing by language,
// the start-up tables, the event receivers and the live server.
#include "app/Game.h"

#include "AnalyticsService.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "app/Color.h"
#include "app/FontRegistry.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "buildings/BuildMgr.h"
#include "data/Experience.h"
#include "data/UnitUpgradeCost.h"
#include "hud/ArcMenu.h"
#include "NetClient.h"
#include "online/Network.h"
#include "online/ShareManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <functional>

namespace {

using gametest::CDText;
using gametest::GameDataFolder;

// One launch: a change made to an otherwise complete data folder, the expected outcome, and a
// check of what the start left behind. An empty logged text means that no error line is counted.
struct LaunchCase {
    const char* name;
    std::function<void(GameDataFolder&)> change;
    bool starts;
    std::string failureNames; // part of getInitFailure when the start fails
    std::string logged;       // part of an error line
    // Runs after onInit in failing cases too, so it can show how far a start came before it
    // stopped.
    std::function<void()> check;
};

TEST(GameInit, LaunchTableOverDataFolders) {
    const LaunchCase cases[] = {
        {"complete folder", [](GameDataFolder&) {}, true, "", "",
         [] {
             const GameSettings& s = gameSettings();
             // The stored number counts one more than the setting, so a stored 1 becomes 0.
             EXPECT_EQ(s.max_finished_gate, 0) << "stored minus 1";
             EXPECT_EQ(s.min_damage, 1);
             EXPECT_FLOAT_EQ(s.icon_label_offset_x, 2.5f);
             EXPECT_FLOAT_EQ(s.star_offset_x[4], 40.0f);
             EXPECT_EQ(s.open_card_need_crystals[9], 9);
             EXPECT_TRUE(s.gate_reward_crystal_ratio_is_valid);
             EXPECT_EQ(s.getImagePath(COMMON_SKILL_STAR), "ui/skill_star.png");
             EXPECT_EQ(s.server_port, 1);
             EXPECT_EQ(FontRegistry::getInstance()->getFontName("font1"), "DejaVu Sans");
         }},
        {"no min_damage", [](GameDataFolder& d) { d.config().remove("min_damage"); }, false, "[min_damage]",
         "Cannot Find The Value:[min_damage]", [] {}},
        {"empty image path", [](GameDataFolder& d) { d.config().set("COMMON_STAR", ""); }, false, "Invalid param",
         "Invalid param COMMON_STAR in ",
         [] { EXPECT_EQ(gameSettings().getImagePath(COMMON_STAR), "") << "not stored"; }},
        {"missing image path", [](GameDataFolder& d) { d.config().remove("COMMON_LOCK"); }, false, "[COMMON_LOCK]",
         "Cannot Find The Value:[COMMON_LOCK]", [] {}},
        {"TTFont without font_name",
         [](GameDataFolder& d) {
             // The added font entry lacks its font_name, which stops the start. Plain settings are
             // read before child entries, so rascally_count already has its value from the file by
             // then.
             d.config().children.push_back(CDText{"TTFont", {{"def_name", "font2"}, {"font_ttf", "x.ttf"}}, {}});
         },
         false, "[font_name]", "Cannot Find The Value:[font_name]",
         [] { EXPECT_EQ(gameSettings().rascally_count, 3) << "every setting was read before the children"; }},
        {"label colour r 300",
         [](GameDataFolder& d) {
             // Colour parts out of range do not stop the start.
             d.config().children.push_back(
                 CDText{"label_color", {{"type", "def_attr_color"}, {"r", "300"}, {"g", "7"}, {"b", "-1"}}, {}});
         },
         true, "", "",
         [] {
             // Each part is cut to its low 8 bits: 300 - 256 = 44, and -1 becomes 255, while 7
             // stays as it is.
             const ge::geColor3B color = Color::getInstance()->getColor(Color::kDefAttrColor);
             EXPECT_EQ(color.r, 44);
             EXPECT_EQ(color.g, 7);
             EXPECT_EQ(color.b, 255);
         }},
        {"no interface1_font_size",
         [](GameDataFolder& d) {
             // One size is removed and the other changed, to show that the missing one takes its
             // built-in 15 without disturbing the one that is given.
             d.config().remove("interface1_font_size");
             d.config().set("dialog_font_size", "24");
         },
         true, "", "",
         [] {
             EXPECT_EQ(gameSettings().interface1_font_size, 15);
             EXPECT_EQ(gameSettings().dialog_font_size, 24);
         }},
        {"menu keep-out parts 1 and 2, none numbered 3",
         [](GameDataFolder& d) {
             // The parts are numbered from 1 without gaps. With number 3 absent the reading stops
             // after two, and part 4 is not taken although it is well formed.
             d.config().set("build_menu_keep_out_1", "0,0,800,72");
             d.config().set("build_menu_keep_out_2", "10,440,48,40.5");
             d.config().set("build_menu_keep_out_4", "1,1,1,1");
         },
         true, "", "",
         [] {
             const std::vector<GameSettings::ScreenRect>& parts = gameSettings().build_menu_keep_out;
             // An assertion rather than an expectation, because the lines below index into the
             // vector and must not run on a shorter one.
             ASSERT_EQ(parts.size(), 2u) << "read up to the first missing number";
             EXPECT_FLOAT_EQ(parts[0].width, 800.0f);
             EXPECT_FLOAT_EQ(parts[1].x, 10.0f);
             EXPECT_FLOAT_EQ(parts[1].height, 40.5f);
         }},
        {"menu keep-out part without its height",
         [](GameDataFolder& d) { d.config().set("build_menu_keep_out_1", "0,0,800"); }, false, "build_menu_keep_out_1",
         "build_menu_keep_out_1 in ", [] {}},
        {"no language_path", [](GameDataFolder& d) { d.config().remove("language_path"); }, false, "[language_path]",
         "Cannot Find The Value:[language_path]", [] {}},
        {"game data child without type",
         [](GameDataFolder& d) {
             // Takes the default tables, removes the type of the first child and writes the file
             // again; the config itself stays complete, so the failure names the table's file.
             CDText tables = gametest::defaultGameData();
             tables.children[0].remove("type");
             d.writeEncoded("cfg/game.data", tables.str());
         },
         false, "cfg/game.data", "Cannot Find The Value:[type]", [] {}},
        {"map gates 1 and 3",
         [](GameDataFolder& d) {
             // Gate indexes must follow each other. After gate 1 the next must be 2, so the record
             // with index 3 is refused.
             d.writeEncoded("cfg/map.data",
                            CDText{"Map", {}, {gametest::gateRecord(1, 1), gametest::gateRecord(3, 1)}}.str());
         },
         false, "cfg/map.data", "Gate index [3] failed", [] {}},
        {"unreadable level-up table",
         [](GameDataFolder& d) { std::remove((d.path() + "build/levelup.build").c_str()); }, false,
         "build/levelup.build", "", [] {}},
        {"level count beyond 255",
         [](GameDataFolder& d) {
             // The count must fit 0..255, so 256 is the smallest value above the range. The
             // special count of 0 is within it, which leaves the normal count as the one reported.
             d.writeEncoded("build/levelup.build", CDText{"Config",
                                                          {},
                                                          {CDText{"Row",
                                                                  {{"build_type", "build_arrow"},
                                                                   {"normal_level_max", "256"},
                                                                   {"special_level_max", "0"},
                                                                   {"special_level_filter", "_s"}},
                                                                  {}}}}
                                                       .str());
         },
         false, "build/levelup.build", "normal_level_max 256 is outside 0..255", [] {}},
    };
    // Each case gets its own folder, but settings, texts and the description cache are shared by
    // the process and have to be reset by hand between cases.
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameDataFolder data;
        // The change comes before writeConfig, as edits to config() stay in memory until that call
        // writes them out.
        c.change(data);
        data.writeConfig();
        data.install();
        // Puts back the built-in values, so a setting that the case removes cannot keep what the
        // previous case read.
        gameSettings() = GameSettings();
        LanguageText::getInstance()->clear();
        // The level-up table is read through the description cache, which outlives a folder.
        GK::clearCDCache();

        // Capture begins after the preparation, so the error counts below cover the start alone.
        gktest::LogCapture log;
        Game game;
        EXPECT_EQ(game.onInit(), c.starts) << game.getInitFailure() << log.all();
        if (c.starts) {
            EXPECT_EQ(game.getInitFailure(), "");
        } else {
            // The failure text also holds other details, so only the part that names the cause is
            // looked for.
            EXPECT_NE(game.getInitFailure().find(c.failureNames), std::string::npos) << game.getInitFailure();
        }
        if (!c.logged.empty()) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        }
        // Called while the game and its folder still exist, as both are destroyed at the end of
        // this round.
        c.check();
    }
}

TEST(GameInit, TheBuildMenusMakerStandsFromTheStartBeforeAnyMenuIsBuilt) {
    GameDataFolder data;
    data.install();
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    // With no menu cached yet, the maker found below must have been registered by the start itself
    // and not by building a menu.
    EXPECT_EQ(ArcMenu::cachedMenuCount(), 0u);
    GK::ObjectMaker* maker = GK::getObjectMaker(ArcMenu::kTypeName);
    ASSERT_NE(maker, nullptr) << "a description read before the first build menu finds no maker for its menu";
    EXPECT_STREQ(maker->getName(), ArcMenu::kTypeName);
}

TEST(GameInit, ABrokenLanguageFallsBackToEnglish) {
    GameDataFolder data;
    // The config asks for Chinese while its language file is replaced by one that cannot be
    // loaded, so the start has to go on with English.
    data.config().set("language", "Chinese");
    data.writeConfig();
    data.writeEncoded("lang/Chinese.lang", "<begin=Texts>\n@1=x\n<end>\n");
    data.install();
    gktest::LogCapture log;
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    EXPECT_EQ(log.countContaining("ERR", "Language Chinese cannot be loaded, falling back to English"), 1u)
        << log.all();
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "English");
    EXPECT_EQ(LanguageText::getInstance()->getText(1), "Start");
    EXPECT_FALSE(AnalyticsService::first()->getJournal().empty()) << "analytics follows the loaded language";
}

TEST(GameInit, WithoutAnyLanguageTheStartFails) {
    GameDataFolder data;
    // Both attempts must fail for the start to stop: the configured language is unknown and the
    // English fallback is overwritten with text that does not parse.
    data.config().set("language", "Klingon");
    data.writeConfig();
    data.writeEncoded("lang/English.lang", "not a description");
    data.install();
    gktest::LogCapture log;
    Game game;
    EXPECT_FALSE(game.onInit());
    EXPECT_NE(game.getInitFailure().find("asked for Klingon, then English"), std::string::npos)
        << game.getInitFailure();
    // One error for each attempt shows that both languages were tried, and each of them once.
    EXPECT_EQ(log.countContaining("ERR", "Can't load language Klingon"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("ERR", "Can't load language English"), 1u) << log.all();
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "");
}

TEST(GameInit, AMissingKeyIsLoggedWithItsFileAndLine) {
    GameDataFolder data;
    // This key is read after refresh_cards_cost_crystals and before rascally_count. The two checks
    // at the end use that order to show that reading stops at the missing key.
    data.config().remove("rascally_ratio");
    data.writeConfig();
    data.install();
    gktest::LogCapture log;
    Game game;
    ASSERT_FALSE(game.onInit());
    // The message carries the file, the line and the key together, so a broken config can be found
    // from the log alone.
    EXPECT_EQ(
        log.countContaining("ERR", "\nFile:[cfg/game.cfg]\nLine:[1]\nMsg:\"Cannot Find The Value:[rascally_ratio]\""),
        1u)
        << log.all();
    EXPECT_EQ(log.countContaining("ERR", "object.maker"), 1u) << log.all();
    EXPECT_EQ(gameSettings().refresh_cards_cost_crystals, 3) << "read before the missing key";
    EXPECT_EQ(gameSettings().rascally_count, 0) << "after it: the built-in value";
}

TEST(GameInit, EnglishStartsTheFirstAnalyticsServiceAndShareTypes10And11) {
    ::setenv("VEXHOLD_ANALYTICS_FIRST_KEY", "K3YF1RST", 1);
    // The key has to be in the environment before onInit, which starts the service with it. The
    // journal notes just that a key was set, not its value.
    GameDataFolder data;
    data.install();
    gktest::LogCapture log;
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    EXPECT_EQ(AnalyticsService::first()->getJournal(),
              (std::vector<std::string>{"log off", "crashReporting on", "start key=set"}));
    EXPECT_EQ(AnalyticsService::first()->getAppKey(), "K3YF1RST");
    EXPECT_TRUE(AnalyticsService::second()->getJournal().empty());
    // The language decides the share types as well as the analytics service: English enables 10
    // and 11, Chinese type 1.
    EXPECT_EQ(ShareManager::getInstance()->getEnabledTypes(), (std::vector<int>{10, 11}));
    EXPECT_EQ(log.all().find("K3YF1RST"), std::string::npos) << "keys are never logged";
}

TEST(GameInit, ChineseStartsTheSecondAnalyticsServiceOnTheAppStoreChannelAndShareType1) {
    GameDataFolder data;
    // Changing the language is enough to swap the services: the second one starts, and the first
    // one's journal must stay empty.
    data.config().set("language", "Chinese");
    data.writeConfig();
    data.install();
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    EXPECT_EQ(AnalyticsService::second()->getJournal(),
              (std::vector<std::string>{"log off", "start key=empty policy=0 channel=AppStore"}));
    EXPECT_TRUE(AnalyticsService::first()->getJournal().empty());
    EXPECT_EQ(ShareManager::getInstance()->getEnabledTypes(), (std::vector<int>{1}));
    EXPECT_EQ(LanguageText::getInstance()->getText(10191), "回来 10191");
}

TEST(GameInit, TheStartLoadsTheTablesAndRegistersBothReceivers) {
    GameDataFolder data;
    data.install();
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    // One value from each table is enough to show that it was loaded and can be looked up by unit
    // and level.
    EXPECT_EQ(Experience::getInstance()->getExp("archer", 2), 20);
    EXPECT_EQ(UnitUpgradeCost::getInstance()->getCost("build_arrow", 2), 80);
    EXPECT_EQ(BuildMgr::getInstance()->getNextLevelFile("build_arrow", 0, false), "build/arrow2.build");
    const GK::EventReceiverRegistry* receivers = GK::getEventReceiverRegistry();
    ASSERT_NE(receivers, nullptr);
    // Receivers are registered by name, and a count of exactly 1 also rules out a second
    // registration under the same name.
    EXPECT_EQ(receivers->count("system"), 1u);
    EXPECT_EQ(receivers->count("sound_event"), 1u);
    EXPECT_EQ(game.getCurrentState(), Game::kStateStart);
    // The state is set even so, which lets this test run without a director or any scene.
    EXPECT_EQ(game.getCurrentScene(), nullptr) << "no scene class is registered here";
}

// Updates the live client every 2 ms until it is connected, or the connect failed, or 4 s passed.
bool liveConnectSettles() {
    // The connection makes progress only when the client is updated, so this loop plays the part
    // of the game's frames. True means that the attempt is over, not that it succeeded; callers
    // check isConnected for that.
    Network::Holder* live = Network::getGameClient();
    // A steady clock is unaffected by changes of the system time. The 4 s leave room for the
    // connect's own 3 s time-out to end first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while ((*live)->isConnecting() && std::chrono::steady_clock::now() < end) {
        Network::updateGame(live);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !(*live)->isConnecting();
}

// A listening socket on a free loopback port with an accept queue of `backlog`; its port.
int listenOnLoopback(int backlog, int* port) {
    // Returns the descriptor, which the caller must close, or -1 on failure; the port is written
    // only on success.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The calls depend on each other and run left to right, stopping at the first failure. Port 0
    // in the address makes bind choose a free port, which getsockname then reports.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

TEST(GameInit, TheLiveServerIsConnectedWhenItListensAndTheStartGoesOnWhenNot) {
    int port = 0;
    // A backlog of 1 is enough: the system completes the connection from the queue, so the test
    // need not call accept.
    const int listener = listenOnLoopback(1, &port);
    ASSERT_GE(listener, 0);

    GameDataFolder data;
    // The port is known only once the listener exists, so the config is written after it.
    data.config().set("server_port", std::to_string(port));
    data.writeConfig();
    data.install();
    {
        // The inner scope ends the first game before the listener is closed, so the second start
        // makes its own attempt.
        Game game;
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        ASSERT_TRUE(liveConnectSettles());
        EXPECT_TRUE((*Network::getGameClient())->isConnected());
    }
    ::close(listener);

    // The port is closed now: the attempt fails and the start still succeeds.
    Game game;
    // The same folder still names the old port, where nothing listens any more.
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    // A refused connection counts as settled too, so this holds here although the client ends up
    // unconnected.
    ASSERT_TRUE(liveConnectSettles());
    EXPECT_FALSE((*Network::getGameClient())->isConnected());
}

TEST(GameInit, AnUnansweringLiveServerDoesNotHoldTheStart) {
    // A listener whose accept queue is full leaves further connects unanswered, as an unreachable
    // server does.
    int port = 0;
    // The smallest backlog keeps the number of connections needed to fill the queue low.
    const int listener = listenOnLoopback(0, &port);
    ASSERT_GE(listener, 0);
    std::vector<int> fillers;
    // Nobody accepts, so these connects use up the queue. The sockets are non-blocking because
    // those beyond its room get no answer, and a blocking connect would hang the test here.
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Kept open until the end, so that the queue stays full while the game tries to connect.
        fillers.push_back(filler);
    }
    // Gives the system time to complete the handshakes, so the queue is full before the game makes
    // its attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    GameDataFolder data;
    data.config().set("server_port", std::to_string(port));
    data.writeConfig();
    data.install();
    Game game;
    // The clock starts after the folder has been written, so the measured time is that of onInit
    // alone.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(game.onInit()) << game.getInitFailure();
    const auto initMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE((*Network::getGameClient())->isConnecting()) << "the connect is still waiting for an answer";
    // A connect that waited would take the whole 3 s time-out.
    EXPECT_LT(initMs, 2500) << "the launch went on without waiting for the live server";
    (*Network::getGameClient())->close();
    // The fillers are released only after the checks, since closing them earlier could change how
    // the listener answers.
    for (int filler : fillers) {
        ::close(filler);
    }
    ::close(listener);
}

} // namespace
