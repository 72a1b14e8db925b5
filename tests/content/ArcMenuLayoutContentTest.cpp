// The battle's radial build menus as a player meets them, over the built data folder, in English and in
// Chinese: every menu of the campaign's build sites (with the help sub-menu open), of every building a
// site can raise at every level of it, of the buildings the levels place and of the keep, opened where
// the levels put them. Each button lies inside the screen, off its edge, and off the heads-up display;
// each caption stands inside or directly under its own button, over no other caption or button, and is a
// text of the language file; each button shows a picture of its own. Drawn, two menus show their
// pictures, captions and the mark of a first tap.
#include "BattleFixture.h"
#include "ContentTestSupport.h"

#include "Sprite.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "UIWidget.h"
#include "app/LanguageText.h"
#include "app/LibraryLookups.h"
#include "base/GEArray.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "data/PlayerInfo.h"
#include "hud/ArcMenu.h"
#include "hud/WidgetSelection.h"
#include "nodes/GELayer.h"
#include "nodes/GESprite.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "text/GEMenuItemImage.h"
#include "TestSupport.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using testsupport::arrange;

namespace menulayout {

constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 480.0f;
// A caption stands directly under its button when its top lies this close to the button's foot.
constexpr float kUnderGap = 4.0f;
// Buttons and captions keep this far off the screen's edge, where a finger or the screen's frame covers
// them.
constexpr float kEdgeMargin = 4.0f;
constexpr const char* kSiteMenu = "ui/arcmenu/build_site.gk";

// A rectangle of the screen in design points, y up.
struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty = true;

    void add(const Box& o) {
        if (o.empty) {
            return;
        }
        left = empty ? o.left : std::min(left, o.left);
        bottom = empty ? o.bottom : std::min(bottom, o.bottom);
        right = empty ? o.right : std::max(right, o.right);
        top = empty ? o.top : std::max(top, o.top);
        empty = false;
    }
    bool inside(const Box& o) const {
        return left >= o.left - 0.5f && right <= o.right + 0.5f && bottom >= o.bottom - 0.5f && top <= o.top + 0.5f;
    }
    // Sharing more than a hairline.
    bool overlaps(const Box& o) const {
        return !empty && !o.empty && left < o.right - 0.5f && o.left < right - 0.5f && bottom < o.top - 0.5f &&
               o.bottom < top - 0.5f;
    }
    float centreX() const { return (left + right) / 2; }
    float centreY() const { return (bottom + top) / 2; }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
}

Box worldBox(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    if (size.width <= 0 || size.height <= 0) {
        return Box{};
    }
    const ge::GEPoint a = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint b = node->convertToWorldSpace(ge::GEPoint(size.width, size.height));
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), false};
}

template <class Visit> void eachBelow(ge::GENode* node, const Visit& visit) {
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<ge::GENode*>(children->objectAtIndex(i));
        visit(child);
        eachBelow(child, visit);
    }
}

// What the heads-up display draws, each drawing node's box.
std::vector<Box> hudBoxes(ge::GENode* hud) {
    std::vector<Box> boxes;
    eachBelow(hud, [&boxes](ge::GENode* node) {
        const bool draws = dynamic_cast<ge::GESprite*>(node) != nullptr || dynamic_cast<ge::GELabelTTF*>(node) ||
                           dynamic_cast<ge::GELabelBMFont*>(node) || dynamic_cast<ge::GELabelAtlas*>(node);
        if (draws && contenttest::shownOnScreen(node)) {
            const Box box = worldBox(node);
            if (!box.empty) {
                boxes.push_back(box);
            }
        }
    });
    return boxes;
}

// One shown button of an open menu: its disc (the menu item), its caption with what lies under it, the
// caption's text and the picture of the disc at rest.
struct ShownButton {
    std::string name;
    Box disc;
    Box caption;
    std::vector<std::string> texts;
    const ge::GETexture2D* texture = nullptr;
    ge::GERect pictureRect;
};

