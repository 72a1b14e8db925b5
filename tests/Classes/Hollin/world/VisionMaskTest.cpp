/*
 * Checks that mask pictures become stencils of grid offsets and that battlefield queries use them
 * to find objects near a cell. VisionMgr loads a mask by path and hands the same object to later
 * callers, so the result list a collecting query leaves in the mask is shared state. The tests
 * therefore cover loading and caching first, then what a query answers, and last how a held result
 * list survives further queries with the same mask.
 */
#include "world/VisionMask.h"

#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// A mask picture whose listed pixels (x, y from the top) are black, the rest white.
std::string maskPng(int width, int height, const std::vector<std::pair<int, int>>& black) {
    // Starts as opaque white, four bytes to a pixel; blackening a pixel below changes its three
    // colour bytes and leaves alpha at 255.
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 255);
    for (const auto& p : black) {
        // Byte offset of the pixel: (2, 1) in a picture 3 wide is (1 * 3 + 2) * 4 = 20.
        const size_t at = static_cast<size_t>((p.second * width + p.first) * 4);
        rgba[at] = rgba[at + 1] = rgba[at + 2] = 0;
    }
    return imagefixtures::encodeRgbaPng(width, height, rgba);
}

// Blackening all pixels gives a full square stencil, so reach depends on the mask's size alone.
std::vector<std::pair<int, int>> allPixels(int width, int height) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back({x, y});
        }
    }
    return pixels;
}

