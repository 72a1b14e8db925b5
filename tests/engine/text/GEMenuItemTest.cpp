/*
 * Checks menu items without a window: plain items that call a listener, sprite items that choose
 * one of up to three images, and toggles that step through a list of sub-items. Results are read
 * from the node tree itself, through visibility, parents, tags, sizes and indexes, and from what
 * the listeners record. A toggle keeps only the shown sub-item as its child, so the tests use an
 * item's parent to find out what is on display. Each test builds its own items, and the
 * autorelease pool is emptied after it.
 */
#include "text/GEMenuItem.h"

#include "MenuTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "text/GEMenuItemSprite.h"
#include "text/GEMenuItemToggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;
using menutest::Listener;
using menutest::Log;
using menutest::Swatch;

namespace {

class MenuItems : public testing::Test {
protected:
    // Runs after the test body has returned, when its local variables, listeners among them, are
    // already gone.
    void TearDown() override { GEPoolManager::sharedPoolManager()->pop(); }
};

TEST_F(MenuItems, ActivationCallsTheListenerOnlyWhenEnabledAndSet) {
    Listener listener;
    std::vector<GEObject*> senders;
    // Keeping the sender, and not just a count, shows that the item passes itself to the listener.
    listener.onActivate = [&senders](GEObject* sender) { senders.push_back(sender); };

    GEMenuItem* item = GEMenuItem::create(&listener, Listener::selector());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    item->activate();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], item);

    item->setEnabled(false);
    item->activate();
    // Enabled again so that the later activate on this item is silent because its target was
    // cleared, not because the item is disabled.
    item->setEnabled(true);
    GEMenuItem::create(&listener, nullptr)->activate();
    GEMenuItem::create(nullptr, Listener::selector())->activate();
    EXPECT_EQ(senders.size(), 1u) << "disabled, or no selector, or no listener: no call";

    // A listener that goes first clears itself from the item it listens to.
    {
        Listener shortLived;
        shortLived.onActivate = [&senders](GEObject* sender) { senders.push_back(sender); };
        item->setTarget(&shortLived, Listener::selector());
        // The target has to be cleared before the block ends, because the activate that follows
        // would otherwise concern a listener that no longer exists.
        item->setTarget(nullptr, nullptr);
    }
    item->activate();
    EXPECT_EQ(senders.size(), 1u);

    item->registerScriptTapHandler(7);
    // A second registration replaces the first, and after unregistering the handler reads 0.
    item->registerScriptTapHandler(9);
    EXPECT_EQ(item->getScriptTapHandler(), 9);
    item->unregisterScriptTapHandler();
    EXPECT_EQ(item->getScriptTapHandler(), 0);
}

TEST_F(MenuItems, RectIsTheParentSpaceAreaFromTheAnchor) {
    GEMenuItem* item = GEMenuItem::create(nullptr, nullptr);
    item->setPosition(100, 50);
    item->setContentSize(GESize(40, 20));
    item->setScale(3.0f); // ignored by rect
    const GERect r = item->rect();
    // The anchor is the middle, so the origin is the position less half the size: 100 - 40 / 2 =
    // 80 and 50 - 20 / 2 = 40. Had the scale counted, the width would be 120.
    EXPECT_FLOAT_EQ(r.origin.x, 80);
    EXPECT_FLOAT_EQ(r.origin.y, 40);
    EXPECT_FLOAT_EQ(r.size.width, 40);
    EXPECT_FLOAT_EQ(r.size.height, 20);
}

