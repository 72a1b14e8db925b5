#include "hud/ArcMenu.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "UIMenu.h"
#include "UIWidget.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "world/BattleWorld.h"
#include "base/GEArray.h"
#include "hud/WidgetSelection.h"
#include "render/GEAffineTransform.h"
#include "text/GEMenuItemImage.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A chain of sub-menus deeper than this names itself somewhere: the rest is not built.
constexpr int kMaxSubMenuDepth = 8;
// The menus' own value of pi, so that the layout matches the descriptions' authored angles.
constexpr double kPi = 3.14159;
constexpr double kHalfPi = 1.570795;
// A menu's buttons keep this far inside the screen: a finger or the screen's frame covers its edge.
constexpr float kScreenInset = 4.0f;

// The current battle's menus; a battle that goes lets its menus go with it.
struct MenuCache {
    MenuCache() = default;
    MenuCache(const MenuCache&) = delete;
    MenuCache& operator=(const MenuCache&) = delete;
    ~MenuCache() { releaseMenus(); }
    // Every kept menu and sub-menu leaves its parent and is let go; the cache is emptied.
    void releaseMenus();

    std::map<std::string, int> idsByPath;
    std::vector<int> rootIds;
    // Every menu the cache holds a reference to (roots and sub-menus), in the order they were kept.
    std::vector<int> keptIds;
};

MenuCache& cache() {
    return BattleWorld::current().part<MenuCache>();
}

ArcMenu* menuById(int id) {
    return dynamic_cast<ArcMenu*>(GK::Object::getObjectById(id));
}

// An axis-aligned box as four edges; empty until something is added.
struct Box {
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    bool empty = true;

    void add(const ge::GERect& rect) {
        if (rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
            return;
        }
        left = empty ? rect.getMinX() : std::min(left, rect.getMinX());
        bottom = empty ? rect.getMinY() : std::min(bottom, rect.getMinY());
        right = empty ? rect.getMaxX() : std::max(right, rect.getMaxX());
        top = empty ? rect.getMaxY() : std::max(top, rect.getMaxY());
        empty = false;
    }
    ge::GERect rect() const { return ge::GERect(left, bottom, right - left, top - bottom); }
};

// The transform from `node`'s space to the space of `ancestor`, one of the nodes above it.
ge::GEAffineTransform transformTo(ge::GENode* node, ge::GENode* ancestor) {
    ge::GEAffineTransform transform = node->nodeToParentTransform();
    for (ge::GENode* up = node->getParent(); up != nullptr && up != ancestor; up = up->getParent()) {
        transform = ge::GEAffineTransformConcat(transform, up->nodeToParentTransform());
    }
    return transform;
}

ge::GERect contentIn(ge::GENode* node, ge::GENode* ancestor) {
    const ge::GESize& size = node->getContentSize();
    return ge::GERectApplyAffineTransform(ge::GERect(0.0f, 0.0f, size.width, size.height), transformTo(node, ancestor));
}

// Adds the content of every shown node below `node` (a button's caption and what lies under it).
void addShownBelow(ge::GENode* node, ge::GENode* ancestor, Box& box) {
    const ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<ge::GENode*>(children->objectAtIndex(i));
        if (child->isVisible()) {
            box.add(contentIn(child, ancestor));
            addShownBelow(child, ancestor, box);
        }
    }
}

// Builds the description at `path` and keeps it when it is an ArcMenu; null otherwise (logged, but
// quietly for an empty path).
ArcMenu* buildMenu(const std::string& path) {
    if (path.empty()) {
        return nullptr; // no menu named
    }
    GK::Object* object = GK::createObjectFromFile(path.c_str(), 1);
    if (object == nullptr) {
        GK_LOG_ERROR("the menu " + path + " cannot be built", "game.hud");
        return nullptr;
    }
    auto* menu = dynamic_cast<ArcMenu*>(object);
    if (menu == nullptr) {
        GK_LOG_ERROR(
            GK::stringFormat("the menu %s is a %s, not an %s", path.c_str(), object->getTypeName(), ArcMenu::kTypeName),
            "game.hud");
        return nullptr;
    }
    menu->retain();
    cache().keptIds.push_back(menu->getObjectId());
    return menu;
}

} // namespace

