// The radial menu cache: a menu is built once per path with its buttons, arc keys, centre picture and
// sub-menus, a file that is no radial menu gives none, and releasing the cache, or the end of the battle
// that holds it, destroys every menu it kept so that the next request builds anew.
#include "hud/ArcMenu.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "UIMenu.h"
#include "UIWidget.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEScene.h"
#include "text/GEMenuItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three states share one picture, 8 x 8 points, so a button reaches 4 points from its centre;
// the edge distances in the fitting test count on that.
std::string button(const std::string& name) {
    return "<begin=UIButton>\nname=" + name +
           "\nbutton_normal=./dot.png\nbutton_selected=./dot.png\nbutton_disable=./dot.png\n<end>\n";
}

// The order of the set-up matters: the maker is registered and the files are written before a test
// asks for a menu, and a battle is held because its cache is where the menus go. Tests that need
// other menus write further files into the same root first.
class ArcMenuTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ArcMenu::registerMaker(); // as the game does at start-up
        root.write("menu/dot.png", imagefixtures::encodeSolidPng(8, 8, 200, 160, 40));
        // Two buttons around a centre picture, and two sub-menus on its first and second buttons.
        root.write("menu/main.gk",
                   "<begin=ArcMenu>\nname=main\nradius=60\nangle=180\noffsetAngle=10\noffsetX=4\n"
                   "offsetY=20\nscaleX=1.5\nscaleY=0.5\ndisplay=./dot.png\n" +
                       button("first") + button("second") +
                       "<begin=_SubArcMenu>\nsubArcMenu=menu/sub.gk\nparentMenuIndex=0\n<end>\n"
                       "<begin=_SubArcMenu>\nsubArcMenu=menu/leaf.gk\nparentMenuIndex=1\n<end>\n<end>\n");
        // This gives main a third level. leaf.gk is named both here and in main, which lets a test
        // see whether the two places share one menu or get one each.
        root.write("menu/sub.gk",
                   "<begin=ArcMenu>\nname=sub\nradius=30\n" + button("deeper") +
                       "<begin=_SubArcMenu>\nsubArcMenu=menu/leaf.gk\nparentMenuIndex=0\n<end>\n<end>\n");
        root.write("menu/leaf.gk", "<begin=ArcMenu>\nname=leaf\n<end>\n");
        root.write("menu/self.gk",
                   "<begin=ArcMenu>\nname=self\n<begin=_SubArcMenu>\nsubArcMenu=menu/self.gk\n<end>\n<end>\n");
        // A readable description whose root is of another type, for the case where a file loads
        // but is no ArcMenu.
        root.write("menu/plain.gk", "<begin=Root>\nname=plain\n<end>\n");
        battle = std::make_unique<battletest::HeldBattlefield>(harness::BattleStage::kBare);
    }
    void TearDown() override {
        // The battle's menus go with it.
        battle.reset();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        // Emptying the pool here lets go of the autoreleased nodes while the director is still up;
        // the base TearDown comes after.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Null both for an id that no object has and for an object that is not an ArcMenu, so a
    // destroyed menu shows up as null instead of a dangling pointer.
    static ArcMenu* byId(int id) { return dynamic_cast<ArcMenu*>(GK::Object::getObjectById(id)); }
    battletest::ResourceRoot root;
    // The menus are kept in the cache of the battle that asks for them.
    std::unique_ptr<battletest::HeldBattlefield> battle;
};