TEST_F(MenuItems, SpriteItemShowsExactlyTheImageItsFlagsCallFor) {
    struct Case {
        bool enabled, selected, hasDisabled, hasSelected;
        const char* shown;
    };
    // An image the flags call for but the item lacks falls back to the normal one. For example, an
    // enabled, selected item without a selected image shows "normal", and so does a disabled item
    // that has only a selected image.
    const Case cases[] = {
        {true, false, true, true, "normal"},     {true, true, true, true, "selected"},
        {true, true, false, false, "normal"},    {false, false, true, true, "disabled"},
        {false, false, false, true, "normal"},   {true, false, false, false, "normal"},
        {false, false, true, false, "disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " selected " << c.selected << " disabled image "
                                        << c.hasDisabled << " selected image " << c.hasSelected);
        Swatch* normal = Swatch::create(40, 20);
        Swatch* selected = c.hasSelected ? Swatch::create(40, 20) : nullptr;
        Swatch* disabled = c.hasDisabled ? Swatch::create(40, 20) : nullptr;
        GEMenuItemSprite* item = GEMenuItemSprite::create(normal, selected, disabled);
        item->setEnabled(c.enabled);
        if (c.selected) {
            item->selected();
        }
        // Joins the names of all visible images, so showing two at once gives something like
        // "normalselected" and showing none gives an empty string. Neither matches a row, which
        // makes this a check for exactly one image.
        const std::string shown = std::string(normal->isVisible() ? "normal" : "") +
                                  (selected && selected->isVisible() ? "selected" : "") +
                                  (disabled && disabled->isVisible() ? "disabled" : "");
        EXPECT_EQ(shown, c.shown);
        item->unselected();
        // A disabled item may rightly go on showing its disabled image, so the return to normal is
        // checked only for enabled ones.
        if (c.enabled) {
            EXPECT_TRUE(normal->isVisible());
            EXPECT_FALSE(selected && selected->isVisible());
        }
    }
}

TEST_F(MenuItems, SpriteItemImagesAreTaggedChildrenAndReplacementsTidyUp) {
    Swatch* normal = Swatch::create(40, 20);
    // Smaller than the normal image, to show that the item's size of 40 comes from the normal one.
    Swatch* selected = Swatch::create(30, 10);
    GEMenuItemSprite* item = GEMenuItemSprite::create(normal, selected);
    EXPECT_EQ(item->getChildByTag(GEMenuItemSprite::kNormalTag), normal);
    EXPECT_EQ(item->getChildByTag(GEMenuItemSprite::kSelectedTag), selected);
    EXPECT_TRUE(normal->getAnchorPoint().equals(GEPoint(0, 0)));
    EXPECT_FLOAT_EQ(item->getContentSize().width, 40);
    EXPECT_TRUE(item->getAnchorPoint().equals(GEPoint(0.5f, 0.5f)));

    // The normal image given as the selected one, or the selected one again: no change.
    item->setSelectedImage(normal);
    item->setSelectedImage(selected);
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(selected->getParent(), item);
    EXPECT_EQ(item->getChildrenCount(), 2u);

    // A node another parent holds is refused.
    GENode* elsewhere = GENode::create();
    // This node already has a parent, and a node can sit under only one, so the item must leave
    // its disabled slot empty.
    Swatch* owned = Swatch::create(5, 5);
    elsewhere->addChild(owned);
    item->setDisabledImage(owned);
    EXPECT_EQ(item->getDisabledImage(), nullptr);

    Swatch* bigger = Swatch::create(64, 32);
    // The extra reference keeps the old image alive after the item lets go of it, so that its
    // parent can still be read. The release below balances it.
    normal->retain();
    item->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr) << "the old image leaves the children";
    EXPECT_EQ(item->getChildByTag(GEMenuItemSprite::kNormalTag), bigger);
    EXPECT_FLOAT_EQ(item->getContentSize().width, 64);
    EXPECT_FLOAT_EQ(item->getContentSize().height, 32);
    normal->release();

    // setEnabled with the current value does not touch the images.
    bigger->setVisible(false);
    item->setEnabled(true);
    EXPECT_FALSE(bigger->isVisible());

    item->setColor(geColor3B{10, 20, 30});
    item->setOpacity(128);
    // The selected image is not on display here, yet it takes the colour and opacity too.
    EXPECT_EQ(selected->getColor(), (geColor3B{10, 20, 30}));
    EXPECT_EQ(selected->getOpacity(), 128);
    EXPECT_EQ(item->getColor(), (geColor3B{10, 20, 30}));
    EXPECT_EQ(item->getOpacity(), 128);

    // Without images the colour operations have nothing to reach.
    GEMenuItemSprite* empty = GEMenuItemSprite::create(nullptr, nullptr);
    empty->setOpacity(10);
    empty->selected();
    EXPECT_EQ(empty->getOpacity(), 255);
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
}

