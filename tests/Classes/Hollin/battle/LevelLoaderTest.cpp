// The level loader of a battlefield: the level's file name from its path, the failure panel of the
// arena and of the campaign with the counters a level clears, a cleared level that drops its parts
// but keeps where it came from, so that the reload finds it, and the background's own pixels on the
// screen.
#include "battle/LevelLoader.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "Decal.h"
#include "Object.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/BlockGrid.h"
#include "battle/MissionEnd.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "script/Gate.h"
#include "ImageFixtures.h"
#include "RecordArrangement.h"
#include "nodes/GESprite.h"
#include "render/GETexture2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using battletest::HeldBattlefield;

class LevelLoaderTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); }, "t");
        root.write(LevelLoader::kArenaFailurePanelFile,
                   leveltest::compileTMD("<begin=Root>\nname=arena_over\n<end>\n"));
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

// The background sprite among the battlefield's children: the one that shows the picture's texture.
ge::GESprite* backgroundSprite(Battlefield& field) {
    const GK::DecalTarget* picture = field.getLevelLoader().getBackgroundPicture();
    ge::GEArray* children = field.getChildren();
    for (unsigned int i = 0; picture != nullptr && children != nullptr && i < children->count(); ++i) {
        auto* sprite = dynamic_cast<ge::GESprite*>(children->objectAtIndex(i));
        if (sprite != nullptr && sprite->getTexture() == picture->getTexture()) {
            return sprite;
        }
    }
    return nullptr;
}

GLint magnifyingFilter(const ge::GETexture2D* texture) {
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    return filter;
}

TEST(LevelLoaderPaths, TheLevelFileIsThePartAfterTheLastSlash) {
    struct Case {
        const char* path;
        const char* file;
    } cases[] = {{"gate/campaign/1-1.level", "1-1.level"}, {"1-1.level", "1-1.level"}, {"gate/", ""}, {"", ""}};
    HeldBattlefield field;
    LevelLoader& loader = field->getLevelLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        loader.setLevelPaths(c.path, "gate/next.level", 12.0f, 34.0f);
        EXPECT_EQ(loader.getLevelPath(), c.path);
        EXPECT_EQ(loader.getLevelFileName(), c.file);
        EXPECT_EQ(loader.getKeys().next, "gate/next.level");
        EXPECT_FLOAT_EQ(loader.getKeys().nextMapX, 12.0f);
        EXPECT_FLOAT_EQ(loader.getKeys().nextMapY, 34.0f);
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEDirector::sharedDirector()->purgeDirector();
}

TEST_F(LevelLoaderTest, AnArenaLevelFailsOnTheArenasPanelAndACampaignLevelOnThePlainOne) {
    struct Case {
        bool arena;
        const char* file;
        const char* panel;
    } cases[] = {{true, LevelLoader::kArenaFailurePanelFile, "arena_over"},
                 {false, LevelLoader::kFailurePanelFile, "over"},
                 {true, LevelLoader::kArenaFailurePanelFile, "arena_over"}};
    HeldBattlefield field;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena ? "arena" : "campaign");
        gametest::CDText level = leveltest::levelFile("t");
        level.set("arena_model", c.arena ? "true" : "false");
        // Clearing sets the counters to zero, whatever they held (negating the least int is undefined).
        PlayerRecord record = PlayerInfo::getInstance()->record();
        record.achievementCounters[kCounterArenaScore] = INT32_MIN;
        record.achievementCounters[kCounterTowerScore] = INT32_MIN;
        record.achievementCounters[kCounterHeroKills] = 6;
        testsupport::restoreRecord(record);
        const int32_t* counters = PlayerInfo::getInstance()->record().achievementCounters;
        ASSERT_TRUE(field->loadLevel(root.write("gate/campaign/t.level", level.str())));
        GK::clearCDCache();
        EXPECT_EQ(counters[kCounterTowerScore], 0);
        EXPECT_EQ(counters[kCounterLevelHeroKills], 6) << "the level's kills start as the all-time ones";
        EXPECT_EQ(counters[kCounterArenaScore], c.arena ? 0 : INT32_MIN) << "cleared by an arena level only";
        EXPECT_EQ(field->getLevelLoader().getFailurePanelFile(), c.file);
        ASSERT_NE(field->getMissionEnd().getFailurePanel(), nullptr);
        EXPECT_EQ(field->getMissionEnd().getFailurePanel()->getName(), c.panel);
    }
}

