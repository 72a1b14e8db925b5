/*
 * These tests draw small sprite trees under a plain node and under a batch node, and require equal
 * pixels and the expected number of draw calls from both. Builders put the same tree under
 * whichever root they are given, drawFrame renders it, and the framebuffer is read back. Beside
 * the pixels, batchInStep recomputes the expected order, indices and quads from the sprites' own
 * properties and compares them with the atlas, so it is called after a frame has been drawn. The
 * draw counter g_numberOfDraws is a global that runs on between frames, so a test sets it to zero
 * or notes its value before the draw it measures.
 */
#include "nodes/GESpriteBatchNode.h"

#include "SpriteTestSupport.h"
#include "base/GEArray.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

using SpriteBatchNodeTest = spritetest::SpriteSceneTest;

// A 16 x 16 texture of four coloured quarters with a white mark in one corner, so that any turn or
// mirror shows.
GETexture2D* quartersTexture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The white mark is tested before the halves, so it overrides the red quarter at x 0
            // to 2, y 0 to 2. Placed after the y < 8 test it would never be reached, and a turned
            // or mirrored sprite would be harder to tell apart.
            if (x < 3 && y < 3) {
                rgba.insert(rgba.end(), {255, 255, 255, 255});
            } else if (y < 8) {
                // The list type is spelled out because bare braces cannot be operands of the
                // conditional operator.
                rgba.insert(rgba.end(), x < 8 ? std::initializer_list<uint8_t>{255, 0, 0, 255}
                                              : std::initializer_list<uint8_t>{0, 255, 0, 255});
            } else {
                rgba.insert(rgba.end(), x < 8 ? std::initializer_list<uint8_t>{0, 0, 255, 255}
                                              : std::initializer_list<uint8_t>{255, 255, 0, 255});
            }
        }
    }
    return spritetest::makeTexture(16, 16, rgba, false);
}

GESprite* spriteOf(GEArray* array, unsigned int i) {
    // The cast is unchecked, so the array must hold sprites only. That fits the arrays passed
    // here, since a batch refuses children that are not sprites, as RefusesWhatItCannotDraw
    // checks.
    return static_cast<GESprite*>(array->objectAtIndex(i));
}

// The sprites below `node` in drawing order: children with negative z, the node, the others.
void drawingOrder(GENode* node, bool includeNode, std::vector<GESprite*>& out) {
    // A node without children may give a null array, which counts as empty here.
    GEArray* children = node->getChildren();
    const unsigned int count = children ? children->count() : 0;
    unsigned int i = 0;
    // The loop stops at the first child whose z is not negative, so the result is right only if
    // the children are already sorted by z. With z values -1, 0, 2 the order is child, node,
    // child, child; an unsorted 0, -1 would put both children after the node and show up as a
    // mismatch in batchInStep.
    for (; i < count && spriteOf(children, i)->getZOrder() < 0; ++i) {
        drawingOrder(spriteOf(children, i), true, out);
    }
    // The batch is the root of the walk but has no quad and is not a sprite, so batchInStep passes
    // false for it; the cast below would be invalid otherwise. The recursive calls pass true, as
    // they are made on sprites.
    if (includeNode) {
        out.push_back(static_cast<GESprite*>(node));
    }
    for (; i < count; ++i) {
        drawingOrder(spriteOf(children, i), true, out);
    }
}

// True when `sprite` or one of its sprite ancestors below `batch` is hidden.
bool hiddenInBatch(GESprite* sprite, GESpriteBatchNode* batch) {
    // The walk ends before the batch itself, so hiding the whole batch does not count as hiding
    // its sprites. A sprite that is not below the batch ends at the null parent of its topmost
    // ancestor.
    for (GENode* node = sprite; node && node != batch; node = node->getParent()) {
        if (!node->isVisible()) {
            return true;
        }
    }
    return false;
}