TEST_F(MenuItems, ToggleStepsThroughItsItemsBeforeTheCallback) {
    Log log;
    Listener listener;
    // Declared ahead of the listener's callback, which captures it by reference, because the
    // toggle can only be created once the listener is set up.
    GEMenuItemToggle* toggle = nullptr;
    listener.onActivate = [&](GEObject* sender) {
        EXPECT_EQ(sender, toggle);
        // Logging the index from inside the callback proves the order: the first activation logs
        // "1", so the step was made before the call.
        log.push_back(std::to_string(toggle->getSelectedIndex()));
    };
    GEMenuItemSprite* a = GEMenuItemSprite::create(Swatch::create(40, 20), nullptr);
    GEMenuItemSprite* b = GEMenuItemSprite::create(Swatch::create(60, 30), nullptr);
    GEMenuItemSprite* c = GEMenuItemSprite::create(Swatch::create(10, 10), nullptr);
    toggle = GEMenuItemToggle::createWithTarget(&listener, Listener::selector(), a, b, c, nullptr);

    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildByTag(GEMenuItemToggle::kCurrentItem), a);
    const char* const names[] = {"a", "b", "c"};
    GEMenuItem* const items[] = {a, b, c};
    std::string shown;
    for (int i = 0; i < 4; ++i) {
        toggle->activate();
        for (int k = 0; k < 3; ++k) {
            // Only the shown item has the toggle as its parent. Starting from a, four activations
            // show b, c, a and b, so the index wraps from 2 back to 0.
            if (items[k]->getParent() == toggle) {
                shown += names[k];
            }
        }
    }
    EXPECT_EQ(shown, "bcab");
    EXPECT_EQ(log, (Log{"1", "2", "0", "1"}));
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    // The toggle takes the shown item's size, and the item sits in its middle.
    EXPECT_FLOAT_EQ(toggle->getContentSize().width, 60);
    // Half of b's 60 x 30.
    EXPECT_FLOAT_EQ(b->getPositionX(), 30);
    EXPECT_FLOAT_EQ(b->getPositionY(), 15);

    // The current index again does not re-add the child; an index beyond the list is refused.
    const unsigned int arrival = b->getOrderOfArrival();
    toggle->setSelectedIndex(1);
    toggle->setSelectedIndex(3);
    EXPECT_EQ(b->getOrderOfArrival(), arrival);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    toggle->selected();
    EXPECT_TRUE(b->isSelected());
    toggle->unselected();
    EXPECT_FALSE(b->isSelected());

    toggle->setEnabled(false);
    // Items a and c are not children at this point, since b is shown. Disabling therefore has to
    // reach the whole list, and the same goes for opacity and colour below.
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(c->isEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "a disabled toggle does not step";

    toggle->setOpacity(77);
    toggle->setColor(geColor3B{1, 2, 3});
    EXPECT_EQ(a->getOpacity(), 77);
    EXPECT_EQ(c->getColor(), (geColor3B{1, 2, 3}));
    EXPECT_EQ(toggle->getOpacity(), 77);
}

