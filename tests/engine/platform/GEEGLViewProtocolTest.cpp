/*
 * Tests the view base class: fitting a design resolution into a frame, the view name, the touch
 * slots, and the GL viewport and scissor boxes. TestView supplies a frame of a chosen size.
 * RecordingDelegate copies each touch callback into plain records, and the TouchEntryTest helpers
 * send invented finger ids through the handlers so tests can compare those records. The touch
 * slots are shared between views, so that fixture resets them after each test. Tests that set a
 * design resolution also purge the shared director.
 */
#include "platform/GEEGLViewProtocol.h"

#include "GLTestFixture.h"
#include "TestView.h"
#include "base/GESet.h"
#include "nodes/GEDirector.h"
#include "platform/GETouch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace ge;
using testsupport::TestView;

namespace {

// ---------------------------------------------------------------------------------------------
// Design resolution

TEST(EGLViewProtocol, DesignResolutionTable) {
    struct Case {
        float frameW, frameH;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        float vpX, vpY, vpW, vpH;
        float visibleX, visibleY, visibleW, visibleH;
    };
    // The ratios for 1136 x 640 are 1.42 across and 1.3333 down. Show-all takes the smaller, so
    // the picture is 1066.667 wide with bars of (1136 - 1066.667) / 2 = 34.667. No-border takes
    // the larger, so the picture is 681.6 high and starts at (640 - 681.6) / 2 = -20.8; the hidden
    // strip is 20.8 / 1.42 = 14.648 design points. Exact-fit uses both ratios and stretches.
    const std::vector<Case> cases = {
        {1136, 640, kResolutionShowAll, 1.33333f, 1.33333f, 34.6667f, 0, 1066.667f, 640, 0, 0, 800, 480},
        {1136, 640, kResolutionNoBorder, 1.42f, 1.42f, 0, -20.8f, 1136, 681.6f, 0, 14.6479f, 800, 450.704f},
        {1136, 640, kResolutionExactFit, 1.42f, 1.33333f, 0, 0, 1136, 640, 0, 0, 800, 480},
        {1024, 768, kResolutionShowAll, 1.28f, 1.28f, 0, 76.8f, 1024, 614.4f, 0, 0, 800, 480},
        {1024, 768, kResolutionNoBorder, 1.6f, 1.6f, -128, 0, 1280, 768, 80, 0, 640, 480},
        {1024, 768, kResolutionExactFit, 1.28f, 1.6f, 0, 0, 1024, 768, 0, 0, 800, 480},
        {800, 480, kResolutionShowAll, 1, 1, 0, 0, 800, 480, 0, 0, 800, 480},
        {800, 480, kResolutionNoBorder, 1, 1, 0, 0, 800, 480, 0, 0, 800, 480},
        {800, 480, kResolutionExactFit, 1, 1, 0, 0, 800, 480, 0, 0, 800, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.frameW)) + "x" + std::to_string(static_cast<int>(c.frameH)) +
                     " policy " + std::to_string(c.policy));
        // A fresh view for each row, so no policy or scale carries over.
        TestView view(c.frameW, c.frameH);
        view.setDesignResolutionSize(800, 480, c.policy);
        EXPECT_EQ(view.getResolutionPolicy(), c.policy);
        // The tolerances allow for the rounded numbers in the table.
        EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-4);
        const GERect& vp = view.getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.vpX, 1e-2);
        EXPECT_NEAR(vp.origin.y, c.vpY, 1e-2);
        EXPECT_NEAR(vp.size.width, c.vpW, 1e-2);
        EXPECT_NEAR(vp.size.height, c.vpH, 1e-2);
        const GEPoint origin = view.getVisibleOrigin();
        const GESize visible = view.getVisibleSize();
        EXPECT_NEAR(origin.x, c.visibleX, 1e-2);
        EXPECT_NEAR(origin.y, c.visibleY, 1e-2);
        EXPECT_NEAR(visible.width, c.visibleW, 1e-2);
        EXPECT_NEAR(visible.height, c.visibleH, 1e-2);
        // The design size stays as given even where no-border shows less of it.
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 800);
        EXPECT_FLOAT_EQ(view.getFrameSize().width, c.frameW);
    }
    GEDirector::sharedDirector()->purgeDirector();
}