// What the atlas must hold for `sprite` after a draw, worked out from the sprite's own properties: no
// area when hidden, else its rectangle at its offset through its transform to the batch; each vertex
// in its colour and opacity. Empty when the quad matches, else what differs.
std::string quadMismatch(const geV3F_C4B_T2F_Quad& quad, GESprite* sprite, GESpriteBatchNode* batch) {
    const GEAffineTransform& t = sprite->getTransformToBatch();
    // The rectangle is taken in the sprite's own space with y pointing up, so the top corners use
    // y2. For offset (0, 0) and a 16 x 16 region, top-left is (0, 16) and bottom-right is (16, 0);
    // a transform that only moves by (10, 20) takes top-left to (10, 36).
    const float x1 = sprite->getOffsetPosition().x;
    const float y1 = sprite->getOffsetPosition().y;
    const float x2 = x1 + sprite->getTextureRect().size.width;
    const float y2 = y1 + sprite->getTextureRect().size.height;
    const bool hidden = hiddenInBatch(sprite, batch);
    const struct {
        const char* name;
        const geV3F_C4B_T2F* vertex;
        float x, y;
    } corners[] = {{"top-left", &quad.tl, x1, y2},
                   {"bottom-left", &quad.bl, x1, y1},
                   {"top-right", &quad.tr, x2, y2},
                   {"bottom-right", &quad.br, x2, y1}};
    const geColor3B color = sprite->getColor();
    for (const auto& corner : corners) {
        // Hidden sprites are expected with all four corners at (0, 0): the quad stays in the atlas
        // and keeps its index, but covers no pixels. The colours are still compared below, so
        // hiding a sprite must not leave its quad with stale ones.
        const float x = hidden ? 0.0f : t.a * corner.x + t.c * corner.y + t.tx;
        const float y = hidden ? 0.0f : t.b * corner.x + t.d * corner.y + t.ty;
        const geVertex3F& v = corner.vertex->vertices;
        // Positions get a tolerance of a thousandth because the same product worked out in another
        // order may round differently. Colours are bytes that are copied, not computed, so they
        // are compared exactly.
        if (std::fabs(v.x - x) > 1e-3f || std::fabs(v.y - y) > 1e-3f) {
            return std::string(corner.name) + " at (" + std::to_string(v.x) + ", " + std::to_string(v.y) +
                   "), expected (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
        const geColor4B& c = corner.vertex->colors;
        if (c.r != color.r || c.g != color.g || c.b != color.b || c.a != sprite->getOpacity()) {
            return std::string(corner.name) + " has colour " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                   std::to_string(c.b) + "," + std::to_string(c.a);
        }
    }
    return "";
}

// Checks what a batch node promises after sorting and drawing: each descendant's atlas index is its
// position, the descendants follow the drawing order, children are sorted by z, each quad in the atlas
// is its sprite's (corners and colours worked out from the sprite) and is what the sprite reports.
::testing::AssertionResult batchInStep(GESpriteBatchNode* batch) {
    GEArray* descendants = batch->getDescendants();
    GETextureAtlas* atlas = batch->getTextureAtlas();
    // The counts are compared first because the loop below uses one index for the descendants, the
    // atlas quads and the expected order; with unequal counts it would read past the end of one of
    // them.
    if (atlas->getTotalQuads() != descendants->count()) {
        return ::testing::AssertionFailure()
               << atlas->getTotalQuads() << " quads for " << descendants->count() << " descendants";
    }
    std::vector<GESprite*> expected;
    // The expected order comes from the node tree alone and not from the descendants array, so an
    // error in the batch's own bookkeeping cannot hide itself.
    drawingOrder(batch, false, expected);
    if (expected.size() != descendants->count()) {
        return ::testing::AssertionFailure()
               << expected.size() << " sprites in the tree, " << descendants->count() << " descendants";
    }
    for (unsigned int i = 0; i < descendants->count(); ++i) {
        GESprite* sprite = spriteOf(descendants, i);
        if (sprite->getAtlasIndex() != i) {
            return ::testing::AssertionFailure()
                   << "descendant " << i << " has atlas index " << sprite->getAtlasIndex();
        }
        if (sprite != expected[i]) {
            return ::testing::AssertionFailure() << "descendant " << i << " is not the sprite drawn at that place";
        }
        if (sprite->getBatchNode() != batch) {
            return ::testing::AssertionFailure() << "descendant " << i << " does not know its batch";
        }
        const std::string mismatch = quadMismatch(atlas->quads()[i], sprite, batch);
        if (!mismatch.empty()) {
            return ::testing::AssertionFailure() << "quad " << i << " is not its sprite's: " << mismatch;
        }
        // A comparison of bytes covers what quadMismatch leaves out, the texture coordinates and
        // the vertex z. It needs no tolerance, since the sprite must report the very quad that the
        // atlas holds.
        if (std::memcmp(&atlas->quads()[i], &sprite->getQuad(), sizeof(geV3F_C4B_T2F_Quad)) != 0) {
            return ::testing::AssertionFailure() << "quad " << i << " is not the one its sprite reports";
        }
        if (GEArray* children = sprite->getChildren()) {
            // Starting at 1 compares each child with the one before it, so a single child passes
            // without a comparison. Equal z values pass as well.
            for (unsigned int c = 1; c < children->count(); ++c) {
                if (spriteOf(children, c - 1)->getZOrder() > spriteOf(children, c)->getZOrder()) {
                    return ::testing::AssertionFailure() << "children of descendant " << i << " not sorted by z";
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// One small scene: a scaled, rotated parent with children below and above it (one skewed and
// mirrored), and a hidden parent whose visible child must not show.
void buildScene(GENode* root, GETexture2D* texture) {
    GESprite* parent = GESprite::createWithTexture(texture);
    parent->setPosition(250, 240);
    parent->setScale(4);
    // The children inherit this turn and scale, so their quads are right only if the transforms of
    // parent and child are combined. The 16 x 16 texture covers 64 x 64 units at scale 4.
    parent->setRotation(30);
    root->addChild(parent);
    GESprite* below = GESprite::createWithTexture(texture);
    below->setPosition(16, 16);
    below->setRotation(-45);
    below->setScale(1.5f);
    parent->addChild(below, -1);
    GESprite* above = GESprite::createWithTexture(texture);
    above->setPosition(0, 0);
    above->setScaleX(0.75f);
    above->setSkewX(10);
    above->setFlipX(true);
    parent->addChild(above, 1);

    GESprite* hidden = GESprite::createWithTexture(texture);
    hidden->setPosition(600, 240);
    hidden->setScale(3);
    // Only the parent is hidden; the child added below keeps its own visible flag. A batch that
    // looked at each sprite's own flag alone would draw that child.
    hidden->setVisible(false);
    root->addChild(hidden);
    GESprite* shownChild = GESprite::createWithTexture(texture);
    shownChild->setPosition(8, 8);
    hidden->addChild(shownChild);
}

// The same moving scene built twice, under a plain node and under a batch node: a turned, scaled
// parent with a child below it and one above, and three loose sprites with their own anchors.
struct MovingScene {
    // These are borrowed pointers. The node tree keeps the sprites alive, so a step that takes one
    // out of the tree must retain it first.
    GENode* root = nullptr;
    GESprite* parent = nullptr;
    GESprite* below = nullptr;
    GESprite* above = nullptr;
    GESprite* loose[3] = {};
};

MovingScene buildMovingScene(GENode* root, GETexture2D* texture) {
    MovingScene s;
    s.root = root;
    s.parent = GESprite::createWithTexture(texture);
    s.parent->setPosition(200, 200);
    s.parent->setScale(3);
    s.parent->setRotation(20);
    root->addChild(s.parent);
    s.below = GESprite::createWithTexture(texture);
    s.below->setPosition(20, 4);
    s.parent->addChild(s.below, -1);
    s.above = GESprite::createWithTexture(texture);
    s.above->setPosition(-6, 18);
    s.above->setRotation(-30);
    s.parent->addChild(s.above, 1);
    for (int i = 0; i < 3; ++i) {
        s.loose[i] = GESprite::createWithTexture(texture);
        // The loose sprites land at (450, 120), (550, 180) and (650, 240) with scales 2, 3 and 4,
        // clear of the parent at (200, 200).
        s.loose[i]->setPosition(450.0f + 100.0f * i, 120.0f + 60.0f * i);
        s.loose[i]->setScale(2.0f + i);
        root->addChild(s.loose[i]);
    }
    return s;
}

} // namespace

TEST_F(SpriteBatchNodeTest, SceneDrawsTheSamePixelsPlainAndBatchedInOneCall) {
    GETexture2D* texture = quartersTexture();
    GENode* plain = GENode::create();
    buildScene(plain, texture);
    scene->addChild(plain);
    g_numberOfDraws = 0;
    drawFrame();
    // Plain sprites cost one call each: the child below, the parent and the child above make
    // three. The hidden parent and its child add none.
    EXPECT_EQ(g_numberOfDraws, 3u);
    const std::vector<RGBA> plainPixels = readRect(0, 0, kWidth, kHeight);
    // The plain tree has to leave the scene before the batched one is drawn, or the second frame
    // would show both and the comparison would prove nothing.
    plain->removeFromParentAndCleanup(true);

    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    buildScene(batch, texture);
    scene->addChild(batch);
    g_numberOfDraws = 0;
    drawFrame();
    EXPECT_EQ(g_numberOfDraws, 1u) << "the whole batch in one call";
    const std::vector<RGBA> batchedPixels = readRect(0, 0, kWidth, kHeight);

    int lit = 0, different = 0;
    for (size_t i = 0; i < plainPixels.size(); ++i) {
        lit += plainPixels[i] != RGBA{0, 0, 0, 255} ? 1 : 0;
        if (plainPixels[i] != batchedPixels[i]) {
            // The counter goes up for every differing pixel, but only the first five are reported,
            // so a badly wrong frame does not flood the log and the total stays right.
            if (different++ < 5) {
                ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << "): plain " << plainPixels[i]
                              << ", batched " << batchedPixels[i];
            }
        }
    }
    // Two blank frames would be equal too, so this makes sure that something was drawn. The parent
    // alone covers about 64 x 64 = 4096 pixels, well over the limit.
    EXPECT_GT(lit, 2000) << "the scene draws something";
    EXPECT_EQ(different, 0);

    // The hidden parent's visible child has a quad of no area.
    GESprite* shownChild = spriteOf(batch->getDescendants(), 4);
    ASSERT_TRUE(shownChild->isVisible());
    const geV3F_C4B_T2F_Quad& q = shownChild->getQuad();
    EXPECT_TRUE(q.bl.vertices.x == 0 && q.tr.vertices.x == 0 && q.tr.vertices.y == 0);
    EXPECT_TRUE(batchInStep(batch));
    EXPECT_TRUE(noGLError());
}

// Every change a batched sprite can go through between two frames draws what the same change draws
// without the batch: each step changes both scenes alike, then each is drawn alone and read back.
TEST_F(SpriteBatchNodeTest, ChangedSpritesDrawAsPlainOnesFrameAfterFrame) {
    GETexture2D* texture = quartersTexture();
    GENode* plainRoot = GENode::create();
    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    MovingScene plain = buildMovingScene(plainRoot, texture);
    MovingScene batched = buildMovingScene(batch, texture);
    // Both trees stay in the scene for the whole test and are shown in turn through their visible
    // flags, so each keeps its state from one step to the next.
    scene->addChild(plainRoot);
    scene->addChild(batch);

    struct Step {
        const char* name;
        std::function<void(MovingScene&)> change;
    };
    // The steps build on one another: each starts from what the earlier ones left, and both scenes
    // get the same changes in the same order. Moving or removing a step therefore changes what the
    // later ones draw, as with the parent that is hidden in one step and shown again in the next.
    const std::vector<Step> steps = {
        {"as built", [](MovingScene&) {}},
        {"every sprite moved and turned",
         [](MovingScene& s) {
             s.parent->setPosition(230, 180);
             s.parent->setRotation(-35);
             s.below->setPosition(12, -8);
             s.above->setRotation(75);
             for (int i = 0; i < 3; ++i) {
                 // The move is relative to each scene's own sprite, so the two stay alike only if
                 // both report the same position. The first loose sprite goes from (450, 120) to
                 // (432.5, 129.25); the turns are 33, 66 and 99 degrees.
                 s.loose[i]->setPosition(s.loose[i]->getPositionX() - 17.5f, s.loose[i]->getPositionY() + 9.25f);
                 s.loose[i]->setRotation(33.0f * (i + 1));
             }
         }},
        {"moved along one axis",
         [](MovingScene& s) {
             s.loose[0]->setPositionX(420);
             s.loose[1]->setPositionY(260);
         }},
        {"the parent alone moved: its children follow", [](MovingScene& s) { s.parent->setPosition(260, 230); }},
        {"the parent alone turned and scaled",
         [](MovingScene& s) {
             s.parent->setRotation(140);
             s.parent->setScaleX(2);
             s.parent->setScaleY(4);
         }},
        {"scale x and y apart, negative scale mirrors",
         [](MovingScene& s) {
             s.loose[0]->setScaleX(4);
             s.loose[0]->setScaleY(1.5f);
             s.loose[1]->setScaleX(-3);
             s.above->setScale(0.5f);
         }},
        {"anchor points moved",
         [](MovingScene& s) {
             s.loose[0]->setAnchorPoint(GEPoint(0, 0));
             s.loose[1]->setAnchorPoint(GEPoint(1, 0.25f));
             s.below->setAnchorPoint(GEPoint(0.75f, 1));
         }},
        {"anchor ignored for the position",
         [](MovingScene& s) {
             s.loose[1]->ignoreAnchorPointForPosition(true);
             s.parent->ignoreAnchorPointForPosition(true);
         }},
        {"skewed",
         [](MovingScene& s) {
             s.loose[2]->setSkewX(20);
             s.loose[2]->setSkewY(-10);
             s.below->setSkewX(15);
         }},
        {"a smaller region, then mirrored",
         [](MovingScene& s) {
             s.loose[2]->setTextureRect(GERect(4, 2, 10, 12));
             s.loose[2]->setFlipY(true);
             s.above->setFlipX(true);
         }},
        {"a trimmed region inside a larger untrimmed size",
         [](MovingScene& s) { s.loose[0]->setTextureRect(GERect(8, 0, 8, 8), false, GESize(20, 12)); }},
        {"the parent hidden, its children with it", [](MovingScene& s) { s.parent->setVisible(false); }},
        {"the parent shown and moved again",
         [](MovingScene& s) {
             s.parent->setVisible(true);
             s.parent->setPosition(300, 260);
         }},
        {"the container moved, turned and scaled",
         [](MovingScene& s) {
             // The sprites' quads are in the batch's space, so a change to the container belongs
             // in the transform used for drawing and not in the quads. batchInStep checks them
             // against getTransformToBatch, which ends at the batch.
             s.root->setPosition(-40, 30);
             s.root->setRotation(12);
             s.root->setScale(0.8f);
         }},
        {"tinted and faded",
         [](MovingScene& s) {
             s.loose[0]->setColor(geColor3B{255, 128, 64});
             s.loose[1]->setOpacity(90);
             s.below->setColor(geColor3B{40, 200, 255});
         }},
        {"tinted, given a new region and moved in the same frame",
         [](MovingScene& s) {
             s.loose[2]->setColor(geColor3B{128, 255, 128});
             s.loose[2]->setTextureRect(GERect(0, 0, 12, 16));
             s.loose[2]->setPosition(520, 330);
             s.above->setOpacity(160);
             s.above->setRotation(10);
         }},
        {"a sprite taken out and put back at the end keeps its look",
         [](MovingScene& s) {
             GESprite* sprite = s.loose[0];
             // The tree's reference goes away with removeChild, so this extra one keeps the sprite
             // alive until it has been added again; without it the two lines after the removal
             // could use a destroyed object. The sprite now comes after its siblings of equal z,
             // where it was before them.
             sprite->retain();
             s.root->removeChild(sprite, true);
             sprite->setPosition(470, 90);
             s.root->addChild(sprite);
             sprite->release();
         }},
        {"the container moved while its sprites move",
         [](MovingScene& s) {
             s.root->setPosition(25, -15);
             s.loose[1]->setPosition(380, 300);
             s.above->setRotation(-120);
         }},
        {"moved, then scaled in the same frame; scaled, then moved",
         [](MovingScene& s) {
             s.loose[0]->setPosition(400, 140);
             s.loose[0]->setScale(3.5f);
             s.loose[2]->setScale(1.5f);
             s.loose[2]->setPosition(600, 260);
         }},
        {"moved twice and turned twice in one frame",
         [](MovingScene& s) {
             // The first position and turn must leave no trace: only (350, 280) and -15 degrees
             // may be seen in the frame.
             s.loose[1]->setPosition(100, 100);
             s.loose[1]->setRotation(45);
             s.loose[1]->setPosition(350, 280);
             s.loose[1]->setRotation(-15);
         }},
        {"nothing changed", [](MovingScene&) {}},
        {"hidden, then moved: it stays hidden",
         [](MovingScene& s) {
             s.loose[1]->setVisible(false);
             s.loose[1]->setPosition(330, 200);
         }},
        {"moved while hidden, then shown", [](MovingScene& s) { s.loose[1]->setVisible(true); }},
        {"a child alone moved and turned",
         [](MovingScene& s) {
             s.below->setPosition(-10, 14);
             s.above->setRotation(200);
         }},
    };

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(plain);
        step.change(batched);

        plainRoot->setVisible(true);
        batch->setVisible(false);
        drawFrame();
        const std::vector<RGBA> plainPixels = readRect(0, 0, kWidth, kHeight);
        plainRoot->setVisible(false);
        batch->setVisible(true);
        // The counter is cleared only now, after the plain frame, so that it covers the batched
        // frame alone. The plain tree is hidden by then, which leaves one call for the batch.
        g_numberOfDraws = 0;
        drawFrame();
        EXPECT_EQ(g_numberOfDraws, 1u);
        const std::vector<RGBA> batchedPixels = readRect(0, 0, kWidth, kHeight);

        int lit = 0, different = 0;
        for (size_t i = 0; i < plainPixels.size(); ++i) {
            lit += plainPixels[i] != RGBA{0, 0, 0, 255} ? 1 : 0;
            // The right side of the && runs only for a pixel that differs, so the count is
            // complete although at most three pixels are reported for each step.
            if (plainPixels[i] != batchedPixels[i] && different++ < 3) {
                ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << "): plain " << plainPixels[i]
                              << ", batched " << batchedPixels[i];
            }
        }
        EXPECT_GT(lit, 1000) << "the scene draws something";
        EXPECT_EQ(different, 0);
        EXPECT_TRUE(batchInStep(batch));
    }
    EXPECT_TRUE(noGLError());
}

// A batched sprite that only moved is placed again from its previous transform; that must be exactly
// the transform a full computation gives, whatever its turn, scale, skew and anchor.
TEST_F(SpriteBatchNodeTest, AMovedSpriteLandsExactlyWhereAFullComputationPutsIt) {
    GETexture2D* texture = quartersTexture();
    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    const struct Look {
        const char* name;
        float rotation, scaleX, scaleY, skewX;
        GEPoint anchor;
        bool ignoreAnchor;
    } looks[] = {
        {"plain", 0, 1, 1, 0, GEPoint(0.5f, 0.5f), false},
        {"turned and scaled apart", 33.3f, 1.7f, -0.6f, 0, GEPoint(0.5f, 0.5f), false},
        {"skewed", -71.9f, 2.3f, 1.1f, 17.0f, GEPoint(0.3f, 0.9f), false},
        {"anchor ignored", 123.4f, 0.37f, 3.1f, 0, GEPoint(0.7f, 0.2f), true},
        {"anchor at the origin", 9.81f, 1.3f, 1.3f, 0, GEPoint(0, 0), false},
    };
    // Sprites are stored in the order of looks, so one index finds both the sprite and the name
    // reported for it.
    std::vector<GESprite*> sprites;
    for (const Look& look : looks) {
        GESprite* sprite = GESprite::createWithTexture(texture);
        sprite->setRotation(look.rotation);
        sprite->setScaleX(look.scaleX);
        sprite->setScaleY(look.scaleY);
        sprite->setSkewX(look.skewX);
        sprite->setAnchorPoint(look.anchor);
        sprite->ignoreAnchorPointForPosition(look.ignoreAnchor);
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    // This first frame places each sprite once, so the moves below start from an existing
    // transform instead of a first computation.
    drawFrame();
    for (int move = 0; move < 40; ++move) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << looks[i].name << ", move " << move);
            GESprite* sprite = sprites[i];
            // Positions run from the upper left to the lower right in steps that are not exact in
            // binary, so rounding that piled up from move to move would show. The first sprite
            // ends at about (521.43, 44.93) on move 39.
            sprite->setPosition(13.37f * move + 0.1f * static_cast<float>(i), 479.0f - 11.13f * move);
            // On moves 3, 10, 17, 24, 31 and 38 the sprite also turns after it has moved, so its
            // old transform no longer serves. The moves that follow must then start from the
            // turned one.
            if (move % 7 == 3) {
                sprite->setRotation(sprite->getRotation() + 17.7f);
            }
            // The sprites sit directly under the batch, so their transform to the parent is also
            // their transform to the batch. For a sprite nested deeper the two would differ and
            // this comparison would not hold.
            const GEAffineTransform full = sprite->nodeToParentTransform();
            const GEAffineTransform& placed = sprite->getTransformToBatch();
            EXPECT_TRUE(GEAffineTransformEqualToTransform(placed, full))
                << "placed at (" << placed.tx << ", " << placed.ty << "), computed (" << full.tx << ", " << full.ty
                << ")";
        }
        // Frames are drawn only after moves 9, 19, 29 and 39, so in between the transform is asked
        // for several times without a draw and has to be up to date by itself.
        if (move % 10 == 9) {
            drawFrame();
            EXPECT_TRUE(batchInStep(batch));
        }
    }
}

TEST_F(SpriteBatchNodeTest, AtlasGrowsAndIndicesFollowAdditionsRemovalsAndZOrder) {
    GETexture2D* texture = spritetest::solidTexture(8, 8, 255, 255, 255);
    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, 0);
    scene->addChild(batch);
    GETextureAtlas* atlas = batch->getTextureAtlas();
    // The batch was created with capacity 0, which gives an atlas with room for 29 quads and not
    // an empty one.
    EXPECT_EQ(atlas->getCapacity(), 29u);

    // An empty batch node draws nothing at all.
    const unsigned long draws = g_numberOfDraws;
    batch->draw();
    EXPECT_EQ(g_numberOfDraws, draws);

    // The 30th sprite grows the atlas by a third.
    for (int i = 0; i < 29; ++i) {
        batch->addChild(GESprite::createWithTexture(texture));
    }
    EXPECT_EQ(atlas->getCapacity(), 29u);
    batch->addChild(GESprite::createWithTexture(texture));
    // The expected 40 is 30 x 4/3; 29 x 4/3 would come to only 38 after rounding down.
    EXPECT_EQ(atlas->getCapacity(), 40u);
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);

    // Children at z -1 and 1 put their quads around their parent's.
    GESprite* parent = GESprite::createWithTexture(texture);
    GESprite* below = GESprite::createWithTexture(texture);
    GESprite* above = GESprite::createWithTexture(texture);
    // The children are added in the wrong z order, and before the parent joins the batch. Joining
    // therefore has to take in the whole subtree, and the sort has to put the children around the
    // parent.
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    batch->addChild(parent);
    drawFrame();
    EXPECT_EQ(below->getAtlasIndex(), 0u);
    EXPECT_EQ(parent->getAtlasIndex(), 1u);
    EXPECT_EQ(above->getAtlasIndex(), 2u);
    EXPECT_TRUE(batchInStep(batch));

    // Removing the first of three leaves the others at 0 and 1, in order.
    parent->retain();
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    EXPECT_EQ(below->getBatchNode(), nullptr);
    parent->release();
    GESprite* three[3];
    for (GESprite*& s : three) {
        s = GESprite::createWithTexture(texture);
        batch->addChild(s);
    }
    batch->removeChild(three[0], true);
    // No frame is drawn between the removal and these checks, so the indices and the quad count
    // must be corrected by the removal itself and not by the next sort.
    EXPECT_EQ(three[1]->getAtlasIndex(), 0u);
    EXPECT_EQ(three[2]->getAtlasIndex(), 1u);
    EXPECT_EQ(atlas->getTotalQuads(), 2u);

    // Re-z: the sprite moved to the front draws last; equal z keeps the order of arrival.
    batch->reorderChild(three[1], 2);
    GESprite* late = GESprite::createWithTexture(texture);
    batch->addChild(late, 2);
    drawFrame();
    EXPECT_EQ(three[2]->getAtlasIndex(), 0u);
    EXPECT_EQ(three[1]->getAtlasIndex(), 1u);
    EXPECT_EQ(late->getAtlasIndex(), 2u);
    EXPECT_TRUE(batchInStep(batch));

    // A batched sprite keeps the batch's texture.
    three[1]->setTexture(spritetest::solidTexture(8, 8, 0, 0, 0));
    EXPECT_EQ(three[1]->getTexture(), texture);
    EXPECT_TRUE(noGLError());
}

