/*
 * Checks a two-sided card: which side it shows, how a flip runs through time, what its delegate
 * hears, where touches hit, and what is drawn. Most tests enter the card by hand and step the
 * action manager with chosen times, so a flip can be stopped just before or after its middle or
 * end; the drawing test runs a scene frame by frame instead. The fixture's one delegate collects
 * notices from all cards of a test, so tests clear it between runs where counts matter. Cards
 * entered through makeCard have to leave again before the fixture is torn down.
 */
#include "hud/CardSprite.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectCD.h"
#include "nodes/GEActionManager.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The face is 40 x 60 red, the back 50 x 70 blue, so a test can tell which side a touch or a pixel meets.
const char* const kCardFace = "card/face.png";
const char* const kCardBack = "card/back.png";

// What the delegate heard, with the flip time at which it heard it.
class RecordingCardDelegate : public ICardSpriteDelegate {
public:
    // Side and flag are copied during the callback, not read afterwards, so a test can tell
    // whether the card changed them before or after giving the notice.
    struct Heard {
        std::string what;
        int side;
        bool opened;
    };
    void onOpenBegin(CardSprite* card) override { note("open begin", card); }
    void onOpenEnd(CardSprite* card) override { note("open end", card); }
    void onCloseBegin(CardSprite* card) override { note("close begin", card); }
    void onCloseEnd(CardSprite* card) override { note("close end", card); }

    std::vector<Heard> heard;

private:
    void note(const char* what, CardSprite* card) { heard.push_back({what, card->getSide(), card->isOpened()}); }
};

// Supplies two pictures of different size, two small effect objects and a recording delegate.
// Tests that use makeCard end with leaveCards, because the card was entered without a scene that
// would make it exit.
class CardSpriteTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write(kCardFace, imagefixtures::encodeSolidPng(40, 60, 255, 0, 0));
        root.write(kCardBack, imagefixtures::encodeSolidPng(50, 70, 0, 0, 255));
        // Each effect is a root object with nothing but a name, which is enough for a test to see
        // which one was attached to a side.
        root.write("fx/open.gk", "<begin=Root>\nname=open_fx\n<end>\n");
        root.write("fx/close.gk", "<begin=Root>\nname=close_fx\n<end>\n");
    }
    void TearDown() override {
        // Draining the pool lets go of the autoreleased cards, effects and touches while the
        // director still exists.
        ge::GEPoolManager::sharedPoolManager()->pop();
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }

    // A card at the middle of the screen, entered so that its actions run.
    CardSprite* makeCard(int closed, const std::string& openEffect = "", const std::string& closeEffect = "") {
        // A flip lasts 0.1 s here, so its middle falls at 0.05 s; the step times in the tests are
        // chosen around these two moments.
        CardSprite* card = CardSprite::create(kCardFace, kCardBack, 0.1f, closed, openEffect, closeEffect);
        if (card != nullptr) {
            card->setPosition(ge::GEPoint(400.0f, 240.0f));
            card->setDelegate(&delegate);
            // With no scene running, onEnter has to be called directly, or the card's actions
            // would stay paused. The card is remembered so that leaveCards can make the matching
            // onExit call.
            card->onEnter();
            entered.push_back(card);
        }
        return card;
    }
    void leaveCards() {
        // Clearing the list afterwards keeps a second call from making the cards exit twice.
        for (CardSprite* card : entered) {
            card->onExit();
        }
        entered.clear();
    }
    // Advances the actions by exactly dt without drawing a frame, so the tests do not depend on
    // real time.
    static void stepActions(float dt) { ge::GEDirector::sharedDirector()->getActionManager()->update(dt); }
    // A touch at a point of the screen measured from the bottom-left corner, as GL counts.
    static ge::GETouch* touchAt(float x, float y) {
        auto* touch = new ge::GETouch();
        touch->autorelease();
        // Touch positions count from the top of the screen, so y is turned over: a point 70 above
        // the bottom is handed over as kHeight - 70.
        touch->setTouchInfo(0, x, static_cast<float>(kHeight) - y);
        return touch;
    }
    std::vector<std::string> heardNames() const {
        std::vector<std::string> names;
        for (const auto& h : delegate.heard) {
            names.push_back(h.what);
        }
        return names;
    }

    battletest::ResourceRoot root;
    RecordingCardDelegate delegate;
    std::vector<CardSprite*> entered;
};