TEST_F(ArcMenuTest, AMenuIsBuiltOnceWithItsButtonsKeysPictureAndSubMenus) {
    ArcMenu* menu = ArcMenu::getMenu("menu/main.gk");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ArcMenu::getMenu("menu/main.gk"), menu) << "the cached menu";
    EXPECT_EQ(ArcMenu::lookupMenuId("menu/main.gk"), menu->getObjectId());
    // A sub-menu is reached through its parent's list of ids only; its path finds nothing in the
    // cache, and the count below stays at 1 although four menus now exist.
    EXPECT_EQ(ArcMenu::lookupMenuId("menu/sub.gk"), -1) << "sub-menus are not entered in the cache";
    EXPECT_EQ(ArcMenu::cachedMenuCount(), 1u);

    EXPECT_FLOAT_EQ(menu->getRadius(), 60.0f);
    EXPECT_FLOAT_EQ(menu->getAngle(), 180.0f);
    EXPECT_FLOAT_EQ(menu->getOffsetAngle(), 10.0f);
    EXPECT_FLOAT_EQ(menu->getOffsetX(), 4.0f);
    EXPECT_FLOAT_EQ(menu->getOffsetY(), 20.0f);
    EXPECT_FLOAT_EQ(menu->getMenuScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(menu->getMenuScaleY(), 0.5f);
    EXPECT_EQ(menu->getButtonIds().size(), 2u) << "the centre picture is no button";
    ASSERT_NE(menu->getDisplayItem(), nullptr);
    EXPECT_FALSE(menu->getDisplayItem()->isEnabled()) << "the picture takes no taps";
    // The qualified name is needed: ArcMenu's own static getMenu(path) hides the getMenu() of
    // UIWindow, which returns the node holding the items.
    EXPECT_EQ(menu->getDisplayItem()->getParent(), menu->UIWindow::getMenu());
    // Two buttons and the centre picture. The picture shares the node with the buttons but is left
    // out of getButtonIds, so the child count and the button count differ by one.
    EXPECT_EQ(menu->UIWindow::getMenu()->getChildrenCount(), 3u);

    ASSERT_EQ(menu->getSubMenuIds().size(), 2u);
    // The ids stand in the order of the _SubArcMenu blocks, so entry 0 is sub.gk and entry 1 is
    // leaf.gk.
    ArcMenu* sub = byId(menu->getSubMenuIds()[0]);
    ArcMenu* leaf = byId(menu->getSubMenuIds()[1]);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(sub->getName(), "sub");
    EXPECT_EQ(sub->getParentMenuId(), menu->getObjectId());
    EXPECT_EQ(sub->getParentMenuIndex(), 0);
    EXPECT_EQ(leaf->getParentMenuIndex(), 1);
    ASSERT_EQ(sub->getSubMenuIds().size(), 1u) << "a sub-menu loads its own sub-menus";
    ArcMenu* deepLeaf = byId(sub->getSubMenuIds()[0]);
    ASSERT_NE(deepLeaf, nullptr);
    EXPECT_NE(deepLeaf, leaf) << "each sub-menu is a menu of its own";
    EXPECT_EQ(deepLeaf->getParentMenuId(), sub->getObjectId());

    // Releasing destroys every kept menu, and so does the end of the battle; the next request builds
    // anew.
    const struct {
        const char* label;
        std::function<void()> release;
    } releases[] = {
        {"released", [] { ArcMenu::releaseAll(); }},
        {"the battle ended",
         [this] { battle = std::make_unique<battletest::HeldBattlefield>(harness::BattleStage::kBare); }},
    };
    for (const auto& r : releases) {
        // The ids are copied before the release because the menu pointers may not be touched after
        // it. Looking an id up is the way to ask whether its menu still exists.
        const int ids[] = {menu->getObjectId(), sub->getObjectId(), leaf->getObjectId(), deepLeaf->getObjectId()};
        // In the second round the new battle is built before the assignment destroys the old one,
        // so for a moment both exist; the empty cache checked below is that of the new battle.
        r.release();
        // Releasing may leave references in the autorelease pool; only after the pool is emptied
        // can the ids be expected to find nothing.
        ge::GEPoolManager::sharedPoolManager()->pop();
        for (int id : ids) {
            EXPECT_EQ(GK::Object::getObjectById(id), nullptr) << r.label << ": menu " << id;
        }
        EXPECT_EQ(ArcMenu::lookupMenuId("menu/main.gk"), -1) << r.label;
        EXPECT_EQ(ArcMenu::cachedMenuCount(), 0u) << r.label;
        menu = ArcMenu::getMenu("menu/main.gk");
        ASSERT_NE(menu, nullptr) << r.label;
        // A new id proves a new menu. Comparing pointers would not, since the allocator may hand
        // out the same address again.
        EXPECT_NE(menu->getObjectId(), ids[0]) << r.label;
        // The sub-menus were rebuilt as well, so the pointers are fetched again; the next round
        // reads its ids from them.
        sub = byId(menu->getSubMenuIds()[0]);
        leaf = byId(menu->getSubMenuIds()[1]);
        deepLeaf = byId(sub->getSubMenuIds()[0]);
    }
}