TEST(EGLViewProtocol, ZeroDesignSizeChangesNothing) {
    TestView view(1024, 768);
    view.setDesignResolutionSize(800, 480, kResolutionShowAll);
    // One zero dimension rejects the whole call, policy included, so the scale stays at 1024 / 800
    // = 1.28.
    view.setDesignResolutionSize(0, 480, kResolutionNoBorder);
    view.setDesignResolutionSize(800, 0, kResolutionNoBorder);
    EXPECT_EQ(view.getResolutionPolicy(), kResolutionShowAll);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.28f);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 800);
    GEDirector::sharedDirector()->purgeDirector();
}

TEST(EGLViewProtocol, ViewNameKeepsFiftyCharacters) {
    TestView view(800, 480);
    view.setViewName("first");
    EXPECT_STREQ(view.getViewName(), "first");
    // A null name is ignored and the earlier one stays.
    view.setViewName(nullptr);
    view.setViewName("");
    EXPECT_STREQ(view.getViewName(), "first");
    // Sixty characters are cut to fifty, and the comparison also proves that the stored name ends
    // there.
    const std::string longName(60, 'x');
    view.setViewName(longName.c_str());
    EXPECT_EQ(std::string(view.getViewName()), std::string(50, 'x'));
}

// ---------------------------------------------------------------------------------------------
// Touches

struct TouchRecord {
    int id;
    float x, y, prevX, prevY;
};

struct Dispatch {
    std::string phase;
    std::vector<TouchRecord> touches; // sorted by id: a set has no order to rely on
};

class RecordingDelegate : public EGLTouchDelegate {
public:
    void touchesBegan(GESet* touches, GEEvent*) override { record("began", touches); }
    void touchesMoved(GESet* touches, GEEvent*) override { record("moved", touches); }
    void touchesEnded(GESet* touches, GEEvent*) override { record("ended", touches); }
    void touchesCancelled(GESet* touches, GEEvent*) override { record("cancelled", touches); }

    std::vector<Dispatch> dispatches;
    GETouch* kept = nullptr; // one touch retained across dispatches, when asked

    // Stays true once set; the check on kept is what limits it to one touch.
    bool keepNext = false;

private:
    void record(const char* phase, GESet* touches) {
        Dispatch d{phase, {}};
        for (GESetIterator it = touches->begin(); it != touches->end(); ++it) {
            // The set hands out base-class pointers, so the cast relies on it holding nothing but
            // touches.
            GETouch* touch = static_cast<GETouch*>(*it);
            const GEPoint p = touch->getLocationInView();
            const GEPoint q = touch->getPreviousLocationInView();
            d.touches.push_back({touch->getID(), p.x, p.y, q.x, q.y});
            if (keepNext && !kept) {
                kept = touch;
                // The extra reference keeps the touch alive after the set and its slot let go.
                // Whoever set keepNext has to see that it is released.
                kept->retain();
            }
        }
        std::sort(d.touches.begin(), d.touches.end(),
                  [](const TouchRecord& a, const TouchRecord& b) { return a.id < b.id; });
        dispatches.push_back(d);
    }
};

class TouchEntryTest : public ::testing::Test {
protected:
    void SetUp() override { view.setTouchDelegate(&delegate); }
    void TearDown() override {
        // The slots outlive this fixture's view, so a finger left down would take a slot from the
        // next test.
        GEEGLViewProtocol::resetTouches();
        if (delegate.kept) {
            delegate.kept->release();
        }
    }

    // Each id in the list gets the same point; the tests that use these helpers look at ids and
    // phases, not positions.
    void begin(std::vector<intptr_t> ids, float x = 0, float y = 0) {
        send(&GEEGLViewProtocol::handleTouchesBegin, ids, x, y);
    }
    void move(std::vector<intptr_t> ids, float x = 0, float y = 0) {
        send(&GEEGLViewProtocol::handleTouchesMove, ids, x, y);
    }
    void end(std::vector<intptr_t> ids, float x = 0, float y = 0) {
        send(&GEEGLViewProtocol::handleTouchesEnd, ids, x, y);
    }

    // Ascending, because record() has already sorted the touches.
    std::vector<int> idsOf(const Dispatch& d) const {
        std::vector<int> out;
        for (const TouchRecord& t : d.touches) {
            out.push_back(t.id);
        }
        return out;
    }