TEST_F(CardSpriteTest, ANewCardShowsTheSideItWasAskedFor) {
    // Just the value 1 means closed. The case with 7 shows that any other number is not simply
    // taken as true but gives the face.
    struct Case {
        int closed;
        int side;
        bool faceVisible;
    } cases[] = {{1, CardSprite::kSideBack, false}, {0, CardSprite::kSideFace, true}, {7, CardSprite::kSideFace, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "closed " << c.closed);
        CardSprite* card = makeCard(c.closed);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getSide(), c.side);
        EXPECT_EQ(card->isClosed(), c.side == CardSprite::kSideBack);
        EXPECT_EQ(card->isOpen(), c.side == CardSprite::kSideFace);
        // isOpened is not the same as isOpen: a card created face up is open, yet it has not been
        // through an opening, so the flag is still false.
        EXPECT_FALSE(card->isOpened());
        ASSERT_EQ(card->getChildByTag(CardSprite::kFaceTag), card->getFace());
        ASSERT_EQ(card->getChildByTag(CardSprite::kBackTag), card->getBack());
        EXPECT_EQ(card->getFace()->isVisible(), c.faceVisible);
        EXPECT_EQ(card->getBack()->isVisible(), !c.faceVisible);
    }
    EXPECT_TRUE(delegate.heard.empty());
    leaveCards();
}

TEST_F(CardSpriteTest, AFlipTellsItsMiddleAndItsEndAndIsNeitherSideMeanwhile) {
    // A side of -1 stands for the side the flip ends on, which lets the same table serve opening
    // and closing.
    struct Step {
        float dt;     // stepped after the previous row
        size_t heard; // notices so far
        int side;
    };
    // The first step after open() or close() starts the actions; time counts from there.
    const std::vector<Step> steps = {{0.0f, 0, CardSprite::kSideFlipping},
                                     {0.049f, 0, CardSprite::kSideFlipping},
                                     {0.002f, 1, CardSprite::kSideFlipping},
                                     {0.047f, 1, CardSprite::kSideFlipping},
                                     {0.003f, 2, -1},
                                     {0.5f, 2, -1}};
    CardSprite* card = makeCard(1);
    ASSERT_NE(card, nullptr);
    // The card keeps its actions: a second opening runs the same ones again from their start.
    bool firstOpening = true;
    // Closing in between brings the card back to its start, so the third pass can reuse the table
    // with the same times.
    for (bool opening : {true, false, true}) {
        SCOPED_TRACE(opening ? "opening" : "closing");
        delegate.heard.clear();
        const int end = opening ? CardSprite::kSideFace : CardSprite::kSideBack;
        opening ? card->open() : card->close();
        float time = 0.0f;
        for (const Step& step : steps) {
            // The times reached are 0, 0.049, 0.051, 0.098, 0.101 and 0.601 s. The first notice
            // must therefore come between 0.049 and 0.051, the second between 0.098 and 0.101, and
            // the last long step must bring no more.
            time += step.dt;
            SCOPED_TRACE(testing::Message() << "at " << time << " s");
            stepActions(step.dt);
            EXPECT_EQ(delegate.heard.size(), step.heard);
            const int side = step.side < 0 ? end : step.side;
            EXPECT_EQ(card->getSide(), side);
            // During the whole flip the card is neither open nor closed and takes no touch, even
            // at its centre; touches work again once the end has been reached.
            if (side == CardSprite::kSideFlipping) {
                EXPECT_FALSE(card->isOpen());
                EXPECT_FALSE(card->isClosed());
                EXPECT_FALSE(card->hitTest(touchAt(400.0f, 240.0f)));
            } else {
                EXPECT_TRUE(card->hitTest(touchAt(400.0f, 240.0f)));
            }
        }
        const std::vector<std::string> expected = opening ? std::vector<std::string>{"open begin", "open end"}
                                                          : std::vector<std::string>{"close begin", "close end"};
        EXPECT_EQ(heardNames(), expected);
        ASSERT_EQ(delegate.heard.size(), 2u);
        EXPECT_EQ(delegate.heard[1].side, end) << "the side is set before the delegate hears the end";
        // This can be seen on the first opening alone. The flag stays set from then on, so at the
        // later opening it is already true when the notice arrives.
        if (opening && firstOpening) {
            EXPECT_FALSE(delegate.heard[1].opened) << "the opened flag follows the notice";
            firstOpening = false;
        }
        // Closing does not clear the flag, so it holds after each of the three flips.
        EXPECT_TRUE(card->isOpened());
        EXPECT_EQ(card->getFace()->isVisible(), opening);
        EXPECT_EQ(card->getBack()->isVisible(), !opening);
    }
    leaveCards();
}

