/*
 * Checks how a unit's view turns description text and sheet pictures into animations that face,
 * play and report their end. The tests write generated PNG sheets and descriptions under a
 * resource root, load them into a view or straight into an animation set, then look at the cached
 * frame rectangles, the running action or drawn pixels. As the sheets give each frame its own
 * colour, a wrong row or frame shows up as a wrong pixel. Animation caches and the call-back slot
 * table are shared beyond a single view, so the fixture purges the caches after each test, and the
 * slot test counts on finding every slot free.
 */
#include "units/AVata.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "Sprite.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "actions/GEAnimate.h"
#include "app/Game.h"
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The colour of frame `i` of row `row` in a generated sheet: each frame is one solid colour.
testsupport::RGBA frameColour(int row, int i) {
    // Red tells the row and green the frame: row 3, frame 1 is (190, 90, 200). Green fits its byte
    // up to frame 3 (210); frame 4 would give 270 and wrap to 14.
    return {static_cast<uint8_t>(40 + row * 50), static_cast<uint8_t>(30 + i * 60), 200, 255};
}

// A sheet of `frames` frames in four rows, each frame w x h of its own colour.
std::string sheetPng(int frames, int w, int h) {
    // The four rows are the four facings, top to bottom in the order of their numbers. Three
    // frames of 64 x 80 make a picture of 192 x 320.
    const int width = frames * w;
    const int height = 4 * h;
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division finds the cell a pixel lies in: with 64 x 80 frames, pixel (70,
            // 250) gives row 3, frame 1.
            const testsupport::RGBA c = frameColour(y / h, x / w);
            uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return imagefixtures::encodeRgbaPng(width, height, rgba);
}

// Text of one animation entry, to be nested in an Avata block. The delay (0.1 s a frame) and the
// anchor pixel (32, 0) are fixed, and the timing and pixel checks below depend on them. A
// non-empty `repeatText` is written in place of the 1 or 0 that `repeat` gives.
std::string entry(const std::string& type, const std::string& name, const std::string& image, int width, int height,
                  int count, bool repeat, const std::string& repeatText = "") {
    return "<begin=" + type + ">\nname=" + name + "\nani_name=" + name + "\nani_image=" + image +
           "\nani_frame_width=" + std::to_string(width) + "\nani_frame_height=" + std::to_string(height) +
           "\nani_frame_count=" + std::to_string(count) +
           "\nani_frame_delay=0.1\nani_frame_repeat=" + (repeatText.empty() ? (repeat ? "1" : "0") : repeatText) +
           "\nani_frame_anchor_x=32\nani_frame_anchor_y=0\n<end>\n";
}

// The keys that the node form is given besides its scale. Scale is left out on purpose: each
// description adds its own, and the first refusal is exactly this text without one.
const char* const kOffsets = "radius=18\nbe_attacked_off_x=2\nbe_attacked_off_y=40\nbe_attacked_radius=15\n"
                             "weapon_off_x=10\nweapon_off_y=30\nhead_shoot_off_x=1\nhead_shoot_off_y=70\n"
                             "foot_off_x=0\nfoot_off_y=-3\n";

// A description node (the root of a loaded description built from CD text `text` at `path`).
struct NodeDescription {
    // The CD tree is needed only while the description is filled from it and is freed at once. If
    // the file does not load, the description stays as constructed, so the loading test checks
    // root() before going on.
    explicit NodeDescription(const std::string& path) {
        GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0);
        if (tree != nullptr) {
            describe.loadFromCD(tree);
            GK::freeCD(tree);
        }
    }
    GK::TMD::Node* root() const { return describe.getRoot(); }
    GK::TMD::Describe describe;
};

// Keeps every report in order, so a test can check both how many came and which action each one
// carried. A view holds only a plain pointer to it.
class Listener : public AvataAnimationPlayOverListener {
public:
    void onAnimationOver(int action) override { ended.push_back(action); }
    std::vector<int> ended;
};