std::vector<ShownButton> shownButtons(ArcMenu* menu) {
    std::vector<ShownButton> buttons;
    for (int id : menu->getButtonIds()) {
        auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        if (widget == nullptr || !contenttest::shownOnScreen(widget) || widget->getMenuItem() == nullptr) {
            continue;
        }
        ShownButton button;
        button.name = widget->getName();
        button.disc = worldBox(widget->getMenuItem());
        eachBelow(widget, [&button](ge::GENode* node) {
            if (contenttest::shownOnScreen(node)) {
                button.caption.add(worldBox(node));
            }
            if (auto* label = dynamic_cast<ge::GELabelTTF*>(node)) {
                button.texts.push_back(label->getString());
            }
        });
        if (auto* item = dynamic_cast<ge::GEMenuItemImage*>(widget->getMenuItem())) {
            if (auto* picture = dynamic_cast<ge::GESprite*>(item->getNormalImage())) {
                button.texture = picture->getTexture();
                button.pictureRect = picture->getTextureRect();
            }
        }
        buttons.push_back(button);
    }
    return buttons;
}

// A menu opened where a level puts it: on a site, or on a building standing there.
struct Opening {
    std::string menu;
    ge::GEPoint at;
    std::string what;
};

class ArcMenuLayoutContentTest : public contenttest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        registerLibraryHooks();
        LanguageText::getInstance()->setDirectory("lang/");
        ASSERT_TRUE(loadGameTables());
        ASSERT_TRUE(BuildMgr::getInstance()->loadcfg("build/levelup.build"));
        GameLib::getInstance()->resetSelection();
        PlayerInfo* player = PlayerInfo::getInstance();
        arrange(player)->selectedHero = 0;
        // A full tower cabinet: the widest the heads-up display gets.
        const int8_t towers[5] = {1, 2, 3, 4, 5};
        std::copy(towers, towers + 5, arrange(player)->towerSlots);
        parent = ge::GENode::create();
        scene->addChild(parent, 10);
    }
    void TearDown() override {
        EXPECT_TRUE(LanguageText::getInstance()->setLanguage("English"));
        BattleFixture::TearDown();
    }

    // The campaign's levels, as the data folder holds them.
    static std::vector<std::string> campaignLevels() {
        std::vector<std::string> levels;
        for (const std::string& file : contenttest::filesUnder(contenttest::dataPath("gate/campaign/"))) {
            if (contenttest::endsWith(file, ".level")) {
                levels.push_back("gate/campaign/" + file);
            }
        }
        return levels;
    }

    // Every menu the level's sites, buildings and keep open, and those of every building a site can
    // raise, each level of it, at the site.
    static std::vector<Opening> openingsOf(const std::string& level) {
        std::vector<Opening> openings;
        std::set<std::pair<std::string, std::pair<float, float>>> seen;
        auto add = [&](const std::string& menu, float x, float y, const std::string& what) {
            if (!menu.empty() && seen.insert({menu, {x, y}}).second) {
                openings.push_back({menu, ge::GEPoint(x, y), level + ": " + what});
            }
        };
        BuildMgr* manager = BuildMgr::getInstance();
        for (Build* building : manager->getBuilds()) {
            add(building->getMenuFile(), building->getPositionX(), building->getPositionY(),
                building->getBuildType() + " at " + std::to_string(int(building->getPositionX())) + "," +
                    std::to_string(int(building->getPositionY())));
        }
        for (BuildBase* site : manager->getSites()) {
            const float x = site->getPositionX();
            const float y = site->getPositionY();
            const std::string where = " at " + std::to_string(int(x)) + "," + std::to_string(int(y));
            add(site->getMenuFile(), x, y, "the site" + where);
            for (const std::string& file : raisedOn(site->getMenuFile())) {
                add(menuFileOf(file), x, y, file + where);
            }
        }
        return openings;
    }

    // The building files a site's menu raises, and every level they upgrade to.
    static std::vector<std::string> raisedOn(const std::string& siteMenu) {
        std::vector<std::string> files;
        ArcMenu* menu = ArcMenu::getMenu(siteMenu);
        if (menu == nullptr) {
            return files;
        }
        for (int id : menu->getButtonIds()) {
            auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
            GK::EventData* click = widget != nullptr ? widget->getEvent("click") : nullptr;
            if (click != nullptr && click->properties.count("buildcfg") != 0) {
                files.push_back(click->properties.at("buildcfg"));
            }
        }
        for (size_t i = 0; i < files.size(); ++i) {
            std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> building(GK::loadCDFile(files[i].c_str(), 0),
                                                                            GK::freeCD);
            std::string type;
            if (building == nullptr || !building->getString("buildtype", type)) {
                continue;
            }
            if (const BuildMgr::LevelupEntry* row = BuildMgr::getInstance()->findEntry(type)) {
                for (const auto* levels : {&row->normalLevels, &row->plainUpperLevels, &row->specialUpperLevels}) {
                    for (const std::string& next : *levels) {
                        if (std::find(files.begin(), files.end(), next) == files.end()) {
                            files.push_back(next);
                        }
                    }
                }
            }
        }
        return files;
    }

    static std::string menuFileOf(const std::string& buildingFile) {
        std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> building(GK::loadCDFile(buildingFile.c_str(), 0),
                                                                        GK::freeCD);
        std::string menu;
        EXPECT_TRUE(building != nullptr && building->getString("arcMenuFile", menu)) << buildingFile;
        return menu;
    }

    // Opens the menu as the battle layer does, every button shown, and its sub-menus; the menus on show.
    std::vector<ArcMenu*> open(const Opening& opening) {
        ArcMenu::closeAll();
        ArcMenu* menu = ArcMenu::getMenu(opening.menu);
        EXPECT_NE(menu, nullptr) << opening.what;
        if (menu == nullptr) {
            return {};
        }
        for (int id : menu->getButtonIds()) {
            if (auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id))) {
                widget->setVisible(true);
            }
        }
        menu->setPosition(opening.at.x + menu->getOffsetX(), opening.at.y + menu->getOffsetY());
        menu->open(parent);
        std::vector<ArcMenu*> menus{menu};
        for (size_t i = 0; i < menu->getSubMenuIds().size(); ++i) {
            menu->openSubMenu(parent, int(i));
            menus.push_back(dynamic_cast<ArcMenu*>(GK::Object::getObjectById(menu->getSubMenuIds()[i])));
        }
        return menus;
    }

    // Every check of one opened menu (with its sub-menus), against the heads-up display's boxes and the
    // language's texts.
    void expectReadable(const Opening& opening, const std::vector<Box>& hud, const std::string& language,
                        const std::map<unsigned, std::string>& texts) {
        SCOPED_TRACE(language + ", " + opening.what + ", " + opening.menu);
        const std::vector<ArcMenu*> menus = open(opening);
        std::vector<ShownButton> all;
        const Box screen{kEdgeMargin, kEdgeMargin, kScreenWidth - kEdgeMargin, kScreenHeight - kEdgeMargin, false};
        static const std::regex latin("[A-Za-z]");
        for (ArcMenu* menu : menus) {
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(contenttest::shownOnScreen(menu));
            const std::vector<ShownButton> buttons = shownButtons(menu);
            EXPECT_FALSE(buttons.empty()) << menu->getName();
            for (size_t i = 0; i < buttons.size(); ++i) {
                const ShownButton& b = buttons[i];
                SCOPED_TRACE(b.name);
                EXPECT_TRUE(b.disc.inside(screen)) << "the button " << b.disc << " leaves the screen";
                EXPECT_TRUE(b.caption.inside(screen)) << "the caption " << b.caption << " leaves the screen";
                for (const Box& part : hud) {
                    EXPECT_FALSE(b.disc.overlaps(part)) << "the button " << b.disc << " lies on the display's " << part;
                    EXPECT_FALSE(b.caption.overlaps(part))
                        << "the caption " << b.caption << " lies on the display's " << part;
                }
                // Inside its disc, or centred under it with its top at the disc's foot.
                const bool under = std::abs(b.caption.centreX() - b.disc.centreX()) <= 1.0f &&
                                   b.caption.top <= b.disc.bottom + kUnderGap &&
                                   b.caption.top >= b.disc.bottom - kUnderGap;
                EXPECT_TRUE(b.caption.inside(b.disc) || under)
                    << "the caption " << b.caption << " is neither on nor under its button " << b.disc;
                ASSERT_EQ(b.texts.size(), 1u) << "one caption";
                const bool fromFile = std::any_of(texts.begin(), texts.end(),
                                                  [&b](const auto& text) { return text.second == b.texts[0]; });
                EXPECT_TRUE(fromFile) << "\"" << b.texts[0] << "\" is no text of " << language << ".lang";
                if (language != "English") {
                    EXPECT_FALSE(std::regex_search(b.texts[0], latin)) << "\"" << b.texts[0] << "\"";
                }
                ASSERT_NE(b.texture, nullptr);
                for (size_t j = 0; j < i; ++j) {
                    EXPECT_FALSE(b.texture == buttons[j].texture && b.pictureRect.equals(buttons[j].pictureRect))
                        << "the same picture as " << buttons[j].name;
                }
            }
            all.insert(all.end(), buttons.begin(), buttons.end());
        }
        for (size_t i = 0; i < all.size(); ++i) {
            for (size_t j = 0; j < all.size(); ++j) {
                if (i == j) {
                    continue;
                }
                SCOPED_TRACE(all[i].name + " and " + all[j].name);
                EXPECT_FALSE(all[i].caption.overlaps(all[j].caption))
                    << all[i].caption << " and " << all[j].caption << ": captions over each other";
                EXPECT_FALSE(all[i].caption.overlaps(all[j].disc))
                    << "the caption " << all[i].caption << " lies on the button " << all[j].disc;
                EXPECT_FALSE(all[i].disc.overlaps(all[j].disc)) << all[i].disc << ", " << all[j].disc;
            }
        }
    }

    ge::GENode* parent = nullptr;
};

