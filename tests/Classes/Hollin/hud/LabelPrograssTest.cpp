/*
 * Checks that the widget limits its value to the range 0 to 10 and shows as many segments as the
 * limited value.
 */
#include "hud/LabelPrograss.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GESprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LabelPrograssTest : public testsupport::DirectorFixture {
protected:
    // The pool is emptied before the base fixture takes the director down.
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

TEST_F(LabelPrograssTest, ShowsUpToTenSegmentsSideBySide) {
    // 8 x 8 pixels of 4 bytes make the 256 bytes.
    root.write("ui/star.png", imagefixtures::encodeRgbaPng(8, 8, std::vector<uint8_t>(256, 255)));
    LabelPrograss* stars = LabelPrograss::create("", "ui/star.png");
    ASSERT_NE(stars, nullptr);
    // Segments stand one image width apart: 3 * 8 = 24.
    EXPECT_FLOAT_EQ(stars->getSegment(3)->getPositionX(), 24.0f);
    struct Case {
        int value;
        int shown;
    } cases[] = {{3, 3}, {12, 10}, {-3, 0}, {10, 10}};
    // The same widget takes the values in turn, so the last case also checks that segments hidden
    // by -3 come back.
    for (const Case& c : cases) {
        stars->setValue(c.value);
        int visible = 0;
        for (int i = 0; i < LabelPrograss::kMaxSegments; ++i) {
            visible += stars->getSegment(i)->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(visible, c.shown) << "value " << c.value;
        EXPECT_EQ(stars->getValue(), c.shown);
    }
}

} // namespace