// Facings are 0 right-top, 1 right-bottom, 2 left-bottom, 3 left-top. A straight move keeps a
// facing that already lies on its side; otherwise right gives 0, left 3, down 2 and up 3. So a
// move left from 2 stays at 2, but from 1 it goes to 3, not to the nearer-looking 2.
TEST(AvataDirectionTest, FacingFollowsTheMove) {
    struct Case {
        int from;
        float dx, dy;
        int to;
    } cases[] = {
        {0, -1, 1, 3}, {0, -1, -1, 2}, {0, 1, 1, 0},  {3, 1, -1, 1}, // diagonals decide outright
        {3, 1, 0, 0},  {1, 1, 0, 1},   {2, 1, 0, 0},                 // straight right
        {0, -1, 0, 3}, {2, -1, 0, 2},  {1, -1, 0, 3},                // straight left
        {3, 0, -1, 2}, {0, 0, -1, 2},  {1, 0, -1, 1}, {2, 0, -1, 2}, // straight down
        {1, 0, 1, 3},  {2, 0, 1, 3},   {0, 0, 1, 0},  {3, 0, 1, 3},  // straight up
        {1, 0, 0, 1},  {2, 0, 0, 2},                                 // no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " by (" << c.dx << ", " << c.dy << ")");
        AvataDirection direction(c.from);
        // update() returns whether the facing changed, not whether the unit moved: a move to the
        // right from facing 1 must return false.
        EXPECT_EQ(direction.update(ge::GEPoint(5, 5), ge::GEPoint(5 + c.dx, 5 + c.dy)), c.to != c.from);
        EXPECT_EQ(direction.get(), c.to);
    }
}

TEST(AvataNamesTest, ActionsAndRows) {
    EXPECT_STREQ(avataActionName(0), "idle");
    EXPECT_STREQ(avataActionName(3), "attack_over");
    EXPECT_STREQ(avataActionName(22), "attack_start_10");
    EXPECT_STREQ(avataActionName(26), "dead");
    EXPECT_STREQ(avataActionName(27), "fly");
    // 27 is the last action with a name. Numbers outside 0 to 27 give null, so a caller has to
    // check before making a string of the result.
    EXPECT_EQ(avataActionName(28), nullptr);
    EXPECT_EQ(avataActionName(-1), nullptr);
    const char* rows[] = {"walk_righttop", "walk_rightbottom", "walk_leftbottom", "walk_lefttop"};
    for (int row = 0; row < 4; ++row) {
        // The row's suffix is joined to the action's name, and the result is the key under which
        // the row is cached; the tests below look animations up by these same names.
        EXPECT_EQ(AnimationSet::getDirectionName("walk", row), rows[row]);
    }
}

