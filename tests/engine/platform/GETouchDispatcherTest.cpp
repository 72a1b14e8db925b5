/*
 * Feeds sets of touches to a dispatcher and compares the calls its delegates receive, in order,
 * with an expected log. Targeted delegates are asked about touches one at a time, lowest priority
 * number first, and get the later phases of what they claimed; standard delegates then get the
 * touches that no swallowing delegate claimed, as one set. Recording delegates write to one log in
 * the fixture, so calls to different delegates can be compared in sequence. Several tests change
 * the registrations from inside a callback, which takes effect only when the outermost dispatch
 * ends.
 */
#include "platform/GETouchDispatcher.h"

#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GESet.h"
#include "platform/GETouch.h"
#include "platform/GETouchDelegate.h"
#include "platform/GETouchHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ge::GESet;
using ge::GETouch;
using ge::GETouchDispatcher;

// One line per call: "<name> <callback> <touch ids>", e.g. "menu began 0" or "layer touchesEnded 0,1".
using CallLog = std::vector<std::string>;

// Derives from GEObject because the dispatcher refuses delegates that do not. The log is borrowed
// and has to outlive the delegate's last callback.
class RecordingDelegate : public ge::GEObject, public ge::GETouchDelegate {
public:
    RecordingDelegate(std::string name, CallLog* log) : m_name(std::move(name)), m_log(log) {}

    // Which touch ids geTouchBegan claims; all when empty and m_claimAll is set.
    std::vector<int> claims;
    // This flag wins: while it is true the ids in claims are not looked at. A test that wants a
    // selective delegate must set it to false and fill claims.
    bool claimAll = true;
    // Runs inside geTouchBegan, after the call is logged.
    std::function<void(GETouch*)> onBegan;

    // Logging comes before the hook, so lines caused by a dispatch nested in the hook follow the
    // line of the call that started it. The return value is the claim on the touch.
    bool geTouchBegan(GETouch* touch, ge::GEEvent*) override {
        record("began", touch);
        if (onBegan) {
            onBegan(touch);
        }
        if (claimAll) {
            return true;
        }
        for (int id : claims) {
            if (id == touch->getID()) {
                return true;
            }
        }
        return false;
    }
    void geTouchMoved(GETouch* touch, ge::GEEvent*) override { record("moved", touch); }
    void geTouchEnded(GETouch* touch, ge::GEEvent*) override { record("ended", touch); }
    void geTouchCancelled(GETouch* touch, ge::GEEvent*) override { record("cancelled", touch); }
    // The plural callbacks are logged under their full names, so the log tells a call with a set
    // from a call with a single touch.
    void geTouchesBegan(GESet* touches, ge::GEEvent*) override { record("touchesBegan", touches); }
    void geTouchesMoved(GESet* touches, ge::GEEvent*) override { record("touchesMoved", touches); }
    void geTouchesEnded(GESet* touches, ge::GEEvent*) override { record("touchesEnded", touches); }
    void geTouchesCancelled(GESet* touches, ge::GEEvent*) override { record("touchesCancelled", touches); }

private:
    void record(const char* what, GETouch* touch) {
        m_log->push_back(m_name + " " + what + " " + std::to_string(touch->getID()));
    }
    void record(const char* what, GESet* touches) {
        // Ids in ascending order, so the line does not depend on the set's order.
        std::vector<int> ids;
        for (auto it = touches->begin(); it != touches->end(); ++it) {
            // The cast holds because the sets in these tests are filled with touches alone.
            ids.push_back(static_cast<GETouch*>(*it)->getID());
        }
        std::sort(ids.begin(), ids.end());
        std::string line = m_name + " " + what + " ";
        for (size_t i = 0; i < ids.size(); ++i) {
            // The comma goes before every id except the first, so a set holding 3 and 1 gives
            // "1,3".
            line += (i ? "," : "") + std::to_string(ids[i]);
        }
        m_log->push_back(line);
    }

    std::string m_name;
    CallLog* m_log;
};