TEST_F(ArcMenuTest, WhatIsNoRadialMenuGivesNoneAndASelfNamingMenuStops) {
    // The capture has to stand before the first request, since the messages are counted from here
    // on.
    gktest::LogCapture log;
    const struct {
        const char* path;
        const char* message; // null: no error
    } cases[] = {{"", nullptr},
                 {"menu/gone.gk", "the menu menu/gone.gk cannot be built"},
                 {"menu/plain.gk", "the menu menu/plain.gk is a Root, not an ArcMenu"}};
    for (const auto& c : cases) {
        // The empty path is judged by the change in the number of errors, so errors of any earlier
        // case would not disturb it.
        const size_t errors = log.count("ERR");
        EXPECT_EQ(ArcMenu::getMenu(c.path), nullptr) << c.path;
        EXPECT_EQ(ArcMenu::lookupMenuId(c.path), -1) << c.path;
        if (c.message == nullptr) {
            EXPECT_EQ(log.count("ERR"), errors) << "an empty path names no menu";
        } else {
            // Each message holds its own path, so a count of 1 over the whole log belongs to this
            // case, and it also shows that lookupMenuId adds no second report.
            EXPECT_EQ(log.countContaining("ERR", c.message), 1u) << log.all();
        }
    }

    // A menu naming itself as its sub-menu builds a bounded chain, and says so.
    ArcMenu* self = ArcMenu::getMenu("menu/self.gk");
    ASSERT_NE(self, nullptr);
    int depth = 0;
    // The walk follows the first sub-menu until a menu has none. It counts the menus that have a
    // sub-menu, so a depth of 8 means nine menus in all, the top one included, and the ninth has
    // an empty list.
    for (ArcMenu* menu = self; !menu->getSubMenuIds().empty(); menu = byId(menu->getSubMenuIds()[0])) {
        ++depth;
    }
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(log.countContaining("ERR", "the sub-menus of menu/self.gk go deeper than 8 menus"), 1u) << log.all();
}

// An arc menu description: `buttons` buttons named b0, b1, ..., and the given extra keys and children.
std::string arcMenu(const std::string& name, int buttons, const std::string& keys, const std::string& extra = "") {
    // The pieces are joined without separators, so keys and extra must be empty or end with a line
    // break; otherwise the next tag would run into the last value.
    std::string text = "<begin=ArcMenu>\nname=" + name + "\n" + keys;
    for (int i = 0; i < buttons; ++i) {
        text += button("b" + std::to_string(i));
    }
    return text + extra + "<end>\n";
}

// The centre of a node's content in world space.
ge::GEPoint centreOf(ge::GENode* node) {
    // Half the content size is the centre in the node's own space, so the anchor plays no part,
    // and the conversion takes in the positions and scales of all parents.
    const ge::GESize& size = node->getContentSize();
    return node->convertToWorldSpace(ge::GEPoint(size.width / 2, size.height / 2));
}

double degreesOf(double radians) {
    // The short value of pi is close enough here: at 270 degrees it is off by about 0.0002
    // degrees, and the angles are compared to 0.001.
    return radians * 180.0 / 3.14159;
}

