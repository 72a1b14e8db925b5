// Weather: when clouds may start, where they drift and that they leave, when thunder strikes and that
// its effect ends itself, the files refused, and the weather a level load leaves.
#include "battle/Weather.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "nodes/GEActionManager.h"
#include "app/RandomHelper.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "data/GameLib.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using gametest::CDText;

// The seed the clock seam hands to the weather's re-seed.
unsigned g_seed = 1;
// Reads g_seed at the moment it is called, so scriptRolls only has to change that variable; the
// clock hook itself takes a plain function without arguments.
std::time_t seedClock() {
    return static_cast<std::time_t>(g_seed);
}

// Makes the next re-seed one whose first draws (rand() % 100) satisfy `wanted`: the rolls of a test
// are scripted through the process-wide generator the game uses.
void scriptRolls(size_t count, const std::function<bool(const std::vector<int>&)>& wanted) {
    // Tries seeds 1, 2, 3 and so on, replaying for each the first `count` draws the game would
    // make. Searching at run time, instead of naming a fixed seed, keeps the tests independent of
    // the platform's rand(), whose sequence the C++ standard leaves open. Call this before the
    // Weather under test is created and loaded, since the seed is handed over through the clock.
    for (unsigned seed = 1; seed < 100000; ++seed) {
        std::srand(seed);
        std::vector<int> draws;
        for (size_t i = 0; i < count; ++i) {
            draws.push_back(std::rand() % 100);
        }
        if (wanted(draws)) {
            g_seed = seed;
            RandomHelper::setClock(seedClock);
            return;
        }
    }
    // FAIL() returns from this helper alone, so the calling test still runs on, with g_seed and
    // the clock as they were before the call.
    FAIL() << "no seed gives the wanted draws";
}

// The cloud description: an empty object, so no picture is needed.
const char* const kCloud = "<begin=Root>\nname=cloud\n<end>\n";
// The thunder effect: fades for half a second and removes itself.
const char* const kFlash = "<begin=Root>\nname=flash\n<begin=ActionGroup>\n<begin=Action>\naction_type=fade_out\n"
                           "duration=0.5\n<end>\n<begin=Action>\naction_type=remove\n<end>\n<end>\n<end>\n";

// The defaults leave nothing to chance in where a cloud starts: both jitters are 0, so it starts
// at exactly (100, 400) and travels 600 to the right and 20 down. Here `spewRate` is a time in
// seconds that the cloud timer must pass; the same key inside a Thunder child means a percentage.
CDText weatherFile(const std::string& spewRate, std::vector<CDText> children) {
    return CDText{"Weather",
                  {{"src_x", "100"},
                   {"src_y", "400"},
                   {"dst_x", "700"},
                   {"dst_y", "380"},
                   {"random_rand_x", "0"},
                   {"random_rand_y", "0"},
                   {"duration_min", "5"},
                   {"duration_max", "5"},
                   {"spew_rate", spewRate}},
                  std::move(children)};
}

CDText cloudChild() {
    return CDText{"Cloud", {{"cloud", "weather/cloud.gk"}}, {}};
}

// `chance` is a percentage written under spew_rate, and `interval` is the number of seconds
// between two chances, written under duration.
CDText thunderChild(const std::string& chance, const std::string& interval) {
    return CDText{"Thunder", {{"spew_rate", chance}, {"duration", interval}, {"file_name", "weather/flash.gk"}}, {}};
}

// Advances the action manager alone. Drifts and fades move on by `dt` while the weather's own
// timers stand still, so a test can step the two clocks separately.
void actionFrame(float dt) {
    ge::GEDirector::sharedDirector()->getActionManager()->update(dt);
}

