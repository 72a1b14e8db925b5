/*
 * Builds sprite objects from description text and checks what the engine sprite inside them shows.
 * The fixture writes a frame list and white textures, a test creates a root from text, and the
 * checks read the core sprite's texture rectangle, its actions or the rendered pixels. The frames
 * all look alike, so a frame is told by its x position in the texture. The order of the steps
 * matters in the animation checks, as each sample continues from the state the previous one left.
 */
#include "Sprite.h"

#include "ActionGroup.h"
#include "ActionKinds.h"
#include "DescriptionFixture.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "nodes/GESpriteFrameCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using GK::Object;
using gktest::childOfType;
using testsupport::pixelNear;
using testsupport::RGBA;

// A sprite-frame list "fx/fire.plist" of 8 x 8 frames in a row: fire_0.png to fire_4.png at x = 0, 8,
// ... 32 and ok.png at x = 40, over the white texture "fx/fire.png"; and a white 16 x 16 "pic.png".
class SpriteObjectTest : public gktest::DescriptionSceneTest {
protected:
    void SetUp() override {
        DescriptionSceneTest::SetUp();
        std::string frames;
        // Appends one entry to the frame list. Zero offsets and an original size equal to the
        // frame size mean no trimmed border, so a sprite showing the frame is 8 wide.
        auto frame = [&frames](const std::string& name, int x) {
            frames += "<key>" + name + "</key><dict><key>x</key><integer>" + std::to_string(x) +
                      "</integer><key>y</key><integer>0</integer><key>width</key><integer>8</integer>"
                      "<key>height</key><integer>8</integer><key>offsetX</key><real>0</real>"
                      "<key>offsetY</key><real>0</real><key>originalWidth</key><integer>8</integer>"
                      "<key>originalHeight</key><integer>8</integer></dict>\n";
        };
        // Frame i starts at x = 8 * i, so fire_3.png sits at 24; the expected positions in the
        // tests are these offsets.
        for (int i = 0; i < 5; ++i) {
            frame("fire_" + std::to_string(i) + ".png", 8 * i);
        }
        frame("ok.png", 40);
        files.write("fx/fire.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                     "<key>frames</key><dict>\n" +
                                         frames + "</dict></dict></plist>\n");
        files.write("fx/fire.png", white(48, 8));
        files.write("pic.png", white(16, 16));
    }

    static std::string white(int width, int height) {
        return imagefixtures::encodeRgbaPng(width, height, std::vector<uint8_t>(width * height * 4, 255));
    }
    // The sprite of a root holding one "Sprite" node of `lines`, or null when it was not made.
    GK::Sprite* sprite(const std::string& lines, const char* type = "Sprite") {
        // The counter lives on between calls and gives each description its own file name,
        // ui/sprite1.gk, then ui/sprite2.gk, even within one test.
        static int made = 0;
        Object* root = create(std::string("<begin=Root>\n<begin=") + type + ">\n" + lines + "<end>\n<end>\n",
                              "ui/sprite" + std::to_string(++made) + ".gk");
        return root ? childOfType<GK::Sprite>(root) : nullptr;
    }
    // The left edge of the texture rectangle identifies the shown frame: 24 means fire_3.png. It
    // is static so that the table's checks, which capture nothing, can call it.
    static float shownX(GK::Sprite* sprite) { return sprite->getCoreSprite()->getTextureRect().origin.x; }
};