    TestView view{800, 480};
    RecordingDelegate delegate;

private:
    using Handler = void (GEEGLViewProtocol::*)(int, const intptr_t[], const float[], const float[]);
    // Passes the whole list in one handler call, as a host does for simultaneous fingers, so a
    // call gives at most one dispatch. The coordinate arrays must be as long as the id list.
    void send(Handler handler, const std::vector<intptr_t>& ids, float x, float y) {
        std::vector<float> xs(ids.size(), x);
        std::vector<float> ys(ids.size(), y);
        (view.*handler)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
};

TEST_F(TouchEntryTest, SixFingersFillFiveSlotsAndTheSixthIsDropped) {
    // New fingers take the lowest free slot in list order: 101 gets slot 0 and 105 gets slot 4,
    // which leaves none for 106.
    begin({101, 102, 103, 104, 105, 106});
    ASSERT_EQ(delegate.dispatches.size(), 1u);
    EXPECT_EQ(idsOf(delegate.dispatches[0]), (std::vector<int>{0, 1, 2, 3, 4}));

    // The dropped finger's moves and end are dropped too.
    move({106});
    EXPECT_EQ(delegate.dispatches.size(), 1u); // nothing to move: no dispatch
    end({106});
    // Unlike a move with nothing to report, an end is dispatched even when its set is empty.
    ASSERT_EQ(delegate.dispatches.size(), 2u);
    EXPECT_EQ(delegate.dispatches[1].phase, "ended");
    EXPECT_TRUE(delegate.dispatches[1].touches.empty());

    // Lifting the third finger frees slot 2 for the next new finger.
    end({103});
    EXPECT_EQ(idsOf(delegate.dispatches[2]), (std::vector<int>{2}));
    // 107 takes the freed slot 2; 108 finds the other four still held and is dropped.
    begin({107, 108});
    EXPECT_EQ(idsOf(delegate.dispatches[3]), (std::vector<int>{2}));
    // 107 sits in slot 2 and 101 in slot 0; the records come out sorted whatever the order of the
    // ids.
    move({107, 101});
    EXPECT_EQ(idsOf(delegate.dispatches[4]), (std::vector<int>{0, 2}));
}

TEST_F(TouchEntryTest, RegisteredIdsAreNotBegunTwiceAndUnknownEndsGiveAnEmptySet) {
    begin({7});
    // The id already holds a slot, so this call dispatches nothing and the count stays at 1.
    begin({7});
    EXPECT_EQ(delegate.dispatches.size(), 1u);
    // Two unknown ids in one call still make a single dispatch.
    end({99, 98});
    ASSERT_EQ(delegate.dispatches.size(), 2u);
    EXPECT_TRUE(delegate.dispatches[1].touches.empty());
    // Cancel ends a touch like end does.
    view.handleTouchesCancel(1, std::vector<intptr_t>{7}.data(), std::vector<float>{0}.data(),
                             std::vector<float>{0}.data());
    ASSERT_EQ(delegate.dispatches.size(), 3u);
    EXPECT_EQ(delegate.dispatches[2].phase, "cancelled");
    EXPECT_EQ(idsOf(delegate.dispatches[2]), (std::vector<int>{0}));
    // Getting slot 0 again shows that the cancel freed it.
    begin({8});
    EXPECT_EQ(idsOf(delegate.dispatches[3]), (std::vector<int>{0}));
}

TEST_F(TouchEntryTest, PointsAreMappedToDesignCoordinatesWithThePreviousPoint) {
    // A second view with the fixture's delegate; its touch goes into the same shared slots, which
    // TearDown clears.
    TestView wide(1136, 640);
    wide.setTouchDelegate(&delegate);
    wide.setDesignResolutionSize(800, 480, kResolutionShowAll);
    // The show-all scale is 4/3, which leaves a bar of about 34.67 pixels on the left. Design
    // point (100, 50) is therefore pixel (168, 66.67), and the handler has to undo both the offset
    // and the scale.
    const float s = 640.0f / 480.0f;
    const float left = (1136 - 800 * s) / 2;
    const intptr_t id = 5;
    float x = left + 100 * s;
    float y = 50 * s;
    wide.handleTouchesBegin(1, &id, &x, &y);
    x = left + 300 * s;
    y = 200 * s;
    wide.handleTouchesMove(1, &id, &x, &y);
    ASSERT_EQ(delegate.dispatches.size(), 2u);
    const TouchRecord& moved = delegate.dispatches[1].touches.at(0);
    EXPECT_NEAR(moved.x, 300, 1e-3);
    EXPECT_NEAR(moved.y, 200, 1e-3);
    // The previous point must be in design coordinates too, not the raw pixel from the begin.
    EXPECT_NEAR(moved.prevX, 100, 1e-3);
    EXPECT_NEAR(moved.prevY, 50, 1e-3);
    GEDirector::sharedDirector()->purgeDirector();
}

TEST_F(TouchEntryTest, AnEndedTouchOutlivesItsSlotOnlyWhileSomeoneHoldsIt) {
    begin({1});
    // Set after the begin, so the touch is retained during the end dispatch, just as its slot is
    // being given up.
    delegate.keepNext = true;
    end({1});
    ASSERT_NE(delegate.kept, nullptr);
    // The registry and the dispatch set have let go: the delegate's reference is the last one.
    EXPECT_EQ(delegate.kept->retainCount(), 1u);
    // The touch still reports the slot it had, although that slot is free again.
    EXPECT_EQ(delegate.kept->getID(), 0);
}

// ---------------------------------------------------------------------------------------------
// GL: viewport and scissor in points, touch locations in engine coordinates

class EGLViewProtocolGLTest : public testsupport::GLTestFixture {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }
};

