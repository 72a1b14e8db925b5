#pragma once
// ArcMenu: the radial build menu of a build site or a building, a window made from a description of
// type "ArcMenu" whose buttons sit on an arc around its centre, with an optional picture in the middle
// and sub-menus that open from its buttons. Menus are built once per description path and kept in the
// current battle's cache (one reference each, its sub-menus' too) until ArcMenu::releaseAll or the end
// of the battle; buildings and build sites fill the cache when they are made, the battle layer opens the
// menus from it. The game registers the "ArcMenu" maker at start-up (registerMaker).

#include "ObjectMaker.h"
#include "UIWindow.h"

#include "base/GEGeometry.h"

#include <string>
#include <vector>

namespace ge {
class GEMenuItem;
} // namespace ge

namespace GK {
class DescriptionReader;
class UIWidget;
} // namespace GK

class ArcMenu : public GK::UIWindow {
public:
    static constexpr const char* kTypeName = "ArcMenu";

    // The window's own load, then the buttons (the widget children, in child order), the arc's keys
    // "radius", "angle", "offsetAngle", "offsetX", "offsetY", "scaleX", "scaleY" where present and the
    // centre picture "display" (beside the description), which shows but takes no taps.
    bool loadFromCD(const GK::ObjectCD* object) override;
    bool loadFromTMD(GK::TMD::Node* node) override;
    const char* getTypeName() const override { return kTypeName; }

    // The menu of a description path: the cached one while it exists, else built (through the
    // description cache), kept with its sub-menus and cached. Null when the path builds no ArcMenu.
    // (It hides the window's getMenu: a menu's touch layer is UIWindow::getMenu.)
    static ArcMenu* getMenu(const std::string& path);
    // The object id cached for the path, or -1.
    static int lookupMenuId(const std::string& path);
    // Every cached menu and sub-menu leaves its parent and is let go; the cache is emptied. Like closeAll,
    // it forgets the marked menu button (WidgetSelection), which may be one of the buttons going.
    static void releaseAll();
    // Closes every cached root menu that still exists (and so its sub-menus); each stays in its parent.
    // The marked menu button loses its mark: a closed menu's button waits for no confirming tap.
    static void closeAll();
    // Over the cached root menus in the order they were built, the first findMenuOfButton that finds
    // the button; null when none holds it.
    static ArcMenu* findOpenMenuOfButton(int buttonId);
    // The number of root menus the cache holds (sub-menus not counted).
    static size_t cachedMenuCount();
    // Registers the maker of "ArcMenu" nodes with the library, once; the game calls it at start-up,
    // before the first description is read.
    static void registerMaker();

    // Hides the other open sub-menus of the same parent, shows the menu (a sub-menu placed beside the
    // parent's button it belongs to; a root menu where its opener put it), lays the buttons out, adds the
    // menu to `parent` when it has no parent yet, applies its scale, moves it clear of the screen's edges
    // and the parts the game's settings keep menus out of ("build_menu_keep_out_*", keepClear) and runs
    // its actions.
    void open(ge::GENode* parent);
    // Moves a root menu, arc and all, by the shortest step that brings every shown button with its
    // caption, and those of its sub-menus wherever they would open, inside `screen` and off each of
    // `keepOut` (rectangles in the space of the menu's parent): a button beyond the screen's edge or under
    // the heads-up bars could not be tapped. When no step does, the menu is only brought inside the
    // screen (a menu larger than the screen keeps its left and bottom edges inside). A sub-menu stays
    // beside its parent's button.
    void keepClear(const ge::GERect& screen, const std::vector<ge::GERect>& keepOut);
    // The boxes of the shown buttons of this menu and of its sub-menus (where they would open), each
    // with its caption, in the space of the menu's parent.
    std::vector<ge::GERect> buttonBoxes();
    // Closes the sub-menus, lets go of a button held down without acting, then hides the menu; it stays
    // in its parent node.
    void close();
    // Closes the sub-menus of this menu's parent menu that belong to other buttons of the parent.
    void closeSiblings();
    // Places the buttons on the arc (see the .cpp): each button's item, and the button itself, so that
    // what it carries (its caption) stands with it; records each button's angle.
    void layout();
    // Opens the sub-menu at `index` of the sub-menu ids in `parent`; nothing when either is missing.
    void openSubMenu(ge::GENode* parent, int index);
    // The widget of that name in the menu's namespace, or null.
    GK::UIWidget* findButton(const std::string& name) const;
    // This menu when it holds the button, else the sub-menu (at any depth) that holds it; null when none.
    ArcMenu* findMenuOfButton(int buttonId);
    // The position of button `index`'s menu item in the menu; 0 for a missing button.
    float getButtonX(int index) const;
    float getButtonY(int index) const;
    const std::vector<double>& getButtonAngles() const { return m_buttonAngles; }

    float getRadius() const { return m_radius; }
    float getAngle() const { return m_angle; }
    float getOffsetAngle() const { return m_offsetAngle; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }
    float getMenuScaleX() const { return m_scaleX; }
    float getMenuScaleY() const { return m_scaleY; }
    ge::GEMenuItem* getDisplayItem() const { return m_displayItem; }
    const std::vector<int>& getButtonIds() const { return m_buttonIds; }
    const std::vector<int>& getSubMenuIds() const { return m_subMenuIds; }
    int getParentMenuId() const { return m_parentMenuId; }
    int getParentMenuIndex() const { return m_parentMenuIndex; }

private:
    bool loadArc(const GK::DescriptionReader& reader);
    // Builds the sub-menus that the CD text at `path` declares ("subArcMenu", "parentMenuIndex" on a child
    // node; a type beginning with "_" keeps the node out of the menu's objects), each kept and linked to
    // `menu`, and theirs in turn; `depth` bounds a chain of menus naming each other.
    static void loadSubMenus(ArcMenu* menu, const std::string& path, int depth);
    GK::UIWidget* buttonAt(int index) const;
    // A sub-menu stands beside its parent's button: the button's place in the parent, plus the parent's
    // position, plus twice its own offset. Nothing for a root menu.
    void placeBesideParent();
    // Where the menu opens and how it looks there: beside its parent's button, laid out, at its scale.
    void arrange();

    float m_radius = 0.0f;
    float m_angle = 0.0f;
    float m_offsetAngle = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    ge::GEMenuItem* m_displayItem = nullptr;
    std::vector<double> m_buttonAngles;
    std::vector<int> m_buttonIds;
    std::vector<int> m_subMenuIds;
    int m_parentMenuId = -1;
    int m_parentMenuIndex = 0;
};

class ArcMenuObjectMaker : public GK::ObjectMaker {
public:
    const char* getName() const override { return ArcMenu::kTypeName; }
    GK::Object* onCreate(GK::TMD::Node* node) override;
};
