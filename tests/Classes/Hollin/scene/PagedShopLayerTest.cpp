// The frame of the shop screens on a small list screen of its own, over a small data folder and drawn
// headless: the pages a list of each length turns through and the page buttons shown on each, a screen
// whose description lacks its page buttons, the receiver's table of event ids, and the big picture's
// flash, read back from the drawn frame until it has faded and gone.
#include "scene/PagedShopLayer.h"

#include "DirectorFixture.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "UIButton.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "scene/LiveLayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gametest::CDText;

// The layer logs under this tag, and the tests look for it in the messages to know that the error
// came from this screen.
constexpr const char* kLogTag = "ListTest";
// The description places the picture's holder here and the flash test reads its pixel here, so
// both must use the same point.
const ge::GEPoint kHeadAt(400.0f, 240.0f);
constexpr int kPictureSide = 60;

// A screen of `items` items, `itemsPerPage` to a page, whose page buttons the description must have
// when `buttonsRequired`.
class ListLayer : public PagedShopLayer, public LiveLayer<ListLayer> {
public:
    static constexpr const char* kContentPath = "test/list.gk";

    // The path is a static constant, so it can be handed to the base before any member of this
    // class exists.
    ListLayer(int itemsPerPage, int items, bool buttonsRequired)
        : PagedShopLayer(kContentPath, nullptr, kLogTag, itemsPerPage), m_items(items),
          m_buttonsRequired(buttonsRequired) {}
    // Keeps the live pointer from outlasting the layer, since the director may drop a replaced
    // screen at a later frame.
    ~ListLayer() override { forgetLive(this); }

    int getItemCount() const override { return m_items; }
    // Counts each showing and then brings the page buttons in line with the current page. Without
    // the update they would still show the state of the page before.
    void showPage() override {
        ++pagesShown;
        updatePageButtons();
    }
    GK::Object* head() const { return findInContent("head"); }
    ge::GESprite* showHead(const std::string& path) { return showBigPicture(head(), path); }
    // A missing button counts as not shown, so false alone does not tell a hidden button from an
    // absent one.
    bool buttonShown(const char* name) const {
        GK::Object* button = findInContent(name);
        return button != nullptr && button->isVisible();
    }

    // Includes the first page, which onInit shows, so a screen just opened stands at 1.
    int pagesShown = 0;
    int bought = 0;

protected:
    // The content must exist before the buttons can be looked up in it, and the buttons must be
    // looked up before showPage updates them. Any false makes init fail, and open() then returns
    // null.
    bool onInit() override {
        if (!buildContent()) {
            return false;
        }
        showContent();
        if (!findPageButtons(m_buttonsRequired)) {
            return false;
        }
        showPage();
        return true;
    }

private:
    int m_items;
    bool m_buttonsRequired;
};

// Ids 1 and 2 turn the page, 3 buys.
class ListEvent : public PagedShopEvent<ListLayer> {
public:
    // The table holds member functions and a lambda alike, each called with the live layer. The
    // flag decides only whether an id outside the table is reported as handled.
    explicit ListEvent(bool takesEveryId)
        : PagedShopEvent(
              {{1, &ListLayer::previousPage}, {2, &ListLayer::nextPage}, {3, [](ListLayer& layer) { ++layer.bought; }}},
              takesEveryId) {}
};

// Both buttons sit at the same place, which does no harm because the tests read only their
// visibility. They are well away from the point where the picture's pixel is read.
CDText pageButton(const char* name) {
    return CDText{"UIButton",
                  {{"name", name},
                   {"src_x", "700"},
                   {"src_y", "100"},
                   {"button_normal", "./b.png"},
                   {"button_selected", "./b.png"},
                   {"button_disable", "./b.png"}},
                  {}};
}

class PagedShopLayerTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        data.writeEncoded("test/b.png", imagefixtures::encodeSolidPng(2, 2, 255, 255, 255));
        // The colour is dark enough to leave room for the flash to brighten it, and its red and
        // green differ so that each can be checked separately.
        data.writeEncoded("test/head.png", imagefixtures::encodeSolidPng(kPictureSide, kPictureSide, 100, 50, 0));
        writeList(true);
        data.install();
    }
    // The live pointer is dropped first, then the director lets go of its scenes, and only then
    // are the caches cleared. The flag records for the base fixture that the purge has been done.
    void TearDown() override {
        ListLayer::setLive(nullptr);
        director->purgeDirector();
        purged = true;
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        DirectorFixture::TearDown();
    }

    // Can be called again in the middle of a test. Both caches are cleared so that the next open()
    // builds from the new text, while a screen already open is not rebuilt.
    void writeList(bool withPageButtons) {
        CDText root{"Root",
                    {{"name", "list"}},
                    {CDText{"Group",
                            {{"name", "head"},
                             {"src_x", std::to_string(static_cast<int>(kHeadAt.x))},
                             {"src_y", std::to_string(static_cast<int>(kHeadAt.y))}},
                            {}}}};
        // Without the window neither pre_page nor next_page exists; the picture's holder is there
        // in both cases.
        if (withPageButtons) {
            CDText window{"UIWindow", {{"name", "pages"}}, {pageButton("pre_page"), pageButton("next_page")}};
            root.children.push_back(window);
        }
        data.writeEncoded(ListLayer::kContentPath, root.str());
        GK::clearCDCache();
        GK::TMD::clearCache(1);
    }

    // A new list screen, running in the director and live; null when its init fails.
    ListLayer* open(int itemsPerPage, int items, bool buttonsRequired = true) {
        auto* layer = new ListLayer(itemsPerPage, items, buttonsRequired);
        // A layer whose init failed was never handed to a scene, so its one reference is released
        // here.
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        ge::GEScene* scene = ge::GEScene::create();
        scene->addChild(layer);
        // The first screen of a test starts the director and later ones replace it, so a test can
        // open several in a row.
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(scene);
        } else {
            director->replaceScene(scene);
        }
        frameAt(now + 0.01);
        // Events act on the live layer, so a screen has to be made live before a receiver can
        // reach it.
        ListLayer::setLive(layer);
        return layer;
    }

    gametest::GameDataFolder data;
};

TEST_F(PagedShopLayerTest, AListTurnsThroughItsPagesAndShowsOnlyTheButtonsThatTurnSomewhere) {
    struct Case {
        int perPage;
        int items;
        // The pages are the items divided by the page size, rounded up, and at least one: 5 items
        // at 4 give 2 pages, 9 give 3 and none give 1. A page size of 0 puts everything on one
        // page.
        int pages;
    } const cases[] = {{4, 0, 1}, {4, 1, 1}, {4, 4, 1}, {4, 5, 2}, {4, 8, 2}, {4, 9, 3}, {0, 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.perPage << " to a page");
        ListLayer* layer = open(c.perPage, c.items);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPage(), 0);
        EXPECT_FALSE(layer->buttonShown("pre_page"));
        EXPECT_EQ(layer->buttonShown("next_page"), c.pages > 1);
        // Goes on past the end on purpose. With 3 pages there are 4 calls, of which two turn the
        // page and two must do nothing.
        for (int i = 0; i < c.pages + 1; ++i) {
            layer->nextPage();
        }
        EXPECT_EQ(layer->getPage(), c.pages - 1) << "the last page";
        EXPECT_EQ(layer->pagesShown, c.pages) << "each page shown once, the first at the opening";
        EXPECT_FALSE(layer->hasNextPage());
        EXPECT_EQ(layer->buttonShown("pre_page"), c.pages > 1);
        EXPECT_FALSE(layer->buttonShown("next_page"));
        for (int i = 0; i < c.pages + 1; ++i) {
            layer->previousPage();
        }
        EXPECT_EQ(layer->getPage(), 0);
        // Turning back shows every page but the last once more: for 3 pages that is 3 showings on
        // the way out and 2 on the way back, so 5.
        EXPECT_EQ(layer->pagesShown, 2 * c.pages - 1);
        EXPECT_FALSE(layer->buttonShown("pre_page"));
    }
}

TEST_F(PagedShopLayerTest, PageButtonsMissingFromTheDescriptionStopOnlyAScreenThatNeedsThem) {
    writeList(false);
    {
        gktest::LogCapture log;
        // Both missing buttons are reported, each once, so the check does not stop at the first
        // one.
        EXPECT_EQ(open(4, 9, true), nullptr);
        for (const char* name : {"pre_page", "next_page"}) {
            EXPECT_EQ(log.countContaining("ERR", std::string(name) + " not found! ([" + kLogTag), 1u) << log.all();
        }
    }
    gktest::LogCapture log;
    ListLayer* layer = open(4, 9, false);
    ASSERT_NE(layer, nullptr);
    // A screen that does not need the buttons logs no error for their absence.
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();
    layer->nextPage();
    EXPECT_EQ(layer->getPage(), 1) << "the pages turn without their buttons";
}

