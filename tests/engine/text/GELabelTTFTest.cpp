/*
 * Checks when a text label renders its texture again and what ends up on screen. A subclass counts
 * the renders a label asks for and can make them fail. The first test drives one such label
 * through a chain of setter calls and compares the count around each call, so every step depends
 * on the state the earlier ones left. The second puts a label in a scene, draws a frame and reads
 * the pixels back to check colour and extent.
 */
#include "text/GELabelTTF.h"

#include "../nodes/SpriteTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ge;
using testsupport::RGBA;

namespace {

// Counts every render the label asks for, and can make them fail.
class CountingLabel : public GELabelTTF {
public:
    // The label is fully constructed before initWithString runs, so the render made during
    // initialisation already reaches the override below and is counted. That is why a new label
    // with text starts at 1 and not 0.
    static CountingLabel* create(const char* text, const GESize& dimensions = GESize(0, 0)) {
        CountingLabel* label = new CountingLabel();
        label->initWithString(text, "DejaVu Sans", 20, dimensions, kGETextAlignmentCenter, kGEVerticalTextAlignmentTop);
        label->autorelease();
        return label;
    }
    int renders = 0;
    bool fail = false;

protected:
    // The request is counted before fail is looked at, so a render made to fail still counts. With
    // fail set the base class is not called and the texture passed in stays untouched.
    bool renderText(GETexture2D* texture) override {
        ++renders;
        return !fail && GELabelTTF::renderText(texture);
    }
};

class LabelTTFTest : public spritetest::SpriteSceneTest {};

TEST_F(LabelTTFTest, RendersOnlyWhenTheTextBoxOrAlignmentChanges) {
    CountingLabel* label = CountingLabel::create("Hello");
    EXPECT_EQ(label->renders, 1);
    ASSERT_NE(label->getTexture(), nullptr);
    // No box was given, so the size follows the text and matches the texture.
    const GESize natural = label->getContentSize();
    EXPECT_GT(natural.width, 20);
    EXPECT_GT(natural.height, 10);
    EXPECT_FLOAT_EQ(natural.width, label->getTexture()->getContentSize().width);

    struct Step {
        const char* what;
        std::function<void(CountingLabel*)> change;
        // The renders this one step should add, not a running total.
        int renders;
    };
    // The rows run in order on one label. "same box" is a repeat only because the row before it
    // set 200 x 50. After "empty text" the alignment and box changes add no render, and "text
    // again" pays for both with a single one. The null row must leave "x" in place, which is
    // checked after the loop.
    const Step steps[] = {
        {"same text", [](CountingLabel* l) { l->setString("Hello"); }, 0},
        {"same alignment", [](CountingLabel* l) { l->setHorizontalAlignment(kGETextAlignmentCenter); }, 0},
        {"new alignment", [](CountingLabel* l) { l->setHorizontalAlignment(kGETextAlignmentRight); }, 1},
        {"same vertical alignment", [](CountingLabel* l) { l->setVerticalAlignment(kGEVerticalTextAlignmentTop); }, 0},
        {"new vertical alignment", [](CountingLabel* l) { l->setVerticalAlignment(kGEVerticalTextAlignmentBottom); },
         1},
        {"new box", [](CountingLabel* l) { l->setDimensions(GESize(200, 50)); }, 1},
        {"same box", [](CountingLabel* l) { l->setDimensions(GESize(200, 50)); }, 0},
        {"new text", [](CountingLabel* l) { l->setString("World"); }, 1},
        {"empty text", [](CountingLabel* l) { l->setString(""); }, 0},
        {"alignment while empty", [](CountingLabel* l) { l->setHorizontalAlignment(kGETextAlignmentLeft); }, 0},
        {"box while empty", [](CountingLabel* l) { l->setDimensions(GESize(120, 40)); }, 0},
        {"text again", [](CountingLabel* l) { l->setString("x"); }, 1},
        {"null text", [](CountingLabel* l) { l->setString(nullptr); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taking the difference keeps a wrong count in one row from upsetting the rows after it.
        const int before = label->renders;
        step.change(label);
        EXPECT_EQ(label->renders - before, step.renders);
    }
    // The box rendered last is the one set while the label was empty.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 120);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 40);
    EXPECT_STREQ(label->getString(), "x");

    // Emptying the text leaves nothing on screen.
    label->setString("");
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0);

    // A text that cannot be rendered keeps the previous texture and size.
    label->setString("kept");
    // This pointer is only compared, never followed, so it needs no retain.
    GETexture2D* kept = label->getTexture();
    const GESize keptSize = label->getContentSize();
    label->fail = true;
    label->setString("lost");
    EXPECT_EQ(label->getTexture(), kept);
    EXPECT_FLOAT_EQ(label->getContentSize().width, keptSize.width);

    // Created empty: nothing rendered, no texture, no size.
    CountingLabel* empty = CountingLabel::create("");
    EXPECT_EQ(empty->renders, 0);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);

    // Made with new, so the test owns this reference and gives it back with release, unlike the
    // autoreleased labels above.
    GELabelTTF* plain = new GELabelTTF();
    ASSERT_TRUE(plain->init());
    EXPECT_STREQ(plain->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 12);
    EXPECT_EQ(plain->getHorizontalAlignment(), kGETextAlignmentLeft);
    EXPECT_EQ(plain->getVerticalAlignment(), kGEVerticalTextAlignmentTop);
    EXPECT_EQ(plain->getTexture(), nullptr);
    plain->release();

    // The short create centres the text, whereas a bare init aligns it left.
    GELabelTTF* three = GELabelTTF::create("abc", "Helvetica", 16);
    EXPECT_EQ(three->getHorizontalAlignment(), kGETextAlignmentCenter);
    EXPECT_EQ(three->getVerticalAlignment(), kGEVerticalTextAlignmentTop);
    EXPECT_TRUE(three->getDimensions().equals(GESize(0, 0)));
}

TEST_F(LabelTTFTest, DrawsNonAsciiTextInItsColourWithinItsBox) {
    GELabelTTF* label = GELabelTTF::create("Ωμέγα ÄÖÜ", "Helvetica", 32);
    ASSERT_NE(label, nullptr);
    label->setColor(geColor3B{255, 0, 0});
    label->setPosition(400, 240);
    scene->addChild(label);
    drawFrame();
    EXPECT_TRUE(noGLError());

    const GESize size = label->getContentSize();
    // The label is centred on (400, 240), so its box starts half its size to the left and below.
    // The cast drops the fraction: a width of 101 gives 349.5 and so 349.
    const int left = static_cast<int>(400 - size.width / 2);
    const int bottom = static_cast<int>(240 - size.height / 2);
    const std::vector<RGBA> inside =
        readRect(left, bottom, static_cast<int>(size.width), static_cast<int>(size.height));
    int red = 0;
    for (const RGBA& p : inside) {
        // Glyph edges may blend with the background, but that may only vary the red, so green and
        // blue must be 0 in the whole box.
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 0);
        // Faint edge pixels are left out; only those more than half red count.
        red += p.r > 128 ? 1 : 0;
    }
    EXPECT_GT(red, 100) << "the glyphs are drawn";
    // Nothing beyond the label's box.
    for (const RGBA& p : readRect(left - 20, bottom - 20, 10, 10)) {
        EXPECT_EQ(p.r, 0);
    }
    // Starting 5 pixels past the edge leaves room for the fractions lost in the casts above.
    for (const RGBA& p : readRect(left + static_cast<int>(size.width) + 5, bottom, 10, 10)) {
        EXPECT_EQ(p.r, 0);
    }
}

} // namespace