TEST_F(ArcMenuLayoutContentTest, EveryMenuOfTheCampaignReadsWhereTheLevelsOpenItInBothLanguages) {
    const std::vector<std::string> levels = campaignLevels();
    ASSERT_GE(levels.size(), 5u);
    size_t openings = 0;
    std::set<std::string> menusSeen;
    for (const std::string& level : levels) {
        Battlefield* field = addBattlefield();
        for (const char* language : {"English", "Chinese"}) {
            // Descriptions take their texts when they are read: the level is loaded anew in each
            // language, its menus built anew (they are its world's) from descriptions read again.
            GK::clearCDCache();
            GK::TMD::clearCache(1);
            ASSERT_TRUE(LanguageText::getInstance()->setLanguage(language));
            ASSERT_TRUE(field->loadLevel(level)) << level;
            const std::vector<Box> hud = hudBoxes(field->getLayer(Battlefield::kLayerHud));
            const std::map<unsigned, std::string> texts = contenttest::languageTextsById(language);
            const std::vector<Opening> opened = openingsOf(level);
            EXPECT_TRUE(opened.empty() || !hud.empty()) << level << ": a level with menus shows its heads-up display";
            for (const Opening& opening : opened) {
                expectReadable(opening, hud, language, texts);
                menusSeen.insert(opening.menu);
                ++openings;
            }
        }
        field->removeFromParentAndCleanup(true);
        harness::emptyAssetCaches();
    }
    // Every site menu, the help, the keep and each building kind.
    for (const char* menu : {kSiteMenu, "ui/arcmenu/stronghold.gk", "ui/arcmenu/barracks.gk", "ui/arcmenu/archery.gk",
                             "ui/arcmenu/mage_tower.gk", "ui/arcmenu/chapel.gk", "ui/arcmenu/gold_mine.gk",
                             "ui/arcmenu/stone_quarry.gk"}) {
        EXPECT_EQ(menusSeen.count(menu), 1u) << menu << " was never opened";
    }
    RecordProperty("openings", int(openings));
}

