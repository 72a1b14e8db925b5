// The radial menu cache: a menu is built once per path with its buttons, arc keys, centre picture and
// sub-menus, a file that is no radial menu gives none, and releasing the cache destroys every menu it
// kept so that the next request builds anew.
#include "hud/ArcMenu.h"

#include "../../../engine/nodes/DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "UIMenu.h"
#include "base/GEAutoreleasePool.h"
#include "text/GEMenuItem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string button(const std::string& name) {
    return "<begin=UIButton>\nname=" + name +
           "\nbutton_normal=./dot.png\nbutton_selected=./dot.png\nbutton_disable=./dot.png\n<end>\n";
}

class ArcMenuTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("menu/dot.png", imagefixtures::encodeSolidPng(8, 8, 200, 160, 40));
        // Two buttons around a centre picture, and two sub-menus on its first and second buttons.
        root.write("menu/main.gk",
                   "<begin=ArcMenu>\nname=main\nradius=60\nangle=180\noffsetAngle=10\noffsetX=4\n"
                   "offsetY=20\nscaleX=1.5\nscaleY=0.5\ndisplay=./dot.png\n" +
                       button("first") + button("second") +
                       "<begin=_SubArcMenu>\nsubArcMenu=menu/sub.gk\nparentMenuIndex=0\n<end>\n"
                       "<begin=_SubArcMenu>\nsubArcMenu=menu/leaf.gk\nparentMenuIndex=1\n<end>\n<end>\n");
        root.write("menu/sub.gk",
                   "<begin=ArcMenu>\nname=sub\nradius=30\n" + button("deeper") +
                       "<begin=_SubArcMenu>\nsubArcMenu=menu/leaf.gk\nparentMenuIndex=0\n<end>\n<end>\n");
        root.write("menu/leaf.gk", "<begin=ArcMenu>\nname=leaf\n<end>\n");
        root.write("menu/self.gk",
                   "<begin=ArcMenu>\nname=self\n<begin=_SubArcMenu>\nsubArcMenu=menu/self.gk\n<end>\n<end>\n");
        root.write("menu/plain.gk", "<begin=Root>\nname=plain\n<end>\n");
    }
    void TearDown() override {
        ArcMenu::releaseAll();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    static ArcMenu* byId(int id) { return dynamic_cast<ArcMenu*>(GK::Object::getObjectById(id)); }
    battletest::ResourceRoot root;
};

TEST_F(ArcMenuTest, AMenuIsBuiltOnceWithItsButtonsKeysPictureAndSubMenus) {
    ArcMenu* menu = ArcMenu::getMenu("menu/main.gk");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ArcMenu::getMenu("menu/main.gk"), menu) << "the cached menu";
    EXPECT_EQ(ArcMenu::lookupMenuId("menu/main.gk"), menu->getObjectId());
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
    EXPECT_EQ(menu->getDisplayItem()->getParent(), menu->UIWindow::getMenu());
    EXPECT_EQ(menu->UIWindow::getMenu()->getChildrenCount(), 3u);

    ASSERT_EQ(menu->getSubMenuIds().size(), 2u);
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

    // Releasing destroys every kept menu, and the next request builds anew.
    const int ids[] = {menu->getObjectId(), sub->getObjectId(), leaf->getObjectId(), deepLeaf->getObjectId()};
    ArcMenu::releaseAll();
    ge::GEPoolManager::sharedPoolManager()->pop();
    for (int id : ids) {
        EXPECT_EQ(GK::Object::getObjectById(id), nullptr) << "menu " << id;
    }
    EXPECT_EQ(ArcMenu::lookupMenuId("menu/main.gk"), -1);
    EXPECT_EQ(ArcMenu::cachedMenuCount(), 0u);
    ArcMenu* again = ArcMenu::getMenu("menu/main.gk");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getObjectId(), ids[0]);
}

TEST_F(ArcMenuTest, WhatIsNoRadialMenuGivesNoneAndASelfNamingMenuStops) {
    gktest::LogCapture log;
    const struct {
        const char* path;
        const char* message; // null: no error
    } cases[] = {{"", nullptr},
                 {"menu/gone.gk", "the menu menu/gone.gk cannot be built"},
                 {"menu/plain.gk", "the menu menu/plain.gk is a Root, not an ArcMenu"}};
    for (const auto& c : cases) {
        const size_t errors = log.count("ERR");
        EXPECT_EQ(ArcMenu::getMenu(c.path), nullptr) << c.path;
        EXPECT_EQ(ArcMenu::lookupMenuId(c.path), -1) << c.path;
        if (c.message == nullptr) {
            EXPECT_EQ(log.count("ERR"), errors) << "an empty path names no menu";
        } else {
            EXPECT_EQ(log.countContaining("ERR", c.message), 1u) << log.all();
        }
    }

    // A menu naming itself as its sub-menu builds a bounded chain, and says so.
    ArcMenu* self = ArcMenu::getMenu("menu/self.gk");
    ASSERT_NE(self, nullptr);
    int depth = 0;
    for (ArcMenu* menu = self; !menu->getSubMenuIds().empty(); menu = byId(menu->getSubMenuIds()[0])) {
        ++depth;
    }
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(log.countContaining("ERR", "the sub-menus of menu/self.gk go deeper than 8 menus"), 1u) << log.all();
}

} // namespace