// The arc is centred on 90 degrees, straight up, and runs anticlockwise. An open arc is split into
// one gap more than it has buttons: 180 with three gives gaps of 45 from a start at 0, hence 45,
// 90, 135. A full circle has as many gaps as buttons, since its ends meet: 360 with four gives
// gaps of 90 from -90, hence 0, 90, 180, 270. offsetAngle is added to the result.
TEST_F(ArcMenuTest, TheButtonsSitOnTheArcAtTheirAngles) {
    const struct Case {
        const char* label;
        int buttons;
        std::string keys;
        std::vector<double> degrees;
    } cases[] = {
        {"half circle, three buttons", 3, "radius=50\nangle=180\n", {45, 90, 135}},
        {"full circle, four buttons", 4, "radius=50\nangle=360\n", {0, 90, 180, 270}},
        {"quarter arc, one button", 1, "radius=50\nangle=90\n", {90}},
        {"quarter arc turned by 30", 1, "radius=50\nangle=90\noffsetAngle=30\n", {120}},
        {"centre picture is no button", 3, "radius=50\nangle=180\ndisplay=./dot.png\n", {45, 90, 135}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case needs a path of its own: menus are cached by path, and a repeated one would
        // return the menu of the case before.
        const std::string path = "menu/layout" + std::to_string(index++) + ".gk";
        root.write(path, arcMenu("layout", c.buttons, c.keys));
        ArcMenu* menu = ArcMenu::getMenu(path);
        ASSERT_NE(menu, nullptr) << c.label;
        // layout alone works out the angles and places, without a parent node and without showing
        // the menu.
        menu->layout();
        // This has to hold before the loop, which reads the angles by index.
        ASSERT_EQ(menu->getButtonAngles().size(), c.degrees.size()) << c.label;
        for (size_t i = 0; i < c.degrees.size(); ++i) {
            const double theta = menu->getButtonAngles()[i];
            EXPECT_NEAR(degreesOf(theta), c.degrees[i], 1e-3) << c.label << ", button " << i;
            EXPECT_NEAR(menu->getButtonX(int(i)), 50.0 * std::cos(theta), 1e-3) << c.label << ", button " << i;
            EXPECT_NEAR(menu->getButtonY(int(i)), 50.0 * std::sin(theta), 1e-3) << c.label << ", button " << i;
        }
    }

    // A menu without buttons opens (shown, scaled) and places nothing.
    root.write("menu/empty.gk", arcMenu("empty", 0, "scaleX=2\n"));
    ArcMenu* empty = ArcMenu::getMenu("menu/empty.gk");
    ASSERT_NE(empty, nullptr);
    ge::GENode* parent = ge::GENode::create();
    empty->open(parent);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->getParent(), parent);
    EXPECT_FLOAT_EQ(empty->getScaleX(), 2.0f);
    EXPECT_TRUE(empty->getButtonAngles().empty());
    EXPECT_FLOAT_EQ(empty->getButtonX(0), 0.0f) << "a missing button stands at 0";
}

TEST_F(ArcMenuTest, SubMenusOpenBesideTheirButtonTurnedAlongItAndCloseEachOther) {
    // Buttons at 45 and 135 degrees; a sub-menu on each.
    root.write("menu/parent.gk", arcMenu("parent", 2, "radius=100\nangle=270\n",
                                         "<begin=_SubArcMenu>\nsubArcMenu=menu/sub0.gk\nparentMenuIndex=0\n<end>\n"
                                         "<begin=_SubArcMenu>\nsubArcMenu=menu/sub1.gk\nparentMenuIndex=1\n<end>\n"));
    // Both sub-menus place their single button at 90 degrees when they stand alone, so whatever
    // differs from 90 later is the turn given by the parent's button.
    root.write("menu/sub0.gk", arcMenu("sub0", 1, "radius=20\nangle=90\n"));
    root.write("menu/sub1.gk", arcMenu("sub1", 1, "radius=20\nangle=90\noffsetX=3\noffsetY=-2\n"));
    ArcMenu* parentMenu = ArcMenu::getMenu("menu/parent.gk");
    ASSERT_NE(parentMenu, nullptr);
    ASSERT_EQ(parentMenu->getSubMenuIds().size(), 2u);
    ArcMenu* sub0 = byId(parentMenu->getSubMenuIds()[0]);
    ArcMenu* sub1 = byId(parentMenu->getSubMenuIds()[1]);
    ASSERT_NE(sub0, nullptr);
    ASSERT_NE(sub1, nullptr);

    ge::GENode* layer = ge::GENode::create();
    // The layer gets a reference of its own because it must outlast the menus; at the end the
    // battle goes first, and with it the menus, and only then the layer.
    layer->retain();
    parentMenu->setPosition(400.0f, 200.0f);
    parentMenu->open(layer);
    // 270 degrees with two buttons gives three gaps of 90 from a start at -45, hence 45 and 135.
    ASSERT_EQ(parentMenu->getButtonAngles().size(), 2u);
    EXPECT_NEAR(degreesOf(parentMenu->getButtonAngles()[1]), 135.0, 1e-3);

    parentMenu->openSubMenu(layer, 1);
    EXPECT_TRUE(sub1->isVisible());
    EXPECT_EQ(sub1->getParent(), layer);
    ASSERT_EQ(sub1->getButtonAngles().size(), 1u);
    // The turn is the button's angle less 90: 135 - 90 = +45 for this one and 45 - 90 = -45 for
    // the other, which brings the sub-menu's button from 90 to the direction of its parent's
    // button.
    EXPECT_NEAR(degreesOf(sub1->getButtonAngles()[0]), 135.0, 1e-3) << "turned +45 along its button";
    // The sub-menu's centre is the parent's position plus the button's place plus twice the
    // sub-menu's offset: 400 - 70.71 + 2 * 3 = 335.29 across and 200 + 70.71 - 2 * 2 = 266.71 up.
    EXPECT_NEAR(sub1->getPositionX(), 400.0f + parentMenu->getButtonX(1) + 6.0f, 1e-3) << "offset counts twice";
    EXPECT_NEAR(sub1->getPositionY(), 200.0f + parentMenu->getButtonY(1) - 4.0f, 1e-3);

    parentMenu->openSubMenu(layer, 0);
    EXPECT_TRUE(sub0->isVisible());
    EXPECT_NEAR(degreesOf(sub0->getButtonAngles()[0]), 45.0, 1e-3) << "turned -45 along its button";
    EXPECT_FALSE(sub1->isVisible()) << "the sub-menu of another button closes";
    parentMenu->openSubMenu(layer, 2);
    parentMenu->openSubMenu(nullptr, 1);
    EXPECT_FALSE(sub1->isVisible()) << "no sub-menu at index 2, no parent node: nothing opens";

    // Closing all hides every menu and leaves each in its parent node.
    ArcMenu::closeAll();
    // sub1 is left out because it was already hidden before closeAll, so it would prove nothing.
    for (ArcMenu* menu : {parentMenu, sub0}) {
        EXPECT_FALSE(menu->isVisible()) << menu->getName();
        EXPECT_EQ(menu->getParent(), layer) << menu->getName();
    }
    battle.reset();
    layer->release();
}