bool ArcMenu::loadFromCD(const GK::ObjectCD* object) {
    if (object == nullptr || !UIWindow::loadFromCD(object)) {
        return false;
    }
    return loadArc(GK::DescriptionReader(*object, "loadFromCD"));
}

bool ArcMenu::loadFromTMD(GK::TMD::Node* node) {
    if (node == nullptr || !UIWindow::loadFromTMD(node)) {
        return false;
    }
    return loadArc(GK::DescriptionReader(*node, "loadFromTMD"));
}

bool ArcMenu::loadArc(const GK::DescriptionReader& reader) {
    // The window has put the buttons' items into its touch layer; their order is the buttons' order.
    m_buttonIds.clear();
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* widget = dynamic_cast<GK::UIWidget*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
            m_buttonIds.push_back(widget->getObjectId());
        }
    }
    GK::UIMenu* touchLayer = UIWindow::getMenu();
    if (touchLayer != nullptr) {
        touchLayer->setPosition(0.0f, 0.0f);
    }
    reader.getFloat("radius", &m_radius);
    reader.getFloat("angle", &m_angle);
    reader.getFloat("offsetAngle", &m_offsetAngle);
    reader.getFloat("offsetX", &m_offsetX);
    reader.getFloat("offsetY", &m_offsetY);
    reader.getFloat("scaleX", &m_scaleX);
    reader.getFloat("scaleY", &m_scaleY);
    std::string display;
    if (touchLayer != nullptr && reader.getString("display", display) && !display.empty()) {
        const std::string picture = reader.resolvePath(display);
        ge::GEMenuItemImage* item =
            picture.empty() ? nullptr : ge::GEMenuItemImage::create(picture.c_str(), picture.c_str());
        if (item == nullptr) {
            reader.logError("the menu's display " + display + " cannot be shown");
            return false;
        }
        item->setEnabled(false);
        touchLayer->addChild(item, -1);
        m_displayItem = item;
    }
    return true;
}

ArcMenu* ArcMenu::getMenu(const std::string& path) {
    MenuCache& menus = cache();
    const auto cached = menus.idsByPath.find(path);
    if (cached != menus.idsByPath.end()) {
        if (ArcMenu* menu = menuById(cached->second)) {
            return menu;
        }
    }
    ArcMenu* menu = buildMenu(path);
    if (menu == nullptr) {
        return nullptr;
    }
    menus.rootIds.push_back(menu->getObjectId());
    loadSubMenus(menu, path, 1);
    menus.idsByPath[path] = menu->getObjectId();
    return menu;
}

void ArcMenu::loadSubMenus(ArcMenu* menu, const std::string& path, int depth) {
    if (depth > kMaxSubMenuDepth) {
        GK_LOG_ERROR("the sub-menus of " + path + " go deeper than " + std::to_string(kMaxSubMenuDepth) + " menus",
                     "game.hud");
        return;
    }
    const GK::ObjectCD* root = path.find(".gk") != std::string::npos ? GK::loadCDFile(path.c_str(), 1) : nullptr;
    if (root == nullptr) {
        return;
    }
    const int menuId = menu->getObjectId();
    for (const auto& child : root->children) {
        std::string subPath;
        if (!child->getString("subArcMenu", subPath)) {
            continue;
        }
        ArcMenu* sub = buildMenu(subPath);
        if (sub == nullptr) {
            continue;
        }
        sub->m_parentMenuId = menuId;
        child->getInt("parentMenuIndex", &sub->m_parentMenuIndex);
        // The parent may have gone with a failed build below; it is looked up again each time.
        if (ArcMenu* parent = menuById(menuId)) {
            parent->m_subMenuIds.push_back(sub->getObjectId());
        }
        loadSubMenus(sub, subPath, depth + 1);
    }
}

