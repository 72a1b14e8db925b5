/*
 * Checks the opacity and colour that fade and tint actions give a node at chosen times. The node
 * used here implements the colour protocol with plain fields, so what an action writes can be read
 * back unchanged. Table cases run the action and a copy of it through the same samples, calling
 * update directly, and then run the action on a node without the protocol. A second test covers a
 * fade subclass, whose copy and reverse are the engine's own types.
 */
#include "actions/GEActionColor.h"

#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

using namespace ge;

namespace {

// A node with a colour and an opacity, as sprites and colour layers have.
class ColorNode : public GENode, public GERGBAProtocol {
public:
    // The node is handed to the autorelease pool, so callers use it without releasing it.
    static ColorNode* create() {
        ColorNode* node = new ColorNode();
        node->autorelease();
        return node;
    }
    void setColor(const geColor3B& color) override { m_color = color; }
    const geColor3B& getColor() const override { return m_color; }
    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override { m_opacity = opacity; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

private:
    geColor3B m_color = {0, 0, 0};
    GLubyte m_opacity = 255;
};

// A library-style fade: it replaces only `update`.
class HalfFadeIn : public GEFadeIn {
public:
    // Time 1 reaches the base fade as 0.5, so this fade ends at opacity 127 instead of 255.
    void update(float t) override { GEFadeIn::update(t / 2.0f); }
};

class ColorTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }
};

TEST_F(ColorTest, OpacityAndColourAtChosenTimesTable) {
    struct Sample {
        float t;
        int opacity;
        geColor3B color;
    };
    struct Case {
        const char* name;
        std::function<GEFiniteTimeAction*()> make;
        GLubyte startOpacity;
        geColor3B startColor;
        std::vector<Sample> samples;
    };
    // The three channels differ, so a mix-up between them would show in the comparison.
    const geColor3B grey = {10, 200, 100};
    // Fractions are cut off, not rounded: 255 * 0.5 = 127.5 gives 127, and a fade-out at 0.25
    // gives 255 * 0.75 = 191.25, so 191. Red in the tint goes from 10 to 10 + 245 * 0.5 = 132.5,
    // stored as 132.
    const std::vector<Case> cases = {
        {"fade-in starts at 0 whatever the node showed",
         [] { return GEFadeIn::create(1.0f); },
         128,
         grey,
         {{0.0f, 0, grey}, {0.5f, 127, grey}, {1.0f, 255, grey}}},
        {"fade-out",
         [] { return GEFadeOut::create(1.0f); },
         0,
         grey,
         {{0.0f, 255, grey}, {0.5f, 127, grey}, {1.0f, 0, grey}}},
        {"fade-in reverse fades out", [] { return GEFadeIn::create(1.0f)->reverse(); }, 0, grey, {{0.25f, 191, grey}}},
        {"fade-to up truncates",
         [] { return GEFadeTo::create(1.0f, 255); },
         0,
         grey,
         {{0.5f, 127, grey}, {1.0f, 255, grey}}},
        {"fade-to down",
         [] { return GEFadeTo::create(1.0f, 0); },
         200,
         grey,
         {{0.0f, 200, grey}, {0.25f, 150, grey}, {0.5f, 100, grey}, {1.0f, 0, grey}}},
        {"tint-to channel by channel",
         [] { return GETintTo::create(1.0f, 255, 0, 100); },
         77,
         grey,
         {{0.0f, 77, grey}, {0.5f, 77, {132, 100, 100}}, {1.0f, 77, {255, 0, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GEFiniteTimeAction* action = c.make();
        for (GEFiniteTimeAction* run : {action, static_cast<GEFiniteTimeAction*>(action->copy()->autorelease())}) {
            ColorNode* node = ColorNode::create();
            // Opacity and colour must be in place before the start, since fade-to and tint-to
            // count from what the node shows then: 200 towards 0 is 150 at time 0.25.
            node->setOpacity(c.startOpacity);
            node->setColor(c.startColor);
            run->startWithTarget(node);
            for (const Sample& s : c.samples) {
                run->update(s.t);
                EXPECT_EQ(node->getOpacity(), s.opacity) << "t = " << s.t;
                EXPECT_TRUE(node->getColor() == s.color) << "t = " << s.t;
            }
        }
        // A node without a colour is left alone.
        GENode* plain = GENode::create();
        // There is nothing to compare here; the check is that start, update and stop all return on
        // a node lacking the colour protocol.
        action->startWithTarget(plain);
        action->update(0.5f);
        action->stop();
    }
}

TEST_F(ColorTest, CopiesAndReversesOfLibraryFadesArePlainEngineFades) {
    HalfFadeIn* fade = new HalfFadeIn();
    fade->initWithDuration(2.0f);
    ColorNode* node = ColorNode::create();
    fade->startWithTarget(node);
    fade->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 127) << "the subclass's update runs";

    // The caller owns what copy returns, hence the release at the end. The copy does not keep the
    // subclass, so its update would no longer halve the time.
    GEObject* copy = fade->copy();
    EXPECT_EQ(typeid(*copy), typeid(GEFadeIn));
    EXPECT_FLOAT_EQ(static_cast<GEFadeIn*>(copy)->getDuration(), 2.0f);
    GEFiniteTimeAction* reverse = fade->reverse();
    EXPECT_EQ(typeid(*reverse), typeid(GEFadeOut));
    EXPECT_FLOAT_EQ(reverse->getDuration(), 2.0f);
    copy->release();
    fade->release();
}

} // namespace