class VisionMaskTest : public testing::Test {
protected:
    void TearDown() override {
        // The manager outlives a single test, so its masks are cleared here; otherwise a later
        // test could get one loaded from this test's files.
        VisionMgr::getInstance()->clear();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

TEST_F(VisionMaskTest, PointsCountFromTheBottomAndTheCacheSharesMasks) {
    root.write("mask/centre.png", maskPng(5, 5, {{2, 2}}));
    // Rows are flipped on loading: in a picture 2 high, (0, 0) becomes y = 2 - 1 - 0 = 1 and (2,
    // 1) becomes y = 0. The centre is the halved size rounded down, 3 / 2 = 1 and 2 / 2 = 1.
    root.write("mask/corner.png", maskPng(3, 2, {{0, 0}, {2, 1}}));
    VisionMask* centre = VisionMgr::getInstance()->getVision("mask/centre.png");
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(VisionMgr::getInstance()->getVision("mask/centre.png"), centre);
    ASSERT_EQ(centre->getPoints().size(), 1u);
    EXPECT_EQ(centre->getPoints()[0].x, 2);
    EXPECT_EQ(centre->getPoints()[0].y, 2);
    EXPECT_EQ(centre->getCentreX(), 2);

    VisionMask corner;
    ASSERT_TRUE(corner.loadFromImage("mask/corner.png"));
    ASSERT_EQ(corner.getPoints().size(), 2u);
    EXPECT_EQ(corner.getPoints()[0].x, 0);
    EXPECT_EQ(corner.getPoints()[0].y, 1) << "the top row is y = height - 1";
    EXPECT_EQ(corner.getPoints()[1].x, 2);
    EXPECT_EQ(corner.getPoints()[1].y, 0);
    EXPECT_EQ(corner.getCentreX(), 1);
    EXPECT_EQ(corner.getCentreY(), 1);
}

TEST_F(VisionMaskTest, MissingAndOversizedMasksGiveNoMaskAndAreTriedAgain) {
    gktest::LogCapture log;
    EXPECT_EQ(VisionMgr::getInstance()->getVision(""), nullptr);
    EXPECT_EQ(VisionMgr::getInstance()->getVision("mask/none.png"), nullptr);
    // One pixel over the limit in width is enough for refusal, however low the picture is.
    root.write("mask/wide.png", maskPng(128, 1, {{0, 0}}));
    EXPECT_EQ(VisionMgr::getInstance()->getVision("mask/wide.png"), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "vision mask larger than 127 x 127: mask/wide.png"), 1u) << log.all();
    // The same path failed above; it loads now because a failure is not remembered in the cache.
    root.write("mask/none.png", maskPng(1, 1, {{0, 0}}));
    EXPECT_NE(VisionMgr::getInstance()->getVision("mask/none.png"), nullptr);
}

TEST_F(VisionMaskTest, QueriesCollectFindAnyOccupantOrAContainedIdWithinTheStencil) {
    root.write("mask/5.png", maskPng(5, 5, allPixels(5, 5)));
    root.write("mask/3.png", maskPng(3, 3, allPixels(3, 3)));
    VisionMask* five = VisionMgr::getInstance()->getVision("mask/5.png");
    VisionMask* three = VisionMgr::getInstance()->getVision("mask/3.png");
    ASSERT_NE(five, nullptr);
    ASSERT_NE(three, nullptr);

    HeldBattlefield field;
    const float cw = 26.0f, ch = 24.0f;
    auto place = [&](int column, int row) {
        // The extra point puts the object just inside its cell instead of on the border. Callers
        // keep the id, which is what queries report.
        auto* object = new FakeLife(column * cw + 1.0f, row * ch + 1.0f);
        field->addObject(object);
        return object->getId();
    };
    // Around self, near is one column away and twoAway two columns and one row, so a 3x3 stencil
    // misses the latter and a 5x5 reaches it. self2 shares self's cell, which shows that exclusion
    // goes by id and not by cell.
    const int self = place(10, 10);
    const int near = place(11, 10);
    const int twoAway = place(12, 11);
    const int edge = place(0, 0);
    const int self2 = place(10, 10);
    // Cells are numbered row by row, 30 to a row: column 10, row 10 is cell 310.
    const int selfCell = 10 + 30 * 10;

    // A target other than -1 asks whether that id lies within the stencil, whatever the mode. With
    // target -1, mode 1 collects ids, and modes 0 and 2 just tell whether anyone is there. An
    // exclude of -1 leaves nobody out.
    struct Case {
        const char* name;
        int cell;
        VisionMask* mask;
        int mode;
        int exclude;
        int target;
        bool result;
        std::set<int> collected; // for the collecting mode
    } cases[] = {
        {"collect 3x3 without self", selfCell, three, 1, self, -1, true, {near, self2}},
        {"collect 5x5 reaches two cells away", selfCell, five, 1, self, -1, true, {near, twoAway, self2}},
        {"contains two away: 5x5 yes", selfCell, five, 0, -1, twoAway, true, {}},
        {"contains two away: 3x3 no", selfCell, three, 0, -1, twoAway, false, {}},
        {"contains ignores the mode", selfCell, three, 1, -1, near, true, {}},
        {"any occupant", 20 + 30 * 15, five, 0, -1, -1, false, {}},
        {"any occupant at the corner edge", 1 + 30 * 1, three, 2, -1, -1, true, {}},
        {"collect at the edge skips cells outside", 0, five, 1, -1, -1, true, {edge}},
        {"collect finding only the excluded id", 0, three, 1, edge, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field->queryGrid(c.cell, c.mask, c.mode, c.exclude, c.target), c.result);
        // The list is compared after collecting queries alone, since the other kinds are not
        // expected to fill it.
        if (c.mode == 1 && c.target == -1) {
            const auto results = c.mask->getResults();
            EXPECT_EQ(std::set<int>(results->begin(), results->end()), c.collected);
            // The set hides order and repeats, so the size check is what catches an id collected
            // twice.
            EXPECT_EQ(results->size(), c.collected.size());
        }
    }

    // A caller walking a result list keeps it while a nested query collects with the same mask.
    ASSERT_TRUE(field->queryGrid(selfCell, five, 1, self, -1));
    // Holding the shared pointer, not just a reference to the vector, is what keeps this list from
    // being refilled inside the loop below.
    const auto outer = five->getResults();
    const std::vector<int> before = *outer;
    for (int id : *outer) {
        // Cell 0 sees edge alone, and none of the ids walked is edge, so each nested query
        // replaces the mask's current results with {edge}.
        field->queryGrid(0, five, 1, id, -1);
    }
    EXPECT_EQ(*outer, before);
    EXPECT_EQ(*five->getResults(), std::vector<int>{edge});

    // Once nobody holds the last results, the next query fills their list again (no new list); while
    // someone does, it gets a new one and the held list keeps its ids.
    const std::vector<int>* last = five->getResults().get();
    ASSERT_TRUE(field->queryGrid(selfCell, five, 1, self, -1));
    EXPECT_EQ(five->getResults().get(), last);
    EXPECT_EQ(*five->getResults(), before);
    const auto held = five->getResults();
    field->queryGrid(0, five, 1, -1, -1);
    EXPECT_NE(five->getResults().get(), held.get());
    EXPECT_EQ(*held, before);
    EXPECT_EQ(*five->getResults(), std::vector<int>{edge});
    // Excluding the sole occupant in reach makes the query fail, and the earlier {edge} must not
    // linger in the results.
    EXPECT_FALSE(field->queryGrid(0, five, 1, edge, -1));
    EXPECT_TRUE(five->getResults()->empty()) << "a query that finds nobody leaves an empty list";
}

} // namespace