int ArcMenu::lookupMenuId(const std::string& path) {
    const auto cached = cache().idsByPath.find(path);
    return cached == cache().idsByPath.end() ? -1 : cached->second;
}

void ArcMenu::releaseAll() {
    cache().releaseMenus();
}

void MenuCache::releaseMenus() {
    clearWidgetSelection();
    // Taken first: removing a menu may run code that asks the cache.
    std::vector<int> kept;
    kept.swap(keptIds);
    idsByPath.clear();
    rootIds.clear();
    for (int id : kept) {
        ArcMenu* menu = menuById(id);
        if (menu == nullptr) {
            continue;
        }
        menu->removeAllChildrenWithCleanup(true);
        menu->removeFromParentAndCleanup(true);
        menu->release();
    }
}

size_t ArcMenu::cachedMenuCount() {
    return cache().rootIds.size();
}

void ArcMenu::registerMaker() {
    static ArcMenuObjectMaker maker;
    static const bool registered = (GK::ObjectMaker::registerMaker(&maker), true);
    (void)registered;
}

GK::Object* ArcMenuObjectMaker::onCreate(GK::TMD::Node* node) {
    auto* menu = new ArcMenu();
    createChildren(menu, node);
    return menu;
}

void ArcMenu::closeAll() {
    clearWidgetSelection();
    for (int id : std::vector<int>(cache().rootIds)) {
        if (ArcMenu* menu = menuById(id)) {
            menu->close();
        }
    }
}

ArcMenu* ArcMenu::findOpenMenuOfButton(int buttonId) {
    for (int id : cache().rootIds) {
        ArcMenu* menu = menuById(id);
        if (ArcMenu* found = menu != nullptr ? menu->findMenuOfButton(buttonId) : nullptr) {
            return found;
        }
    }
    return nullptr;
}

void ArcMenu::open(ge::GENode* parent) {
    closeSiblings();
    setVisible(true);
    arrange();
    if (parent != nullptr && getParent() == nullptr) {
        parent->addChild(this);
    }
    std::vector<ge::GERect> keepOut;
    for (const GameSettings::ScreenRect& rect : gameSettings().build_menu_keep_out) {
        keepOut.emplace_back(rect.x, rect.y, rect.width, rect.height);
    }
    keepClear(ge::GERect(kScreenInset, kScreenInset, Game::kDesignWidth - 2.0f * kScreenInset,
                         Game::kDesignHeight - 2.0f * kScreenInset),
              keepOut);
    applyAction();
}

void ArcMenu::placeBesideParent() {
    if (ArcMenu* parentMenu = menuById(m_parentMenuId)) {
        // Its own offset counts twice.
        setPosition(parentMenu->getButtonX(m_parentMenuIndex) + parentMenu->getPositionX() + 2.0f * m_offsetX,
                    parentMenu->getButtonY(m_parentMenuIndex) + parentMenu->getPositionY() + 2.0f * m_offsetY);
    }
}

void ArcMenu::arrange() {
    placeBesideParent();
    layout();
    setScaleX(m_scaleX);
    setScaleY(m_scaleY);
}

std::vector<ge::GERect> ArcMenu::buttonBoxes() {
    std::vector<ge::GERect> boxes;
    const ge::GEAffineTransform toParent = nodeToParentTransform();
    for (int id : m_buttonIds) {
        auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        if (widget == nullptr || !widget->isVisible()) {
            continue;
        }
        Box box;
        if (ge::GEMenuItem* item = widget->getMenuItem()) {
            box.add(contentIn(item, this));
        }
        addShownBelow(widget, this, box);
        if (!box.empty) {
            boxes.push_back(ge::GERectApplyAffineTransform(box.rect(), toParent));
        }
    }
    // A sub-menu opens beside this menu's button, in the same parent: laid out where it would open, it
    // stays hidden until then.
    for (int id : m_subMenuIds) {
        if (ArcMenu* sub = menuById(id)) {
            sub->arrange();
            const std::vector<ge::GERect> subBoxes = sub->buttonBoxes();
            boxes.insert(boxes.end(), subBoxes.begin(), subBoxes.end());
        }
    }
    return boxes;
}