TEST_F(SpriteBatchNodeTest, RandomAddRemoveAndReorderKeepAtlasAndDescendantsInStep) {
    GETexture2D* texture = spritetest::solidTexture(8, 8, 255, 255, 255);
    // The small starting capacity of 4 makes the atlas grow while sprites are being added and
    // reordered.
    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, 4);
    scene->addChild(batch);
    // The fixed seed makes a failing step repeatable with the same standard library; the
    // distribution used below may give other numbers with another one.
    std::mt19937 random(20240607);
    // Gives 0 to n - 1, and n must not be 0: the unsigned n - 1 would wrap to the largest value
    // and the result would be no valid index.
    auto pick = [&random](unsigned int n) { return std::uniform_int_distribution<unsigned int>(0, n - 1)(random); };

    for (int step = 0; step < 300; ++step) {
        GEArray* descendants = batch->getDescendants();
        const unsigned int count = descendants->count();
        // An empty batch can only be added to, which also keeps pick(count) below from being
        // called with 0. Otherwise half of the steps add, a fifth remove, a fifth reorder and a
        // tenth change a sprite, so the tree tends to grow.
        const unsigned int op = count == 0 ? 0 : pick(10);
        std::string what;
        if (op < 5) {
            // A new sprite under the batch or under a sprite already in it; sometimes with a child.
            GESprite* sprite = GESprite::createWithTexture(texture);
            sprite->setPosition(static_cast<float>(pick(800)), static_cast<float>(pick(480)));
            if (pick(4) == 0) {
                sprite->addChild(GESprite::createWithTexture(texture), static_cast<int>(pick(5)) - 2);
            }
            // The cast comes before the subtraction so that it is done on signed numbers: picks 0
            // to 4 become z -2 to 2.
            const int z = static_cast<int>(pick(5)) - 2;
            // About a third of the new sprites go directly under the batch and the rest under a
            // random member, which makes the tree deeper over time. The cast gives both branches a
            // common type, as neither a batch nor a sprite pointer converts to the other.
            GENode* parent =
                count == 0 || pick(3) == 0 ? static_cast<GENode*>(batch) : spriteOf(descendants, pick(count));
            parent->addChild(sprite, z);
            what = "add";
        } else if (op < 7) {
            GESprite* sprite = spriteOf(descendants, pick(count));
            // The sprite's own children leave with it, so one removal can take several quads out
            // of the atlas. The sprite pointer is not used after this.
            sprite->getParent()->removeChild(sprite, true);
            what = "remove";
        } else if (op < 9) {
            GESprite* sprite = spriteOf(descendants, pick(count));
            sprite->getParent()->reorderChild(sprite, static_cast<int>(pick(5)) - 2);
            what = "reorder";
        } else {
            GESprite* sprite = spriteOf(descendants, pick(count));
            sprite->setVisible(!sprite->isVisible());
            sprite->setRotation(static_cast<float>(pick(360)));
            what = "move";
        }
        drawFrame();
        // An assertion is used here because later steps would only build on a broken state; the
        // message names the step and the operation that first broke it.
        ASSERT_TRUE(batchInStep(batch)) << "after step " << step << " (" << what << ")";
    }
    // Makes sure that the run did not spend its steps on a nearly empty batch.
    EXPECT_GT(batch->getDescendants()->count(), 20u);
    EXPECT_TRUE(noGLError());
}

