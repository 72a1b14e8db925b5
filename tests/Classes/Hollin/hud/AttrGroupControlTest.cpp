// One attribute row: the icon's left edge on the holder's origin, the value at "attr_space" in the
// attribute colour whatever the icon, drawn headless and read back.
#include "hud/AttrGroupControl.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "app/Color.h"
#include "app/GameSettings.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

namespace {

// Works on settings and a colour that are shared by the whole process, so whatever SetUp changes
// is put back in TearDown for the tests that follow.
class AttrGroupControlTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // The copy must be taken before the two assignments below, or TearDown would restore the
        // test's own values.
        m_saved = gameSettings();
        gameSettings().attr_font_size = 24;
        // The gap of 40 is twice the width of the 20 pixel icon, which leaves an empty strip
        // between icon and value that can be checked.
        gameSettings().attr_space = 40;
        // Pure green text cannot be confused with the pure red icon when pixels are counted.
        Color::getInstance()->setColor("def_attr_color", Color::pack(0, 255, 0));
        root.write("ui/attack.png", imagefixtures::encodeSolidPng(20, 20, 255, 0, 0));
    }
    void TearDown() override {
        gameSettings() = m_saved;
        Color::getInstance()->setColor("def_attr_color", Color::pack(255, 255, 255));
        DirectorFixture::TearDown();
    }
    // The control's label, its last child.
    static ge::GELabelTTF* labelOf(AttrGroupControl* control) {
        // Relies on the label being added after the icon. The count must be at least 1, since the
        // last index is the count less 1; the test asserts the count before calling this.
        return dynamic_cast<ge::GELabelTTF*>(
            static_cast<ge::GENode*>(control->getChildren()->objectAtIndex(control->getChildrenCount() - 1)));
    }
    // The pixels of columns [x0, x1) on row y that are mostly green.
    int greenPixels(int x0, int x1, int y0, int y1) {
        // Rows run from y0 up to but not including y1. Demanding little red as well as enough
        // green leaves out white text, the icon and the darkest smoothed edges.
        int count = 0;
        for (const testsupport::RGBA& p : readRect(x0, y0, x1 - x0, y1 - y0)) {
            count += p.g > 100 && p.r < 100 ? 1 : 0;
        }
        return count;
    }

    battletest::ResourceRoot root;

private:
    GameSettings m_saved;
};

TEST_F(AttrGroupControlTest, TheValueStandsAtAttrSpaceWithOrWithoutAnIcon) {
    // An empty icon path still gives two children, so the label is the last child in both cases
    // and its place does not depend on the picture.
    struct Case {
        const char* icon;
        unsigned int children;
    } cases[] = {{"ui/attack.png", 2}, {"", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        AttrGroupControl* control = AttrGroupControl::create();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getAnchorPoint().y, 0.5f);
        control->setAttribute(c.icon, "125");
        ASSERT_EQ(control->getChildrenCount(), c.children);
        ge::GELabelTTF* label = labelOf(control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getPositionX(), 40.0f);
        EXPECT_EQ(label->getPositionY(), 0.0f);
        EXPECT_EQ(label->getAnchorPoint().x, 0.0f);
        EXPECT_EQ(label->getColor().g, 255);
        EXPECT_EQ(label->getColor().r, 0);
        EXPECT_STREQ(label->getString(), "125");
        EXPECT_EQ(label->getFontSize(), 24.0f);
    }
}

// With the holder at (100, 240) the icon should cover x 100 to 120 and the value should begin at
// 100 + 40 = 140.
TEST_F(AttrGroupControlTest, TheIconStartsAtTheHolderAndTheTextAfterTheGap) {
    ge::GEScene* scene = ge::GEScene::create();
    ge::GENode* holder = ge::GENode::create();
    holder->setPosition(100.0f, 240.0f);
    scene->addChild(holder);
    AttrGroupControl* control = AttrGroupControl::create();
    ASSERT_NE(control, nullptr);
    control->setAttribute("ui/attack.png", "888");
    holder->addChild(control);
    director->runWithScene(scene);
    frameAt(0.0);

    // Columns 101 and 118 lie just inside the icon's two edges and 98 just outside the left one,
    // so an icon centred on the holder would fail at 118 and 98.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(101, 240), {255, 0, 0, 255})) << "the icon's left edge";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(118, 240), {255, 0, 0, 255}));
    EXPECT_FALSE(testsupport::pixelNear(readPixel(98, 240), {255, 0, 0, 255}));
    // The strip from 121 to 139 lies between the icon's right edge and the start of the value,
    // with a pixel of margin for smoothing.
    EXPECT_EQ(greenPixels(121, 139, 220, 260), 0) << "nothing between the icon and attr_space";
    EXPECT_GT(greenPixels(140, 200, 220, 260), 10) << "the value in the attribute colour";
}

} // namespace