// Opens a second time 0.03 s into the first flip. Had the first run gone on, it would be at 0.06 s
// after the next step, past its middle, and a notice would have been heard.
TEST_F(CardSpriteTest, OpeningAgainDuringAFlipRestartsItRatherThanRunningItTwice) {
    CardSprite* card = makeCard(1);
    ASSERT_NE(card, nullptr);
    card->open();
    stepActions(0.0f);
    stepActions(0.03f);
    card->open();
    stepActions(0.0f);
    stepActions(0.03f);
    EXPECT_TRUE(delegate.heard.empty()) << "the restarted flip is 0.03 s in";
    // Brings the restarted flip to 0.13 s, past its end. Exactly one pair of notices shows that no
    // second run was going alongside it.
    stepActions(0.1f);
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"open begin", "open end"}));
    leaveCards();
}

// The first part sets the side on a resting card; the second does so in the middle of a flip.
TEST_F(CardSpriteTest, SetSideTurnsAtOnceWithoutTellingAndARunningFlipStillEnds) {
    CardSprite* card = makeCard(1);
    ASSERT_NE(card, nullptr);
    struct Case {
        int closed;
        int side;
    } cases[] = {{0, CardSprite::kSideFace},
                 {1, CardSprite::kSideBack},
                 {-3, CardSprite::kSideFace},
                 {2, CardSprite::kSideFace}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setSide " << c.closed);
        // As in create, 1 turns the back up and any other number the face, negative ones included.
        // The last two cases set the face twice in a row, which must change nothing.
        card->setSide(c.closed);
        EXPECT_EQ(card->getSide(), c.side);
        EXPECT_EQ(card->getFace()->isVisible(), c.side == CardSprite::kSideFace);
        EXPECT_EQ(card->getBack()->isVisible(), c.side == CardSprite::kSideBack);
    }
    EXPECT_TRUE(delegate.heard.empty());

    card->setSide(1);
    card->open();
    stepActions(0.0f);
    stepActions(0.02f);
    // At 0.02 s neither notice has been given. Setting the side changes what the card reports at
    // once but leaves the running actions alone, so both notices still come and the flip ends on
    // the face.
    card->setSide(1);
    EXPECT_TRUE(card->isClosed());
    stepActions(0.1f);
    EXPECT_TRUE(card->isOpen()) << "the flip's end sets the side again";
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"open begin", "open end"}));
    leaveCards();
}

