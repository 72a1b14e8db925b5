/*
 * Checks how a menu turns touches into selecting and activating its items. Touch steps go through
 * the director's dispatcher to a menu in an entered stage, and a second delegate behind the menu
 * claims whatever the menu lets through. Items and delegate write to one shared log, so its order
 * shows both who got a touch and what was done with it. Further tests remove items or the menu in
 * the middle of a touch, and check layout and the passing on of colour.
 */
#include "text/GEMenu.h"

#include "../nodes/SpriteTestSupport.h"
#include "MenuTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "base/GESet.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GEMenuItemSprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ge;
using menutest::Log;
using menutest::RecordingItem;
using menutest::Swatch;

namespace {

// Claims every touch that reaches it, after the menus (priority 0), and logs what it gets.
class Below : public GEObject, public GETouchDelegate {
public:
    // The log is borrowed, not owned, and must outlive this object; the fixture holds both.
    explicit Below(Log* log) : m_log(log) {}
    bool geTouchBegan(GETouch* touch, GEEvent*) override { return record("began", touch); }
    void geTouchMoved(GETouch* touch, GEEvent*) override { record("moved", touch); }
    void geTouchEnded(GETouch* touch, GEEvent*) override { record("ended", touch); }

private:
    // Returning true makes geTouchBegan claim the touch, which is what brings the later events of
    // that touch here as well. The touch's ID goes into the entry, so the second finger gives
    // "below began 1".
    bool record(const char* what, GETouch* touch) {
        m_log->push_back(std::string("below ") + what + " " + std::to_string(touch->getID()));
        return true;
    }
    Log* m_log;
};

// The order matters: send passes the value to the dispatcher as a plain number, so these must stay
// in step with the dispatcher's own numbering.
enum Phase { Began, Moved, Ended, Cancelled };

// One touch event: a finger at a point in GL coordinates.
struct Step {
    Phase phase;
    // Also the index into the fixture's touches, so only 0 and 1 are valid.
    int finger;
    float x, y;
};

// Points in GL coordinates: the menu's origin is the window's centre (400, 240); items A and B are
// 80 x 40, at (-100, 0) and (100, 0) of the menu.
constexpr float kAX = 300, kBX = 500, kY = 240, kOffX = 400, kOffY = 400;

class MenuTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        // The fixture owns this reference and drops it in TearDown, after the base class has
        // finished.
        below = new Below(&log);
        director->getTouchDispatcher()->addTargetedDelegate(below, 0, true);
    }
    void TearDown() override {
        SpriteSceneTest::TearDown();
        below->release();
    }

    // A running stage holding `holder`, which holds a menu of items A and B.
    void buildStage() {
        // Builds a fresh tree and overwrites the pointers of the last one. The members are plain
        // pointers, valid only while a parent or the autorelease pool holds the objects.
        stage = GEScene::create();
        holder = GENode::create();
        a = RecordingItem::create("A", &log, 80, 40);
        b = RecordingItem::create("B", &log, 80, 40);
        a->setPosition(-100, 0);
        b->setPosition(100, 0);
        menu = GEMenu::create(a, b, nullptr);
        holder->addChild(menu);
        stage->addChild(holder);
        // The stage is entered by hand, so each test that builds one also has to call onExit
        // itself.
        stage->onEnter();
        stage->onEnterTransitionDidFinish();
    }

    void send(const Step& step) {
        // A reference to the slot, so that creating and clearing the touch both write to the
        // array. The same object serves from press to release, which lets the dispatcher recognise
        // it as one touch.
        GETouch*& touch = touches[step.finger];
        if (!touch) {
            touch = new GETouch();
        }
        // Touch positions count y from the top, while the steps count from the bottom. In a window
        // 480 high, y = 400 becomes 80.
        touch->setTouchInfo(step.finger, step.x, kHeight - step.y);
        GESet* set = new GESet();
        set->addObject(touch);
        director->getTouchDispatcher()->touches(set, nullptr, static_cast<unsigned int>(step.phase));
        set->release();
        // The finger is up, so the slot is emptied and the next press starts with a new touch
        // object.
        if (step.phase == Ended || step.phase == Cancelled) {
            touch->release();
            touch = nullptr;
        }
    }

public:
    // The stage, reachable from the cases' setup steps.
    Log log;
    Below* below = nullptr;
    GEScene* stage = nullptr;
    GENode* holder = nullptr;
    GEMenu* menu = nullptr;
    RecordingItem* a = nullptr;
    RecordingItem* b = nullptr;
    GETouch* touches[2] = {nullptr, nullptr};
};

