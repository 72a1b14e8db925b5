// The game starts over the data folder the build wrote: Game::onInit reads the real configuration,
// texts and tables and builds the start screen, and what they name fits together (the character maps match their cells,
// the fonts resolve to their files, every label colour has a known role, the level-up rows name every next level).
#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TestSupport.h"
#include "app/Color.h"
#include "app/FontRegistry.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/IGameScene.h"
#include "app/LanguageText.h"
#include "base/GEFileUtils.h"
#include "buildings/BuildMgr.h"
#include "data/Experience.h"
#include "data/UnitUpgradeCost.h"
#include "nodes/GEDirector.h"
#include "platform/GETextRasterizer.h"
#include "scene/GameScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class ContentStartupTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        access = std::make_unique<contenttest::DataFolderAccess>();
    }
    void TearDown() override {
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        SpriteSceneTest::TearDown();
        access.reset();
    }

    testsupport::TempDir home;
    std::unique_ptr<contenttest::DataFolderAccess> access;
};

TEST_F(ContentStartupTest, TheGameStartsOverTheBuiltDataAndWhatTheConfigurationNamesFits) {
    registerGameScenes();
    gktest::LogCapture log;
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure() << log.all();
    EXPECT_EQ(game.getInitFailure(), "");
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "English");
    ASSERT_NE(game.getCurrentScene(), nullptr) << "the start screen builds" << log.all();
    director->replaceScene(game.getCurrentScene()->getScene());
    drawFrame();
    drawFrame();
    EXPECT_TRUE(noGLError());
    EXPECT_EQ(log.countContaining("ERR", "invalid color type name"), 0u) << log.all();
    const GameSettings& settings = gameSettings();

    // A character map holds one cell per character of "./0123456789", in the configured cell size.
    struct CharMap {
        const std::string& path;
        int width;
        int height;
    };
    for (const CharMap& map :
         {CharMap{settings.icon_label_font, settings.icon_label_char_width, settings.icon_label_char_height},
          CharMap{settings.build_menu_label_font, settings.build_menu_label_char_width,
                  settings.build_menu_label_char_height}}) {
        SCOPED_TRACE(map.path);
        contenttest::Picture picture;
        ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath(map.path), picture));
        EXPECT_EQ(picture.width, 12 * map.width);
        EXPECT_EQ(picture.height, map.height);
    }

    // Every "TTFont" names a font file that its family resolves to on this system.
    const FontRegistry::Entry* font = FontRegistry::getInstance()->findFont("font1");
    ASSERT_NE(font, nullptr);
    const std::string file = ge::GETextRasterizer::sharedTextRasterizer()->fontFileForName(font->fontName.c_str());
    EXPECT_TRUE(contenttest::endsWith(file, "/" + font->fontTtf)) << font->fontName << " resolves to " << file;

    // Each label colour role has its own colour; a role left out reads as white.
    const ge::geColor3B white = {255, 255, 255};
    for (int type : {Color::kNoEnoughCrystals, Color::kCrystalsNormalColor, Color::kDefAttrColor}) {
        const ge::geColor3B color = Color::getInstance()->getColor(type);
        EXPECT_FALSE(color.r == white.r && color.g == white.g && color.b == white.b) << "colour type " << type;
    }

    // The four unit-producing buildings: population steps cost more each time.
    for (const char* type : {"build_arrow", "build_warrior", "build_magic", "build_priest"}) {
        SCOPED_TRACE(type);
        EXPECT_GT(UnitUpgradeCost::getInstance()->getCost(type, 1), 0);
        for (int level = 2; UnitUpgradeCost::getInstance()->getCost(type, level) > 0; ++level) {
            EXPECT_GT(UnitUpgradeCost::getInstance()->getCost(type, level),
                      UnitUpgradeCost::getInstance()->getCost(type, level - 1));
        }
    }
    // The four unit buildings upgrade: every level below the top names its next level on both branches.
    for (const char* type : {"build_warrior", "build_arrow", "build_magic", "build_priest"}) {
        SCOPED_TRACE(type);
        const BuildMgr::LevelupEntry* row = BuildMgr::getInstance()->findEntry(type);
        ASSERT_NE(row, nullptr);
        const int top = row->normalLevelCount + row->specialLevelCount;
        EXPECT_GT(top, 0);
        for (int level = 0; level < top; ++level) {
            EXPECT_FALSE(BuildMgr::getInstance()->getNextLevelFile(type, level, false).empty()) << level;
            EXPECT_FALSE(BuildMgr::getInstance()->getNextLevelFile(type, level, true).empty()) << level;
        }
        EXPECT_EQ(BuildMgr::getInstance()->getNextLevelFile(type, top, false), "");
    }

    // A kill at a higher level is worth more.
    GK::OwnedCD experience(GK::loadCDFile("farmer/experience.cfg", 0));
    ASSERT_NE(experience, nullptr);
    ASSERT_FALSE(experience->children.empty());
    for (const auto& child : experience->children) {
        std::string type;
        ASSERT_TRUE(child->getString("type", type));
        const Experience::Record* record = Experience::getInstance()->findRecord(type);
        ASSERT_NE(record, nullptr) << type;
        EXPECT_GT(record->maxLevel, 0) << type;
        for (int level = 1; level <= record->maxLevel; ++level) {
            EXPECT_GT(Experience::getInstance()->getExp(type, level),
                      level > 1 ? Experience::getInstance()->getExp(type, level - 1) : 0)
                << type << " level " << level;
        }
    }
}

} // namespace