TEST_F(CardSpriteTest, ATouchHitsTheShownSideEdgesIncluded) {
    // The card stands at (400, 240): the face covers x 380..420, y 210..270; the back x 375..425, y 205..275.
    CardSprite* open = makeCard(0);
    // Both cards stand at the same point, so each touch in the table is tried against the smaller
    // face and the larger back together.
    CardSprite* closed = makeCard(1);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    // The corners, such as (380, 210) for the face and (425, 275) for the back, count as hits. A
    // tenth of a unit further out misses: 379.9 is outside the face but still on the back.
    struct Case {
        float x, y;
        bool face, back;
    } cases[] = {
        {400.0f, 240.0f, true, true},  {380.0f, 210.0f, true, true},   {420.0f, 270.0f, true, true},
        {380.0f, 270.0f, true, true},  {379.9f, 240.0f, false, true},  {420.1f, 240.0f, false, true},
        {400.0f, 209.9f, false, true}, {400.0f, 270.1f, false, true},  {375.0f, 205.0f, false, true},
        {425.0f, 275.0f, false, true}, {374.9f, 240.0f, false, false}, {400.0f, 275.1f, false, false},
        {10.0f, 10.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(open->hitTest(touchAt(c.x, c.y)), c.face);
        EXPECT_EQ(closed->hitTest(touchAt(c.x, c.y)), c.back);
    }
    // A null touch is answered with false, so callers need not check for it.
    EXPECT_FALSE(open->hitTest(nullptr));
    open->setVisible(false);
    EXPECT_FALSE(open->hitTest(touchAt(400.0f, 240.0f))) << "an invisible card is never hit";
    open->setVisible(true);
    // At its new place the face reaches from (80, 70) to (120, 130), so the touch at (80, 70) is
    // again exactly on a corner, and the old centre no longer hits.
    open->setPosition(ge::GEPoint(100.0f, 100.0f));
    EXPECT_TRUE(open->hitTest(touchAt(80.0f, 70.0f))) << "the test follows the card";
    EXPECT_FALSE(open->hitTest(touchAt(400.0f, 240.0f)));
    leaveCards();
}

TEST_F(CardSpriteTest, TheEffectOfAFlipIsShownOnTheSideThatCameUp) {
    // An empty path means no effect and is not an error. A path that cannot be loaded logs one
    // error naming the file, while the flip itself goes on as usual.
    struct Case {
        const char* name;
        std::string openEffect, closeEffect;
        const char* onFace; // the effect object's name under the face after the opening, "" for none
        const char* onBack; // under the back after the closing
        const char* logged;
    } cases[] = {
        {"no effects", "", "", "", "", nullptr},
        {"both effects", "fx/open.gk", "fx/close.gk", "open_fx", "close_fx", nullptr},
        {"a missing effect", "fx/none.gk", "", "", "", "fx/none.gk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.heard.clear();
        // A new capture for each case keeps the count of errors to that case alone.
        gktest::LogCapture log;
        CardSprite* card = makeCard(1, c.openEffect, c.closeEffect);
        ASSERT_NE(card, nullptr);
        card->open();
        stepActions(0.0f);
        // 0.2 s is twice the length of the flip, so it is certainly over; the step of 0 before it
        // starts the actions.
        stepActions(0.2f);
        // Gives "" for a side without children and the object's name if it has exactly one effect.
        // Anything else yields a marker text that matches no case, so an extra child fails the
        // check.
        auto onlyEffect = [](ge::GENode* side) -> std::string {
            if (side->getChildrenCount() == 0) {
                return "";
            }
            auto* effect = dynamic_cast<GK::Object*>(side->getChildren()->objectAtIndex(0));
            return side->getChildrenCount() == 1 && effect != nullptr ? effect->getName() : "<other children>";
        };
        EXPECT_EQ(onlyEffect(card->getFace()), c.onFace);
        // After the opening the effect belongs to the face alone; the back stays without children
        // until the closing brings it up.
        EXPECT_EQ(onlyEffect(card->getBack()), "");
        card->close();
        stepActions(0.0f);
        stepActions(0.2f);
        EXPECT_EQ(onlyEffect(card->getBack()), c.onBack);
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"open begin", "open end", "close begin", "close end"}))
            << "the delegate is told with or without an effect";
        if (c.logged != nullptr) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        } else {
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        }
    }
    leaveCards();
}

// A failure on either side makes create return null and log one error that says which picture was
// at fault. The empty path is treated the same way and appears as empty brackets.
TEST_F(CardSpriteTest, APictureThatCannotBeLoadedGivesNoCard) {
    struct Case {
        const char* face;
        const char* back;
        const char* logged;
    } cases[] = {
        {"card/none.png", kCardBack, "The card's face image cannot be loaded: [card/none.png]"},
        {kCardFace, "card/none.png", "The card's back image cannot be loaded: [card/none.png]"},
        {"", kCardBack, "The card's face image cannot be loaded: []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " / " << c.back);
        gktest::LogCapture log;
        EXPECT_EQ(CardSprite::create(c.face, c.back, 0.1f, 1, "", ""), nullptr);
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
}

TEST_F(CardSpriteTest, ACardItsOwnerDropsIsFreedEvenAfterFlipping) {
    // The card's retained flip actions call back into it; were they holding the card, it would never go.
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "after a flip" : "never flipped");
        // A pool of its own means that popping it ends the card's autoreleased hold within the
        // test, instead of in TearDown.
        ge::GEPoolManager::sharedPoolManager()->push();
        CardSprite* card = CardSprite::create(kCardFace, kCardBack, 0.1f, 1, "", "");
        ASSERT_NE(card, nullptr);
        ge::GESprite* face = card->getFace();
        // Keeps the face alive beyond its card, so that its count and parent can still be read
        // once the card should be gone.
        face->retain();
        if (flipped) {
            // The flip needs an entered card to run, and the onExit after it takes the card out
            // again before the pool is popped. Nothing but the card's own actions could then still
            // be holding it.
            card->onEnter();
            card->open();
            stepActions(0.0f);
            stepActions(0.2f);
            ASSERT_TRUE(card->isOpen());
            card->onExit();
        }
        ge::GEPoolManager::sharedPoolManager()->pop();
        // A card that lived on would still hold its face as a child, giving a higher count and a
        // parent that is not null.
        EXPECT_EQ(face->retainCount(), 1u) << "only the test still holds the card's face";
        EXPECT_EQ(face->getParent(), nullptr);
        face->release();
    }
}

