// The shared view's touch entry: the five-slot registry between host touch ids and engine touches.
#include "platform/GEEGLView.h"

#include "nodes/GEDirector.h"
#include "platform/GETouch.h"
#include "platform/GETouchDelegate.h"
#include "platform/GETouchDispatcher.h"

#include "RecordingTouchDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RecordingTouchDelegate;

class GEEGLViewTouches : public ::testing::Test {
protected:
    void SetUp() override {
        view = ge::GEEGLView::sharedOpenGLView();
        // No window in these tests: a frame equal to the design size maps pixels to points one to one.
        view->setFrameSize(800, 480);
        view->setDesignResolutionSize(800, 480, ge::kResolutionExactFit);
        view->setTouchDelegate(&recorder);
    }
    void TearDown() override { ge::GEEGLViewProtocol::resetTouches(); }

    void begin(intptr_t id, float x, float y) { view->handleTouchesBegin(1, &id, &x, &y); }
    void move(intptr_t id, float x, float y) { view->handleTouchesMove(1, &id, &x, &y); }
    void end(intptr_t id, float x, float y) { view->handleTouchesEnd(1, &id, &x, &y); }

    ge::GEEGLView* view = nullptr;
    RecordingTouchDelegate recorder;
};

TEST_F(GEEGLViewTouches, TheSixthFingerIsDroppedWithItsLaterEvents) {
    const intptr_t ids[6] = {101, 102, 103, 104, 105, 106};
    const float xs[6] = {10, 20, 30, 40, 50, 60};
    const float ys[6] = {5, 5, 5, 5, 5, 5};
    view->handleTouchesBegin(6, ids, xs, ys);
    move(106, 70, 7);
    end(106, 70, 7);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 0@10,5 1@20,5 2@30,5 3@40,5 4@50,5", "ended"}))
        << "the sixth finger's move reaches nobody and its end ends nothing";
}

TEST_F(GEEGLViewTouches, ASlotFreedByALiftedFingerGoesToTheNextNewOne) {
    for (intptr_t id = 1; id <= 5; ++id) {
        begin(id, 0, 0);
    }
    end(3, 1, 1); // the third finger held slot 2
    recorder.calls.clear();
    begin(42, 8, 9);
    begin(43, 8, 9); // all five slots used again
    move(42, 11, 12);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 2@8,9", "moved 2@11,12"}));
}

TEST_F(GEEGLViewTouches, EndingAnUnknownIdStillReportsAnEmptyEnd) {
    end(999, 1, 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"ended"}));
}

TEST_F(GEEGLViewTouches, PointsAreMappedIntoTheDesignArea) {
    // A 1136 x 640 frame shows the 800 x 480 design at scale 4/3 from x = 34.67.
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(800, 480, ge::kResolutionShowAll);
    begin(7, 34.6667f + 400 * 4.0f / 3.0f, 320);
    move(7, 1136, 0);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 0@400,240", "moved 0@826,0"}));
}

// A targeted delegate that claims every touch and counts the touches it was offered.
class ClaimingProbe : public ge::GEObject, public ge::GETouchDelegate {
public:
    bool geTouchBegan(ge::GETouch*, ge::GEEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

TEST(GEEGLView, TheDirectorsDispatcherGetsTheSharedViewsTouchesUntilTheDirectorIsPurged) {
    ge::GEEGLView* view = ge::GEEGLView::sharedOpenGLView();
    EXPECT_EQ(ge::GEEGLView::existingOpenGLView(), view);
    EXPECT_FALSE(view->isOpenGLReady()) << "no window is open";
    view->setFrameSize(800, 480);
    view->setTouchDelegate(nullptr);
    // The second director, made after the first was purged, takes the view's touches over.
    for (int director = 1; director <= 2; ++director) {
        SCOPED_TRACE("director " + std::to_string(director));
        ge::GEDirector::sharedDirector()->setOpenGLView(view);
        ge::GETouchDispatcher* dispatcher = ge::GEDirector::sharedDirector()->getTouchDispatcher();
        EXPECT_EQ(view->getTouchDelegate(), dispatcher);
        EXPECT_TRUE(dispatcher->isDispatchEvents());
        auto* probe = new ClaimingProbe();
        dispatcher->addTargetedDelegate(probe, 0, true);
        const intptr_t id = 1;
        const float x = 10;
        const float y = 20;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
        EXPECT_EQ(probe->began, 1);

        ge::GEDirector::sharedDirector()->purgeDirector();
        EXPECT_EQ(view->getTouchDelegate(), nullptr) << "the view must not keep the freed dispatcher";
        EXPECT_EQ(probe->retainCount(), 1u) << "the purge let go of the probe's handler";
        probe->release();
    }
}

} // namespace