TEST(AvataRegistryTest, SlotsRunOutWrapAndAreReused) {
    gktest::LogCapture log;
    std::vector<std::unique_ptr<Avata>> views;
    for (int i = 0; i < Avata::AnimPlayerOverCallBack::kSlots; ++i) {
        views.push_back(std::make_unique<Avata>());
        // View i gets slot i only if the table starts out empty. A view made earlier in the
        // process and still alive would hold a slot and shift the numbers.
        ASSERT_EQ(views.back()->getCallbackSlot(), i);
    }
    EXPECT_EQ(views[0]->getDirection(), 3) << "a view never loaded faces 3";
    EXPECT_EQ(log.count("ERR"), 0u);
    {
        // Running out of slots is an error in the log, not a failed construction: the view exists
        // with slot -1. It dies at the end of this block, so the check after it also covers its
        // destructor, which must not empty a slot held by another view.
        Avata extra;
        EXPECT_EQ(extra.getCallbackSlot(), -1);
        EXPECT_EQ(log.countContaining("ERR", "NO APOC_ID"), 1u);
    }
    EXPECT_EQ(Avata::AnimPlayerOverCallBack::shared()->findAvata(1023), views[1023].get())
        << "the view without a slot leaves the table alone";

    // 500 is freed before 7 but 7 is handed out first: the search walks the table by number from
    // where it last stopped, and does not follow the order of freeing.
    views[500].reset();
    views[7].reset();
    auto next = std::make_unique<Avata>();
    EXPECT_EQ(next->getCallbackSlot(), 7) << "after slot 1023 the search goes on from slot 0";
    auto after = std::make_unique<Avata>();
    EXPECT_EQ(after->getCallbackSlot(), 500);

    // The call-back tells the listener the view's action of the moment; a freed slot is ignored.
    Listener listener;
    after->listener = &listener;
    after->currentAction = 5;
    // The data pointer carries the slot number itself, not the view's address. That way a
    // call-back arriving after its view has gone finds an empty slot instead of a dangling
    // pointer.
    Avata::AnimPlayerOverCallBack::shared()->onAnimationOver(nullptr, reinterpret_cast<void*>(intptr_t{500}));
    EXPECT_EQ(listener.ended, std::vector<int>{5});
    after.reset();
    Avata::AnimPlayerOverCallBack::shared()->onAnimationOver(nullptr, reinterpret_cast<void*>(intptr_t{500}));
    // -1 is the slot of a view made while the table was full, so it must be refused before it is
    // used as an index.
    Avata::AnimPlayerOverCallBack::shared()->onAnimationOver(nullptr, reinterpret_cast<void*>(intptr_t{-1}));
    EXPECT_EQ(listener.ended.size(), 1u);
}

class AvataTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // sheet.png has three frames a row and other.png two, so the number of frames in a cached
        // row tells which picture it was cut from.
        root.write("unit/sheet.png", sheetPng(3, 64, 80));
        root.write("unit/other.png", sheetPng(2, 64, 80));
    }
    void TearDown() override {
        // The caches are emptied and the pool drained before the base class takes the director
        // down, so frames and their textures go first. Left in the cache, a row could also be
        // found by a later test that uses the same set name.
        purgeAnimationCaches();
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }

    // The sprite rectangles of a cached animation.
    static std::vector<ge::GERect> frameRects(const std::string& set, const std::string& name) {
        // `name` is the full row name, such as idle_lefttop. A missing animation gives an empty
        // list, so a size check fails cleanly where a null pointer would crash.
        std::vector<ge::GERect> rects;
        ge::GEAnimation* animation = getAnimationCache(set)->animationByName(name);
        if (animation == nullptr) {
            return rects;
        }
        ge::GEArray* frames = animation->getFrames();
        for (unsigned int i = 0; i < frames->count(); ++i) {
            auto* frame = static_cast<ge::GEAnimationFrame*>(frames->objectAtIndex(i));
            rects.push_back(frame->getSpriteFrame()->getRect());
        }
        return rects;
    }

    void showAt(ge::GENode* node, float x, float y) {
        ge::GEScene* scene = ge::GEScene::create();
        node->setPosition(x, y);
        scene->addChild(node);
        director->runWithScene(scene);
    }

    battletest::ResourceRoot root;
};