// Drawn headless: the back before an opening, the face after it, and the back again when set at once.
TEST_F(CardSpriteTest, TheDrawnCardShowsTheBackThenTheFace) {
    ge::GEScene* scene = ge::GEScene::create();
    CardSprite* card = CardSprite::create(kCardFace, kCardBack, 0.1f, 1, "", "");
    ASSERT_NE(card, nullptr);
    card->setPosition(ge::GEPoint(400.0f, 240.0f));
    scene->addChild(card);
    director->runWithScene(scene);
    const testsupport::RGBA red{255, 0, 0, 255};
    const testsupport::RGBA blue{0, 0, 255, 255};
    const testsupport::RGBA black{0, 0, 0, 255};

    frameAt(0.0);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), blue));
    // Column 423 tells the sides apart: the back reaches to 425 but the face just to 420. Column
    // 428 is beyond both and shows the background.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(423, 240), blue)) << "the wider back";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(428, 240), black));

    card->open();
    // The first frame after open starts the actions, and the second is still short of the 0.05 s
    // middle, so the back must be what is seen.
    frameAt(0.02);
    frameAt(0.04);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), blue)) << "the back is still turning away";
    double now = 0.04;
    // Small steps up to about 0.3 s leave ample room for a flip of 0.1 s, however the first frame
    // is counted.
    while (now < 0.3) {
        now += 0.02;
        frameAt(now);
    }
    ASSERT_TRUE(card->isOpen());
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), red));
    // The point is 2 units inside the face's corner at (420, 270). A face still partly turned
    // would be too narrow to cover it.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(418, 268), red)) << "the face lies flat again";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(423, 240), black)) << "the back is gone";

    card->setSide(1);
    frameAt(now + 0.02);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(400, 240), blue));
    // Row 272 is within the back, which ends at 275, but above the face, which ends at 270. The
    // back was turned away by the flip, so this also shows that setSide straightens it.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(423, 272), blue)) << "the back shown at once lies flat";
    EXPECT_TRUE(noGLError());
}

} // namespace

// The caption is a tagged child of the face. It therefore turns and hides with that side, and
// getCaption reads it from the face sprite without needing the card.
TEST_F(CardSpriteTest, TheCaptionIsWrittenOnTheFaceOnceAndTurnsWithIt) {
    CardSprite* card = makeCard(1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(CardSprite::getCaption(card->getFace()), "") << "no caption until one is written";
    card->setCaption("20 crystals");
    card->setCaption("Ilse Thornbow");
    EXPECT_EQ(CardSprite::getCaption(card->getFace()), "Ilse Thornbow");
    // Counts all children with the tag, because looking one up by tag returns a single match and
    // would not reveal an old caption left beside the new one.
    int captions = 0;
    for (unsigned i = 0; i < card->getFace()->getChildrenCount(); ++i) {
        auto* child = static_cast<ge::GENode*>(card->getFace()->getChildren()->objectAtIndex(i));
        captions += child->getTag() == CardSprite::kCaptionTag ? 1 : 0;
    }
    EXPECT_EQ(captions, 1) << "a new caption replaces the old one";
    EXPECT_EQ(card->getBack()->getChildByTag(CardSprite::kCaptionTag), nullptr) << "the back keeps its secret";
    // An empty caption removes the label altogether instead of leaving one without text.
    card->setCaption("");
    EXPECT_EQ(card->getFace()->getChildByTag(CardSprite::kCaptionTag), nullptr);
    leaveCards();
}