TEST_F(PagedShopLayerTest, TheReceiverActsOnTheLiveScreenForEachIdOfItsTable) {
    // Calls the receiver directly and not through the dispatcher, so the answers of the two
    // receivers can be told apart.
    const auto raise = [](ListEvent& receiver, int id) {
        GK::EventData event;
        event.eventId = id;
        return receiver.onEvent(-1, event);
    };
    ListEvent tableOnly(false);
    ListEvent everyId(true);
    ListLayer* layer = open(4, 9);
    ASSERT_NE(layer, nullptr);
    // Both receivers act on the same live screen, so the two events together go from page 0 to
    // page 2, the last for 9 items at 4 to a page.
    EXPECT_TRUE(raise(tableOnly, 2));
    EXPECT_TRUE(raise(everyId, 2));
    EXPECT_EQ(layer->getPage(), 2);
    EXPECT_TRUE(raise(tableOnly, 1));
    EXPECT_EQ(layer->getPage(), 1);
    EXPECT_TRUE(raise(tableOnly, 3));
    EXPECT_EQ(layer->bought, 1);
    EXPECT_FALSE(raise(tableOnly, 4)) << "an id outside the table is left to others";
    EXPECT_TRUE(raise(everyId, 4)) << "unless the receiver takes every id";

    // No screen on show: the table's ids are still handled, and nothing happens.
    ListLayer::setLive(nullptr);
    EXPECT_TRUE(raise(tableOnly, 3));
    EXPECT_EQ(layer->bought, 1);
    EXPECT_EQ(layer->getPage(), 1);
}

TEST_F(PagedShopLayerTest, ABigPictureFlashesAsItIsShownAndIsDrawnAloneOnceTheFlashHasFaded) {
    ListLayer* layer = open(4, 9);
    ASSERT_NE(layer, nullptr);
    ge::GESprite* picture = layer->showHead("test/head.png");
    ASSERT_NE(picture, nullptr);
    const testsupport::RGBA plain{100, 50, 0, 255};
    const int x = static_cast<int>(kHeadAt.x);
    const int y = static_cast<int>(kHeadAt.y);

    clear(0, 0, 0);
    frameAt(now + 0.02);
    const testsupport::RGBA flashing = readPixel(x, y);
    // The limits are 150 for red and 75 for green, far enough above the plain 100 and 50 that
    // rounding in the drawing cannot reach them.
    EXPECT_GT(flashing.r, plain.r + 50) << flashing << ": the flash adds its light to the picture";
    EXPECT_GT(flashing.g, plain.g + 25) << flashing;

    // Advances in small steps until a little after the flash's length, so its fade runs over many
    // frames and its removal has time to happen.
    for (double t = 0.0; t < PagedShopLayer::kFlashSeconds + 0.2; t += 0.05) {
        frameAt(now + 0.05);
    }
    // Starts from black again, so the pixel read shows the last frame and no light left from the
    // flash.
    clear(0, 0, 0);
    frameAt(now + 0.05);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y), plain, 3));
    // The flash is a child of the picture itself, so an empty picture means that it was removed
    // and not merely faded out.
    EXPECT_EQ(picture->getChildrenCount(), 0u) << "the flash is gone";

    // A second picture takes the first one's place in the holder; one that cannot be made leaves it empty.
    ASSERT_NE(layer->showHead("test/head.png"), nullptr);
    EXPECT_EQ(layer->head()->getChildrenCount(), 1u);
    gktest::LogCapture log;
    // The old picture goes even though the new one cannot be made, so the holder does not keep
    // showing a picture that no longer fits.
    EXPECT_EQ(layer->showHead("test/missing.png"), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "The big picture test/missing.png cannot be made ([" + std::string(kLogTag)),
              1u)
        << log.all();
    EXPECT_EQ(layer->head()->getChildrenCount(), 0u);
}

} // namespace