TEST_F(AvataTest, BothFormsCutTheSheetAndFailWhereTheyMust) {
    // The node form takes image paths from the resource root, while the file form below names just
    // sheet.png. The duplicate refusal relies on idle already being in this string.
    const std::string entries = entry("AnimControl", "idle", "unit/sheet.png", 64, 80, 3, true) +
                                entry("AnimControl", "attack_start", "unit/other.png", 64, 80, 2, false);
    root.write("unit/knight.gk",
               std::string("<begin=Avata>\nname=knight\n") + kOffsets + "scale=1.5\n" + entries + "<end>\n");
    {
        NodeDescription description("unit/knight.gk");
        ASSERT_NE(description.root(), nullptr);
        Avata view;
        ASSERT_TRUE(view.loadTMD(description.root()));
        EXPECT_EQ(view.name, "knight.gk") << "the set is named by the description's file name";
        EXPECT_FLOAT_EQ(view.radius, 18.0f);
        EXPECT_EQ(view.beAttackedOffY, 40);
        EXPECT_FLOAT_EQ(view.beAttackedRadius, 15.0f);
        EXPECT_EQ(view.weaponOffX, 10);
        EXPECT_EQ(view.headShootOffY, 70);
        EXPECT_EQ(view.footOffY, -3);
        EXPECT_FLOAT_EQ(view.scale, 1.5f);
        ASSERT_NE(view.sprite, nullptr);
        EXPECT_FLOAT_EQ(view.sprite->getScale(), 1.5f);
        EXPECT_EQ(view.sprite->getAnchorPoint().x, 0.5f) << "anchor pixel 32 of 64";
        EXPECT_EQ(view.sprite->getAnchorPoint().y, 0.0f);
        EXPECT_EQ(view.currentAction, AVATA_IDLE);
        EXPECT_EQ(view.playingAction, AVATA_IDLE);
        EXPECT_TRUE(view.getAnimationSet()->isRepeat(AVATA_IDLE));
        EXPECT_FALSE(view.getAnimationSet()->isRepeat(AVATA_ATTACK_START));
        // The description has no walk entry; an action without one counts as not repeating.
        EXPECT_FALSE(view.getAnimationSet()->isRepeat(AVATA_WALK));
        const char* rows[] = {"_righttop", "_rightbottom", "_leftbottom", "_lefttop"};
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(rows[row]);
            std::vector<ge::GERect> rects = frameRects("knight.gk", std::string("idle") + rows[row]);
            ASSERT_EQ(rects.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                // Frames run to the right and rows downwards from the picture's top left: frame 2
                // of row 3 is the 64 x 80 rectangle at (128, 240).
                EXPECT_TRUE(rects[i].equals(ge::GERect(i * 64.0f, row * 80.0f, 64, 80))) << "frame " << i;
            }
            EXPECT_EQ(frameRects("knight.gk", std::string("attack_start") + rows[row]).size(), 2u);
        }
    }
    {
        // The file form: offsets past the hit radius and "scale" are optional; images resolve against
        // the file's folder; the repeat flag is an integer.
        root.write("unit/plain.cd", "<begin=Avata>\nradius=9\nbe_attacked_off_x=1\nbe_attacked_off_y=2\n"
                                    "be_attacked_radius=11\n" +
                                        entry("Anything", "idle", "sheet.png", 64, 80, 3, true) + "<end>\n");
        Avata view;
        ASSERT_TRUE(view.load("unit/plain.cd"));
        // Here the set is named by the whole path given to load(), not by the bare file name as in
        // the node form, and the cache has to be asked under that name.
        EXPECT_EQ(view.name, "unit/plain.cd");
        EXPECT_EQ(view.weaponOffX, 0);
        EXPECT_FLOAT_EQ(view.scale, 1.0f);
        EXPECT_EQ(frameRects("unit/plain.cd", "idle_lefttop").size(), 3u);
        EXPECT_NE(view.sprite, nullptr);
    }

    // Each text is wrong in one point only, so its message can be tied to that point. For frames
    // beyond the picture, 4 frames of 64 need 256 pixels and the sheet is 192 wide.
    struct Refusal {
        const char* what;
        std::string text;
        const char* message;
    } refusals[] = {
        {"node form without scale", std::string("<begin=Avata>\n") + kOffsets + entries + "<end>\n",
         "Can't found the value:[scale]"},
        {"another child type",
         std::string("<begin=Avata>\n") + kOffsets + "scale=1\n" + entries + "<begin=Sprite>\nname=x\n<end>\n<end>\n",
         "has error AnimControl"},
        {"duplicate animation",
         std::string("<begin=Avata>\n") + kOffsets + "scale=1\n" + entries +
             entry("AnimControl", "idle", "unit/other.png", 64, 80, 2, true) + "<end>\n",
         "AnimationSet animation idle already exist!"},
        {"frame width 0",
         std::string("<begin=Avata>\n") + kOffsets + "scale=1\n" +
             entry("AnimControl", "idle", "unit/sheet.png", 0, 80, 3, true) + "<end>\n",
         "Load avata animation failed! idle"},
        {"frames beyond the picture",
         std::string("<begin=Avata>\n") + kOffsets + "scale=1\n" +
             entry("AnimControl", "idle", "unit/sheet.png", 64, 80, 4, true) + "<end>\n",
         "do not fit"},
        {"no frames",
         std::string("<begin=Avata>\n") + kOffsets + "scale=1\n" +
             entry("AnimControl", "idle", "unit/sheet.png", 64, 80, 0, true) + "<end>\n",
         "do not fit"},
        {"missing image",
         std::string("<begin=Avata>\n") + kOffsets + "scale=1\n" +
             entry("AnimControl", "idle", "unit/none.png", 64, 80, 3, true) + "<end>\n",
         "Load avata animation failed! idle"},
        {"no entries", std::string("<begin=Avata>\n") + kOffsets + "scale=1\n<end>\n", "has no animation"},
    };
    int n = 0;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // The number in the file name is the row's place in the table. The check after the loop
        // asks for refused2.gk, the duplicate, so a row added before that one would break it.
        // Separate names also keep the refused sets apart in the cache.
        const std::string path = "unit/refused" + std::to_string(n++) + ".gk";
        root.write(path, r.text);
        NodeDescription description(path);
        // The text itself must load, so that the refusal below comes from loadTMD and not from an
        // unreadable file.
        ASSERT_NE(description.root(), nullptr);
        gktest::LogCapture log;
        Avata view;
        EXPECT_FALSE(view.loadTMD(description.root()));
        EXPECT_GE(log.countContaining("ERR", r.message), 1u) << log.all();
    }
    // The duplicate's animations replaced the cached ones before it failed.
    EXPECT_EQ(frameRects("refused2.gk", "idle_righttop").size(), 2u);
    {
        gktest::LogCapture log;
        Avata view;
        EXPECT_FALSE(view.load("unit/absent.cd"));
    }
}