// Owns the dispatcher and, through owned, one reference to each object made by the helpers, so
// test bodies need not release those.
class GETouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = new GETouchDispatcher();
        dispatcher->init();
    }
    void TearDown() override {
        // The dispatcher goes first and gives up its handlers with their references to the
        // delegates; the loop then drops the reference that new gave the test.
        dispatcher->release();
        for (GEObject* object : owned) {
            object->release();
        }
    }

    using GEObject = ge::GEObject;

    RecordingDelegate* delegate(const std::string& name) {
        auto* d = new RecordingDelegate(name, &log);
        owned.push_back(d);
        return d;
    }

    GETouch* touch(int id) {
        auto* t = new GETouch();
        // The position follows from the id, touch 3 lying at 30, 60, so that touches with
        // different ids also differ in place.
        t->setTouchInfo(id, 10.0f * id, 20.0f * id);
        owned.push_back(t);
        return t;
    }

    // A set of the given touches; it belongs to the test.
    GESet* set(std::initializer_list<GETouch*> touches) {
        // A new set is built on every call, so one touch can be sent through several phases in
        // sets of its own.
        GESet* s = new GESet();
        for (GETouch* t : touches) {
            s->addObject(t);
        }
        owned.push_back(s);
        return s;
    }

    // The priorities of the targeted handlers in serving order.
    std::vector<int> targetedPriorities() const {
        // Reads the dispatcher's list by index, since the order of that list is what the caller
        // compares.
        std::vector<int> result;
        for (unsigned int i = 0; i < dispatcher->getTargetedHandlers()->count(); ++i) {
            result.push_back(
                static_cast<ge::GETouchHandler*>(dispatcher->getTargetedHandlers()->objectAtIndex(i))->getPriority());
        }
        return result;
    }

    GETouchDispatcher* dispatcher = nullptr;
    CallLog log;
    std::vector<GEObject*> owned;
};

TEST_F(GETouchDispatcherTest, SwallowingMenuAtMinus128HidesItsTouchFromEveryoneElse) {
    RecordingDelegate* layer = delegate("layer");
    RecordingDelegate* menu = delegate("menu");
    RecordingDelegate* all = delegate("standard");
    dispatcher->addTargetedDelegate(layer, 0, true);
    // The menu is registered after the layer but has the lower number, so it is asked first. It
    // claims and swallows the touch, and neither the layer nor the standard delegate hears of it
    // in any phase.
    dispatcher->addTargetedDelegate(menu, -128, true);
    dispatcher->addStandardDelegate(all, 0);

    // One touch object goes through all three phases while the sets differ, so the claim has to be
    // tied to the touch and not to its set.
    GETouch* finger = touch(0);
    dispatcher->touchesBegan(set({finger}), nullptr);
    dispatcher->touchesMoved(set({finger}), nullptr);
    dispatcher->touchesEnded(set({finger}), nullptr);

    EXPECT_EQ(log, (CallLog{"menu began 0", "menu moved 0", "menu ended 0"}));
    // The cast relies on the menu having been added as a targeted delegate; only such handlers
    // keep claimed touches.
    auto* menuHandler = static_cast<ge::GETargetedTouchHandler*>(dispatcher->findHandler(menu));
    EXPECT_EQ(menuHandler->getClaimedTouches()->count(), 0u) << "an ended touch leaves the claimed set";
}

TEST_F(GETouchDispatcherTest, WithoutSwallowingEveryClaimerAndTheStandardHandlersSeeTheTouch) {
    RecordingDelegate* first = delegate("first");
    RecordingDelegate* second = delegate("second");
    RecordingDelegate* all = delegate("standard");
    dispatcher->addTargetedDelegate(first, -128, false);
    dispatcher->addTargetedDelegate(second, 0, false);
    dispatcher->addStandardDelegate(all, 0);

    GETouch* finger = touch(3);
    dispatcher->touchesBegan(set({finger}), nullptr);
    dispatcher->touchesCancelled(set({finger}), nullptr);

    // Both targeted delegates claim the touch, yet nobody swallows it, so it passes on to the next
    // in line. Within a phase the standard delegate comes after the targeted ones.
    EXPECT_EQ(log, (CallLog{"first began 3", "second began 3", "standard touchesBegan 3", "first cancelled 3",
                            "second cancelled 3", "standard touchesCancelled 3"}));
}