TEST_F(MenuTest, TouchScriptsSelectFollowAndActivateTheRightItem) {
    struct Case {
        const char* name;
        // Runs after the stage is built and before the first touch; null when the case needs no
        // change.
        std::function<void(MenuTest&)> setup;
        std::vector<Step> steps;
        Log expected;
    };
    // A covers 260..340 by 220..260. In the overlap case B moves to 270..350, so x = 300 hits both
    // and A, the earlier child, wins. Turned by 90 degrees, A is 40 wide and 80 high: 30 to the
    // right misses, 30 up hits. Scaled by 2 it reaches 80 sideways and 40 up, so the point (70,
    // 30) from its centre hits.
    const std::vector<Case> cases = {
        {"press A, slide to B, release",
         nullptr,
         {{Began, 0, kAX, kY}, {Moved, 0, kBX, kY}, {Ended, 0, kBX, kY}},
         {"A selected", "A unselected", "B selected", "B unselected", "B activated"}},
        {"press A, slide off, release",
         nullptr,
         {{Began, 0, kAX, kY}, {Moved, 0, kOffX, kOffY}, {Ended, 0, kOffX, kOffY}},
         {"A selected", "A unselected"}},
        {"press A, slide off and back, release",
         nullptr,
         {{Began, 0, kAX, kY}, {Moved, 0, kOffX, kOffY}, {Moved, 0, kAX + 30, kY}, {Ended, 0, kAX + 30, kY}},
         {"A selected", "A unselected", "A selected", "A unselected", "A activated"}},
        {"press A, cancelled", nullptr, {{Began, 0, kAX, kY}, {Cancelled, 0, kAX, kY}}, {"A selected", "A unselected"}},
        {"press on no item",
         nullptr,
         {{Began, 0, kOffX, kOffY}, {Ended, 0, kOffX, kOffY}},
         {"below began 0", "below ended 0"}},
        {"hidden parent",
         [](MenuTest& t) { t.holder->setVisible(false); },
         {{Began, 0, kAX, kY}, {Ended, 0, kAX, kY}},
         {"below began 0", "below ended 0"}},
        {"disabled item",
         [](MenuTest& t) { t.a->setEnabled(false); },
         {{Began, 0, kAX, kY}, {Ended, 0, kAX, kY}},
         {"below began 0", "below ended 0"}},
        {"disabled menu",
         [](MenuTest& t) { t.menu->setEnabled(false); },
         {{Began, 0, kBX, kY}, {Ended, 0, kBX, kY}},
         {"below began 0", "below ended 0"}},
        {"second finger while one is tracked",
         nullptr,
         {{Began, 0, kAX, kY}, {Began, 1, kBX, kY}, {Ended, 0, kAX, kY}, {Ended, 1, kBX, kY}},
         {"A selected", "below began 1", "A unselected", "A activated", "below ended 1"}},
        {"overlapping items: the earlier child wins",
         [](MenuTest& t) { t.b->setPosition(-90, 0); },
         {{Began, 0, kAX, kY}, {Ended, 0, kAX, kY}},
         {"A selected", "A unselected", "A activated"}},
        {"rotated item: hit inside its turned rectangle only",
         [](MenuTest& t) { t.a->setRotation(90); },
         {{Began, 0, kAX + 30, kY}, {Ended, 0, kAX + 30, kY}, {Began, 0, kAX, kY + 30}, {Ended, 0, kAX, kY + 30}},
         {"below began 0", "below ended 0", "A selected", "A unselected", "A activated"}},
        {"scaled item: hit inside its grown rectangle",
         [](MenuTest& t) { t.a->setScale(2); },
         {{Began, 0, kAX + 70, kY + 30}, {Ended, 0, kAX + 70, kY + 30}},
         {"A selected", "A unselected", "A activated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so entries from the case before must go.
        log.clear();
        buildStage();
        if (c.setup) {
            c.setup(*this);
        }
        for (const Step& step : c.steps) {
            send(step);
        }
        EXPECT_EQ(log, c.expected);
        // Whatever the script did, the menu must end ready for a new touch.
        EXPECT_EQ(menu->getState(), kGEMenuStateWaiting);
        // Leaving comes before the pool lets the stage go, so that this menu takes no touches when
        // the next case builds its own.
        stage->onExit();
        GEPoolManager::sharedPoolManager()->pop();
    }
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenuAndLeavingTheStageDropsTheTouch) {
    buildStage();
    // The pool is about to be emptied, and this reference is what keeps the stage, and through it
    // the whole tree, alive.
    stage->retain();
    GEPoolManager::sharedPoolManager()->pop(); // only the stage holds the menu and its items now

    // Leaving the stage with a finger held: the item looks normal again, and after re-entry the next
    // touch is handled as usual.
    menu->retain();
    send({Began, 0, kAX, kY});
    // The holder gives up its reference here; the retain above carries the menu over until it is
    // added again.
    holder->removeChild(menu, false);
    EXPECT_EQ(log, (Log{"A selected", "A unselected"}));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // The menu no longer follows this touch, but the step is still needed to free the finger's
    // slot for the next press.
    send({Ended, 0, kAX, kY});
    holder->addChild(menu);
    menu->release();
    log.clear();
    send({Began, 0, kBX, kY});
    send({Ended, 0, kBX, kY});
    EXPECT_EQ(log, (Log{"B selected", "B unselected", "B activated"}));

    // The pressed item leaves the menu before the finger is lifted: the release activates nothing and
    // the menu waits for the next touch (the sanitizers watch the pressed item being freed).
    log.clear();
    send({Began, 0, kBX, kY});
    // The menu held the last reference to the pressed item, so b is gone after this line and must
    // not be used again. This is also why the log has no "B unselected".
    menu->removeChild(b, true);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    send({Ended, 0, kBX, kY});
    EXPECT_EQ(log, (Log{"B selected"}));
    EXPECT_EQ(menu->getState(), kGEMenuStateWaiting);

    // The item's callback removes the menu that is dispatching to it, the item with it; the
    // sanitizers watch the rest of the dispatch.
    a->afterActivate = [this] { menu->removeFromParentAndCleanup(true); };
    log.clear();
    send({Began, 0, kAX, kY});
    // The callback runs inside this call and removes the menu, so neither menu nor a may be used
    // afterwards.
    send({Ended, 0, kAX, kY});
    EXPECT_EQ(log, (Log{"A selected", "A unselected", "A activated"}));
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    log.clear();
    send({Began, 0, kAX, kY});
    send({Ended, 0, kAX, kY});
    EXPECT_EQ(log, (Log{"below began 0", "below ended 0"})) << "the removed menu claims nothing";
    stage->onExit();
    // Balances the retain at the top of the test.
    stage->release();
}

TEST_F(MenuTest, LayoutOrderAndColourPropagation) {
    Swatch* image = Swatch::create(20, 20);
    GEMenuItemSprite* coloured = GEMenuItemSprite::create(image, nullptr);
    GEMenuItem* plain = GEMenuItem::create(nullptr, nullptr);
    GEMenuItem* third = GEMenuItem::create(nullptr, nullptr);
    third->setTag(42);
    // The items get z-orders 0, 1 and 2 from their place in this list.
    GEMenu* menu3 = GEMenu::create(coloured, plain, third, nullptr);
    ASSERT_NE(menu3, nullptr);
    EXPECT_EQ(menu3->getChildrenCount(), 3u);
    EXPECT_EQ(coloured->getZOrder(), 0);
    EXPECT_EQ(plain->getZOrder(), 1);
    EXPECT_EQ(third->getZOrder(), 2);
    EXPECT_EQ(third->getTag(), 42) << "items keep their tags";
    EXPECT_TRUE(menu3->isIgnoreAnchorPointForPosition());
    // The menu's origin is the window's centre, so items are placed relative to (400, 240)
    // although the menu is 800 wide.
    EXPECT_FLOAT_EQ(menu3->getPositionX(), 400);
    EXPECT_FLOAT_EQ(menu3->getPositionY(), 240);
    EXPECT_FLOAT_EQ(menu3->getContentSize().width, 800);
    EXPECT_TRUE(menu3->isTouchEnabled());

    EXPECT_EQ(menu3->getOpacity(), 0);
    menu3->setOpacity(128);
    menu3->setColor(geColor3B{9, 8, 7});
    // The values travel from the menu to the item and on to its image.
    EXPECT_EQ(image->getOpacity(), 128);
    EXPECT_EQ(image->getColor(), (geColor3B{9, 8, 7}));
    EXPECT_EQ(menu3->getOpacity(), 128);

    // Empty menus claim nothing.
    GETouch touch;
    touch.setTouchInfo(0, 400, 240);
    for (GEMenu* empty : {GEMenu::create(), GEMenu::createWithArray(nullptr)}) {
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getChildrenCount(), 0u);
        // Called directly, without the dispatcher, so the menus need no stage.
        EXPECT_FALSE(empty->geTouchBegan(&touch, nullptr));
    }
}

} // namespace
