// Buttons and toggle buttons pressed through the real touch path: SDL mouse events, the window shell,
// the view, the touch dispatcher, the window's menu, the widget and the named receiver.
#include "UIButton.h"

#include "UITestSupport.h"
#include "UIWindow.h"
#include "nodes/GESprite.h"
#include "text/GEMenuItemImage.h"
#include "text/GEMenuItemToggle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GK::Object;
using uitest::buttonText;
using uitest::clickEventText;
using uitest::find;
using uitest::RecordingReceiver;

class UIButtonTest : public uitest::UIStageTest {};

// Three buttons in a window at the origin: "play" (200, 200) raises event 5 to "ui" with a cost,
// "quiet" (400, 200) has the event id 0, "locked" (600, 200) is disabled and raises 7.
const std::string kButtons =
    "<begin=UIWindow>\nname=main\n" +
    buttonText("play", 200, 200, "<begin=UIEvent>\nui_event=click\nevent_id=5\nevent_target=ui\ncost=10\n<end>\n") +
    buttonText("quiet", 400, 200, clickEventText(0, "ui")) +
    buttonText("locked", 600, 200, "enable=0\n" + clickEventText(7, "ui")) + "<end>\n";

TEST_F(UIButtonTest, AClickRaisesTheClickEventToItsReceiverWithTheButtonAsSender) {
    // Its name matches the event_target in the descriptions. Delivered events collect in received
    // in the order they arrive.
    RecordingReceiver ui("ui");
    Object* window = show("buttons.gk", kButtons);
    ASSERT_NE(window, nullptr);
    frame();
    auto* play = find<GK::UIButton>(window, "play");
    auto* quiet = find<GK::UIButton>(window, "quiet");
    auto* locked = find<GK::UIButton>(window, "locked");
    // The pointers are used unchecked from here on, so the test ends here if one is null.
    ASSERT_TRUE(play && quiet && locked);
    auto* item = static_cast<ge::GEMenuItemImage*>(play->getMenuItem());

    // This press is left of the button's position at (200, 200) and the click at (230, 210)
    // further down is right of it, so the item must reach to both sides.
    press(190, 195);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible()) << "the pressed picture shows";
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(ui.received.empty()) << "nothing is raised before the release";
    release(190, 195);
    EXPECT_FALSE(item->isSelected());
    ASSERT_EQ(ui.received.size(), 1u);
    // The sender is an object id, not a pointer, so it is compared with getObjectId().
    EXPECT_EQ(ui.received[0].sender, play->getObjectId());
    EXPECT_EQ(ui.received[0].eventId, 5);
    EXPECT_EQ(ui.received[0].target, "ui");
    // A key of the event description that is not one of its fixed fields, here cost, arrives among
    // the properties as text.
    EXPECT_EQ(ui.received[0].properties.at("cost"), "10");

    // getEvent gives access to the button's own event, so the change lasts and goes out with the
    // next click.
    play->getEvent("click")->properties["cost"] = "12";
    click(230, 210);
    ASSERT_EQ(ui.received.size(), 2u);
    EXPECT_EQ(ui.received[1].properties.at("cost"), "12") << "a change through getEvent is carried";

    // "quiet" names the same receiver as "play", so the missing delivery comes from its event id.
    click(400, 200);
    EXPECT_EQ(ui.received.size(), 2u) << "the id 0 delivers nothing";

    EXPECT_FALSE(locked->isEnabled());
    auto* lockedItem = static_cast<ge::GEMenuItemImage*>(locked->getMenuItem());
    EXPECT_TRUE(lockedItem->getDisabledImage()->isVisible());
    click(600, 200);
    EXPECT_EQ(ui.received.size(), 2u) << "a disabled button does nothing";
    // The event was read from the description even though the button started disabled, so enabling
    // it is enough for a click to deliver 7.
    locked->setEnabled(true);
    click(600, 200);
    ASSERT_EQ(ui.received.size(), 3u);
    EXPECT_EQ(ui.received[2].eventId, 7);
    EXPECT_EQ(ui.received[2].sender, locked->getObjectId());

    // 60 away from the button's position, which is beyond an item 40 high.
    click(200, 260);
    EXPECT_EQ(ui.received.size(), 3u) << "beside the 80 x 40 item";

    // The opacity must reach all three pictures, including the two that are not showing, or the
    // button would change its look on a press.
    play->setOpacity(100);
    EXPECT_EQ(static_cast<ge::GESprite*>(item->getNormalImage())->getOpacity(), 100);
    EXPECT_EQ(static_cast<ge::GESprite*>(item->getSelectedImage())->getOpacity(), 100);
    EXPECT_EQ(static_cast<ge::GESprite*>(item->getDisabledImage())->getOpacity(), 100);
}

// A toggle with the states "on" (event 11) and "off" (event 12) in a window at (300, 300): the
// toggle's item stands at the window's origin.
const std::string kToggle = "<begin=UIWindow>\nname=main\nsrc_x=300\nsrc_y=300\n<begin=UIToggleButton>\nname=sound\n" +
                            buttonText("on", 0, 0, clickEventText(11, "ui")) +
                            buttonText("off", 0, 0, clickEventText(12, "ui")) + "<end>\n<end>\n";

TEST_F(UIButtonTest, AToggleRaisesTheEventOfTheStateThatWasShowing) {
    RecordingReceiver ui("ui");
    Object* window = show("toggle.gk", kToggle);
    ASSERT_NE(window, nullptr);
    frame();
    auto* toggle = find<GK::UIToggleButton>(window, "sound");
    auto* on = find<GK::UIButton>(window, "on");
    auto* off = find<GK::UIButton>(window, "off");
    ASSERT_TRUE(toggle && on && off);
    // The toggle's item holds the items of its state buttons, so the state that shows is found by
    // comparing selectedItem() with a button's getMenuItem().
    auto* item = static_cast<ge::GEMenuItemToggle*>(toggle->getMenuItem());
    EXPECT_EQ(item->selectedItem(), on->getMenuItem()) << "the first state shows after loading";

    // Each press raises the event of the state showing at that moment and then steps on: "on"
    // raises 11 and gives way to "off", "off" raises 12 and gives way to "on", and the third press
    // raises 11 again. That leaves "off" showing.
    click(300, 300);
    click(310, 290);
    click(300, 300);
    ASSERT_EQ(ui.received.size(), 3u);
    // Pairs of sender id and event id. The sender is the state button, not the toggle around it.
    const int expected[][2] = {{on->getObjectId(), 11}, {off->getObjectId(), 12}, {on->getObjectId(), 11}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.received[i].sender, expected[i][0]) << "press " << i;
        EXPECT_EQ(ui.received[i].eventId, expected[i][1]) << "press " << i;
    }
    EXPECT_EQ(item->selectedItem(), off->getMenuItem());

    // A state whose item is disabled raises nothing when it is the one showing.
    off->setEnabled(false);
    // "off" is showing and disabled, so this press delivers nothing, yet it moves the toggle to
    // "on". The press after it therefore delivers 11 as the fourth event.
    click(300, 300);
    EXPECT_EQ(ui.received.size(), 3u);
    EXPECT_EQ(item->selectedItem(), on->getMenuItem()) << "the toggle still steps on";
    click(300, 300);
    ASSERT_EQ(ui.received.size(), 4u);
    EXPECT_EQ(ui.received[3].eventId, 11);

    toggle->setEnabled(false);
    EXPECT_FALSE(toggle->isEnabled());
    click(300, 300);
    EXPECT_EQ(ui.received.size(), 4u) << "a disabled toggle does nothing";
}

} // namespace
