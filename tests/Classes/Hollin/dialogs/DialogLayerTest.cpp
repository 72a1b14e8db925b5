// The modal dialog base on a running scene: what a dialog swallows, which of its windows is asked
// first, one touch followed at a time, and a dialog whose content fails is never shown.
#include "dialogs/DialogLayer.h"

#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "Object.h"

#include <gtest/gtest.h>

namespace {

// A dialog showing one description and its windows.
class DescribedDialog : public CM::DialogLayer {
public:
    static DescribedDialog* create(const std::string& path) {
        auto* dialog = new DescribedDialog();
        dialog->m_path = path;
        return ge::finishCreate(dialog, dialog->init());
    }
    bool onInitDialog() override {
        GK::Object* content = GK::createObjectFromFile(m_path.c_str(), 1);
        if (content == nullptr) {
            return false;
        }
        collectWindows(content->getChildren());
        addChild(content);
        return true;
    }

private:
    std::string m_path;
};

// An outer window whose button raises 1, holding an inner window whose button, at the same place,
// raises 2.
std::string nestedWindowsCD() {
    return "<begin=Root>\nname=nested\n<begin=UIWindow>\nname=outer\nsrc_x=400\nsrc_y=240\n" +
           dialogtest::buttonCD("outer_button", 0, 0, 1, "dialog_test") + "<begin=UIWindow>\nname=inner\n" +
           dialogtest::buttonCD("inner_button", 0, 0, 2, "dialog_test") + "<end>\n<end>\n<end>\n";
}

class DialogLayerTest : public dialogtest::DialogFixture {};

TEST_F(DialogLayerTest, OnlyTheDialogsWindowsSeeTouchesAndTheOuterWindowIsAskedFirst) {
    root.write("dialogs/nested.gk", nestedWindowsCD());
    dialogtest::RecordingReceiver receiver;
    DescribedDialog* dialog = DescribedDialog::create("dialogs/nested.gk");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getWindows().size(), 2u) << "the nested window is listed after its parent";
    scene->addChild(dialog, 10);
    frameAt(now + 0.1);

    tap(50.0f, 50.0f);
    tap(kMenuX, kMenuY);
    EXPECT_FALSE(belowTouched()) << "neither the menu nor the layer under the dialog";
    EXPECT_TRUE(receiver.ids.empty());

    tap(410.0f, 250.0f);
    EXPECT_EQ(receiver.ids, (std::vector<int>{1})) << "the outer window takes it; the inner is not asked";
    EXPECT_FALSE(belowTouched());

    // A second finger while the first is followed goes nowhere, and its end does not end the first.
    send(ge::GETOUCHBEGAN, 410.0f, 250.0f, 0);
    send(ge::GETOUCHBEGAN, 50.0f, 50.0f, 1);
    send(ge::GETOUCHENDED, 50.0f, 50.0f, 1);
    EXPECT_TRUE(dialog->isTouchActive());
    EXPECT_EQ(receiver.ids.size(), 1u);
    send(ge::GETOUCHENDED, 410.0f, 250.0f, 0);
    EXPECT_EQ(receiver.ids, (std::vector<int>{1, 1}));
    EXPECT_FALSE(dialog->isTouchActive());

    // A touch begun outside the windows: its move and end are ignored.
    send(ge::GETOUCHBEGAN, 50.0f, 50.0f);
    send(ge::GETOUCHMOVED, 410.0f, 250.0f);
    send(ge::GETOUCHENDED, 410.0f, 250.0f);
    EXPECT_EQ(receiver.ids.size(), 2u);
    EXPECT_FALSE(belowTouched());

    dialog->removeFromParentAndCleanup(true);
    tap(50.0f, 50.0f);
    tap(kMenuX, kMenuY);
    EXPECT_EQ(layer->began, 1) << "a closed dialog holds nothing back";
    EXPECT_EQ(item->selections, 1);
}

TEST_F(DialogLayerTest, AWindowlessDialogSwallowsEverythingAndAFailedContentIsNeverShown) {
    root.write("dialogs/plain.gk", "<begin=Root>\nname=plain\n<end>\n");
    DescribedDialog* plain = DescribedDialog::create("dialogs/plain.gk");
    ASSERT_NE(plain, nullptr);
    scene->addChild(plain, 10);
    frameAt(now + 0.1);
    tap(410.0f, 250.0f);
    EXPECT_FALSE(belowTouched());
    plain->removeFromParentAndCleanup(true);

    EXPECT_EQ(DescribedDialog::create("dialogs/missing.gk"), nullptr);
    tap(410.0f, 250.0f);
    tap(kMenuX, kMenuY);
    EXPECT_EQ(layer->began, 1) << "no modal layer locks the screen";
    EXPECT_EQ(item->selections, 1);
}

TEST_F(DialogLayerTest, TheDialogDimsTheWholeWindow) {
    root.write("dialogs/plain.gk", "<begin=Root>\nname=plain\n<end>\n");
    ge::GELayerColor* white = ge::GELayerColor::create(ge::geColor4B{255, 255, 255, 255});
    scene->addChild(white, 5);
    DescribedDialog* dialog = DescribedDialog::create("dialogs/plain.gk");
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog, 10);
    frameAt(now + 0.1);
    // White under black at 125 of 255, in every corner.
    for (const testsupport::RGBA& pixel : {readPixel(5, 5), readPixel(795, 475), readPixel(5, 475)}) {
        EXPECT_NEAR(pixel.r, 130, 3);
        EXPECT_NEAR(pixel.g, 130, 3);
        EXPECT_NEAR(pixel.b, 130, 3);
    }
}

} // namespace
