// The game starts over the data folder the build wrote: Game::onInit reads the real configuration and
// tables, and what they name fits together (the character maps match their cells, the fonts resolve
// to their files, every label colour has a known role, the level-up rows name every next level).
#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "BuildMgr.h"
#include "Color.h"
#include "Experience.h"
#include "FontRegistry.h"
#include "Game.h"
#include "GameSettings.h"
#include "LanguageText.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TestSupport.h"
#include "UnitUpgradeCost.h"
#include "platform/GEFileUtils.h"
#include "platform/GETextRasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The language files come with the screens; a data folder that has none of its own gets the stand-in
// copies of the fixtures, stored encoded as the build stores them.
const char* const kLanguageFiles[] = {"lang/English.lang"};

class ContentStartupTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        std::filesystem::copy(VEXHOLD_DATA_DIR, data.path(), std::filesystem::copy_options::recursive);
        for (const char* language : kLanguageFiles) {
            if (!std::filesystem::exists(data.path() + language)) {
                data.write(language, contenttest::encodeAsset(testsupport::readFile(
                                         testsupport::fixturePath(std::string("content/") + language))));
            }
        }
        access = std::make_unique<contenttest::DataFolderAccess>();
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data.path());
    }
    void TearDown() override {
        SpriteSceneTest::TearDown();
        access.reset();
    }

    testsupport::TempDir home;
    testsupport::TempDir data;
    std::unique_ptr<contenttest::DataFolderAccess> access;
};

TEST_F(ContentStartupTest, TheGameStartsOverTheBuiltDataAndWhatTheConfigurationNamesFits) {
    gktest::LogCapture log;
    Game game;
    ASSERT_TRUE(game.onInit()) << game.getInitFailure() << log.all();
    EXPECT_EQ(game.getInitFailure(), "");
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "English");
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

    // The four unit-producing buildings: population steps cost more each time, and every level below
    // the top names its next level on both branches.
    for (const char* type : {"build_arrow", "build_warrior", "build_magic", "build_priest"}) {
        SCOPED_TRACE(type);
        EXPECT_GT(UnitUpgradeCost::getInstance()->getCost(type, 1), 0);
        for (int level = 2; UnitUpgradeCost::getInstance()->getCost(type, level) > 0; ++level) {
            EXPECT_GT(UnitUpgradeCost::getInstance()->getCost(type, level),
                      UnitUpgradeCost::getInstance()->getCost(type, level - 1));
        }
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
    std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> experience(GK::loadCDFile("farmer/experience.cfg", 0),
                                                                      GK::freeCD);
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