// Takes every row through the same steps: build the sprite, then either look for the errors or
// check the core sprite. The blocks after the table cover the second type name, values handed on
// to the core sprite, and the order of children.
TEST_F(SpriteObjectTest, PathKindsTable) {
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> errors; // empty: the sprite is made
        std::function<void(GK::Sprite*)> check;
    };
    const std::vector<Case> cases = {
        {"no path: an empty engine sprite",
         "name=blank\n",
         {},
         [](GK::Sprite* s) {
             EXPECT_EQ(s->getCoreSprite()->getTexture(), nullptr);
             EXPECT_FLOAT_EQ(s->getObjectSize().width, 0.0f);
         }},
        {"a frame of a list",
         "path=fx/fire.plist|ok.png\n",
         {},
         [](GK::Sprite* s) {
             EXPECT_FLOAT_EQ(shownX(s), 40.0f);
             EXPECT_FLOAT_EQ(s->getObjectSize().width, 8.0f);
         }},
        {"an image",
         "path=pic.png\n",
         {},
         [](GK::Sprite* s) {
             EXPECT_NE(s->getCoreSprite()->getTexture(), nullptr);
             EXPECT_FLOAT_EQ(s->getObjectSize().width, 16.0f);
         }},
        {"a frame animation from frame 2 of 4, without end",
         "path=fx/fire.plist\nframe_name=fire_\nframe_count=4\nframe_begin_num=2\nduration=0.1\n",
         {},
         [](GK::Sprite* s) {
             std::vector<float> shown;
             // Six steps cover one round of four frames and the start of the next: frames 2, 3, 0,
             // 1, 2, 3 at 8 pixels each give 16, 24, 0, 8, 16, 24. The action is still running on
             // the core sprite afterwards, because this animation repeats without end.
             for (int i = 0; i < 6; ++i) {
                 frame(0.12f);
                 shown.push_back(shownX(s));
             }
             EXPECT_EQ(shown, std::vector<float>({16, 24, 0, 8, 16, 24}));
             EXPECT_EQ(s->getCoreSprite()->numberOfRunningActions(), 1u);
         }},
        {"a missing frame",
         "path=fx/fire.plist|nope.png\n",
         {
             "Error To Create Sprite : [fx/fire.plist|nope.png]",
             " - Error load image failed!\n",
         },
         nullptr},
        {"a negative first frame",
         "path=fx/fire.plist\nframe_name=fire_\nframe_count=4\nframe_begin_num=-1\nduration=0.1\n",
         {" - Error action_begin_num\n"},
         nullptr},
        {"a list without a frame count",
         "path=fx/fire.plist\nframe_name=fire_\nframe_begin_num=0\nduration=0.1\n",
         {"Can't found the value:[frame_count]"},
         nullptr},
        {"an animation past the list's frames",
         "path=fx/fire.plist\nframe_name=fire_\nframe_count=6\nframe_begin_num=0\n"
         "duration=0.1\n",
         {"Can't find the name[fire_5.png] which was previously added!", "Error load plist failed!"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gktest::LogCapture capture;
        GK::Sprite* made = sprite(c.lines);
        // A row with errors expects no sprite and each listed text in exactly one error entry. It
        // has no check to call, hence the continue. With a count of 6 the failing name is
        // fire_5.png, as the list ends at fire_4.png.
        if (!c.errors.empty()) {
            EXPECT_EQ(made, nullptr);
            for (const std::string& error : c.errors) {
                EXPECT_EQ(capture.countContaining("ERR", error), 1u) << error << "\n" << capture.all();
            }
            continue;
        }
        ASSERT_NE(made, nullptr) << capture.all();
        ASSERT_NE(made->getCoreSprite(), nullptr);
        EXPECT_EQ(made->getCoreSprite()->getParent(), made);
        // The picture sits at z 0 and object children at z 1, which keeps the core sprite ahead of
        // them in the child order.
        EXPECT_EQ(made->getCoreSprite()->getZOrder(), 0);
        c.check(made);
    }

    // The same keys under "SpritePlist" give the same picture.
    GK::Sprite* plist = sprite("path=fx/fire.plist|ok.png\n", "SpritePlist");
    ASSERT_NE(plist, nullptr);
    EXPECT_STREQ(plist->getTypeName(), "SpritePlist");
    EXPECT_FLOAT_EQ(shownX(plist), 40.0f);

    // flip_x flips the core sprite and every object child; the anchor follows the object's.
    GK::Sprite* flipped = sprite("path=pic.png\nflip_x=true\nanchor_x=0\n<begin=Sprite>\npath=pic.png\n<end>\n");
    ASSERT_NE(flipped, nullptr);
    EXPECT_TRUE(flipped->getCoreSprite()->isFlipX());
    EXPECT_FALSE(flipped->getCoreSprite()->isFlipY());
    // The inner sprite has no flip_x of its own, so its flip comes from the parent.
    EXPECT_TRUE(childOfType<GK::Sprite>(flipped)->getCoreSprite()->isFlipX());
    EXPECT_FLOAT_EQ(flipped->getCoreSprite()->getAnchorPoint().x, 0.0f);
    // The anchor reaches the core sprite both from the description and from a later
    // setAnchorPoint; the opacity below is handed on in the same way.
    flipped->setAnchorPoint(ge::GEPoint(1.0f, 0.25f));
    EXPECT_FLOAT_EQ(flipped->getCoreSprite()->getAnchorPoint().y, 0.25f);
    flipped->setOpacity(100);
    EXPECT_EQ(flipped->getCoreSprite()->getOpacity(), 100);

    // A sprite is a child like any other: Sprite, data node and Group give two children at z 1, in order.
    Object* tree = create("<begin=Root>\n<begin=Sprite>\nname=first\n<end>\n<begin=_EventDataProperty>\nkey=k\n"
                          "value=v\n<end>\n<begin=Group>\nname=second\n<end>\n<end>\n",
                          "ui/tree.gk");
    ASSERT_NE(tree, nullptr);
    // The _EventDataProperty node adds no child, so Group takes index 1; with equal z values the
    // order of the text decides.
    ASSERT_EQ(tree->getChildrenCount(), 2u);
    EXPECT_NE(dynamic_cast<GK::Sprite*>(gktest::objectChild(tree, 0)), nullptr);
    EXPECT_EQ(gktest::objectChild(tree, 1)->getName(), "second");
    EXPECT_EQ(gktest::objectChild(tree, 0)->getZOrder(), 1);
    EXPECT_EQ(gktest::objectChild(tree, 1)->getZOrder(), 1);
}

// Inspects the built animation frame by frame, then plays one on a sprite, followed by an action
// that clears it. The expected numbers equal (begin + i) modulo count: begin 3 of 5 gives 3, 4, 0,
// 1, 2, and begin 5 wraps to 0.
TEST_F(SpriteObjectTest, AnimActionsPlayTheirFramesFromTheFirstNumberAndClearAnimations) {
    struct Case {
        int begin;
        int count;
        std::vector<int> frames;
    };
    ge::GESpriteFrameCache* cache = ge::GESpriteFrameCache::sharedSpriteFrameCache();
    for (const Case& c : {Case{3, 5, {3, 4, 0, 1, 2}}, Case{0, 5, {0, 1, 2, 3, 4}}, Case{5, 5, {0, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(testing::Message() << c.begin << " of " << c.count);
        Object* root =
            create("<begin=Root>\n<begin=ActionGroup>\n<begin=Action>\naction_type=anim\npath=fx/fire.plist\n"
                   "frame_name=fire_\nframe_count=" +
                       std::to_string(c.count) + "\nframe_begin_num=" + std::to_string(c.begin) +
                       "\nduration=0.1\nloop_count=2\n<end>\n<end>\n<end>\n",
                   "ui/anim" + std::to_string(c.begin) + ".gk");
        ASSERT_NE(root, nullptr);
        auto* animate =
            dynamic_cast<GK::Action::SpriteAnimate*>(Object::_applyAction(childOfType<GK::ActionGroup>(root)));
        ASSERT_NE(animate, nullptr);
        EXPECT_EQ(animate->getAnimation()->getLoops(), 2u);
        // Two loops of 5 frames at 0.1 seconds make 1 second in total.
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.1f * static_cast<float>(c.count) * 2.0f);
        ge::GEArray* frames = animate->getAnimation()->getFrames();
        ASSERT_EQ(frames->count(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            auto* step = static_cast<ge::GEAnimationFrame*>(frames->objectAtIndex(static_cast<unsigned int>(i)));
            // Compares pointers: the action must use the very frame object that the shared cache
            // holds under that name.
            EXPECT_EQ(step->getSpriteFrame(),
                      cache->spriteFrameByName(("fire_" + std::to_string(c.frames[i]) + ".png").c_str()))
                << "frame " << i;
        }
    }

    // On a sprite object the frames go to its core sprite; clearing ends that and empties the picture.
    Object* root = create("<begin=Root>\n<begin=Sprite>\nname=hero\npath=fx/fire.plist|ok.png\n<begin=ActionGroup>\n"
                          "<begin=Action>\naction_type=anim\npath=fx/fire.plist\nframe_name=fire_\nframe_count=5\n"
                          "frame_begin_num=3\nduration=0.1\n<end>\n<begin=Action>\naction_type=anim\n<end>\n<end>\n"
                          "<end>\n<end>\n",
                          "ui/hero.gk");
    ASSERT_NE(root, nullptr);
    auto* hero = dynamic_cast<GK::Sprite*>(root->findObjectByName("hero", 1));
    ASSERT_NE(hero, nullptr);
    // Kept for comparing addresses: the animation leaves this core sprite in place, while the
    // clearing action replaces it. A pointer from getCoreSprite therefore has to be fetched again
    // after a clear.
    ge::GESprite* before = hero->getCoreSprite();
    root->applyAction();
    std::vector<float> shown;
    for (int i = 0; i < 5; ++i) {
        frame(0.12f);
        shown.push_back(shownX(hero));
    }
    EXPECT_EQ(shown, std::vector<float>({24, 32, 0, 8, 16}));
    EXPECT_EQ(hero->getCoreSprite(), before);
    // The five frames last 0.5 seconds, and only then does the second action run; these two
    // further steps take the sequence past both.
    frame(0.12f);
    frame(0.12f);
    EXPECT_NE(hero->getCoreSprite(), before) << "the clear put a new core sprite in place";
    EXPECT_EQ(hero->getCoreSprite()->getTexture(), nullptr);
    EXPECT_EQ(hero->numberOfRunningActions(), 0u);
}

// Checks a fade by its pixels. White over black makes the colour value follow the opacity, so a
// quarter of the way gives about 63 and halfway about 127.
TEST_F(SpriteObjectTest, ADescriptionBuiltSpriteFadesInOnScreen) {
    Object* root = create("<begin=Root>\n<begin=Sprite>\nname=pic\npath=pic.png\nsrc_x=400\nsrc_y=240\n"
                          "<begin=ActionGroup>\n<begin=Action>\naction_type=fade_in\nduration=1\n<end>\n<end>\n<end>\n"
                          "<end>\n");
    ASSERT_NE(root, nullptr);
    ge::GEScene* scene = ge::GEScene::create();
    scene->addChild(root);
    director->runWithScene(scene);
    // Draws a frame at 1.0 before the action starts, so the clock already stands there and the
    // first sample adds no time to the fade.
    frameAt(1.0);
    root->applyAction();

    struct Sample {
        double time;
        RGBA centre;
    };
    // The fade's first frame is its start; half a second later the white picture is half opaque.
    for (const Sample& s : {Sample{1.0, {0, 0, 0, 255}}, Sample{1.25, {63, 63, 63, 255}},
                            Sample{1.5, {127, 127, 127, 255}}, Sample{2.5, {255, 255, 255, 255}}}) {
        // The last sample, at 2.5, lies past the fade's end at 2.0 and shows that the full opacity
        // stays.
        SCOPED_TRACE(s.time);
        frameAt(s.time);
        // The tolerance of 2 absorbs rounding, as half of 255 is 127.5. The 16 x 16 picture
        // reaches 8 pixels from the centre, so the point 20 to the right must be plain background.
        EXPECT_TRUE(pixelNear(readPixel(kWidth / 2, kHeight / 2), s.centre, 2));
        EXPECT_TRUE(pixelNear(readPixel(kWidth / 2 + 20, kHeight / 2), RGBA{0, 0, 0, 255}, 0)) << "outside the picture";
    }
}

} // namespace
