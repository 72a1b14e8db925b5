// Widgets without drawing: UIEvent children becoming a widget's event table, the window's menu and
// what joins it, the button's item taking the button's place and state, and the alignment words. The
// pictures named here do not exist, so the items have no images and nothing needs GL.
#include "UIWidget.h"

#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "UIButton.h"
#include "UIEvent.h"
#include "UILabel.h"
#include "UIMenu.h"
#include "UITestSupport.h"
#include "UIWindow.h"
#include "WindowSize.h"
#include "actions/GEActionMotion.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "text/GEMenuItemToggle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using GK::Object;
using uitest::buttonText;
using uitest::find;

// Trees made here are never added to a scene and no main loop runs, so the tests look at what
// loading alone has set up.
class UIWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        // There is no view to take a size from, so it is set by hand, to the same 800 x 480 as
        // UIStageTest.
        gktest::useWindowSize(800, 480);
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
        ge::GEFileUtils::setPopupNotify(false);
    }
    void TearDown() override {
        // The main loop would empty the autorelease pool each frame; without one, the fixture has
        // to pop it itself.
        ge::GEPoolManager::sharedPoolManager()->pop();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
    }
    Object* create(const std::string& text) { return uitest::createFromText(dir, "widget.gk", text); }
    // Gives the direct children that are GK objects, in child order. Other nodes, such as a
    // window's menu, fail the cast and are skipped, and a node whose child array is null gives an
    // empty list.
    static std::vector<Object*> objectChildren(ge::GENode* node) {
        std::vector<Object*> found;
        ge::GEArray* children = node->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* object = dynamic_cast<Object*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
                found.push_back(object);
            }
        }
        return found;
    }

    testsupport::TempDir dir;
};