TEST_F(GETouchDispatcherTest, OnlyClaimedTouchesHaveLaterPhases) {
    RecordingDelegate* picky = delegate("picky");
    // Needed for the list of ids to count; otherwise touch 0 would be claimed too.
    picky->claimAll = false;
    picky->claims = {1};
    dispatcher->addTargetedDelegate(picky, 0, false);

    GETouch* a = touch(0);
    GETouch* b = touch(1);
    dispatcher->touchesBegan(set({a}), nullptr);
    dispatcher->touchesBegan(set({b}), nullptr);
    dispatcher->touchesMoved(set({a}), nullptr);
    dispatcher->touchesMoved(set({b}), nullptr);
    dispatcher->touchesEnded(set({a}), nullptr);
    dispatcher->touchesEnded(set({b}), nullptr);

    // Both touches are offered once, but the delegate declined touch 0, so its move and end are
    // not delivered.
    EXPECT_EQ(log, (CallLog{"picky began 0", "picky began 1", "picky moved 1", "picky ended 1"}));
}

TEST_F(GETouchDispatcherTest, StandardHandlersGetOnlyTheTouchesNoSwallowerClaimed) {
    RecordingDelegate* picky = delegate("picky");
    picky->claimAll = false;
    picky->claims = {0};
    RecordingDelegate* all = delegate("standard");
    dispatcher->addTargetedDelegate(picky, 0, true);
    dispatcher->addStandardDelegate(all, 0);

    GESet* both = set({touch(0), touch(1)});
    dispatcher->touchesBegan(both, nullptr);

    ASSERT_FALSE(log.empty());
    // Only the last line is compared: the order in which the delegate is asked about the two
    // touches depends on the set. Touch 0 is claimed and swallowed, so touch 1 alone is left for
    // the standard delegate.
    EXPECT_EQ(log.back(), "standard touchesBegan 1");
    EXPECT_EQ(both->count(), 2u) << "the view's own set is left as it was";
}

TEST_F(GETouchDispatcherTest, ServingOrderFollowsPriorityAndNewestFirstAmongEquals) {
    RecordingDelegate* a = delegate("a");
    RecordingDelegate* b = delegate("b");
    RecordingDelegate* c = delegate("c");
    RecordingDelegate* d = delegate("d");
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 5, false);
    dispatcher->addTargetedDelegate(c, 0, false);
    dispatcher->addTargetedDelegate(d, -129, false);
    // Already registered: nothing changes, not even the priority.
    dispatcher->addTargetedDelegate(a, -500, true);

    dispatcher->touchesBegan(set({touch(0)}), nullptr);

    // -129 comes first and 5 last. Between the two at 0, "c" was added after "a" and so is served
    // before it. Had the second registration of "a" counted, "a" would lead the log and swallow
    // the touch.
    EXPECT_EQ(log, (CallLog{"d began 0", "c began 0", "a began 0", "b began 0"}));
    EXPECT_EQ(targetedPriorities(), (std::vector<int>{-129, 0, 0, 5}));
}

TEST_F(GETouchDispatcherTest, WithOnlyStandardHandlersTheViewsSetIsPassedOn) {
    GESet* received = nullptr;
    // A delegate of its own is needed here because the recording one keeps only ids, while this
    // test compares the set's address.
    struct SetCatcher : ge::GEObject, ge::GETouchDelegate {
        GESet** out;
        explicit SetCatcher(GESet** o) : out(o) {}
        void geTouchesBegan(GESet* touches, ge::GEEvent*) override { *out = touches; }
    };
    auto* catcher = new SetCatcher(&received);
    owned.push_back(catcher);
    dispatcher->addStandardDelegate(catcher, 0);

    GESet* touches = set({touch(0)});
    dispatcher->touchesBegan(touches, nullptr);
    // Comparing pointers shows that no copy is made when there is no targeted delegate that could
    // take touches out of the set.
    EXPECT_EQ(received, touches);
}