TEST_F(EGLViewProtocolGLTest, ViewportAndScissorInPoints) {
    TestView view(1024, 768);
    view.setDesignResolutionSize(800, 480, kResolutionShowAll);
    view.setViewPortInPoints(0, 0, 800, 480);
    // Filled by GL as x, y, width, height in whole pixels.
    GLint box[4] = {0};
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 0);
    // The bar below the picture is (768 - 614.4) / 2 = 76.8 pixels; the fraction is cut off, as
    // with the height of 614.4.
    EXPECT_EQ(box[1], 76);
    EXPECT_EQ(box[2], 1024);
    EXPECT_EQ(box[3], 614);
    // The scale of 1.28 applies to position and size, and the viewport offset is added to the
    // position: y is 50 * 1.28 + 76.8 = 140.8, cut to 140.
    view.setScissorInPoints(100, 50, 200, 100);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 128);
    EXPECT_EQ(box[1], 140);
    EXPECT_EQ(box[2], 256);
    EXPECT_EQ(box[3], 128);
    EXPECT_TRUE(noGLError());
}

TEST_F(EGLViewProtocolGLTest, TouchLocationIsInEngineCoordinates) {
    TestView view(800, 480);
    // getLocation() flips y using the director's window height, so the director has to know this
    // view.
    GEDirector::sharedDirector()->setOpenGLView(&view);
    RecordingDelegate delegate;
    delegate.keepNext = true;
    view.setTouchDelegate(&delegate);
    const intptr_t id = 42;
    float x = 120;
    float y = 30;
    view.handleTouchesBegin(1, &id, &x, &y);
    ASSERT_NE(delegate.kept, nullptr);
    const GEPoint location = delegate.kept->getLocation();
    EXPECT_FLOAT_EQ(location.x, 120);
    // The handler's y counts from the top and the engine's from the bottom: 480 - 30 = 450.
    EXPECT_FLOAT_EQ(location.y, 450);
    // A new design resolution of the director's view: the same pixel is another design point, and
    // the engine's y counts from the new window's bottom.
    view.setDesignResolutionSize(400, 240, kResolutionShowAll);
    view.handleTouchesMove(1, &id, &x, &y);
    // The scale is now 2, so pixel (120, 30) is design point (60, 15), and the flipped y is 240 -
    // 15 = 225.
    EXPECT_FLOAT_EQ(delegate.kept->getLocation().x, 60);
    EXPECT_FLOAT_EQ(delegate.kept->getLocation().y, 225);
    // The previous point was stored as y = 30 under the old design size and is not rescaled; just
    // the flip uses the new height.
    EXPECT_FLOAT_EQ(delegate.kept->getPreviousLocation().y, 240 - 30);
    view.handleTouchesEnd(1, &id, &x, &y);
    // Gives back the reference taken in record(); this test has no fixture that does it.
    delegate.kept->release();
    GEDirector::sharedDirector()->purgeDirector(); // ends the view while it still exists
    // The purge ended the view exactly once.
    EXPECT_EQ(view.ended, 1);
}

} // namespace
