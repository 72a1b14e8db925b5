/*
 * Connects widgets to the engine's menu items, which take the touches. A button drives an image
 * item with three pictures; a toggle button drives a toggle item whose sub-items are the items of
 * its button children. A click comes back through onClick or onToggle, which first raises the
 * "click" event and then fires the "click" trigger by object id. Each widget holds a reference to
 * its item and detaches it before letting go, since the item points back at the widget.
 */
#include "UIButton.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "Sprite.h"
#include "TMDNode.h"
#include "nodes/GESpriteFrame.h"
#include "text/GEMenuItemImage.h"
#include "text/GEMenuItemToggle.h"

#include <cstdint>

namespace GK {

namespace {

// Raises a copy of the widget's `name` event, so that a receiver that destroys the widget never
// reads the event from freed memory.
void raiseEvent(UIWidget* widget, const char* name) {
    if (const EventData* event = widget->getEvent(name)) {
        const EventData raised = *event;
        dispatchEvent(widget->getObjectId(), raised);
    }
}

// Lets go of a menu item a widget retained: the item stops calling the widget and leaves its menu (an
// item in none still has its actions and timers stopped), then the widget's reference goes.
void releaseItem(ge::GEMenuItem* item) {
    item->setTarget(nullptr, nullptr);
    if (item->getParent() != nullptr) {
        item->removeFromParentAndCleanup(true);
    } else {
        item->cleanup();
    }
    // The widget's own reference goes last: it keeps the item alive while the menu drops its own.
    item->release();
}

} // namespace

// UIButton -------------------------------------------------------------------------------------------

UIButton::~UIButton() {
    releaseMenuItem();
}

// Does nothing without an item, so both the destructor and createMenuItem can call it at any time.
void UIButton::releaseMenuItem() {
    if (m_menuItem == nullptr) {
        return;
    }
    // The user data is a plain pointer to this widget. Cleared, it makes onClick return early
    // should the item outlive the button.
    m_menuItem->setUserData(nullptr);
    if (m_toggle != nullptr) {
        // The button holds a reference to the toggle item, so this call is valid even if the
        // toggle widget has already let go of it.
        m_toggle->removeSubItem(m_menuItem);
        m_toggle->release();
        m_toggle = nullptr;
    }
    releaseItem(m_menuItem);
    m_menuItem = nullptr;
}

// Replaces any earlier item, which also takes the button out of the toggle it had joined. If no
// item can be made the widget carries on without one, hence the null tests in the other methods.
void UIButton::createMenuItem(const std::string& normal, const std::string& selected, const std::string& disabled) {
    releaseMenuItem();
    m_menuItem = ge::GEMenuItemImage::create();
    if (m_menuItem == nullptr) {
        GK_LOG_ERROR("The button's menu item cannot be made!", "ui.generic");
        return;
    }
    m_menuItem->retain();
    m_menuItem->initWithTarget(this, static_cast<ge::SEL_MenuHandler>(&UIButton::onClick));
    m_menuItem->setNormalSpriteFrame(getSpriteFrame(normal, ge::GERectZero));
    m_menuItem->setSelectedSpriteFrame(getSpriteFrame(selected, ge::GERectZero));
    m_menuItem->setDisabledSpriteFrame(getSpriteFrame(disabled, ge::GERectZero));
    // Cast to UIWidget first because onClick turns the void pointer back into exactly that type;
    // going through another class could give a wrong address.
    m_menuItem->setUserData(static_cast<UIWidget*>(this));
}

bool UIButton::readPictures(const DescriptionReader& reader) {
    std::string normal;
    std::string selected;
    std::string disabled;
    // All three pictures are required and read before anything is built, so a missing one leaves
    // the present item untouched.
    if (!reader.requireString("button_normal", normal) || !reader.requireString("button_selected", selected) ||
        !reader.requireString("button_disable", disabled)) {
        return false;
    }
    // The base versions are named on purpose: the overrides would read or change the item from an
    // earlier load, which is about to be replaced. finishLoad passes the flag to the new item.
    bool enabled = UIWidget::isEnabled();
    if (reader.getBool("enable", &enabled)) {
        UIWidget::setEnabled(enabled);
    }
    createMenuItem(reader.resolvePath(normal), reader.resolvePath(selected), reader.resolvePath(disabled));
    return true;
}

bool UIButton::loadFromTMD(TMD::Node* node) {
    // The pictures come before the base load so that the item already exists if that load calls
    // setOpacity; finishLoad does not copy the opacity.
    if (node == nullptr || !readPictures(DescriptionReader(*node, __func__)) || !UIWidget::loadFromTMD(node)) {
        return false;
    }
    finishLoad();
    return true;
}

bool UIButton::loadFromCD(const ObjectCD* object) {
    if (object == nullptr || !readPictures(DescriptionReader(*object, __func__)) || !UIWidget::loadFromCD(object)) {
        return false;
    }
    finishLoad();
    return true;
}

// The item is a node of its own, so the placement loaded into the widget has to be copied to it.
// This must follow the base load.
void UIButton::finishLoad() {
    if (m_menuItem != nullptr) {
        m_menuItem->setPosition(getPosition());
        m_menuItem->setRotation(getRotation());
        m_menuItem->setScaleX(getScaleX());
        m_menuItem->setScaleY(getScaleY());
        m_menuItem->setVisible(isVisible());
        m_menuItem->setAnchorPoint(getAnchorPoint());
    }
    setEnabled(UIWidget::isEnabled());
    collectTriggers();
}

void UIButton::setOpacity(unsigned char opacity) {
    UIWidget::setOpacity(opacity);
    if (m_menuItem != nullptr) {
        m_menuItem->setOpacity(opacity);
    }
}

ge::GEMenuItem* UIButton::getMenuItem() const {
    return m_menuItem;
}

void UIButton::setEnabled(bool enabled) {
    UIWidget::setEnabled(enabled);
    if (m_menuItem != nullptr) {
        m_menuItem->setEnabled(enabled);
    }
}

// Once there is an item, its state is the one that counts; the widget's flag serves only until
// then.
bool UIButton::isEnabled() const {
    return m_menuItem != nullptr ? m_menuItem->isEnabled() : UIWidget::isEnabled();
}

// Nothing after raiseEvent touches a member; the trigger is fired through the saved id alone.
void UIButton::onClick(ge::GEObject* sender) {
    auto* item = dynamic_cast<ge::GENode*>(sender);
    if (item == nullptr) {
        return;
    }
    auto* widget = static_cast<UIWidget*>(item->getUserData());
    if (widget == nullptr) {
        return;
    }
    // Taken first: the receiver may destroy this button.
    const int buttonId = getObjectId();
    raiseEvent(widget, "click");
    Object::callTrigger(buttonId, "click");
}

void UIButton::addToToggle(ge::GEMenuItemToggle* toggle) {
    // Joining the same toggle again is ignored, so loading a toggle twice does not add its states
    // twice.
    if (toggle == nullptr || m_menuItem == nullptr || toggle == m_toggle) {
        return;
    }
    if (m_toggle != nullptr) {
        m_toggle->removeSubItem(m_menuItem);
        m_toggle->release();
    }
    toggle->retain();
    m_toggle = toggle;
    m_toggle->addSubItem(m_menuItem);
}

// UIToggleButton -------------------------------------------------------------------------------------

UIToggleButton::UIToggleButton() {
    // The toggle item starts without states, which takeStates adds. It is made here and kept until
    // the destructor, so the other methods use it without a null test.
    m_menuItem = ge::GEMenuItemToggle::createWithItems(
        this, static_cast<ge::SEL_MenuHandler>(&UIToggleButton::onToggle), nullptr);
    m_menuItem->retain();
}

UIToggleButton::~UIToggleButton() {
    releaseItem(m_menuItem);
}

// Needs the child buttons to exist already. Their order among the children gives the order of the
// states, and the first one added is shown. Buttons without a menu item are passed over by
// addToToggle.
void UIToggleButton::takeStates(const DescriptionReader& reader) {
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* button = dynamic_cast<UIButton*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
            button->addToToggle(m_menuItem);
        }
    }
    m_menuItem->setSelectedIndex(0);
    bool enabled = UIWidget::isEnabled();
    if (reader.getBool("enable", &enabled)) {
        UIWidget::setEnabled(enabled);
    }
    setEnabled(UIWidget::isEnabled());
}

