/*
 * Remembers which build-menu widget was tapped and tells a first tap from a confirming one.
 * selectWidget drives it: it compares the tapped widget with the one found by the stored id, moves
 * the mark through markWidget and resets the state on a confirmation. All functions work on one
 * state held by the current battle world, so a world must be current when they are called.
 */
#include "hud/WidgetSelection.h"

#include "Object.h"
#include "Sprite.h"
#include "UIWidget.h"
#include "app/GameSettings.h"
#include "nodes/GESprite.h"
#include "text/GEMenuItemSprite.h"
#include "world/BattleWorld.h"

namespace {

// Holds a reference of its own to the check-mark, which the destructor gives back; a copy would
// release it twice, so copying is ruled out.
struct Selection {
    Selection() = default;
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (checkMark != nullptr) {
            checkMark->removeFromParentAndCleanup(false);
            checkMark->release();
        }
    }

    // -1 stands for no selection.
    int widgetId = -1;
    // Clear while a marked widget waits for its confirming tap.
    bool fresh = true;
    ge::GESprite* checkMark = nullptr;
};

// The current level's selection.
Selection& selection() {
    return BattleWorld::current().part<Selection>();
}

void dropCheckMark() {
    Selection& s = selection();
    if (s.checkMark != nullptr) {
        s.checkMark->removeFromParentAndCleanup(false);
        s.checkMark->release();
        s.checkMark = nullptr;
    }
}

} // namespace

GK::UIWidget* getSelectedWidget() {
    // The lookup is repeated on each call, so the result should not be kept across frames.
    return dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(selection().widgetId));
}

void markWidget(GK::UIWidget* widget, bool on) {
    auto* item = widget != nullptr ? dynamic_cast<ge::GEMenuItemSprite*>(widget->getMenuItem()) : nullptr;
    if (item == nullptr) {
        return;
    }
    Selection& s = selection();
    if (!on) {
        // Only the item that carries the mark may lose it; the sprite itself is kept for the next
        // mark.
        if (s.checkMark != nullptr && s.checkMark->getParent() == item) {
            s.checkMark->removeFromParentAndCleanup(false);
        }
        return;
    }
    if (s.checkMark == nullptr) {
        s.checkMark = GK::createCoreSprite(gameSettings().getImagePath(COMMON_HOOK));
        if (s.checkMark == nullptr) {
            return; // logged by the library
        }
        // The held reference keeps the sprite alive while it is moved between items.
        s.checkMark->retain();
    }
    // A node can have only one parent, so it leaves the old item before joining the new one.
    s.checkMark->removeFromParentAndCleanup(false);
    const ge::GESize& size = item->getContentSize();
    s.checkMark->setPosition(size.width * 0.5f, size.height * 0.5f);
    item->addChild(s.checkMark);
}

bool selectWidget(GK::UIWidget* widget) {
    Selection& s = selection();
    if (widget == nullptr) {
        s.fresh = true;
        return false;
    }
    GK::UIWidget* selected = getSelectedWidget();
    // Tap A marks it and clears fresh; tapping A again confirms. If a null call comes between,
    // fresh is set, so the second tap on A marks it again and the third confirms.
    if (!s.fresh && selected == widget) {
        markWidget(widget, false);
        s.widgetId = -1;
        s.fresh = true;
        dropCheckMark();
        return true;
    }
    if (selected != nullptr) {
        markWidget(selected, false);
    }
    s.fresh = false;
    // Stored even when the widget's item cannot show a mark, so a second tap still confirms it.
    s.widgetId = widget->getObjectId();
    markWidget(widget, true);
    return false;
}

void clearWidgetSelection() {
    Selection& s = selection();
    s.widgetId = -1;
    s.fresh = true;
    dropCheckMark();
}