// The caption is a child of the button, while the disc is the button's menu item. The test guards
// against a layout that moves the item alone and leaves the caption behind.
TEST_F(ArcMenuTest, AButtonCarriesItsCaptionToItsPlaceOnTheArc) {
    // Each button carries a picture 20 points under its centre, as a caption stands under its disc.
    root.write("menu/captions.gk", "<begin=ArcMenu>\nname=captions\nradius=50\nangle=180\n"
                                   "<begin=UIButton>\nname=a\nbutton_normal=./dot.png\nbutton_selected=./dot.png\n"
                                   "button_disable=./dot.png\n<begin=Sprite>\nname=a_caption\npath=./dot.png\n"
                                   "src_y=-20\n<end>\n<end>\n"
                                   "<begin=UIButton>\nname=b\nbutton_normal=./dot.png\nbutton_selected=./dot.png\n"
                                   "button_disable=./dot.png\n<begin=Sprite>\nname=b_caption\npath=./dot.png\n"
                                   "src_y=-20\n<end>\n<end>\n<end>\n");
    ArcMenu* menu = ArcMenu::getMenu("menu/captions.gk");
    ASSERT_NE(menu, nullptr);
    ge::GENode* layer = ge::GENode::create();
    menu->setPosition(300.0f, 200.0f);
    menu->open(layer);
    for (const char* name : {"a", "b"}) {
        GK::UIWidget* button = menu->findButton(name);
        ASSERT_NE(button, nullptr);
        GK::Object* caption = button->findObjectByName(std::string(name) + "_caption", 1);
        ASSERT_NE(caption, nullptr);
        // Both points are taken in world space, because the item and the caption hang under
        // different parents and their local positions cannot be compared.
        const ge::GEPoint disc = centreOf(button->getMenuItem());
        const ge::GEPoint under = caption->convertToWorldSpace(ge::GEPoint(0, 0));
        EXPECT_NEAR(under.x, disc.x, 1e-3) << name;
        EXPECT_NEAR(under.y, disc.y - 20.0f, 1e-3) << name;
    }
    // Two buttons on 180 degrees stand at 60 and 120, so a is 25 points right of the centre and b
    // 25 left. Without this check, buttons piled up in one place would pass the loop above.
    EXPECT_GT(menu->findButton("a")->getMenuItem()->getPositionX(),
              menu->findButton("b")->getMenuItem()->getPositionX())
        << "the buttons stand apart, each with its caption";
}