bool UIToggleButton::loadFromTMD(TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    takeStates(DescriptionReader(*node, __func__));
    return UIWidget::loadFromTMD(node);
}

bool UIToggleButton::loadFromCD(const ObjectCD* object) {
    if (object == nullptr) {
        return false;
    }
    takeStates(DescriptionReader(*object, __func__));
    return UIWidget::loadFromCD(object);
}

ge::GEMenuItem* UIToggleButton::getMenuItem() const {
    return m_menuItem;
}

void UIToggleButton::setEnabled(bool enabled) {
    UIWidget::setEnabled(enabled);
    m_menuItem->setEnabled(enabled);
}

bool UIToggleButton::isEnabled() const {
    return m_menuItem->isEnabled();
}

void UIToggleButton::onToggle(ge::GEObject*) {
    const ge::GEArray* states = m_menuItem->getSubItems();
    const int64_t count = states != nullptr ? states->count() : 0;
    // The toggle has already stepped on: the state that was showing is the one before the current.
    int64_t shown = static_cast<int64_t>(static_cast<int32_t>(m_menuItem->getSelectedIndex())) - 1;
    // With three states, a current index of 1 means state 0 was clicked; an index of 0 means the
    // toggle wrapped round, so it was state 2. Without states the result stays -1 and the next
    // test returns.
    if (shown < 0) {
        shown = count - 1;
    }
    if (shown < 0 || shown >= count) {
        return;
    }
    auto* item = dynamic_cast<ge::GEMenuItem*>(states->objectAtIndex(static_cast<unsigned int>(shown)));
    // Clicking a disabled state raises nothing, although the toggle has already moved on.
    if (item == nullptr || !item->isEnabled()) {
        return;
    }
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* button = dynamic_cast<UIButton*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        // The event belongs to the button whose state was showing, while the trigger fired below
        // belongs to the toggle.
        if (button != nullptr && button->getMenuItem() == item) {
            // Taken first: the receiver may destroy this toggle.
            const int toggleId = getObjectId();
            raiseEvent(button, "click");
            Object::callTrigger(toggleId, "click");
            // Leaves at once, because the child list may be gone after the event.
            return;
        }
    }
}

Object* UIButtonObjectMaker::onCreate(TMD::Node* node) {
    UIButton* button = new UIButton();
    createChildren(button, node);
    return button;
}

// The children made here are the states that takeStates collects during loading, so they must be
// created first.
Object* UIToggleButtonObjectMaker::onCreate(TMD::Node* node) {
    UIToggleButton* toggle = new UIToggleButton();
    createChildren(toggle, node);
    return toggle;
}

} // namespace GK