// A set answers every action's repeat flag and animate from what it kept: the flag of the kept entry of
// the action's name (not of a refused duplicate, a failed entry or an entry of another name), the
// animate of the row cached under the action's name and the row's suffix.
TEST_F(AvataTest, ASetAnswersEveryActionFromTheEntriesItKept) {
    AnimationSet set("flags.gk");
    const auto desc = [](const char* name, const char* image, int frames, bool repeat) {
        AnimationDesc d;
        d.name = name;
        d.image = image;
        d.frameWidth = 64;
        d.frameHeight = 80;
        d.frameCount = frames;
        d.frameDelay = 0.1f;
        d.repeat = repeat;
        return d;
    };
    EXPECT_TRUE(set.addAnimation(desc("idle", "unit/sheet.png", 3, true)));
    EXPECT_TRUE(set.addAnimation(desc("walk", "unit/sheet.png", 3, false)));
    EXPECT_TRUE(set.addAnimation(desc("attack_over_10", "unit/other.png", 2, true)));
    // No action is called victory. The set accepts the entry, but its repeat flag must not show up
    // under any action number in the loop below.
    EXPECT_TRUE(set.addAnimation(desc("victory", "unit/sheet.png", 3, true)));
    {
        gktest::LogCapture log;
        // The duplicate asks for repeating and the kept walk does not, so the flag the set answers
        // with tells which of the two it holds.
        EXPECT_FALSE(set.addAnimation(desc("walk", "unit/other.png", 2, true))) << "a duplicate is refused";
        EXPECT_FALSE(set.addAnimation(desc("dead", "unit/none.png", 3, true))) << "a missing image";
        EXPECT_FALSE(set.addAnimation(desc("fly", "unit/sheet.png", 9, true))) << "frames beyond the picture";
    }
    // 23 is attack_over_10, the number after attack_start_10. The loop runs one step past both
    // ends of the actions and of the directions, where the set must answer false and null instead
    // of reading outside its tables.
    const std::set<int> repeating = {AVATA_IDLE, 23};
    for (int action = -1; action <= AVATA_NONE + 1; ++action) {
        SCOPED_TRACE(action);
        EXPECT_EQ(set.isRepeat(action), repeating.count(action) == 1);
        const char* name = avataActionName(action);
        for (int direction = -1; direction <= 4; ++direction) {
            SCOPED_TRACE(direction);
            ge::GEAnimate* animate = set.createAnimate(action, direction);
            ge::GEAnimate* byName = name != nullptr ? set.createAnimate(std::string(name), direction) : nullptr;
            // An assertion that stops the test, because the comparison below goes through `byName`
            // once `animate` is known not to be null.
            ASSERT_EQ(animate != nullptr, byName != nullptr);
            // The rows are cached under the suffixed names only; the refused duplicate replaced the
            // walk's rows (as the cache's own test shows), so walk plays the duplicate's two frames.
            const bool cached =
                direction >= 0 && direction <= 3 && (action == AVATA_IDLE || action == AVATA_WALK || action == 23);
            EXPECT_EQ(animate != nullptr, cached);
            if (animate != nullptr) {
                EXPECT_EQ(animate->getAnimation(), byName->getAnimation());
                EXPECT_EQ(
                    animate->getAnimation(),
                    getAnimationCache("flags.gk")->animationByName(AnimationSet::getDirectionName(name, direction)));
            }
        }
    }
    // A refused duplicate thus leaves a mixture: the frames are the second entry's, the repeat
    // flag is still the first one's.
    EXPECT_EQ(set.createAnimate(AVATA_WALK, 0)->getAnimation()->getFrames()->count(), 2u);
}