// Each event is filed under the value of its ui_event key, so this button answers to "click" and
// "hold", while the Group stays an ordinary child.
TEST_F(UIWidgetTest, UIEventChildrenBecomeTheWidgetsEventTableAndLeaveTheTree) {
    Object* root = create(buttonText("play", 0, 0,
                                     "<begin=UIEvent>\nui_event=click\nevent_id=3\nevent_target=ui\ncost=10\n<end>\n"
                                     "<begin=UIEvent>\nui_event=hold\nevent_id=4\nevent_target=hud\n<end>\n"
                                     "<begin=Group>\nname=caption\n<end>\n"));
    auto* button = dynamic_cast<GK::UIButton*>(root);
    ASSERT_NE(button, nullptr);
    GK::EventData* click = button->getEvent("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->eventId, 3);
    EXPECT_EQ(click->eventTarget, "ui");
    // The three keys that also fill fields of the event stay in the map next to the extra cost,
    // all as text: the id is "3" here and the number 3 in eventId.
    const std::map<std::string, std::string> properties = {
        {"cost", "10"}, {"event_id", "3"}, {"event_target", "ui"}, {"ui_event", "click"}};
    EXPECT_EQ(click->properties, properties) << "a converted event keeps every key of its description";
    ASSERT_NE(button->getEvent("hold"), nullptr);
    EXPECT_EQ(button->getEvent("hold")->eventTarget, "hud");
    EXPECT_EQ(button->getEvent("hover"), nullptr);

    std::vector<Object*> children = objectChildren(button);
    ASSERT_EQ(children.size(), 1u) << "the events left the tree; other children stay";
    EXPECT_EQ(children[0]->getName(), "caption");
}

// Each case leaves out one required key of the middle event. Children are made in order and the
// first failure stops the rest: "hold" is already in the table, "click" is never reached, and the
// button itself still loads.
TEST_F(UIWidgetTest, AnEventThatCannotLoadEndsTheWidgetsChildrenWithItsReport) {
    struct Case {
        const char* event; // the middle event, between "hold" and a later "click"
        const char* report;
    } cases[] = {
        {"event_id=1\nevent_target=ui", "Can't found the value:[ui_event]"},
        {"ui_event=drop\nevent_target=ui", "Can't found the value:[event_id]"},
        {"ui_event=drop\nevent_id=1", "Can't found the value:[event_target]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // A fresh capture for each round keeps the count of one report from adding up over the
        // cases.
        gktest::LogCapture capture;
        Object* root = create(buttonText("play", 0, 0,
                                         "<begin=UIEvent>\nui_event=hold\nevent_id=4\nevent_target=hud\n<end>\n"
                                         "<begin=UIEvent>\n" +
                                             std::string(c.event) + "\n<end>\n" + uitest::clickEventText(5, "ui")));
        auto* button = dynamic_cast<GK::UIButton*>(root);
        ASSERT_NE(button, nullptr) << "the widget loads without that event: " << capture.all();
        EXPECT_NE(button->getEvent("hold"), nullptr);
        EXPECT_EQ(button->getEvent("drop"), nullptr);
        EXPECT_EQ(button->getEvent("click"), nullptr) << "later children are not made";
        EXPECT_EQ(capture.countContaining("ERR", std::string(" - ") + c.report), 1u) << capture.all();
    }

    // A property node without its value (a binary description may hold one).
    GK::TMD::Node event;
    event.setType("UIEvent");
    event.setValue("ui_event", "click");
    event.setValue("event_id", "5");
    event.setValue("event_target", "ui");
    auto* property = new GK::TMD::Node();
    // A property node holds one pair in its own "key" and "value" entries. With the value left out
    // the whole event is refused, not just that property.
    property->setType("_EventDataProperty");
    property->setValue("key", "cost");
    event.addChild(property);
    gktest::LogCapture capture;
    EXPECT_EQ(GK::createObject(&event), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Can't found the value:[value]"), 1u) << capture.all();
}

// A repeated event name is harsher than an event that cannot load: it fails the button that holds
// it, not only the rest of its children. For the window that is a failed child, so "first" stays,
// "twice" is dropped and "last" is never made.
TEST_F(UIWidgetTest, TwoEventsOfOneNameFailTheWidgetAndItsParentKeepsTheEarlierChildren) {
    gktest::LogCapture capture;
    Object* window =
        create("<begin=UIWindow>\nname=w\n" + buttonText("first", 0, 0) +
               buttonText("twice", 0, 0, uitest::clickEventText(1, "ui") + uitest::clickEventText(2, "ui")) +
               buttonText("last", 0, 0) + "<end>\n");
    ASSERT_NE(window, nullptr);
    EXPECT_NE(find<GK::UIButton>(window, "first"), nullptr);
    EXPECT_EQ(find<GK::UIButton>(window, "twice"), nullptr);
    EXPECT_EQ(find<GK::UIButton>(window, "last"), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Event name already! click"), 1u) << capture.all();
}

// The tree holds five buttons or toggles, but only "direct" and "sound" sit right under the
// window, so its menu has two items. "nested" is inside a group, and "on" and "off" belong to the
// toggle.
TEST_F(UIWidgetTest, OnlyDirectChildWidgetsJoinTheWindowsMenuInChildOrder) {
    Object* root =
        create("<begin=UIWindow>\nname=w\nmodel=true\n" + buttonText("direct", 10, 10) + "<begin=Group>\nname=box\n" +
               buttonText("nested", 20, 20) + "<end>\n" + "<begin=UIToggleButton>\nname=sound\n" +
               buttonText("on", 0, 0) + buttonText("off", 0, 0) + "<end>\n<end>\n");
    auto* window = dynamic_cast<GK::UIWindow*>(root);
    ASSERT_NE(window, nullptr);
    GK::UIMenu* menu = window->getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isModel());
    EXPECT_EQ(menu->getParent(), window);
    // With the menu at the window's origin, an item's position means the same place as the
    // position of the button it was copied from.
    EXPECT_TRUE(menu->getPosition().equals(ge::GEPoint(0, 0)));

    auto* direct = find<GK::UIButton>(window, "direct");
    auto* nested = find<GK::UIButton>(window, "nested");
    auto* toggle = find<GK::UIToggleButton>(window, "sound");
    auto* on = find<GK::UIButton>(window, "on");
    auto* off = find<GK::UIButton>(window, "off");
    // Checked together before the first use, since find gives null for a missing name as well as
    // for an object of another class.
    ASSERT_TRUE(direct && nested && toggle && on && off);
    ASSERT_EQ(menu->getChildrenCount(), 2u);
    EXPECT_EQ(menu->getChildren()->objectAtIndex(0), direct->getMenuItem());
    EXPECT_EQ(menu->getChildren()->objectAtIndex(1), toggle->getMenuItem());
    EXPECT_EQ(nested->getMenuItem()->getParent(), nullptr) << "a button inside a group stays out";

    auto* toggleItem = dynamic_cast<ge::GEMenuItemToggle*>(toggle->getMenuItem());
    ASSERT_NE(toggleItem, nullptr);
    ASSERT_EQ(toggleItem->getSubItems()->count(), 2u) << "the toggle gathers its own buttons";
    EXPECT_EQ(toggleItem->getSubItems()->objectAtIndex(0), on->getMenuItem());
    EXPECT_EQ(toggleItem->getSubItems()->objectAtIndex(1), off->getMenuItem());
    // The toggle starts on its first button in child order, here "on".
    EXPECT_EQ(toggleItem->getSelectedIndex(), 0u);

    Object* plain = create("<begin=UIWindow>\nname=w\n<end>\n");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(static_cast<GK::UIWindow*>(plain)->getMenu()->isModel()) << "no model key: not modal";
    // The menu has to be there without any load, as code may ask for it right after construction.
    GK::UIWindow* coded = new GK::UIWindow();
    EXPECT_FALSE(coded->getMenu()->isModel()) << "a window made in code, never loaded";
}

// The menu item, not the button node, is what gets touched, so the test follows which settings
// reach it: position, scale, rotation and anchor from the description, then later changes of
// state, and actions.
TEST_F(UIWidgetTest, TheButtonsItemTakesItsPlaceAndStateAndItsActions) {
    Object* root = create(buttonText("play", 120, 80,
                                     "scale_x=2\nrotate=30\nanchor_x=0\nanchor_y=1\nenable=0\nvisible=0\n"
                                     "<begin=Group>\nname=caption\n<end>\n"));
    auto* button = dynamic_cast<GK::UIButton*>(root);
    ASSERT_NE(button, nullptr);
    ge::GEMenuItem* item = button->getMenuItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->getPosition().equals(ge::GEPoint(120, 80)));
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.0f);
    // The description sets only scale_x, so the other axis keeps its default of 1.
    EXPECT_FLOAT_EQ(item->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(item->getRotation(), 30.0f);
    EXPECT_TRUE(item->getAnchorPoint().equals(ge::GEPoint(0, 1)));
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    // User data is an untyped address and has to be read back as the type it was stored as. The
    // cast to UIWidget matters because that base part may lie at another address than the
    // UIButton.
    EXPECT_EQ(item->getUserData(), static_cast<GK::UIWidget*>(button));

    button->setEnabled(true);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    // The change is made on the item behind the button's back; the button reports it because it
    // asks the item and keeps no separate answer.
    item->setEnabled(false);
    EXPECT_FALSE(button->isEnabled()) << "the item's state is the one that counts";
    button->setVisible(true);
    EXPECT_TRUE(item->isVisible());

    // Unlike the enabled and visible states, a later move of the button is not passed on: the item
    // stays at (120, 80) while the button goes to (300, 300). Whoever moves a loaded button must
    // move its item too.
    button->setPosition(ge::GEPoint(300, 300));
    EXPECT_TRUE(item->getPosition().equals(ge::GEPoint(120, 80))) << "the place is copied once";

    Object* caption = find<Object>(button, "caption");
    ASSERT_NE(caption, nullptr);
    // The button hands the action to its item. Counting on all three nodes shows that it runs once
    // and is not also started on the button or its caption.
    EXPECT_NE(button->runAction(ge::GEMoveBy::create(1.0f, ge::GEPoint(10, 0))), nullptr);
    EXPECT_EQ(item->numberOfRunningActions(), 1u) << "actions run on the item";
    EXPECT_EQ(button->numberOfRunningActions(), 0u);
    EXPECT_EQ(caption->numberOfRunningActions(), 0u);
}

// Only the missing key can cause the failure: the picture files are absent in every test of this
// fixture, and buttons that name all three still load.
TEST_F(UIWidgetTest, AButtonWithoutOneOfItsPicturesIsNotMade) {
    const char* const keys[] = {"button_normal", "button_selected", "button_disable"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        std::string text = buttonText("play", 0, 0);
        const size_t at = text.find(key);
        // Cuts the key's whole line with its newline. For "button_normal=./normal.png" the newline
        // is 26 characters after the key's start, so 27 are erased and no blank line stays behind.
        text.erase(at, text.find('\n', at) + 1 - at);
        gktest::LogCapture capture;
        EXPECT_EQ(create(text), nullptr);
        EXPECT_EQ(capture.countContaining("ERR", std::string("TMD Name:play - Can't found the value:[") + key + "]"),
                  1u)
            << capture.all();
    }
}

// The other tests go from text to objects through createObjectFromFile; here loadFromCD is called
// directly on a parsed tree, which has to accept the same keys and report missing ones with file
// and line.
TEST_F(UIWidgetTest, TheCDFormsReadTheSameKeys) {
    dir.write("ui/forms.gk", "<begin=UIWindow>\nmodel=1\n<begin=UIEvent>\nui_event=click\nevent_id=3\n"
                             "event_target=ui\ncost=10\n<end>\n<begin=UIEvent>\nui_event=click\n<end>\n<end>\n");
    // The test owns this tree and frees it at the end, after the last load that reads from its
    // children.
    GK::ObjectCD* tree = GK::loadCDFile("ui/forms.gk", 0);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->children.size(), 2u);

    GK::UIWindow* window = new GK::UIWindow();
    // This succeeds although the second event in the tree lacks its id; the events are loaded one
    // by one below.
    EXPECT_TRUE(window->loadFromCD(tree));
    EXPECT_TRUE(window->getMenu()->isModel());

    GK::UIEvent* event = new GK::UIEvent();
    ASSERT_TRUE(event->loadFromCD(tree->children[0].get()));
    EXPECT_EQ(event->getEvent().eventId, 3);
    // The five are ui_event, event_id, event_target, cost and name. The description gives no name,
    // and the event made from a description file above has four properties without it.
    EXPECT_EQ(event->getEvent().properties.size(), 5u) << "every attribute, the name the parser gave it included";
    EXPECT_EQ(event->getEvent().properties.count("name"), 1u);

    gktest::LogCapture capture;
    EXPECT_FALSE((new GK::UIEvent())->loadFromCD(tree->children[1].get()));
    EXPECT_EQ(
        capture.countContaining("ERR", "\nFile:[ui/forms.gk]\nLine:[9]\nMsg:\"Cannot Find The Value:[event_id]\""), 1u)
        << capture.all();
    capture.clear();
    // An event's node has none of the three picture keys, and the report names button_normal.
    EXPECT_FALSE((new GK::UIButton())->loadFromCD(tree->children[1].get()));
    EXPECT_EQ(capture.countContaining("ERR", "Cannot Find The Value:[button_normal]"), 1u) << capture.all();
    GK::freeCD(tree);
}

// Both axes use the codes 0, 1 and 2, and "center" and "middle" mean 1 on either. An empty word
// leaves its code alone without an error; any other word leaves it alone and logs one. Words must
// match exactly, so "Center" and "left " with its trailing space are refused.
TEST(UIAlignType, WordsSetTheirCodesAndOthersAreReported) {
    struct Case {
        const char* horizontal;
        const char* vertical;
        int h, v;    // the codes afterwards, both 9 before
        int reports; // errors logged
    } cases[] = {
        {"left", "top", 0, 0, 0},      {"right", "bottom", 2, 2, 0}, {"center", "middle", 1, 1, 0},
        {"middle", "center", 1, 1, 0}, {"", "bottom", 9, 2, 0},      {"", "", 9, 9, 0},
        {"Center", "", 9, 9, 1},       {"top", "left", 9, 9, 2},     {"left ", "Top", 9, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal) + "/" + c.vertical);
        // No word sets 9, so a 9 afterwards proves that the code was not written.
        int h = 9;
        int v = 9;
        gktest::LogCapture capture;
        GK::getAlignType(c.horizontal, c.vertical, &h, &v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(capture.count("ERR"), static_cast<size_t>(c.reports)) << capture.all();
    }
    // The table only counts errors; this last call checks that each message names its own axis and
    // the word it refused.
    gktest::LogCapture capture;
    int h = 0;
    int v = 0;
    GK::getAlignType("top", "left", &h, &v);
    EXPECT_EQ(capture.countContaining("ERR", "Error horizontal align [top]"), 1u) << capture.all();
    EXPECT_EQ(capture.countContaining("ERR", "Error vertical align [left]"), 1u) << capture.all();
}

} // namespace
