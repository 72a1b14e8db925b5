// The table of the "system" receiver: each id has one handler, registered by the area that handles it,
// and a raised event reaches that area's handler. Which ids the shipped content relies on is checked over
// the content (tests/content/SystemEventContentTest.cpp).
#include "app/SystemEvent.h"
#include "battle/BattleEvents.h"

#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "SystemInfo.h"
#include "battle/Purse.h"
#include "scene/SystemEventAreas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

bool refusedHandler(int, const GK::EventData&) {
    return true;
}

TEST(SystemEventTable, AnIdKeepsTheOneHandlerItWasGiven) {
    const std::vector<int> ids = SystemEvent::getRegisteredIds();
    ASSERT_FALSE(ids.empty());
    for (int id : ids) {
        SCOPED_TRACE(id);
        const SystemEvent::Handler first = SystemEvent::getHandler(id);
        ASSERT_NE(first, nullptr);
        gktest::LogCapture log;
        EXPECT_FALSE(SystemEvent::registerHandler(id, refusedHandler));
        EXPECT_EQ(log.countContaining("ERR", std::to_string(id)), 1u) << log.all();
        EXPECT_EQ(SystemEvent::getHandler(id), first);
    }
    registerSystemEvents();
    EXPECT_EQ(SystemEvent::getRegisteredIds(), ids) << "registering the areas again changes nothing";
    EXPECT_EQ(SystemEvent::getHandler(3), nullptr);
    EXPECT_FALSE(GK::dispatchEvent(-1, gametest::systemEvent(3))) << "an id without a handler is refused";
}

std::vector<std::string> s_openedUrls;
bool recordUrl(const std::string& url) {
    s_openedUrls.push_back(url);
    return true;
}

// Raised through the receiver's name, each event reaches the handler of its area, told apart by what
// only that handler does. No Game runs: a screen change is refused with its log line.
TEST(SystemEventTable, AnEventReachesTheHandlerOfItsArea) {
    struct Case {
        const char* area;
        int id;
        std::map<std::string, std::string> properties;
        bool result;
        const char* logged;
        std::function<void()> check;
    };
    // As Game::onInit registers it.
    SystemEvent::getInstance()->registerReceiver("system");
    battletest::HeldBattlefield field(harness::BattleStage::kBare);
    const int money = field->getPurse().getMoney();
    SystemInfo::getInstance()->reset();
    SystemInfo::getInstance()->setReachability(1);
    SystemInfo::getInstance()->setUrlOpener(recordUrl);
    s_openedUrls.clear();
    ::setenv("VEXHOLD_SHARE_FAN_PAGE_URL", "https://fans.example/vexhold", 1);
    const Case cases[] = {
        {"app", SETID_SET_LANGUAGE, {{"language", "English"}}, false, nullptr, nullptr},
        {"battle",
         SETID_SELECT_LEVEL,
         {{"level", "gate/next.level"}},
         true,
         nullptr,
         [] {
             std::string level;
             EXPECT_TRUE(takeRequestedLevel(level));
             EXPECT_EQ(level, "gate/next.level");
         }},
        {"scene", SETID_GOTO_CREDITS, {}, false, "without a running game", nullptr},
        {"battle",
         SETID_ADD_MONEY,
         {{"money", "35"}},
         true,
         nullptr,
         [&] { EXPECT_EQ(field->getPurse().getMoney(), money + 35); }},
        {"data", SETID_REWARD_UNLOCK_HERO, {}, false, "invalid unlock hero attribute", nullptr},
        {"script", SETID_TEACH_GIVE_A_TOWER, {}, false, "SETID_TEACH_GIVE_A_TOWER invalid param", nullptr},
        {"online",
         SETID_OPEN_FAN_PAGE,
         {},
         true,
         nullptr,
         [] { EXPECT_EQ(s_openedUrls, std::vector<std::string>{"https://fans.example/vexhold"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.id));
        gktest::LogCapture log;
        EXPECT_EQ(GK::dispatchEvent(-1, gametest::systemEvent(c.id, c.properties)), c.result);
        if (c.logged != nullptr) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        }
        if (c.check) {
            c.check();
        }
    }
    ::unsetenv("VEXHOLD_SHARE_FAN_PAGE_URL");
    SystemInfo::getInstance()->setUrlOpener(nullptr);
    SystemInfo::getInstance()->reset();
}

} // namespace
