/*
 * Stages a small battle from text and pictures written into a temporary resource root, then drives
 * its layer with made-up touches. The string builders supply menu, tower, marker and grid data;
 * SetUp writes them out, points the shared settings and NextLevelInfo at them, and creates the
 * layer in a running scene. The site, barracks and tower button are added last, because they need
 * the layer's field. Tests act through tap and drag and read the outcome through the accessors.
 * Settings, caches and the director outlive a test, so TearDown must put them back.
 */
#pragma once
// A small battle for the battle layer's tests: a level whose block grid has a blocked corner, a free
// build site with a build menu (warrior and arrow buttons), a barracks with its menu (upgrade,
// population, repair), a tower button in the cabinet, the markers the layer shows and the price font.
// The test builds the battle screen's layer over it and touches it as the player's finger would.

#include "DirectorFixture.h"
#include "BuildTestData.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "app/GameSettings.h"
#include "app/SystemEvent.h"
#include "base/GEAutoreleasePool.h"
#include "base/GESet.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/BlockGrid.h"
#include "battle/GlobalEffect.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/TrapButton.h"
#include "hud/WidgetSelection.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"
#include "scene/GameScene.h"

#include <string>

namespace layertest {

// The two menu paths serve both as the file SetUp writes and as the key given to ArcMenu::getMenu,
// so the objects, the files and the accessors must share these constants.
constexpr const char* kSiteMenu = "ui/arcmenu/site.gk";
constexpr const char* kBarracksMenu = "ui/arcmenu/barracks.gk";
constexpr const char* kTowerFile = "tower/test.TMD";
// Where the fixture's objects stand (design points, origin at the bottom left).
const ge::GEPoint kSitePoint(300.0f, 150.0f);
const ge::GEPoint kBarracksPoint(500.0f, 150.0f);
const ge::GEPoint kButtonPoint(700.0f, 40.0f);
// The block grid's top-right corner (x above 666, y above 360) holds byte 1.
const ge::GEPoint kBlockedPoint(740.0f, 420.0f);
// The five costs all differ, so a single spend shows which button was charged.
constexpr int kTowerCost = 30;
constexpr int kBuildWarriorCost = 50;
constexpr int kBuildArrowCost = 70;
constexpr int kUpgradeCost = 60;
constexpr int kRepairCost = 20;
// The price font's colour and the buttons'.
constexpr uint8_t kButtonRed = 40;

// `properties` goes in just before the event's closing tag, so it must be empty or consist of
// whole lines that end in a newline; otherwise its last value would run into the tag.
inline std::string menuButton(const std::string& name, int eventId, const std::string& properties) {
    return "<begin=UIButton>\nname=" + name +
           "\nbutton_normal=./button.png\nbutton_selected=./button.png\nbutton_disable=./button.png\n"
           "<begin=UIEvent>\nui_event=click\nevent_id=" +
           std::to_string(eventId) + "\nevent_target=ui\n" + properties + "<end>\n<end>\n";
}

// Both buttons raise event 3 and name the same building description; they differ in name, in cost
// (50 against 70) and in build_cd (0 against 3).
inline std::string siteMenu() {
    return "<begin=ArcMenu>\nname=site_menu\nradius=60\nangle=180\noffsetY=20\n" +
           menuButton("build_warrior", 3,
                      "build_cost=" + std::to_string(kBuildWarriorCost) +
                          "\nbuild_cd=0\nbuildcfg=build/test/barracks.cfg\n") +
           menuButton("build_arrow", 3,
                      "build_cost=" + std::to_string(kBuildArrowCost) +
                          "\nbuild_cd=3\nbuildcfg=build/test/barracks.cfg\n") +
           "<end>\n";
}

// Unlike the site's buttons, these four carry different event ids: 4, 8, 7 and 1. The population
// and sell buttons pass no properties, so their events hold only the common lines.
inline std::string barracksMenu() {
    return "<begin=ArcMenu>\nname=barracks_menu\nradius=60\nangle=360\n" +
           menuButton("upgrade", 4, "upgrade_cost=" + std::to_string(kUpgradeCost) + "\nspecial=0\n") +
           menuButton("upgrade_population", 8, "") +
           menuButton("repair", 7, "reapir_cost=" + std::to_string(kRepairCost) + "\n") + menuButton("sell", 1, "") +
           "<end>\n";
}

// The tower: a picture, a vision and one sword weapon; radius 18.
inline std::string towerText() {
    // The blocks nest as Trap, WeaponSlot, SlotItem, Weapon, SwordBullet, which the five closing
    // tags at the end match. Equal damage_min and damage_max leave the damage no range. The vision
    // picture and the display file named here are written by SetUp.
    return "<begin=Trap>\nname=tower\nattack_cost_hp=0\nradius=20\nweapon_off_x=0\nweapon_off_y=10\n"
           "head_shoot_off_x=0\nhead_shoot_off_y=10\nbe_attacked_radius=18\nvision=tower/vision.png\n"
           "display=tower/look.gk\nblood_bar_y=40\nmax_life=10\ndefense=0\nprior_attack_min_dist=true\n"
           "attack_target_camp=1\nattack_self=false\nloot_factory=1\nloot_red_factory=0\n"
           "<begin=WeaponSlot>\nname=slot\n<begin=SlotItem>\nname=item\nprobability=10\n<begin=Weapon>\n"
           "name=sword\ntype=1\nicon_normal=\nicon_selected=\nicon_stencil=\neffect=\nprepare_effect=\n"
           "vision_enmity=0\nEASCF=false\ndamage_min=1\ndamage_max=1\nsingle_target=true\naddition_enmity=0\n"
           "anim=2\nattack_radius=40\nattack_cd=1\nattack_fly=false\nfire_sound=\n"
           "<begin=SwordBullet>\nname=shot\nbuff_ratio=0\nmulti_hurt=false\n<end>\n<end>\n<end>\n<end>\n<end>\n";
}

// A marker that removes itself after half a second.
inline std::string markerText(const std::string& name) {
    // The idle action comes before the remove action in the group, so a test that wants to see the
    // marker has to look before the half second has run out.
    return "<begin=Root>\nname=" + name +
           "\n<begin=ActionGroup>\n<begin=Action>\naction_type=idle\n"
           "duration=0.5\n<end>\n<begin=Action>\naction_type=remove\n<end>\n<end>\n<end>\n";
}

// The block grid: 20 rows of 30 columns, top row first; byte 1 in the top-right corner.
inline std::string blockedCornerGrid() {
    std::string bytes = leveltest::blockBytes(20, 30);
    // Marks rows 0 to 4 of columns 25 to 29. On a screen 480 high a row is 480 / 20 = 24 points,
    // so five rows reach down to y = 480 - 120 = 360. kBlockedPoint at (740, 420) falls in row 2,
    // column 27.
    for (int row = 0; row < 5; ++row) {
        for (int column = 25; column < 30; ++column) {
            // Cells follow the header row by row, so the first marked byte is kHeaderSize + 25 and
            // the last kHeaderSize + 149. The 30 here must equal the column count passed to
            // blockBytes.
            bytes[size_t(BlockGrid::kHeaderSize + row * 30 + column)] = 1;
        }
    }
    return bytes;
}

class BattleLayerFixture : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // Copied before the first change below, so that TearDown can restore the settings as a
        // whole, whichever fields a test alters.
        m_saved = gameSettings();
        using imagefixtures::encodeSolidPng;
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); }, "t");
        // Written after the common level parts, so this grid stands even if the helper has already
        // put a file at the same path.
        root.write("gate/campaign/t.block", blockedCornerGrid());
        // A long wait: a used-up script would complete the mission at once, and that closes the menus.
        root.write("gate/campaign/t.plot", leveltest::waitingPlot());
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        buildtest::writeBuildFiles(root);
        root.write("build/test/site.gk",
                   "<begin=Root>\nname=site\n" + buildtest::sprite("ground", "bar/slot.png") + "<end>\n");
        // The barracks is the build_warrior description with only its menu file exchanged.
        // addBarracks loads it, and both buttons of the site menu name it.
        gametest::CDText barracks = buildtest::buildText("build_warrior");
        barracks.set("arcMenuFile", kBarracksMenu);
        buildtest::writeBuild(root, "barracks", barracks);
        root.write("ui/arcmenu/button.png", encodeSolidPng(24, 24, 0, 0, 200));
        ArcMenu::registerMaker(); // as the game does at start-up
        root.write(kSiteMenu, siteMenu());
        root.write(kBarracksMenu, barracksMenu());
        root.write("ui/hook.png", encodeSolidPng(8, 8, 0, 255, 0));
        gameSettings().image_paths[COMMON_HOOK] = "ui/hook.png";
        // The strip is 160 by 14 pixels: sixteen cells of the 10 by 14 size set just below.
        // Picture and cell size have to change together.
        root.write("fonts/price.png", encodeSolidPng(10 * 16, 14, 255, 255, 255));
        gameSettings().build_menu_label_font = "fonts/price.png";
        gameSettings().build_menu_label_char_width = 10;
        gameSettings().build_menu_label_char_height = 14;
        gameSettings().build_menu_label_offset_x = 0;
        gameSettings().build_menu_label_offset_y = 0;
        for (const char* picture : {BuildCreateClock::kStencil, BuildCreateClock::kPicture}) {
            root.write(picture, encodeSolidPng(24, 24, 255, 255, 255));
        }
        root.write("tower/vision.png", encodeSolidPng(5, 5, 0, 0, 0));
        root.write(Trap::kBloodBarFile,
                   leveltest::compileTMD("<begin=Root>\nname=bb_tower\n" + buildtest::sprite("slot", "bar/slot.png") +
                                         buildtest::sprite("bar", "bar/bar.png") + "<end>\n"));
        root.write("tower/look.gk", "<begin=Root>\nname=guard_tower\n<end>\n");
        // Compiled like the blood bar above, whereas the .gk descriptions are written as plain
        // text.
        root.write(kTowerFile, leveltest::compileTMD(towerText()));
        root.write("ui/tower_icon.png", encodeSolidPng(40, 40, 120, 120, 120));
        root.write(GameLayer::kTrapErrorIconFile, "<begin=Root>\nname=trap_error\n<end>\n");
        root.write(GameLayer::kBeginOverlayFile,
                   "<begin=Root>\nname=begin\n<begin=UILabelTTF>\nname=game_tips\ntext=-\nfont_name=interface\n"
                   "font_size=16\n<end>\n<end>\n");
        // The three markers share one text and one root name, so the name alone does not tell a
        // test which of them is shown.
        for (const char* marker :
             {GameLayer::kRallyMarkerFile, GameLayer::kHeroMoveMarkerFile, GameLayer::kHeroCannotMoveMarkerFile}) {
            root.write(marker, markerText("marker"));
        }
        root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
        // GameLayer::create takes no arguments, so the level's path travels through this shared
        // object and has to be set before the layer is created.
        NextLevelInfo::instance().levelPath = "gate/campaign/t.level";
        PlayerInfo::getInstance()->reset();
        scene = ge::GEScene::create();
        director->runWithScene(scene);
        layer = GameLayer::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
        frameAt(0.0);
        field = layer->getBattlefield();
        ASSERT_NE(field, nullptr);
        addSite();
        addBarracks();
        addTowerButton();
    }
    void TearDown() override {
        NextLevelInfo::instance().levelPath.clear();
        // The director goes first, while the test's settings and caches are still in place; the
        // flag, inherited from the base fixture, records that this has been done. The pool is
        // popped before the base tears down the rest.
        director->purgeDirector();
        purged = true;
        gameSettings() = m_saved;
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }

    // Enters the site both in the field and in BuildMgr. Only its id is kept, so that later
    // lookups don't rest on a pointer to an object the test may have removed.
    void addSite() {
        auto* base = new BuildBase();
        ASSERT_TRUE(base->loadDisplay("build/test/site.gk"));
        base->setPosition(kSitePoint.x, kSitePoint.y);
        base->setSiteNumber(1);
        base->setPutPoint(kSitePoint.x, kSitePoint.y);
        base->setMenuFile(kSiteMenu);
        field->addObject(base);
        BuildMgr::getInstance()->addSite(base);
        ASSERT_NE(ArcMenu::getMenu(kSiteMenu), nullptr);
        siteId = base->getId();
    }
    // Places a finished barracks directly, with no BuildBase beneath it; the only site in the
    // battle is the one from addSite.
    void addBarracks() {
        auto* building = new Build();
        ASSERT_TRUE(building->init("build/test/barracks.cfg"));
        building->setPosition(kBarracksPoint.x, kBarracksPoint.y);
        field->addObject(building);
        BuildMgr::getInstance()->addBuild(building);
        ASSERT_NE(ArcMenu::getMenu(kBarracksMenu), nullptr);
        barracksId = building->getId();
    }
    // The button goes into the HUD layer as a child and also into the heads-up list, which is
    // where towerButton finds it.
    void addTowerButton() {
        TrapButton* button = TrapButton::create("ui/tower_icon.png", 5.0f, kTowerCost);
        ASSERT_NE(button, nullptr);
        button->setPosition(kButtonPoint.x, kButtonPoint.y);
        button->setTowerFile(kTowerFile);
        field->getLayer(Battlefield::kLayerHud)->addChild(button);
        field->getHeadsUp().getTrapButtons().push_back(button);
    }

    // Looked up afresh on each call. The cast gives null for an object of another type and passes
    // a null on, so a test can check whether the building is still there.
    Build* barracks() const { return dynamic_cast<Build*>(GameObjManager::getInstance()->find(barracksId)); }
    BuildBase* site() const { return dynamic_cast<BuildBase*>(GameObjManager::getInstance()->find(siteId)); }
    // Relies on the fixture's button being the last in the list, and on the list not being empty.
    TrapButton* towerButton() const { return field->getHeadsUp().getTrapButtons().back(); }
    ArcMenu* siteMenuObject() const { return ArcMenu::getMenu(kSiteMenu); }
    ArcMenu* barracksMenuObject() const { return ArcMenu::getMenu(kBarracksMenu); }
    // Counts by type among the field's objects. The tower button is not one of them, so it adds
    // nothing to the count.
    int towerCount() const {
        int count = 0;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            count += dynamic_cast<Trap*>(object) != nullptr ? 1 : 0;
        }
        return count;
    }

    // One phase of a one-finger touch at a design point (origin at the bottom left).
    enum class Phase { kBegan, kMoved, kEnded, kCancelled };
    // Touches count y from the top, so the point is flipped: kSitePoint's y of 150 is sent as 330.
    // Each phase makes a new touch object with the same number 0, and drops its own references
    // once the handler has returned.
    void touch(Phase phase, const ge::GEPoint& point) {
        auto* finger = new ge::GETouch();
        finger->setTouchInfo(0, point.x, 480.0f - point.y);
        auto* touches = new ge::GESet();
        touches->addObject(finger);
        switch (phase) {
        case Phase::kBegan:
            layer->geTouchesBegan(touches, nullptr);
            break;
        case Phase::kMoved:
            layer->geTouchesMoved(touches, nullptr);
            break;
        case Phase::kEnded:
            layer->geTouchesEnded(touches, nullptr);
            break;
        case Phase::kCancelled:
            layer->geTouchesCancelled(touches, nullptr);
            break;
        }
        touches->release();
        finger->release();
    }
    // A finger put down at `from`, moved through `to` and lifted there.
    void drag(const ge::GEPoint& from, const ge::GEPoint& to) {
        touch(Phase::kBegan, from);
        touch(Phase::kMoved, to);
        touch(Phase::kEnded, to);
    }
    void tap(const ge::GEPoint& point) { drag(point, point); }

    // Its constructor sets the resource root, so the temporary directory is in use before SetUp
    // runs and lasts until after TearDown.
    battletest::ResourceRoot root;
    GameSettings m_saved;
    ge::GEScene* scene = nullptr;
    GameLayer* layer = nullptr;
    Battlefield* field = nullptr;
    int siteId = -1;
    int barracksId = -1;
};

} // namespace layertest
