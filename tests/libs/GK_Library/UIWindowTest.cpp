// Windows and their menus through the real touch path: which window gets an overlapping touch, what a
// hidden window claims, and widgets that go away while their window lives (run under the sanitizers).
#include "UIWindow.h"

#include "UIButton.h"
#include "UIMenu.h"
#include "UITestSupport.h"
#include "nodes/GEScene.h"
#include "text/GEMenuItemToggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GK::Object;
using uitest::buttonText;
using uitest::clickEventText;
using uitest::find;
using uitest::RecordingReceiver;

class UIWindowTest : public uitest::UIStageTest {
protected:
    std::vector<int> ids(const RecordingReceiver& receiver) {
        std::vector<int> found;
        for (const uitest::Received& r : receiver.received) {
            found.push_back(r.eventId);
        }
        return found;
    }
};

TEST_F(UIWindowTest, AModalWindowWinsOverAnOverlappingOneAndTakesOnlyWhatItClaims) {
    RecordingReceiver ui("ui");
    // The ordinary window enters the stage first: at equal priorities it would be served first.
    Object* back =
        show("back.gk", "<begin=UIWindow>\nname=back\n" + buttonText("under", 200, 200, clickEventText(1, "ui")) +
                            buttonText("aside", 500, 200, clickEventText(3, "ui")) + "<end>\n");
    Object* front = show("front.gk", "<begin=UIWindow>\nname=front\nmodel=true\n" +
                                         buttonText("over", 200, 200, clickEventText(2, "ui")) + "<end>\n");
    ASSERT_TRUE(back && front);
    frame();

    click(200, 200);
    click(500, 200);
    EXPECT_EQ(ids(ui), (std::vector<int>{2, 3})) << "the modal item wins; a touch on none of its items goes on";

    front->setVisible(false);
    click(200, 200);
    EXPECT_EQ(ids(ui), (std::vector<int>{2, 3, 1})) << "a hidden window claims nothing";
}

TEST_F(UIWindowTest, AReceiverThatClosesTheWindowInItsClickHandlerLeavesNothingBehind) {
    RecordingReceiver ui("ui");
    Object* window =
        show("closing.gk", "<begin=UIWindow>\nname=dialog\n" + buttonText("close", 200, 200, clickEventText(9, "ui")) +
                               "<begin=UIToggleButton>\nname=mode\n" + buttonText("a", 0, 0, clickEventText(10, "ui")) +
                               "<end>\n<end>\n");
    ASSERT_NE(window, nullptr);
    frame(); // the pool lets go: the scene holds the only reference
    const int closeId = find<Object>(window, "close")->getObjectId();
    ui.onReceive = [&](int, const GK::EventData&) {
        window->removeFromParentAndCleanup(true); // frees the window and its buttons here
        window = nullptr;
    };
    click(200, 200);
    ASSERT_EQ(ids(ui), (std::vector<int>{9}));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(Object::getObjectById(closeId), nullptr) << "the button is gone";
    click(200, 200);
    EXPECT_EQ(ui.received.size(), 1u);
    frame();

    // The same through a toggle, whose item stands at the window's origin.
    window =
        show("closing.gk", "<begin=UIWindow>\nname=dialog\nsrc_x=400\nsrc_y=300\n<begin=UIToggleButton>\nname=mode\n" +
                               buttonText("a", 0, 0, clickEventText(10, "ui")) +
                               buttonText("b", 0, 0, clickEventText(11, "ui")) + "<end>\n<end>\n");
    ASSERT_NE(window, nullptr);
    frame();
    click(400, 300);
    EXPECT_EQ(ids(ui), (std::vector<int>{9, 10}));
    EXPECT_EQ(window, nullptr);
    frame();
}

TEST_F(UIWindowTest, ARemovedButtonTakesItsItemAlong) {
    RecordingReceiver ui("ui");
    Object* window =
        show("removal.gk", "<begin=UIWindow>\nname=main\n" + buttonText("gone", 200, 200, clickEventText(1, "ui")) +
                               buttonText("held", 400, 200, clickEventText(2, "ui")) +
                               "<begin=UIToggleButton>\nname=mode\n" + buttonText("a", 0, 0, clickEventText(3, "ui")) +
                               buttonText("b", 0, 0, clickEventText(4, "ui")) + "<end>\n<end>\n");
    ASSERT_NE(window, nullptr);
    auto* shown = static_cast<GK::UIWindow*>(window);
    frame();
    ASSERT_EQ(shown->getMenu()->getChildrenCount(), 3u);

    find<Object>(window, "gone")->removeFromParentAndCleanup(true);
    EXPECT_EQ(shown->getMenu()->getChildrenCount(), 2u);
    click(200, 200);
    EXPECT_TRUE(ui.received.empty()) << "nothing is left to press there";

    // Removed while it is being pressed: the release activates nothing.
    press(400, 200);
    find<Object>(window, "held")->removeFromParentAndCleanup(true);
    release(400, 200);
    EXPECT_TRUE(ui.received.empty());
    frame();

    // A toggle's state that goes while it shows: the next state takes its place.
    auto* toggle = find<GK::UIToggleButton>(window, "mode");
    auto* item = static_cast<ge::GEMenuItemToggle*>(toggle->getMenuItem());
    ge::GEMenuItem* bItem = find<GK::UIButton>(window, "b")->getMenuItem();
    find<Object>(window, "a")->removeFromParentAndCleanup(true);
    EXPECT_EQ(item->getSubItems()->count(), 1u);
    EXPECT_EQ(item->selectedItem(), bItem);
    click(10, 10);
    click(10, 10);
    EXPECT_EQ(ids(ui), (std::vector<int>{4, 4}));
    find<Object>(window, "b")->removeFromParentAndCleanup(true);
    EXPECT_EQ(item->getSubItems()->count(), 0u);
    EXPECT_EQ(item->selectedItem(), nullptr);
    click(10, 10);
    EXPECT_EQ(ui.received.size(), 2u);
    frame();
}

} // namespace