TEST_F(SpriteBatchNodeTest, RefusesWhatItCannotDraw) {
    GETexture2D* texture = spritetest::solidTexture(8, 8, 255, 255, 255);
    GETexture2D* other = spritetest::solidTexture(8, 8, 0, 0, 0);
    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, GETextureAtlas::kMaxCapacity - 1);
    ASSERT_NE(batch, nullptr);
    GESprite* member = GESprite::createWithTexture(texture);
    batch->addChild(member);

    testing::internal::CaptureStdout();
    // Four additions must be refused: a plain node, a sprite with another texture, a sprite whose
    // own child is not a sprite, and a sprite with another texture under a member. The third is
    // caught only if the whole subtree is looked at before it joins.
    batch->addChild(GENode::create());
    batch->addChild(GESprite::createWithTexture(other));
    GESprite* mixed = GESprite::createWithTexture(texture);
    mixed->addChild(GENode::create());
    batch->addChild(mixed);
    member->addChild(GESprite::createWithTexture(other));
    EXPECT_EQ(GESpriteBatchNode::createWithTexture(nullptr, 4), nullptr);
    EXPECT_EQ(GESpriteBatchNode::create("missing.png", 4), nullptr);
    EXPECT_EQ(GESpriteBatchNode::createWithTexture(texture, GETextureAtlas::kMaxCapacity + 1), nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(member->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 1u);
    EXPECT_NE(log.find("only sprites"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot join a batch"), std::string::npos) << log;

    // The atlas ends where 16-bit indices end: a sprite with a child no longer fits in the last place.
    for (unsigned int i = 1; i < GETextureAtlas::kMaxCapacity - 1; ++i) {
        batch->addChild(GESprite::createWithTexture(texture));
    }
    GESprite* pair = GESprite::createWithTexture(texture);
    pair->addChild(GESprite::createWithTexture(texture));
    testing::internal::CaptureStdout();
    batch->addChild(pair);
    log = testing::internal::GetCapturedStdout();
    // The pair must be refused as a whole: no parent is set, and the last place stays free for the
    // single sprite added next, which fills the atlas to exactly its limit.
    EXPECT_EQ(pair->getParent(), nullptr);
    EXPECT_NE(log.find("no room for 2 more sprites"), std::string::npos) << log;
    batch->addChild(GESprite::createWithTexture(texture));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), GETextureAtlas::kMaxCapacity);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), GETextureAtlas::kMaxCapacity);
    EXPECT_TRUE(noGLError());
}