void ArcMenu::keepClear(const ge::GERect& screen, const std::vector<ge::GERect>& keepOut) {
    if (menuById(m_parentMenuId) != nullptr) {
        return; // a sub-menu stands by its parent's button, kept clear with the parent
    }
    const std::vector<ge::GERect> boxes = buttonBoxes();
    if (boxes.empty()) {
        return;
    }
    // Touching edges are allowed: a hair's overlap from rounding is not a covered button.
    constexpr float kSlack = 0.01f;
    auto fits = [&](float dx, float dy) {
        for (const ge::GERect& b : boxes) {
            const float left = b.getMinX() + dx;
            const float right = b.getMaxX() + dx;
            const float bottom = b.getMinY() + dy;
            const float top = b.getMaxY() + dy;
            if (left < screen.getMinX() - kSlack || right > screen.getMaxX() + kSlack ||
                bottom < screen.getMinY() - kSlack || top > screen.getMaxY() + kSlack) {
                return false;
            }
            for (const ge::GERect& o : keepOut) {
                if (left < o.getMaxX() - kSlack && o.getMinX() < right - kSlack && bottom < o.getMaxY() - kSlack &&
                    o.getMinY() < top - kSlack) {
                    return false;
                }
            }
        }
        return true;
    };
    // The shortest step ends with some box against an edge of the screen or of a part kept clear (or is
    // no step at all): every such step along each axis is a candidate.
    std::vector<float> stepsX{0.0f};
    std::vector<float> stepsY{0.0f};
    for (const ge::GERect& b : boxes) {
        stepsX.push_back(screen.getMinX() - b.getMinX());
        stepsX.push_back(screen.getMaxX() - b.getMaxX());
        stepsY.push_back(screen.getMinY() - b.getMinY());
        stepsY.push_back(screen.getMaxY() - b.getMaxY());
        for (const ge::GERect& o : keepOut) {
            stepsX.push_back(o.getMinX() - b.getMaxX());
            stepsX.push_back(o.getMaxX() - b.getMinX());
            stepsY.push_back(o.getMinY() - b.getMaxY());
            stepsY.push_back(o.getMaxY() - b.getMinY());
        }
    }
    bool found = false;
    float bestX = 0.0f;
    float bestY = 0.0f;
    for (float dx : stepsX) {
        for (float dy : stepsY) {
            const float length = dx * dx + dy * dy;
            if ((!found || length < bestX * bestX + bestY * bestY) && fits(dx, dy)) {
                found = true;
                bestX = dx;
                bestY = dy;
            }
        }
    }
    if (!found) {
        // Nowhere clear of everything: inside the screen at least, the far edges first so that a menu
        // larger than the screen ends with its near edges inside.
        Box all;
        for (const ge::GERect& b : boxes) {
            all.add(b);
        }
        auto clamp = [](float low, float high, float screenLow, float screenHigh) {
            float move = high > screenHigh ? screenHigh - high : 0.0f;
            return low + move < screenLow ? screenLow - low : move;
        };
        bestX = clamp(all.left, all.right, screen.getMinX(), screen.getMaxX());
        bestY = clamp(all.bottom, all.top, screen.getMinY(), screen.getMaxY());
    }
    if (bestX != 0.0f || bestY != 0.0f) {
        setPosition(getPositionX() + bestX, getPositionY() + bestY);
    }
}

void ArcMenu::close() {
    for (int id : m_subMenuIds) {
        if (ArcMenu* sub = menuById(id)) {
            sub->close();
        }
    }
    // A button held down when the menu closes (a dialog opened over it) is let go without acting: its
    // release must not build from a menu that is gone.
    if (GK::UIMenu* touchLayer = UIWindow::getMenu()) {
        touchLayer->geTouchCancelled(nullptr, nullptr);
    }
    setVisible(false);
}