TEST_F(ArcMenuLayoutContentTest, TwoMenusDrawnShowTheirPicturesCaptionsAndTheMarkOfAFirstTap) {
    ASSERT_TRUE(LanguageText::getInstance()->setLanguage("English"));
    // The menus are a battle's.
    addBattlefield();
    // Grass under the menus, as on the field.
    const testsupport::RGBA grass{90, 140, 70, 255};
    ge::GELayerColor* ground = ge::GELayerColor::create(ge::geColor4B{grass.r, grass.g, grass.b, 255});
    scene->addChild(ground, 0);
    // The rims of the three kinds of disc: wood, the help's blue, the sale's red.
    const std::map<std::string, testsupport::RGBA> rims{{"help", {35, 45, 85, 255}}, {"sell", {80, 35, 25, 255}}};
    const testsupport::RGBA woodRim{70, 50, 30, 255};
    const testsupport::RGBA markGold{255, 205, 50, 255};
    struct Case {
        Opening opening;
        size_t buttons;
    };
    const Case cases[] = {{{kSiteMenu, ge::GEPoint(380, 300), "a site"}, 7},
                          {{"ui/arcmenu/barracks.gk", ge::GEPoint(250, 250), "the barracks"}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening.what);
        const std::vector<ArcMenu*> menus = open(c.opening);
        ASSERT_FALSE(menus.empty());
        for (size_t i = 1; i < menus.size(); ++i) {
            menus[i]->close(); // the root menu alone
        }
        const std::vector<ShownButton> buttons = shownButtons(menus[0]);
        ASSERT_EQ(buttons.size(), c.buttons);
        drawFrame();
        std::vector<std::vector<testsupport::RGBA>> faces;
        for (const ShownButton& b : buttons) {
            SCOPED_TRACE(b.name);
            const int x = int(std::lround(b.disc.centreX()));
            const int y = int(std::lround(b.disc.centreY()));
            const auto rim = rims.find(b.name);
            EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y + 22), rim != rims.end() ? rim->second : woodRim, 12))
                << "the disc's rim";
            faces.push_back(readRect(x - 10, y - 2, 20, 20));
            // The caption: a dark plate under it, light letters on it.
            const std::vector<testsupport::RGBA> caption =
                readRect(int(b.caption.left), int(b.caption.bottom), int(b.caption.right - b.caption.left),
                         int(b.caption.top - b.caption.bottom));
            const bool dark = std::any_of(caption.begin(), caption.end(), [&grass](const testsupport::RGBA& p) {
                return p.r + 40 < grass.r && p.g + 40 < grass.g;
            });
            const bool letters = std::any_of(caption.begin(), caption.end(), [](const testsupport::RGBA& p) {
                return p.r > 150 && p.g > 150 && p.b > 150;
            });
            EXPECT_TRUE(dark) << "the caption's plate";
            EXPECT_TRUE(letters) << "the caption's letters";
            EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y + 27), grass, 2)) << "no mark before the first tap";
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(faces[i], faces[j]) << buttons[i].name << " looks like " << buttons[j].name;
            }
        }
        // A first tap marks the button: a gold ring around its disc.
        auto* marked = dynamic_cast<GK::UIWidget*>(menus[0]->findButton(buttons[0].name));
        ASSERT_NE(marked, nullptr);
        EXPECT_FALSE(selectWidget(marked));
        drawFrame();
        const int x = int(std::lround(buttons[0].disc.centreX()));
        const int y = int(std::lround(buttons[0].disc.centreY()));
        EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y + 27), markGold, 12)) << "the marked button's ring";
        EXPECT_TRUE(testsupport::pixelNear(readPixel(x - 27, y), markGold, 12)) << "the marked button's ring";
        // The second tap on it confirms it, and the mark goes.
        EXPECT_TRUE(selectWidget(marked));
        drawFrame();
        EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y + 27), grass, 2)) << "the mark goes with the confirmation";
    }
}

} // namespace menulayout