// Half-transparent orange, the texel (200, 100, 0, 200) in each place of an 8 x 8 texture handed over
// as `premultiplied` declares, drawn by a batch of two sprites scaled 4 times: one over black at
// (100, 100), one at (300, 100) over a blue square the scene draws before the batch.
struct OrangeOverBlue {
    GESpriteBatchNode* batch = nullptr;
    GESprite* onBlue = nullptr;
};
// The result goes through a parameter because the fatal assertions inside return without a value,
// which only a void function allows. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when
// one of them fails.
void addOrangeOverBlue(GEScene* scene, bool premultiplied, OrangeOverBlue& out) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 8 * 8; ++i) {
        texels.insert(texels.end(), {200, 100, 0, 200});
    }
    GETexture2D* texture = new GETexture2D();
    ASSERT_TRUE(
        texture->initWithData(texels.data(), kGETexture2DPixelFormat_RGBA8888, 8, 8, GESize(8, 8), premultiplied));
    out.batch = GESpriteBatchNode::createWithTexture(texture, 2);
    // The creator's reference is given up before the check below, so it is dropped even if no
    // batch was made. From here on the texture is reached through the batch, which keeps it alive.
    texture->release();
    ASSERT_NE(out.batch, nullptr);
    GESprite* onBlack = GESprite::createWithTexture(out.batch->getTexture());
    onBlack->setPosition(100, 100);
    onBlack->setScale(4);
    out.onBlue = GESprite::createWithTexture(out.batch->getTexture());
    out.onBlue->setPosition(300, 100);
    out.onBlue->setScale(4);
    out.batch->addChild(onBlack);
    out.batch->addChild(out.onBlue);
    GESprite* blue = GESprite::createWithTexture(spritetest::solidTexture(8, 8, 0, 0, 255));
    blue->setPosition(300, 100);
    // At scale 8 the blue square is 64 units wide and reaches beyond the orange sprite of 32
    // units, so the pixel read at (300, 100) has blue beneath it.
    blue->setScale(8);
    scene->addChild(blue, 0);
    scene->addChild(out.batch, 1);
}