void ArcMenu::closeSiblings() {
    ArcMenu* parentMenu = menuById(m_parentMenuId);
    if (parentMenu == nullptr) {
        return;
    }
    for (int id : parentMenu->m_subMenuIds) {
        ArcMenu* sibling = menuById(id);
        if (sibling != nullptr && sibling->m_parentMenuIndex != m_parentMenuIndex) {
            sibling->close();
        }
    }
}

void ArcMenu::layout() {
    GK::UIMenu* touchLayer = UIWindow::getMenu();
    if (touchLayer == nullptr) {
        return;
    }
    int count = int(touchLayer->getChildrenCount()) - (m_displayItem != nullptr ? 1 : 0);
    if (count <= 0) {
        return;
    }
    const bool fullCircle = m_angle == 360.0f;
    // The arc is centred on straight up; on a partial arc no button sits on either end.
    const double base = (180.0 - m_angle) / 2.0 * kPi / 180.0;
    const int slots = fullCircle ? count : count + 1;
    const float step = float(m_angle * kPi / 180.0 / slots);
    double theta = base + step + m_offsetAngle * kPi / 180.0;
    if (!fullCircle && GK::Object::getObjectById(m_parentMenuId) != nullptr) {
        // A sub-menu's arc points along the direction of the parent's button it opens from.
        ArcMenu* parentMenu = menuById(m_parentMenuId);
        double parentAngle = 0.0;
        if (parentMenu != nullptr && m_parentMenuIndex >= 0 &&
            size_t(m_parentMenuIndex) < parentMenu->m_buttonAngles.size()) {
            parentAngle = parentMenu->m_buttonAngles[size_t(m_parentMenuIndex)];
        }
        theta += parentAngle - kHalfPi;
    }
    m_buttonAngles.clear();
    for (int id : m_buttonIds) {
        auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        if (widget == nullptr) {
            continue;
        }
        m_buttonAngles.push_back(theta);
        const float x = float(m_radius * std::cos(theta));
        const float y = float(m_radius * std::sin(theta));
        if (ge::GEMenuItem* item = widget->getMenuItem()) {
            item->setPosition(x, y);
        }
        // What the button carries (its caption) is drawn by the button's own node, not by its item.
        widget->setPosition(x, y);
        theta += step;
    }
}

void ArcMenu::openSubMenu(ge::GENode* parent, int index) {
    if (parent == nullptr || index < 0 || size_t(index) >= m_subMenuIds.size()) {
        return;
    }
    if (ArcMenu* sub = menuById(m_subMenuIds[size_t(index)])) {
        sub->open(parent);
    }
}

GK::UIWidget* ArcMenu::findButton(const std::string& name) const {
    return dynamic_cast<GK::UIWidget*>(findObjectByName(name, 1));
}

ArcMenu* ArcMenu::findMenuOfButton(int buttonId) {
    if (std::find(m_buttonIds.begin(), m_buttonIds.end(), buttonId) != m_buttonIds.end()) {
        return this;
    }
    // Every sub-menu at every depth: a button of a second sub-menu raises its events too.
    for (int id : m_subMenuIds) {
        ArcMenu* sub = menuById(id);
        if (ArcMenu* found = sub != nullptr ? sub->findMenuOfButton(buttonId) : nullptr) {
            return found;
        }
    }
    return nullptr;
}

GK::UIWidget* ArcMenu::buttonAt(int index) const {
    if (index < 0 || size_t(index) >= m_buttonIds.size()) {
        return nullptr;
    }
    return dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(m_buttonIds[size_t(index)]));
}

float ArcMenu::getButtonX(int index) const {
    GK::UIWidget* button = buttonAt(index);
    ge::GEMenuItem* item = button != nullptr ? button->getMenuItem() : nullptr;
    return item != nullptr ? item->getPositionX() : 0.0f;
}

float ArcMenu::getButtonY(int index) const {
    GK::UIWidget* button = buttonAt(index);
    ge::GEMenuItem* item = button != nullptr ? button->getMenuItem() : nullptr;
    return item != nullptr ? item->getPositionY() : 0.0f;
}