class WeatherTest : public testing::Test {
protected:
    void SetUp() override {
        root.write("weather/cloud.gk", kCloud);
        root.write("weather/flash.gk", kFlash);
    }
    // The clock hook, the caches, the pool and the director are all shared by the whole process,
    // so each is reset here for the next test. The pool is popped before the director is purged.
    // The fixture's members are destroyed after this method, `field` before `root` because it is
    // declared later.
    void TearDown() override {
        RandomHelper::setClock(nullptr);
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // Several cases write different text to the same path. The cache is cleared first so that the
    // next init reads the new text and not the parsed form of an earlier case.
    std::string write(const CDText& weather, const std::string& name = "weather/test.weather") {
        GK::clearCDCache();
        return root.write(name, weather.str());
    }
    ge::GENode* sky() const { return field->getLayer(Battlefield::kLayerSky); }

    battletest::ResourceRoot root;
    battletest::HeldBattlefield field;
};

// The timer must exceed the spew rate, not merely reach it: with steps of 0.5 and a rate of 2.0,
// the fourth update stands at 2.0 and does not draw, while the fifth stands at 2.5 and does. A
// draw of 51 or more starts the cloud. A lower one leaves the timer running, so each failed draw
// moves the start by one update: none gives 5, one gives 6, two give 7.
TEST_F(WeatherTest, ACloudMayStartOnlyOnceTheTimerPassesTheSpewRateAndAFailedDrawTriesAgain) {
    struct Case {
        const char* name;
        std::function<bool(const std::vector<int>&)> rolls;
        int spawnUpdate; // 1-based update that starts the cloud
    } cases[] = {
        {"first draw starts it: the fifth update (2.5 > 2.0), not the fourth (2.0)",
         [](const std::vector<int>& d) { return d[0] >= 51; }, 5},
        {"a draw of 50 fails, the next update draws again",
         [](const std::vector<int>& d) { return d[0] == 50 && d[1] >= 51; }, 6},
        {"two failed draws", [](const std::vector<int>& d) { return d[0] < 51 && d[1] < 51 && d[2] >= 51; }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The battlefield is shared by all cases, so the cloud of the previous case must go or the
        // count would start at 1.
        sky()->removeAllChildrenWithCleanup(true);
        scriptRolls(3, c.rolls);
        Weather weather;
        ASSERT_TRUE(weather.init(write(weatherFile("2.0", {cloudChild()}))));
        for (int update = 1; update <= c.spawnUpdate; ++update) {
            weather.update(0.5f);
            // Checking after every update, and not just the last, also catches a cloud that starts
            // too early.
            const size_t expected = update == c.spawnUpdate ? 1u : 0u;
            ASSERT_EQ(gametest::countNamed(sky(), "cloud"), expected) << "after update " << update;
        }
        // The timer goes back to 0 and does not keep the 0.5 by which it overshot the rate.
        EXPECT_FLOAT_EQ(weather.getCloudTimer(), 0.0f) << "the timer restarts with the cloud";
    }
}

// The bounds show how the draws are spread. A jitter of 10 gives the ten whole values 95 to 104,
// and a jitter of 7 gives the seven values 397 to 403. Durations 2 to 6 give 2 to 5 seconds, the
// upper end left out. With both durations at 5 the range would be 0, so the minimum takes its
// place and the drift lasts 5 plus 0 to 4 seconds, hence 5 to 9.
TEST_F(WeatherTest, CloudsDriftParallelToTheirPathAndRemoveThemselvesOnArrival) {
    struct Case {
        const char* name;
        int jitterX, jitterY, durationMin, durationMax;
        float xLow, xHigh, yLow, yHigh, driftLow, driftHigh;
    } cases[] = {
        {"no jitter, equal durations fall back to the minimum", 0, 0, 5, 5, 100, 100, 400, 400, 5, 9},
        {"jitter 10 x 7 around the source, a range of 4 s", 10, 7, 2, 6, 95, 104, 397, 403, 2, 5},
        {"no duration range at all: no draw, the cloud leaves at once", 0, 0, 0, 0, 100, 100, 400, 400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDText file = weatherFile("1.0", {cloudChild()});
        file.set("random_rand_x", std::to_string(c.jitterX));
        file.set("random_rand_y", std::to_string(c.jitterY));
        file.set("duration_min", std::to_string(c.durationMin));
        file.set("duration_max", std::to_string(c.durationMax));
        Weather weather;
        ASSERT_TRUE(weather.init(write(file)));
        struct Cloud {
            ge::GENode* node;
            float startX, startY, gone;
        };
        std::vector<Cloud> clouds;
        // The rolls are not scripted here, so twelve clouds sample the draws and the bounds must
        // hold whatever comes up. spawnCloud is called directly, without the timer or its chance.
        for (int i = 0; i < 12; ++i) {
            weather.spawnCloud();
            ASSERT_EQ(sky()->getChildrenCount(), static_cast<unsigned>(i + 1));
            auto* node = static_cast<ge::GENode*>(sky()->getChildren()->lastObject());
            // The cloud takes itself out of the sky during the loop below, and its parent and
            // position are still read afterwards. This reference keeps the node alive until the
            // matching release.
            node->retain();
            EXPECT_EQ(node->getZOrder(), 1);
            // A `gone` of -1 marks a cloud that has not yet left; any value from 0 up is the time
            // at which it was found without a parent.
            clouds.push_back({node, node->getPositionX(), node->getPositionY(), -1.0f});
        }
        float now = 0.0f;
        // A step of zero length lets the new actions begin before any time is counted, so `now`
        // and the drift start together.
        actionFrame(0.0f);
        // Sixty steps of 0.25 make 15 seconds, well past the longest drift of 9. The check comes
        // before the step, so a cloud removed by one step is recorded on the next pass with the
        // time at which that step ended.
        for (int step = 0; step < 60; ++step) {
            for (Cloud& cloud : clouds) {
                if (cloud.gone < 0.0f && cloud.node->getParent() == nullptr) {
                    cloud.gone = now;
                }
            }
            actionFrame(0.25f);
            now += 0.25f;
        }
        for (Cloud& cloud : clouds) {
            EXPECT_GE(cloud.startX, c.xLow);
            EXPECT_LE(cloud.startX, c.xHigh);
            EXPECT_GE(cloud.startY, c.yLow);
            EXPECT_LE(cloud.startY, c.yHigh);
            ASSERT_GE(cloud.gone, 0.0f) << "the cloud removed itself";
            EXPECT_GE(cloud.gone, c.driftLow);
            // One extra step is allowed for the removal that follows the drift: a cloud that
            // drifts for 9 seconds may be recorded at 9.25.
            EXPECT_LE(cloud.gone, c.driftHigh + 0.25f);
            // The path is the source-to-destination line shifted by the cloud's jitter.
            EXPECT_FLOAT_EQ(cloud.node->getPositionX() - cloud.startX, 600.0f);
            EXPECT_FLOAT_EQ(cloud.node->getPositionY() - cloud.startY, -20.0f);
            cloud.node->release();
        }
        EXPECT_EQ(gametest::countNamed(sky(), "cloud"), 0u);
    }
}

// Unlike the cloud timer, a thunder is due as soon as its timer reaches the interval, so with
// steps of 0.5 it is due on updates 2, 4 and 6. A failed draw also uses up the interval. In the 30
// % case the draw of 30 fails on update 4, and the third draw waits for update 6 instead of coming
// on update 5, which is why the count stays at 1 until then.
TEST_F(WeatherTest, ThunderStrikesByItsChanceAtEachIntervalAndItsEffectEndsItself) {
    struct Case {
        const char* name;
        const char* chance;
        std::function<bool(const std::vector<int>&)> rolls;
        std::vector<int> strikes; // after each 0.5 s update, the strikes so far (interval 1.0)
    } cases[] = {
        {"100 %: every interval, no draw", "100", [](const std::vector<int>&) { return true; }, {0, 1, 1, 2, 2, 3}},
        {"30 %: a draw of 29 strikes, 30 does not",
         "30",
         [](const std::vector<int>& d) { return d[0] == 29 && d[1] == 30 && d[2] < 30; },
         {0, 1, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptRolls(3, c.rolls);
        Weather weather;
        ASSERT_TRUE(weather.init(write(weatherFile("2.0", {thunderChild(c.chance, "1.0")}))));
        ASSERT_EQ(weather.getThunders().size(), 1u);
        int struck = 0;
        for (size_t update = 0; update < c.strikes.size(); ++update) {
            // Counting before and after the update gives the strikes of this update alone; the
            // effects are gone by the end of each pass, so a plain count would not add up.
            const size_t before = gametest::countNamed(field.get(), "flash");
            weather.update(0.5f);
            struck += static_cast<int>(gametest::countNamed(field.get(), "flash") - before);
            EXPECT_EQ(struck, c.strikes[update]) << "after update " << update + 1;
            // Each effect fades out and removes itself before the next interval.
            actionFrame(0.0f);
            // Two steps of 0.3 carry the fade of 0.5 seconds past its end, and the closing step of
            // zero length leaves room for the remove action that follows it.
            actionFrame(0.3f);
            actionFrame(0.3f);
            actionFrame(0.0f);
            EXPECT_EQ(gametest::countNamed(field.get(), "flash"), 0u) << "after update " << update + 1;
        }
    }

    // A chance of 0 or below is not kept; the clouds still are.
    Weather weather;
    ASSERT_TRUE(weather.init(write(weatherFile(
        "2.0", {thunderChild("0", "1.0"), cloudChild(), thunderChild("-5", "1.0"), thunderChild("1", "2.5")}))));
    // The one left is the last thunder in the file, so the two dropped before it neither take a
    // slot nor stop the reading.
    ASSERT_EQ(weather.getThunders().size(), 1u);
    EXPECT_EQ(weather.getThunders()[0].chance, 1);
    EXPECT_FLOAT_EQ(weather.getThunders()[0].interval, 2.5f);
    EXPECT_EQ(weather.getThunders()[0].file, "weather/flash.gk");
    EXPECT_EQ(weather.getCloudFiles(), std::vector<std::string>{"weather/cloud.gk"});
}

TEST_F(WeatherTest, AFileThatCannotBeReadOrLacksAKeyIsRefusedAndLogged) {
    struct Case {
        const char* name;
        std::function<void(CDText&)> change;
        const char* logged;
        // Tells how far the reading got. The weather's own keys come before the children, so a gap
        // there leaves 0 thunders; a gap in the second thunder leaves the first, and a bad third
        // child leaves both. A failed init therefore does not empty the object.
        size_t thundersKept;
    } cases[] = {
        {"no src_x", [](CDText& w) { w.remove("src_x"); }, "Cannot Find The Value:[src_x]", 0},
        {"no duration_max", [](CDText& w) { w.remove("duration_max"); }, "Cannot Find The Value:[duration_max]", 0},
        {"no spew_rate", [](CDText& w) { w.remove("spew_rate"); }, "Cannot Find The Value:[spew_rate]", 0},
        {"a thunder without duration", [](CDText& w) { w.children[1].remove("duration"); },
         "Cannot Find The Value:[duration]", 1},
        {"a thunder without file_name", [](CDText& w) { w.children[1].remove("file_name"); },
         "Cannot Find The Value:[file_name]", 1},
        {"a cloud child without cloud",
         [](CDText& w) {
             w.children.push_back(CDText{"Cloud", {}, {}});
         },
         "Cannot Find The Value:[cloud]", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDText file = weatherFile("2.0", {thunderChild("100", "1.0"), thunderChild("100", "2.0")});
        c.change(file);
        Weather weather;
        gktest::LogCapture log;
        EXPECT_FALSE(weather.init(write(file)));
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        EXPECT_EQ(weather.getThunders().size(), c.thundersKept) << "what was read before the gap stays";
    }
    Weather weather;
    gktest::LogCapture log;
    EXPECT_FALSE(weather.init("weather/none.weather"));
    EXPECT_GE(log.countContaining("ERR", "weather file cannot be read: weather/none.weather"), 1u) << log.all();
}

// The level load with weather: read, re-read without doubling, gone with a level that names none,
// failing the load when broken; and the battle's half-second block drives it.
class WeatherLevelTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); }, "t");
        // The game tables name the hero every level load places.
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        root.write("weather/flash.gk", kFlash);
        root.write("weather/cloud.gk", kCloud);
        root.write("weather/storm.weather", weatherFile("2.0", {cloudChild(), thunderChild("100", "1.0")}).str());
        // This thunder has a chance but no duration, the gap that must make the whole level load
        // fail.
        root.write("weather/broken.weather", weatherFile("2.0", {CDText{"Thunder", {{"spew_rate", "100"}}, {}}}).str());
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // The level lands in gate/campaign while its weather value is written as given. An empty value
    // stands for a level without weather.
    std::string level(const std::string& name, const std::string& weather) {
        CDText file = leveltest::levelFile("t");
        file.set("weather", weather);
        return root.write("gate/campaign/" + name, file.str());
    }
    battletest::ResourceRoot root;
};

TEST_F(WeatherLevelTest, EachLoadReadsTheLevelsWeatherAfreshAndTheBattleTicksIt) {
    // Held as a local, so the battlefield is released before TearDown clears the caches and pops
    // the pool.
    battletest::HeldBattlefield field;
    const std::string stormy = level("stormy.level", "weather/storm.weather");
    ASSERT_TRUE(field->loadLevel(stormy));
    ASSERT_TRUE(field->loadLevel(stormy));
    EXPECT_EQ(field->getLevelLoader().getWeather().getThunders().size(), 1u) << "two loads keep one thunder";
    EXPECT_EQ(field->getLevelLoader().getWeather().getCloudFiles().size(), 1u);

    // The weather path is taken from the resource root, not from the level's folder; every 0.5 s of
    // play is one weather step, and a thunder of interval 1.0 strikes on the second.
    field->update(0.5f);
    EXPECT_EQ(gametest::countNamed(field.get(), "flash"), 0u);
    field->update(0.5f);
    EXPECT_EQ(gametest::countNamed(field.get(), "flash"), 1u);
    field->setPaused(true, false, false);
    field->update(0.5f);
    field->update(0.5f);
    EXPECT_FLOAT_EQ(field->getLevelLoader().getWeather().getThunders()[0].timer, 0.0f)
        << "a paused battle stops the weather";

    ASSERT_TRUE(field->loadLevel(level("clear.level", "")));
    EXPECT_TRUE(field->getLevelLoader().getWeather().getThunders().empty()) << "a next level without weather has none";
    EXPECT_TRUE(field->getLevelLoader().getWeather().getCloudFiles().empty());

    gktest::LogCapture log;
    EXPECT_FALSE(field->loadLevel(level("broken.level", "weather/broken.weather")));
    EXPECT_EQ(log.countContaining("ERR", "Cannot Find The Value:[duration]"), 1u) << log.all();
}

} // namespace