// The units of one kind load the kind's set one after the other: the rows the first cut stay in the
// cache and every later unit plays those same frames; a row cut otherwise (another picture, frame
// count or delay) is cut anew and replaces the cached one.
TEST_F(AvataTest, UnitsOfAKindShareTheFramesTheFirstOneCut) {
    const auto desc = [](const char* image, int frames, float delay) {
        AnimationDesc d;
        d.name = "walk";
        d.image = image;
        d.frameWidth = 64;
        d.frameHeight = 80;
        d.frameCount = frames;
        d.frameDelay = delay;
        return d;
    };
    const auto walkRow = [](int row) {
        return getAnimationCache("kind.gk")->animationByName(AnimationSet::getDirectionName("walk", row));
    };
    AnimationSet first("kind.gk");
    ASSERT_TRUE(first.addAnimation(desc("unit/sheet.png", 3, 0.1f)));
    ge::GEAnimation* rows[4];
    for (int row = 0; row < 4; ++row) {
        rows[row] = walkRow(row);
        ASSERT_NE(rows[row], nullptr);
    }
    AnimationSet second("kind.gk");
    ASSERT_TRUE(second.addAnimation(desc("unit/sheet.png", 3, 0.1f)));
    for (int row = 0; row < 4; ++row) {
        // Comparing pointers, not contents, is the point: an equal row cut a second time would
        // look the same but would not be shared.
        EXPECT_EQ(walkRow(row), rows[row]) << "row " << row;
        EXPECT_EQ(second.createAnimate(AVATA_WALK, row)->getAnimation(), rows[row]);
    }
    // Each description is judged against the row its predecessor left in the cache, so the order
    // matters. The first changes picture and frame count together, the second the picture alone
    // and the third the delay alone.
    const struct {
        const char* image;
        int frames;
        float delay;
    } others[] = {{"unit/other.png", 2, 0.1f}, {"unit/sheet.png", 2, 0.1f}, {"unit/sheet.png", 2, 0.2f}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.image);
        ge::GEAnimation* before = walkRow(1);
        AnimationSet set("kind.gk");
        ASSERT_TRUE(set.addAnimation(desc(other.image, other.frames, other.delay)));
        ge::GEAnimation* after = walkRow(1);
        // `before` is only compared, never read: once its row has been replaced, the old animation
        // may be gone.
        ASSERT_NE(after, before);
        EXPECT_EQ(after->getFrames()->count(), static_cast<unsigned int>(other.frames));
        EXPECT_FLOAT_EQ(after->getDelayPerUnit(), other.delay);
        auto* frame = static_cast<ge::GEAnimationFrame*>(after->getFrames()->objectAtIndex(1));
        EXPECT_TRUE(frame->getSpriteFrame()->getRect().equals(ge::GERect(64, 80, 64, 80)));
    }

    // The game's end lets the shared frames go with their textures, while the context that made them
    // lives: a game started again in the process cuts its own (the old ones drew blank in its context).
    Game::ending().publish();
    // The lookup comes straight after publish(), so the caches have to be emptied within that call
    // and not on some later frame.
    EXPECT_EQ(walkRow(1), nullptr);
    AnimationSet again("kind.gk");
    ASSERT_TRUE(again.addAnimation(desc("unit/sheet.png", 3, 0.1f)));
    EXPECT_NE(walkRow(1), nullptr);
}