// Texels handed over as premultiplied (as every decoded picture with alpha is) are blended with
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), straight ones with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA): the same
// bytes, half-transparent orange, drawn by a batch over black and over blue show each reading.
TEST_F(SpriteBatchNodeTest, BlendsItsTextureAsItsTexelsAreDeclared) {
    struct Case {
        const char* name;
        bool premultiplied;
        geBlendFunc blend;
        RGBA overBlack, overBlue;
    };
    // The texel (200, 100, 0, 200) leaves 55/255 of what lies under it; the straight blend multiplies
    // the alpha written too (200 x 200/255 + 55).
    const Case cases[] = {
        {"premultiplied", true, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, {200, 100, 0, 255}, {200, 100, 55, 255}},
        {"straight", false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {157, 78, 0, 212}, {157, 78, 55, 212}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrangeOverBlue orange;
        ASSERT_NO_FATAL_FAILURE(addOrangeOverBlue(scene, c.premultiplied, orange));
        EXPECT_EQ(orange.batch->getTexture()->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(orange.batch->getBlendFunc(), c.blend);
        g_numberOfDraws = 0;
        drawFrame();
        EXPECT_EQ(g_numberOfDraws, 2u) << "the blue square, then the batch in one call";
        EXPECT_TRUE(pixelNear(readPixel(100, 100), c.overBlack, 1));
        EXPECT_TRUE(pixelNear(readPixel(300, 100), c.overBlue, 1));
        // Empties the scene so that the next case is again blended over black and over one blue
        // square. The pointers in orange belong to this pass only.
        scene->removeAllChildrenWithCleanup(true);
    }
    EXPECT_TRUE(noGLError());
}

// Sprites of their own colours (white, fully opaque) are drawn by the texture-only program, and the batch
// goes back to the coloured program as soon as one sprite is tinted or faded: the pixels are texel x colour
// either way, frame after frame, and a program of the caller's is kept whatever the colours.
TEST_F(SpriteBatchNodeTest, UntintedSpritesDrawTheirTexelsThroughTheTextureOnlyProgram) {
    OrangeOverBlue orange;
    ASSERT_NO_FATAL_FAILURE(addOrangeOverBlue(scene, true, orange));
    GESpriteBatchNode* batch = orange.batch;
    GESprite* onBlue = orange.onBlue;
    // The turn is about the sprite's centre, so the pixel read at (300, 100) stays inside it.
    onBlue->setRotation(30);

    GEShaderCache* shaders = GEShaderCache::sharedShaderCache();
    GEGLProgram* textureOnly = shaders->programForKey(kGEShader_PositionTexture);
    GEGLProgram* coloured = shaders->programForKey(kGEShader_PositionTextureColor);
    GEGLProgram* alphaTest = shaders->programForKey(kGEShader_PositionTextureColorAlphaTest);
    ASSERT_TRUE(textureOnly && coloured && alphaTest);
    // Frames in order; each sets the second sprite's colour and opacity (and the batch's program).
    const struct Step {
        const char* name;
        geColor3B colour;
        GLubyte opacity;
        GEGLProgram* batchProgram;
        GEGLProgram* drawnBy;
        RGBA overBlue;
    } steps[] = {
        {"white", {255, 255, 255}, 255, coloured, textureOnly, {200, 100, 55, 255}},
        {"tinted red", {255, 0, 0}, 255, coloured, coloured, {200, 0, 55, 255}},
        {"white again", {255, 255, 255}, 255, coloured, textureOnly, {200, 100, 55, 255}},
        // Opacity 128 of a premultiplied texel: (200, 100, 0, 200) x 128/255 over blue's 255 x (1 - 100/255).
        {"half opacity", {255, 255, 255}, 128, coloured, coloured, {100, 50, 155, 255}},
        {"opaque again", {255, 255, 255}, 255, coloured, textureOnly, {200, 100, 55, 255}},
        {"a program of the caller's", {255, 255, 255}, 255, alphaTest, alphaTest, {200, 100, 55, 255}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        onBlue->setColor(step.colour);
        onBlue->setOpacity(step.opacity);
        batch->setShaderProgram(step.batchProgram);
        g_numberOfDraws = 0;
        drawFrame();
        EXPECT_EQ(g_numberOfDraws, 2u) << "the blue square, then the batch in one call";
        GLint current = 0;
        // The batch is drawn after the blue square because of its higher z, so the program still
        // current when the frame ends is the one the batch used.
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(static_cast<GLuint>(current), step.drawnBy->getProgram());
        EXPECT_TRUE(pixelNear(readPixel(100, 100), {200, 100, 0, 255}, 1));
        EXPECT_TRUE(pixelNear(readPixel(300, 100), step.overBlue, 2));
        // The sprite over black reaches from 84 to 116 in both directions, so (20, 20) lies well
        // outside it and must keep the background colour.
        EXPECT_EQ(readPixel(20, 20), (RGBA{0, 0, 0, 255})) << "nothing drawn outside the sprites";
    }
    EXPECT_TRUE(noGLError());
}
