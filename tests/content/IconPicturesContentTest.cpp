// The pictures the game tables name tell their things apart: every tower, hero portrait, skill, bestiary
// unit, upgrade kind and achievement shows a picture of its own, drawn (not one flat colour or a bare
// colour ramp), unlike every other; and a hero's skills show the same picture in the hero shop and on the
// battle's skill buttons. Pictures are read from the build's plain copy of the data folder: a sprite
// frame ("sheet.plist|frame.png") is cut out of its sheet's texture.
#include "ContentTestSupport.h"

#include "AssetCodec.h"
#include "LogCapture.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "Substitution.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"
#include "data/GameLib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using contenttest::Picture;

// A picture a table names, with what names it ("tower 3 big").
struct Named {
    std::string what;
    std::string path;
};

// The picture at `path`: a file of the data folder, or a frame of a sprite sheet's property list.
bool readNamedPicture(const std::string& path, Picture& out, std::string& problem) {
    const size_t bar = path.find('|');
    if (bar == std::string::npos) {
        if (!contenttest::readPicture(contenttest::plainPath(path), out)) {
            problem = "cannot read " + path;
            return false;
        }
        return true;
    }
    const std::string list = path.substr(0, bar);
    const std::string name = path.substr(bar + 1);
    ge::GEDictionary* sheet =
        ge::GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile(contenttest::plainPath(list).c_str());
    if (sheet == nullptr) {
        problem = "cannot read the sheet " + list;
        return false;
    }
    auto* frames = dynamic_cast<ge::GEDictionary*>(sheet->objectForKey("frames"));
    auto* metadata = dynamic_cast<ge::GEDictionary*>(sheet->objectForKey("metadata"));
    auto* frame = frames != nullptr ? dynamic_cast<ge::GEDictionary*>(frames->objectForKey(name)) : nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    const bool placed = frame != nullptr && std::sscanf(frame->valueForKey("frame")->getCString(), "{{%d,%d},{%d,%d}}",
                                                        &x, &y, &w, &h) == 4;
    const std::string texture = metadata != nullptr ? list.substr(0, list.rfind('/') + 1) +
                                                          metadata->valueForKey("textureFileName")->getString()
                                                    : std::string();
    sheet->release();
    if (!placed) {
        problem = list + " has no frame " + name;
        return false;
    }
    Picture whole;
    if (!contenttest::readPicture(contenttest::plainPath(texture), whole) || x + w > whole.width ||
        y + h > whole.height) {
        problem = "cannot cut " + name + " out of " + texture;
        return false;
    }
    out = Picture{};
    out.width = w;
    out.height = h;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            for (int c : whole.at(x + column, y + row)) {
                out.rgba.push_back(static_cast<unsigned char>(c));
            }
        }
    }
    return true;
}

// Pixels of the inner picture (its outer eighth, where frames and rims lie, left out) that differ
// sharply from their right or lower neighbour: the edges of a drawn figure. A flat colour and a colour
// ramp have none.
int figureEdges(const Picture& picture) {
    const int margin = picture.width / 8;
    int edges = 0;
    for (int y = margin; y + 1 < picture.height - margin; ++y) {
        for (int x = margin; x + 1 < picture.width - margin; ++x) {
            const std::vector<int> here = picture.at(x, y);
            for (const std::vector<int>& next : {picture.at(x + 1, y), picture.at(x, y + 1)}) {
                int difference = 0;
                for (int c = 0; c < 4; ++c) {
                    difference += std::abs(here[c] - next[c]);
                }
                if (difference > 90) {
                    ++edges;
                    break;
                }
            }
        }
    }
    return edges;
}

class IconPicturesContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
        ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
        files->setResourceRoot(VEXHOLD_DATA_DIR);
        files->setFileDataHook(GK::decodeAssetData);
        gktest::LogCapture log;
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data")) << log.all();
    }

    // Every picture the tables name for towers, heroes, skills, units, upgrades and achievements. An
    // upgrade's levels share their kind's picture, so each kind counts once.
    static std::vector<Named> tablePictures() {
        const GameLib* lib = GameLib::getInstance();
        std::vector<Named> named;
        const auto add = [&named](const std::string& what, const std::string& path) { named.push_back({what, path}); };
        for (const TrapInfo& tower : lib->getTraps()) {
            add("tower " + std::to_string(tower.id), tower.icon);
            add("tower " + std::to_string(tower.id) + " big", tower.iconBig);
        }
        for (const HeroInfo& hero : lib->getHeroes()) {
            const std::string who = "hero " + std::to_string(hero.id);
            add(who, hero.avataNormal);
            add(who + " greyed", hero.avataGray);
            add(who + " big", hero.avataBig);
            add(who + " small", hero.avataIcon);
            for (int k = 0; k < 3; ++k) {
                add(who + " skill " + std::to_string(k + 1), hero.skills[k].icon);
                add(who + " skill " + std::to_string(k + 1) + " lit", hero.skills[k].selectIcon);
            }
        }
        for (const GalleryInfo& unit : lib->getGalleries()) {
            add("unit " + std::to_string(unit.id), unit.icon);
            add("unit " + std::to_string(unit.id) + " big", unit.iconBig);
        }
        for (const char* kind :
             {"hero_level_4", "warrior_level_2", "arrow_level_2", "magic_level_2", "priest_level_2"}) {
            const UpgradeInfo* upgrade = lib->findUpgrade(kind);
            if (upgrade == nullptr) {
                ADD_FAILURE() << "no upgrade " << kind;
                continue;
            }
            add(std::string("upgrade ") + kind, upgrade->icon);
        }
        for (size_t i = 0; i < lib->getAchievements().size(); ++i) {
            const AchievementInfo& achievement = lib->getAchievements()[i];
            add("achievement " + std::to_string(i), achievement.icon);
            add("achievement " + std::to_string(i) + " small", achievement.smallIcon);
        }
        return named;
    }
};

TEST_F(IconPicturesContentTest, EveryTableIconIsADrawingOfItsOwnUnlikeEveryOther) {
    const std::vector<Named> named = tablePictures();
    ASSERT_GE(named.size(), 12u * 2 + 6 * 10 + 14 * 2 + 5 + 16 * 2)
        << "the tables name fewer pictures than the game has";
    std::vector<Picture> pictures(named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(named[i].what + ": " + named[i].path);
        std::string problem;
        ASSERT_TRUE(readNamedPicture(named[i].path, pictures[i], problem)) << problem;
        // A figure has outlines: a picture of 16 x 16 holds a few edges, one of 96 x 96 a few hundred.
        EXPECT_GE(figureEdges(pictures[i]), pictures[i].width * pictures[i].height / 60)
            << "a flat colour or a bare colour ramp, no figure drawn in it";
    }
    for (size_t i = 0; i < named.size(); ++i) {
        for (size_t j = i + 1; j < named.size(); ++j) {
            EXPECT_FALSE(pictures[i].width == pictures[j].width && pictures[i].height == pictures[j].height &&
                         pictures[i].rgba == pictures[j].rgba)
                << named[i].what << " (" << named[i].path << ") and " << named[j].what << " (" << named[j].path
                << ") show the same picture";
        }
    }
}

TEST_F(IconPicturesContentTest, AHerosSkillsShowTheSamePicturesInTheShopAndOnTheBattlesButtons) {
    for (const HeroInfo& hero : GameLib::getInstance()->getHeroes()) {
        SCOPED_TRACE(hero.farmer);
        std::set<std::string> shop;
        for (const HeroSkillInfo& skill : hero.skills) {
            shop.insert(skill.icon + " / " + skill.selectIcon);
        }
        // Every weapon of the hero's levels that has a button names its icons (the compiled description
        // the battle reads).
        GK::TMD::Describe* farmer = GK::loadTMDFile(hero.farmer.c_str(), 0);
        ASSERT_NE(farmer, nullptr) << "cannot read " << hero.farmer;
        std::set<std::string> battle;
        std::function<void(GK::TMD::Node&)> walk = [&](GK::TMD::Node& node) {
            std::string normal;
            std::string lit;
            if (node.getType() == "Weapon" && node.getString("icon_normal", normal) && !normal.empty()) {
                node.getString("icon_selected", lit);
                battle.insert(normal + " / " + lit);
            }
            for (const auto& child : node.getChildren()) {
                walk(*child);
            }
        };
        walk(*farmer->getRoot());
        delete farmer;
        EXPECT_EQ(battle, shop);
    }
}

} // namespace