TEST_F(AvataTest, AnimationsPlayTurnAndReportTheirEnd) {
    const std::string entries = entry("AnimControl", "idle", "unit/sheet.png", 64, 80, 3, true) +
                                entry("AnimControl", "walk", "unit/sheet.png", 64, 80, 3, true) +
                                entry("AnimControl", "attack_start", "unit/other.png", 64, 80, 2, false);
    root.write("unit/fighter.gk",
               std::string("<begin=Avata>\nname=fighter\n") + kOffsets + "scale=1\n" + entries + "<end>\n");
    NodeDescription description("unit/fighter.gk");
    Avata view;
    ASSERT_TRUE(view.loadTMD(description.root()));
    Listener listener;
    view.listener = &listener;
    showAt(view.sprite, 400, 100);
    view.setPosition(400, 100);
    ge::GESprite* core = view.sprite->getCoreSprite();

    // The first frame of the right-top idle row, the frame drawn with its bottom centre at the anchor.
    clear(0, 0, 0);
    frameAt(0.0);
    // A 64 x 80 frame with its anchor at (400, 100) covers x 368 to 432 and y 100 to 180. (370,
    // 101) lies just inside its lower left corner and (400, 185) just above its top.
    EXPECT_TRUE(pixelNear(readPixel(400, 140), frameColour(0, 0)));
    EXPECT_TRUE(pixelNear(readPixel(370, 101), frameColour(0, 0)));
    EXPECT_TRUE(pixelNear(readPixel(400, 185), {0, 0, 0, 255})) << "one frame high";

    // Same action, no move: nothing restarts; force restarts.
    ge::GEAction* running = core->getActionByTag(Avata::kRunningTag);
    // The view's animation is found by its tag among the actions of the core sprite. The same
    // pointer later means that it is still running, another one that it was started anew.
    ASSERT_NE(running, nullptr);
    view.playAnim(0);
    EXPECT_EQ(core->getActionByTag(Avata::kRunningTag), running);
    view.playAnim(1);
    EXPECT_NE(core->getActionByTag(Avata::kRunningTag), running);

    // Walking up-left turns to the left-top row; the walk goes on through its frames.
    view.setTargetPoint(390, 110);
    // Setting currentAction starts nothing by itself; playAnim acts on it. Passing 0 is enough
    // here, since the action is no longer the one playing.
    view.currentAction = AVATA_WALK;
    view.playAnim(0);
    view.setPosition(390, 110);
    EXPECT_EQ(view.getDirection(), 3);
    frameAt(0.05);
    // Frames last 0.1 s, so 0.16 s after the start the second one shows.
    frameAt(0.16);
    EXPECT_TRUE(pixelNear(readPixel(400, 140), frameColour(3, 1))) << "second frame of the left-top row";
    running = core->getActionByTag(Avata::kRunningTag);
    view.setTargetPoint(380, 120);
    view.playAnim(0);
    EXPECT_EQ(core->getActionByTag(Avata::kRunningTag), running) << "the same walk in the same direction goes on";

    // An attack interrupted by a walk never reports its end; one left to finish reports once, with the
    // action the unit has set since.
    view.currentAction = AVATA_ATTACK_START;
    view.playAnim(0);
    frameAt(0.2);
    view.currentAction = AVATA_WALK;
    view.playAnim(0);
    // The attack's two frames last 0.2 s and it had run for about 0.04 s when the walk replaced
    // it. The loop goes on well past the time its end was due, so a call-back left behind would be
    // caught.
    for (double t = 0.3; t < 1.0; t += 0.05) {
        frameAt(t);
    }
    EXPECT_TRUE(listener.ended.empty());
    view.currentAction = AVATA_ATTACK_START;
    view.playAnim(0);
    // Changed without playAnim, so the attack start goes on playing. The report reads
    // currentAction when the animation ends and therefore carries this value, not the action that
    // was played.
    view.currentAction = AVATA_ATTACK_OVER;
    for (double t = 1.0; t < 1.6; t += 0.05) {
        frameAt(t);
    }
    EXPECT_EQ(listener.ended, std::vector<int>{AVATA_ATTACK_OVER});
    EXPECT_TRUE(pixelNear(readPixel(400, 140), frameColour(3, 1))) << "the last attack frame stays";

    // An action without an animation logs and keeps the frame.
    gktest::LogCapture log;
    view.currentAction = AVATA_DEAD;
    view.playAnim(0);
    // The action counts as the one playing even though there is nothing to run for it, and the
    // walk or attack before it does not go on in its place.
    EXPECT_EQ(view.playingAction, AVATA_DEAD);
    EXPECT_EQ(log.countContaining("ERR", "animate is NULL"), 1u);
    EXPECT_EQ(core->getActionByTag(Avata::kRunningTag), nullptr);
    frameAt(1.7);
    EXPECT_TRUE(pixelNear(readPixel(400, 140), frameColour(3, 1)));

    // Blinking tints the sprite alongside.
    view.blink(0.4f, 5);
    frameAt(1.75);
    frameAt(1.9);
    // The frame's own green is 90. Frame 0 of the row is darker still (30), but no animation is
    // running that could switch to it, so a drop below 90 comes from the tint.
    EXPECT_LT(readPixel(400, 140).g, frameColour(3, 1).g);
    // `listener` is declared after `view` and so is destroyed before it; clearing the pointer
    // keeps the view from holding a dead one.
    view.listener = nullptr;
}