TEST_F(MenuItems, AnEmptyToggleShowsNothingUntilItemsAreAdded) {
    int calls = 0;
    Listener listener;
    listener.onActivate = [&calls](GEObject*) { ++calls; };
    GEMenuItemToggle* toggle = GEMenuItemToggle::createWithTarget(&listener, Listener::selector(), nullptr);
    // An empty toggle has no index 0 to point to, so the largest unsigned value marks that nothing
    // is selected.
    EXPECT_EQ(toggle->getSelectedIndex(), 0xFFFFFFFFu);
    toggle->activate();
    toggle->selected();
    toggle->unselected();
    EXPECT_EQ(calls, 0) << "no sub-items: activation does nothing";
    EXPECT_EQ(toggle->getChildrenCount(), 0u);

    GEMenuItemSprite* first = GEMenuItemSprite::create(Swatch::create(40, 20), nullptr);
    toggle->addSubItem(first);
    toggle->addSubItem(GEMenuItemSprite::create(Swatch::create(40, 20), nullptr));
    EXPECT_EQ(toggle->getChildrenCount(), 0u) << "adding does not show";
    // Adding only extends the list; a sub-item becomes a child once its index is selected.
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getChildByTag(GEMenuItemToggle::kCurrentItem), first);
    EXPECT_EQ(toggle->getSubItems()->count(), 2u);
}

TEST_F(MenuItems, ARemovedSubItemLeavesTheToggleShowingItsNeighbour) {
    struct Case {
        const char* name;
        unsigned int shown;   // the index shown before the removal
        unsigned int removed; // the index removed
        int expectShown;      // the item shown afterwards (index into the original list), -1 for none
        // The index in the shortened list, which can differ from the old one for the same item.
        // With item 2 shown, removing item 0 keeps item 2 on display but moves it to index 1.
        unsigned int expectIndex;
    } cases[] = {
        {"an item before the shown one", 2, 0, 2, 1},
        {"an item after the shown one", 0, 2, 0, 0},
        {"the shown one in the middle", 1, 1, 2, 1},
        {"the shown last one", 2, 2, 1, 1},
    };
    // When the shown item itself goes, the one that moves into its place is shown, so removing 1
    // shows item 2 at index 1. If it was the last, there is no such item and the toggle steps back
    // to item 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GEMenuItem* items[3];
        // The loop variable is a reference to the array's pointer, so the assignment fills the
        // array.
        for (GEMenuItem*& item : items) {
            item = GEMenuItemSprite::create(Swatch::create(40, 20), nullptr);
        }
        GEMenuItemToggle* toggle = GEMenuItemToggle::createWithTarget(nullptr, nullptr, items[0], items[1], items[2]);
        toggle->setSelectedIndex(c.shown);
        toggle->removeSubItem(items[c.removed]);
        EXPECT_EQ(toggle->getSubItems()->count(), 2u);
        EXPECT_FALSE(toggle->getSubItems()->containsObject(items[c.removed]));
        EXPECT_EQ(toggle->getSelectedIndex(), c.expectIndex);
        EXPECT_EQ(toggle->selectedItem(), items[c.expectShown]);
        EXPECT_EQ(toggle->getChildByTag(GEMenuItemToggle::kCurrentItem), items[c.expectShown]);
        EXPECT_EQ(toggle->getChildrenCount(), 1u);
        // The removed item must be detached as well as dropped from the list, or it would stay on
        // display.
        EXPECT_EQ(items[c.removed]->getParent(), nullptr);
    }

    GEMenuItem* only = GEMenuItemSprite::create(Swatch::create(40, 20), nullptr);
    GEMenuItemToggle* toggle = GEMenuItemToggle::createWithTarget(nullptr, nullptr, only, nullptr);
    // A new item that was never added, so the list has to stay as it is.
    toggle->removeSubItem(GEMenuItemSprite::create(Swatch::create(40, 20), nullptr));
    EXPECT_EQ(toggle->getSubItems()->count(), 1u) << "an item that is not in the list changes nothing";
    toggle->removeSubItem(only);
    EXPECT_EQ(toggle->getSubItems()->count(), 0u);
    EXPECT_EQ(toggle->getSelectedIndex(), GEMenuItemToggle::kNoSelection);
    EXPECT_EQ(toggle->getChildrenCount(), 0u);
    toggle->activate(); // nothing left to step to
}

} // namespace
