// A node answers what it is (a sprite, a node that takes colours) without dynamic_cast on the paths that
// run every frame; the answers must match what a search of the class tree gives, also for a coloured
// node class the engine does not know.
#include "SpriteTestSupport.h"
#include "nodes/GELayer.h"
#include "nodes/GENode.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GEProtocols.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteBatchNode.h"
#include "text/GEMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ge;

namespace {

using NodeKindTest = spritetest::SpriteSceneTest;

// A coloured node class from outside the engine, which does not answer for itself.
class OutsideColourNode : public GENode, public GERGBAProtocol {
public:
    static OutsideColourNode* create() {
        auto* node = new OutsideColourNode();
        node->autorelease();
        return node;
    }
    void setColor(const geColor3B& color) override { m_color = color; }
    const geColor3B& getColor() const override { return m_color; }
    unsigned char getOpacity() const override { return m_opacity; }
    void setOpacity(unsigned char opacity) override { m_opacity = opacity; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

private:
    geColor3B m_color{255, 255, 255};
    unsigned char m_opacity = 255;
};

// A sprite class derived from the engine's, which inherits its answers.
class DerivedSprite : public GESprite {
public:
    static DerivedSprite* create() {
        auto* sprite = new DerivedSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }
};

TEST_F(NodeKindTest, EveryNodeAnswersAsTheClassTreeSays) {
    struct Case {
        std::string name;
        std::function<GENode*()> make;
    };
    const Case cases[] = {
        {"plain node", [] { return GENode::create(); }},
        {"layer", [] { return GELayer::create(); }},
        {"colour layer", [] { return GELayerColor::create(); }},
        {"sprite", [] { return GESprite::create(); }},
        {"derived sprite", [] { return DerivedSprite::create(); }},
        {"batch node",
         [] { return GESpriteBatchNode::createWithTexture(spritetest::solidTexture(4, 4, 255, 0, 0), 4); }},
        {"progress timer", [] { return GEProgressTimer::create(GESprite::create()); }},
        {"menu", [] { return GEMenu::create(); }},
        {"outside coloured node", [] { return OutsideColourNode::create(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GENode* node = c.make();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->asSprite(), dynamic_cast<GESprite*>(node));
        EXPECT_EQ(node->asRGBAProtocol(), dynamic_cast<GERGBAProtocol*>(node));
    }
}

} // namespace