TEST_F(AvataTest, AViewKeepsItsSpriteAfterTheNodeShowingItHasGone) {
    root.write("unit/keeper.gk", std::string("<begin=Avata>\nname=keeper\n") + kOffsets + "scale=1\n" +
                                     entry("AnimControl", "idle", "unit/sheet.png", 64, 80, 3, true) + "<end>\n");
    NodeDescription description("unit/keeper.gk");
    auto view = std::make_unique<Avata>();
    ASSERT_TRUE(view->loadTMD(description.root()));
    // The unit's node shows the sprite; the node goes, as a layer lets a unit's node go.
    ge::GENode::create()->addChild(view->getSprite());
    // Nothing but the pool holds the new node, so draining it destroys the node, which in turn
    // drops its reference to the sprite and detaches it.
    ge::GEPoolManager::sharedPoolManager()->pop();
    GK::Sprite* sprite = view->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->retainCount(), 1u) << "the view's own reference";
    EXPECT_EQ(sprite->getParent(), nullptr);
    sprite->setVisible(true);
    view->playAnim(1);
    // The view goes with the last reference.
    sprite->retain();
    // The test's own reference brings the count to 2, and the view's end must take exactly one
    // away. Without it the sprite would die with the view and the count could not be read.
    view.reset();
    EXPECT_EQ(sprite->retainCount(), 1u);
    sprite->release();
}

} // namespace