TEST_F(ArcMenuTest, AnOpenMenuMovesTheShortestWayClearOfTheScreenEdgesAndTheKeptOutParts) {
    // Three 8-point buttons at 45, 90 and 135 degrees, 50 from the centre; a sub-menu on the top one
    // whose button stands 150 above it.
    root.write("menu/fit.gk", arcMenu("fit", 3, "radius=50\nangle=180\n",
                                      "<begin=_SubArcMenu>\nsubArcMenu=menu/fit_sub.gk\nparentMenuIndex=1\n<end>\n"));
    root.write("menu/fit_sub.gk", arcMenu("fit_sub", 1, "radius=150\nangle=90\n"));
    const float top = 50.0f + 4.0f; // the top button's upper edge above the centre
    const float inset = 4.0f;       // how far inside the screen's edge a menu keeps
    const struct Case {
        const char* label;
        ge::GEPoint at;
        // Screen parts as left, bottom, width and height: {300, 400, 200, 80} covers x 300..500
        // and y 400..480.
        std::vector<GameSettings::ScreenRect> keepOut;
        bool withSubMenu;
        // The outer buttons reach 50 * cos 45 = 35.3553 plus 4 points sideways, the top one 54 up.
        // Over the top edge the menu drops to 480 - 4 - 54 = 422. Against a kept-out part no inset
        // is added: under the bar it stops at 400 - 54 = 346, a move of 34 points where a sideways
        // one would take about 139. With the sub-menu the reach is 50 + 150 + 4, hence 272.
        ge::GEPoint expected;
    } cases[] = {
        {"inside already", {400, 200}, {}, false, {400, 200}},
        {"over the top edge", {400, 470}, {}, false, {400, 480 - inset - top}},
        {"over the left edge", {5, 200}, {}, false, {inset + 35.3553f + 4, 200}},
        {"on a bar at the top: down, the shortest way out", {400, 380}, {{300, 400, 200, 80}}, false, {400, 400 - top}},
        {"beside a bar on the right: left", {470, 200}, {{450, 0, 350, 480}}, false, {450 - 35.3553f - 4, 200}},
        {"the sub-menu is kept inside too", {400, 300}, {}, true, {400, 480 - inset - 200 - 4}},
        {"nowhere clear: inside the screen", {400, 470}, {{0, 0, 800, 480}}, false, {400, 480 - inset - top}},
    };
    GameSettings& settings = gameSettings();
    // The settings are global, so the list is saved here and put back after the loop for the tests
    // that follow.
    const std::vector<GameSettings::ScreenRect> saved = settings.build_menu_keep_out;
    ge::GENode* layer = ge::GENode::create();
    layer->retain();
    for (const Case& c : cases) {
        // The kept-out parts are set before open, the call after which the menu's position is
        // expected to have been adjusted.
        settings.build_menu_keep_out = c.keepOut;
        // A battle of its own for each case: its menu is built anew.
        battle = std::make_unique<battletest::HeldBattlefield>(harness::BattleStage::kBare);
        ArcMenu* menu = ArcMenu::getMenu("menu/fit.gk");
        ASSERT_NE(menu, nullptr) << c.label;
        ASSERT_EQ(menu->getSubMenuIds().size(), 1u);
        ArcMenu* sub = byId(menu->getSubMenuIds()[0]);
        ASSERT_NE(sub, nullptr);
        // A menu without its sub-menu: the sub-menu's button hidden, so it takes no room.
        sub->findButton("b0")->setVisible(c.withSubMenu);
        menu->setPosition(c.at);
        menu->open(layer);
        EXPECT_NEAR(menu->getPositionX(), c.expected.x, 1e-2) << c.label;
        EXPECT_NEAR(menu->getPositionY(), c.expected.y, 1e-2) << c.label;
        if (c.withSubMenu) {
            menu->openSubMenu(layer, 0);
            // The sub-menu's button decided how far the parent moved, so its upper edge, 4 points
            // above its centre, has to lie exactly at the inset.
            const ge::GEPoint subButton = centreOf(sub->findButton("b0")->getMenuItem());
            EXPECT_NEAR(subButton.y + 4.0f, 480.0f - inset, 1e-2) << c.label << ": the sub-menu's button by the top edge";
            // The room for the sub-menu is made by moving the parent. The sub-menu is not shifted
            // on its own, which would part it from its button.
            EXPECT_NEAR(sub->getPositionY(), menu->getPositionY() + menu->getButtonY(1), 1e-2)
                << c.label << ": the sub-menu stays beside its button";
        }
    }
    settings.build_menu_keep_out = saved;
    battle.reset();
    layer->release();
}