TEST_F(LevelLoaderTest, AClearedLevelDropsItsPartsButKeepsWhereItCameFromForTheReload) {
    HeldBattlefield field;
    const std::string path = root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
    ASSERT_TRUE(field->loadLevel(path));
    LevelLoader& loader = field->getLevelLoader();
    ASSERT_NE(loader.getGate(), nullptr);
    ASSERT_NE(loader.getBlockGrid(), nullptr);
    ASSERT_NE(loader.getBackgroundPicture(), nullptr);

    field->clear();
    EXPECT_EQ(loader.getGate(), nullptr);
    EXPECT_EQ(loader.getBlockGrid(), nullptr);
    EXPECT_EQ(loader.getBackgroundPicture(), nullptr);
    EXPECT_EQ(loader.getLevelPath(), path);
    EXPECT_EQ(loader.getKeys().name, "t");
    EXPECT_EQ(loader.getSettings().goldGrowUnit, 10) << "the settings stay until the next load";

    field->reloadLevel();
    EXPECT_NE(loader.getGate(), nullptr);
    EXPECT_NE(loader.getBlockGrid(), nullptr);
    EXPECT_NE(field->getHero(), nullptr);
    EXPECT_EQ(loader.getLevelFileName(), "t.level");
}

} // namespace

// A background of one-pixel stripes, black and white. On a frame of the design size every pixel of a
// row shows one stripe, from edge to edge; sampled linearly, the 3-D projection's rounding (the picture
// lands a pixel and a bit wider than the screen) would mix neighbours into greys towards the sides. A
// frame that magnifies the design area keeps linear sampling, which smooths what it magnifies.
TEST_F(LevelLoaderTest, TheBackgroundShowsItsOwnPixelsOnAFrameOfTheDesignSize) {
    std::vector<uint8_t> stripes(static_cast<size_t>(kWidth) * kHeight * 4, 255);
    for (size_t pixel = 0; pixel < stripes.size() / 4; ++pixel) {
        const uint8_t value = (pixel % kWidth) % 2 == 0 ? 0 : 255;
        stripes[pixel * 4] = stripes[pixel * 4 + 1] = stripes[pixel * 4 + 2] = value;
    }
    root.write("gate/campaign/t_bg.png", imagefixtures::encodeRgbaPng(kWidth, kHeight, stripes));
    const std::string path = root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
    {
        HeldBattlefield field;
        ASSERT_TRUE(field->loadLevel(path));
        ge::GESprite* background = backgroundSprite(*field.get());
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(magnifyingFilter(background->getTexture()), GL_NEAREST);
        clear(1.0f, 0.0f, 0.0f);
        background->visit();
        for (int y : {2, kHeight / 2, kHeight - 3}) {
            SCOPED_TRACE(y);
            int black = 0;
            int white = 0;
            for (const testsupport::RGBA& pixel : readRect(0, y, kWidth, 1)) {
                black += pixelWithin(pixel, {0, 0, 0, 255}) ? 1 : 0;
                white += pixelWithin(pixel, {255, 255, 255, 255}) ? 1 : 0;
            }
            EXPECT_EQ(black + white, kWidth) << "every pixel one stripe, none a mix";
            EXPECT_GT(black, kWidth / 2 - 4);
            EXPECT_GT(white, kWidth / 2 - 4);
        }
    }
    GK::clearCDCache();
    view->setDesignResolutionSize(kWidth / 2.0f, kHeight / 2.0f, ge::kResolutionExactFit);
    HeldBattlefield magnified;
    ASSERT_TRUE(magnified->loadLevel(path));
    ge::GESprite* background = backgroundSprite(*magnified.get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(magnifyingFilter(background->getTexture()), GL_LINEAR);
}