TEST_F(GETouchDispatcherTest, DispatchOffReachesNoHandler) {
    dispatcher->addTargetedDelegate(delegate("t"), 0, false);
    dispatcher->addStandardDelegate(delegate("s"), 0);
    dispatcher->setDispatchEvents(false);
    dispatcher->touchesBegan(set({touch(0)}), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(GETouchDispatcherTest, RemovingItselfDuringBeganTakesEffectAfterTheDispatch) {
    RecordingDelegate* leaver = delegate("leaver");
    // The hook captures local variables by reference. That works because all dispatches that call
    // it happen inside this test body.
    leaver->onBegan = [&](GETouch*) { dispatcher->removeDelegate(leaver); };
    dispatcher->addTargetedDelegate(leaver, 0, false);

    dispatcher->touchesBegan(set({touch(0), touch(1)}), nullptr);

    // Asked about both touches of the set, then gone.
    EXPECT_EQ(log.size(), 2u);
    // By now the dispatch has ended and the removal has been carried out; touch 2 below therefore
    // finds nobody.
    EXPECT_EQ(dispatcher->findHandler(leaver), nullptr);
    log.clear();
    dispatcher->touchesBegan(set({touch(2)}), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(GETouchDispatcherTest, RemoveThenAddInOneDispatchKeepsTheFirstRegistration) {
    RecordingDelegate* fickle = delegate("fickle");
    // Both changes arrive while the dispatcher is going through its lists, so neither is applied
    // on the spot.
    fickle->onBegan = [&](GETouch*) {
        dispatcher->removeDelegate(fickle);
        dispatcher->addTargetedDelegate(fickle, -7, true);
    };
    dispatcher->addTargetedDelegate(fickle, 3, false);

    dispatcher->touchesBegan(set({touch(0)}), nullptr);

    auto* handler = static_cast<ge::GETargetedTouchHandler*>(dispatcher->findHandler(fickle));
    ASSERT_NE(handler, nullptr);
    // The old registration outlives the pair of calls with its priority 3 and without swallowing;
    // the -7 and true of the second add are dropped.
    EXPECT_EQ(handler->getPriority(), 3);
    EXPECT_FALSE(handler->isSwallowsTouches());
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 1u);
}

TEST_F(GETouchDispatcherTest, AddThenRemoveInOneDispatchAddsNothing) {
    RecordingDelegate* opener = delegate("opener");
    RecordingDelegate* dialog = delegate("dialog");
    opener->onBegan = [&](GETouch*) {
        // The dialog is not in the list yet when its removal is requested, so the removal has to
        // cancel the waiting add. Otherwise the dialog would appear once the dispatch ends.
        dispatcher->addTargetedDelegate(dialog, -129, true);
        dispatcher->removeDelegate(dialog);
    };
    dispatcher->addTargetedDelegate(opener, 0, false);
    dispatcher->touchesBegan(set({touch(0)}), nullptr);
    EXPECT_EQ(dispatcher->findHandler(dialog), nullptr);
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 1u);
}

TEST_F(GETouchDispatcherTest, ADelegateAddedDuringTheDispatchServesFromTheNextOne) {
    RecordingDelegate* opener = delegate("opener");
    RecordingDelegate* dialog = delegate("dialog");
    opener->onBegan = [&](GETouch*) { dispatcher->addTargetedDelegate(dialog, -129, true); };
    dispatcher->addTargetedDelegate(opener, 0, false);
    dispatcher->addStandardDelegate(delegate("standard"), 0);

    GETouch* first = touch(0);
    dispatcher->touchesBegan(set({first}), nullptr);
    // At -129 the dialog ranks before the opener, but it joined after this dispatch had begun. It
    // is not asked about touch 0 and does not keep it from the standard delegate.
    EXPECT_EQ(log, (CallLog{"opener began 0", "standard touchesBegan 0"}));

    log.clear();
    // Clears the hook so that the second dispatch tests only what the first one left registered.
    opener->onBegan = nullptr;
    dispatcher->touchesBegan(set({touch(1)}), nullptr);
    EXPECT_EQ(log, (CallLog{"dialog began 1"})) << "the dialog at -129 swallows what it claims";
}

TEST_F(GETouchDispatcherTest, RemoveAllDuringTheDispatchEmptiesBothListsAfterIt) {
    RecordingDelegate* closer = delegate("closer");
    closer->onBegan = [&](GETouch*) { dispatcher->removeAllDelegates(); };
    dispatcher->addTargetedDelegate(closer, 0, false);
    dispatcher->addStandardDelegate(delegate("standard"), 0);

    dispatcher->touchesBegan(set({touch(0)}), nullptr);

    // The removal is requested by the first delegate served, yet the standard delegate still gets
    // the touch, because the lists stay as they are until the dispatch ends.
    EXPECT_EQ(log, (CallLog{"closer began 0", "standard touchesBegan 0"}));
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 0u);
    EXPECT_EQ(dispatcher->getStandardHandlers()->count(), 0u);
}

TEST_F(GETouchDispatcherTest, ANestedDispatchDoesNotChangeTheListsUnderTheOuterOne) {
    RecordingDelegate* outer = delegate("outer");
    RecordingDelegate* second = delegate("second");
    GETouch* inner = touch(7);
    outer->onBegan = [&](GETouch* t) {
        // The hook also runs for the nested touch 7. Without this condition it would start another
        // dispatch each time and not come to an end.
        if (t->getID() == 0) {
            dispatcher->removeDelegate(second);
            dispatcher->touchesBegan(set({inner}), nullptr);
            EXPECT_NE(dispatcher->findHandler(second), nullptr) << "removal waits for the outer dispatch";
        }
    };
    dispatcher->addTargetedDelegate(outer, 0, false);
    dispatcher->addTargetedDelegate(second, 1, false);

    dispatcher->touchesBegan(set({touch(0)}), nullptr);

    // Touch 0 reaches "outer", whose hook asks for the removal of "second" and sends touch 7
    // through both delegates. Then the outer dispatch resumes and asks "second" about touch 0. Had
    // the end of the nested dispatch applied the removal, the last line would be absent.
    EXPECT_EQ(log, (CallLog{"outer began 0", "outer began 7", "second began 7", "second began 0"}));
    EXPECT_EQ(dispatcher->findHandler(second), nullptr);
    // The lock must be gone after both dispatches have ended, or later changes would go on
    // waiting.
    EXPECT_FALSE(dispatcher->isLocked());
}

TEST_F(GETouchDispatcherTest, HandlersKeepTheirDelegatesAlive) {
    // Created without the fixture's helper because the test counts references and gives up its own
    // at the end; TearDown would release it a second time.
    RecordingDelegate* kept = new RecordingDelegate("kept", &log);
    dispatcher->addTargetedDelegate(kept, 0, false);
    dispatcher->addStandardDelegate(kept, 0);
    ge::GEPoolManager::sharedPoolManager()->pop(); // end of frame: the handlers belong to the lists alone
    // One reference from new and one from each of the two handlers.
    EXPECT_EQ(kept->retainCount(), 3u);
    dispatcher->removeDelegate(kept);
    EXPECT_EQ(kept->retainCount(), 1u) << "one remove drops both handlers";
    kept->release();
}

TEST_F(GETouchDispatcherTest, DelegatesThatAreNotEngineObjectsAreRefused) {
    // Not derived from GEObject, so it has no reference count for a handler to hold. It lives on
    // the stack and would be gone before TearDown releases the dispatcher.
    struct Plain : ge::GETouchDelegate {};
    Plain plain;
    dispatcher->addTargetedDelegate(&plain, 0, true);
    dispatcher->addStandardDelegate(&plain, 0);
    // Null is refused quietly too, both when adding and when removing.
    dispatcher->addStandardDelegate(nullptr, 0);
    dispatcher->removeDelegate(nullptr);
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 0u);
    EXPECT_EQ(dispatcher->getStandardHandlers()->count(), 0u);
}

} // namespace