TEST_F(ArcMenuTest, AButtonIsFoundInItsMenuAtAnyDepthOfSubMenus) {
    // main holds "first" and "second"; its first sub-menu holds "deeper", its second (leaf) one button.
    root.write("menu/leaf.gk", arcMenu("leaf", 1, ""));
    // leaf.gk was rewritten just above and has to be so before this request, since the sub-menus
    // are built together with their parent.
    ArcMenu* menu = ArcMenu::getMenu("menu/main.gk");
    ASSERT_NE(menu, nullptr);
    ArcMenu* sub = byId(menu->getSubMenuIds()[0]);
    ArcMenu* secondSub = byId(menu->getSubMenuIds()[1]);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(secondSub, nullptr);
    ASSERT_EQ(secondSub->getButtonIds().size(), 1u);
    const int first = menu->getButtonIds()[0];
    const int inSecond = secondSub->getButtonIds()[0];
    // Ids belong to the built buttons, not to the files: the leaf under sub holds a b0 too, but
    // with another id than the b0 of secondSub.
    const int deeper = sub->getButtonIds()[0];

    EXPECT_EQ(menu->findMenuOfButton(first), menu);
    EXPECT_EQ(menu->findMenuOfButton(deeper), sub);
    EXPECT_EQ(menu->findMenuOfButton(inSecond), secondSub) << "the second sub-menu is searched too";
    EXPECT_EQ(menu->findMenuOfButton(-1), nullptr);
    // No menu has been opened in this test, so this search also answers for menus that are merely
    // built. It starts from the cached menus and goes down into their sub-menus.
    EXPECT_EQ(ArcMenu::findOpenMenuOfButton(inSecond), secondSub);
    EXPECT_EQ(ArcMenu::findOpenMenuOfButton(menu->getObjectId()), nullptr) << "a menu is no button";

    GK::UIWidget* found = menu->findButton("second");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getObjectId(), menu->getButtonIds()[1]);
    // An unknown name gives null, so a caller has to check the result before using it.
    EXPECT_EQ(menu->findButton("nothing"), nullptr);
}

TEST_F(ArcMenuTest, AnOpenMenuDrawsItsButtonsOnTheArc) {
    root.write("menu/draw.gk", arcMenu("draw", 3, "radius=100\nangle=180\n"));
    ArcMenu* menu = ArcMenu::getMenu("menu/draw.gk");
    ASSERT_NE(menu, nullptr);
    ge::GEScene* scene = ge::GEScene::create();
    director->runWithScene(scene);
    menu->setPosition(400.0f, 200.0f);
    // The menu is opened before the frame runs, since the pixels read below are those that frame
    // drew.
    menu->open(scene);
    frameAt(1.0);
    const testsupport::RGBA button{200, 160, 40, 255};
    const testsupport::RGBA background{0, 0, 0, 255};
    for (int degrees : {45, 90, 135}) {
        const double theta = degrees * 3.14159 / 180.0;
        // Rounding to the nearest pixel moves the point by half a pixel at most, well inside the
        // 8-point picture around each button's centre.
        const int x = int(std::lround(400.0 + 100.0 * std::cos(theta)));
        const int y = int(std::lround(200.0 + 100.0 * std::sin(theta)));
        EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y), button)) << degrees << " degrees";
    }
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 200), background)) << "nothing at the centre";
    // This is the arc at 180 degrees. The gap left at each end of an open arc keeps it empty: the
    // nearest button stands at 135.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(300, 200), background)) << "nothing at the arc's end";

    ArcMenu::closeAll();
    // Hiding changes no pixel by itself; another frame has to be drawn before the top button's old
    // place, (400, 300), can be read as background.
    frameAt(2.0);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 300), background)) << "a closed menu draws nothing";
}

} // namespace
