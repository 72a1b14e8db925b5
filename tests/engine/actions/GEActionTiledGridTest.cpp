// Tiled-grid actions: the fade-out sweeps at chosen times and run backwards, turn-off tiles switching
// off exactly its share of tiles in the same order every time without touching the process-wide rand
// sequence (and the screen showing it), and the split rows and columns at their end.
#include "actions/GEActionTiledGrid.h"

#include "DirectorFixture.h"
#include "actions/GEActionComposition.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ge;
using testsupport::RGBA;

namespace {

using TiledGridActionTest = testsupport::DirectorFixture;

// Drives the tiled-grid actions by hand through startWithTarget and update, so a check sees the
// grid at an exact t whatever the frame times are. Starting an action gives its node a tiled grid,
// tiledGridOf fetches that grid, and stateOf sorts a tile's drawn quad into a Tile. The first test
// reads quads on bare nodes; the second also draws frames and reads pixels of the 800 x 480
// window, where 20 x 12 tiles are 40 x 40 each. The second test's steps share the red layer and
// one rand sequence, so their order matters.
const geGridSize kGrid{20, 12};

// Moved is the remainder: a quad that is neither all zero, nor equal to its rest quad, nor inside
// it.
enum class Tile { Off, Whole, Shrunk, Moved };

const char* name(Tile state) {
    switch (state) {
    case Tile::Off:
        return "off";
    case Tile::Whole:
        return "whole";
    case Tile::Shrunk:
        return "shrunk";
    case Tile::Moved:
        return "moved";
    }
    return "?";
}

// How the drawn quad of a tile relates to its rest quad.
Tile stateOf(GETiledGrid3D* grid, const geGridSize& pos) {
    const geQuad3 drawn = grid->getTile(pos);
    const geQuad3 rest = grid->restTile(pos);
    const geQuad3 zero = {};
    // Off has to be tested before the inside check: for tile (0, 0), whose rest quad starts at the
    // origin, an all-zero quad would also pass as Shrunk.
    if (std::memcmp(&drawn, &zero, sizeof(drawn)) == 0) {
        return Tile::Off;
    }
    if (std::memcmp(&drawn, &rest, sizeof(drawn)) == 0) {
        return Tile::Whole;
    }
    // The bounds are inclusive, so a tile squeezed in y alone, with its x edges still at rest,
    // counts as inside. Depth is not compared.
    const bool inside = drawn.bl.x >= rest.bl.x && drawn.bl.y >= rest.bl.y && drawn.tr.x <= rest.tr.x &&
                        drawn.tr.y <= rest.tr.y && drawn.br.x <= rest.br.x && drawn.tl.y <= rest.tl.y;
    return inside ? Tile::Shrunk : Tile::Moved;
}

// Null when the node has no grid or one of another kind. The tests fetch the grid again after
// starting another action on the same node instead of keeping the old pointer.
GETiledGrid3D* tiledGridOf(GENode* node) {
    return dynamic_cast<GETiledGrid3D*>(node->getGrid());
}

TEST_F(TiledGridActionTest, FadeOutSweepsAndTheirReverse) {
    // One sweep at one moment: make builds a fresh action for the case, and expected gives the
    // state of tile (x, y) after update(t).
    struct Case {
        const char* name;
        std::function<GEActionInterval*()> make;
        float t;
        std::function<Tile(int x, int y)> expected;
    };
    // At t = 0.5 on 20 x 12 the sweeps stand at n = (10, 6): 16 cells of x + y, 6 rows.
    const std::vector<Case> cases = {
        {"TR at 0", [] { return GEFadeOutTRTiles::create(kGrid, 1.0f); }, 0.0f, [](int, int) { return Tile::Whole; }},
        {"TR at 0.5", [] { return GEFadeOutTRTiles::create(kGrid, 1.0f); }, 0.5f,
         [](int x, int y) { return x + y == 0    ? Tile::Off
                                   : x + y >= 16 ? Tile::Whole
                                                 : Tile::Shrunk; }},
        {"BL at 0.5", [] { return GEFadeOutBLTiles::create(kGrid, 1.0f); }, 0.5f,
         [](int x, int y) { return x + y <= 16 ? Tile::Whole : Tile::Shrunk; }},
        {"BL at 1", [] { return GEFadeOutBLTiles::create(kGrid, 1.0f); }, 1.0f,
         [](int x, int y) { return x + y == 0 ? Tile::Whole : Tile::Off; }},
        {"Up at 0.5", [] { return GEFadeOutUpTiles::create(kGrid, 1.0f); }, 0.5f,
         [](int, int y) { return y == 0   ? Tile::Off
                                 : y >= 6 ? Tile::Whole
                                          : Tile::Shrunk; }},
        {"Down at 0.5", [] { return GEFadeOutDownTiles::create(kGrid, 1.0f); }, 0.5f,
         [](int, int y) { return y <= 6 ? Tile::Whole : Tile::Shrunk; }},
        {"Down at 1", [] { return GEFadeOutDownTiles::create(kGrid, 1.0f); }, 1.0f,
         [](int, int y) { return y == 0 ? Tile::Whole : Tile::Off; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GENode* node = GENode::create();
        GEActionInterval* action = c.make();
        action->startWithTarget(node);
        // The grid can only be fetched after startWithTarget, which is what puts it on the node.
        GETiledGrid3D* grid = tiledGridOf(node);
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->isActive());
        action->update(c.t);
        int wrong = 0;
        for (int x = 0; x < kGrid.x; ++x) {
            for (int y = 0; y < kGrid.y; ++y) {
                const Tile got = stateOf(grid, geGridSize{x, y});
                const Tile want = c.expected(x, y);
                // The order of the conditions matters: wrong goes up only on a mismatch, and it
                // counts all of them while only the first three are printed, so a broken sweep
                // does not flood the log with 240 lines.
                if (got != want && wrong++ < 3) {
                    ADD_FAILURE() << "tile (" << x << ", " << y << ") is " << name(got) << ", not " << name(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // A shrunk tile closes towards its centre: TR at 0.5, tile (5, 5) keeps (10/16)^6 of its size.
    GENode* node = GENode::create();
    GEFadeOutTRTiles* tr = GEFadeOutTRTiles::create(kGrid, 1.0f);
    tr->startWithTarget(node);
    tr->update(0.5f);
    // Half the tile's 40 units times the share lost: (10/16)^6 is about 0.06, so each edge moves
    // in by about 18.8 and the tile spans roughly 218.8 to 221.2.
    const float inset = 40.0f * 0.5f * (1.0f - powf(10.0f / 16.0f, 6.0f));
    const geQuad3 tile = tiledGridOf(node)->getTile(geGridSize{5, 5});
    EXPECT_FLOAT_EQ(tile.bl.x, 200.0f + inset);
    EXPECT_FLOAT_EQ(tile.bl.y, 200.0f + inset);
    EXPECT_FLOAT_EQ(tile.tr.x, 240.0f - inset);
    EXPECT_FLOAT_EQ(tile.tr.y, 240.0f - inset);
    // Up shrinks a tile to a line: only y moves.
    GEFadeOutUpTiles* up = GEFadeOutUpTiles::create(kGrid, 1.0f);
    up->startWithTarget(node);
    up->update(0.5f);
    const geQuad3 line = tiledGridOf(node)->getTile(geGridSize{3, 3});
    EXPECT_FLOAT_EQ(line.bl.x, 120.0f);
    EXPECT_FLOAT_EQ(line.tr.x, 160.0f);
    EXPECT_GT(line.bl.y, 120.0f);
    EXPECT_LT(line.tr.y, 160.0f);

    // The reverse runs the sweep backwards: at t it shows what the action shows at 1 - t, so the
    // tiles come back in the opposite order.
    for (float t : {0.0f, 0.25f, 0.6f, 1.0f}) {
        SCOPED_TRACE(t);
        GENode* forward = GENode::create();
        GENode* backward = GENode::create();
        GEFadeOutTRTiles* action = GEFadeOutTRTiles::create(kGrid, 1.0f);
        // Taken from an action that has not been started, so the reverse cannot depend on a grid
        // or target of the original.
        GEFiniteTimeAction* reverse = action->reverse();
        ASSERT_NE(reverse, nullptr);
        EXPECT_FLOAT_EQ(reverse->getDuration(), 1.0f);
        action->startWithTarget(forward);
        reverse->startWithTarget(backward);
        action->update(1.0f - t);
        reverse->update(t);
        int differ = 0;
        for (int x = 0; x < kGrid.x; ++x) {
            for (int y = 0; y < kGrid.y; ++y) {
                const geQuad3 a = tiledGridOf(forward)->getTile(geGridSize{x, y});
                const geQuad3 b = tiledGridOf(backward)->getTile(geGridSize{x, y});
                // The quads are compared bit for bit, with no tolerance, so the reverse must reach
                // the very float that 1.0f - t gives the forward action.
                differ += std::memcmp(&a, &b, sizeof(a)) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(TiledGridActionTest, TurnOffTilesAndSplitsOnScreen) {
    // A red layer drawn through the grid over a green one: a tile that is off shows green.
    GEScene* scene = GEScene::create();
    scene->addChild(GELayerColor::create(geColor4B{0, 255, 0, 255}));
    GELayerColor* red = GELayerColor::create(geColor4B{255, 0, 0, 255});
    scene->addChild(red);
    director->runWithScene(scene);
    // Puts the scene on screen before any grid is made. Later frames only draw: the actions are
    // not given to the action manager, so a grid stays as the last update left it.
    frameAt(0.0);

    std::srand(1234);
    std::vector<int> expectedRand;
    for (int i = 0; i < 5; ++i) {
        expectedRand.push_back(std::rand());
    }
    // Seeding again rewinds the sequence to the five values just recorded. Any rand call made from
    // here to the end of the test would shift the values read there.
    std::srand(1234);

    GETurnOffTiles* turnOff = GETurnOffTiles::create(kGrid, 1.0f);
    turnOff->retain(); // past the frames' autorelease pools
    EXPECT_EQ(turnOff->getSeed(), 0);
    turnOff->startWithTarget(red);
    // Kept by value and read after the start, since the order is filled in by startWithTarget; the
    // later starts are compared with this one.
    const std::vector<unsigned int> order = turnOff->getTilesOrder();
    // Stops the test on a wrong size, because the loop below indexes up to 239 and the half-way
    // check takes the first 120 entries.
    ASSERT_EQ(order.size(), 240u);
    std::vector<unsigned int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (unsigned int i = 0; i < 240; ++i) {
        ASSERT_EQ(sorted[i], i) << "the order holds every tile once";
    }
    EXPECT_NE(order, sorted) << "the order is shuffled";

    // Half of 240 tiles is 120, the number expected to be off.
    turnOff->update(0.5f);
    GETiledGrid3D* grid = tiledGridOf(red);
    ASSERT_NE(grid, nullptr);
    std::set<unsigned int> off;
    for (int x = 0; x < kGrid.x; ++x) {
        for (int y = 0; y < kGrid.y; ++y) {
            const Tile state = stateOf(grid, geGridSize{x, y});
            EXPECT_TRUE(state == Tile::Off || state == Tile::Whole);
            if (state == Tile::Off) {
                // Tiles are numbered column by column, as in the action's order: tile (2, 3) is 2
                // * 12 + 3 = 27.
                off.insert(static_cast<unsigned int>(x * kGrid.y + y));
            }
        }
    }
    EXPECT_EQ(off, std::set<unsigned int>(order.begin(), order.begin() + 120)) << "the first half of the order";

    frameAt(0.1);
    std::set<unsigned int> green;
    for (int x = 0; x < kGrid.x; ++x) {
        for (int y = 0; y < kGrid.y; ++y) {
            // The centre of the tile, away from its edges: tile (2, 3) is read at (100, 140). Both
            // the pixel rows and the grid rows count from the bottom.
            const RGBA pixel = readPixel(x * 40 + 20, y * 40 + 20);
            EXPECT_TRUE(pixel.r == 255 || pixel.g == 255) << pixel;
            if (pixel.g == 255) {
                green.insert(static_cast<unsigned int>(x * kGrid.y + y));
            }
        }
    }
    EXPECT_EQ(green, off) << "exactly the tiles that are off show what lies below";

    // The same order on every start, for another action of the same seed and for a copy.
    GETurnOffTiles* again = GETurnOffTiles::create(kGrid, 1.0f);
    // Started on a new node, so the red layer keeps the grid it has.
    again->startWithTarget(GENode::create());
    EXPECT_EQ(again->getTilesOrder(), order);
    // A second start must shuffle from the plain sequence again; shuffling what the first start
    // left would give another order.
    turnOff->startWithTarget(GENode::create());
    EXPECT_EQ(turnOff->getTilesOrder(), order);
    GETurnOffTiles* copy = static_cast<GETurnOffTiles*>(turnOff->copy()->autorelease());
    EXPECT_EQ(copy->getSeed(), 0);
    // A copy takes the seed but not the shuffled order, which it builds at its own start.
    EXPECT_TRUE(copy->getTilesOrder().empty());
    copy->startWithTarget(GENode::create());
    EXPECT_EQ(copy->getTilesOrder(), order);
    // Balances the retain above; the action is not used after this.
    turnOff->release();

    std::vector<int> afterwards;
    for (int i = 0; i < 5; ++i) {
        afterwards.push_back(std::rand());
    }
    EXPECT_EQ(afterwards, expectedRand) << "the game's rand sequence goes on as if no tiles were shuffled";

    // Splits at their end: even columns down, odd up, by the window's height; even rows left, odd right,
    // by its width.
    GESplitCols* cols = GESplitCols::create(3, 1.0f);
    cols->startWithTarget(red);
    cols->update(1.0f);
    // The split action works on a 3 x 1 grid, so the pointer to the 20 x 12 one must not be used
    // any more.
    grid = tiledGridOf(red);
    ASSERT_EQ(grid->getGridSize(), (geGridSize{3, 1}));
    for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE(col);
        const geQuad3 rest = grid->restTile(geGridSize{col, 0});
        const geQuad3 moved = grid->getTile(geGridSize{col, 0});
        // At t = 1 a column has moved by the full window height of 480, which takes it just out of
        // view.
        const float dy = col % 2 == 0 ? -480.0f : 480.0f;
        EXPECT_FLOAT_EQ(moved.bl.y, rest.bl.y + dy);
        EXPECT_FLOAT_EQ(moved.tr.y, rest.tr.y + dy);
        EXPECT_FLOAT_EQ(moved.tl.x, rest.tl.x);
    }
    frameAt(0.2);
    // Columns are about 267 wide, so x = 133 and x = 400 are the middles of columns 0 and 1.
    EXPECT_EQ(readPixel(133, 240).g, 255) << "column 0 has left the window";
    EXPECT_EQ(readPixel(400, 240).g, 255) << "column 1 has left the window";

    // Runs a copy instead of the original, so the checks below also show that the row count
    // survives copying.
    GESplitRows* rows = static_cast<GESplitRows*>(GESplitRows::create(3, 1.0f)->copy()->autorelease());
    rows->startWithTarget(red);
    rows->update(0.5f);
    grid = tiledGridOf(red);
    ASSERT_EQ(grid->getGridSize(), (geGridSize{1, 3}));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const geQuad3 rest = grid->restTile(geGridSize{0, row});
        const geQuad3 moved = grid->getTile(geGridSize{0, row});
        // Half the window width of 800, as t is 0.5.
        const float dx = row % 2 == 0 ? -400.0f : 400.0f;
        EXPECT_FLOAT_EQ(moved.br.x, rest.br.x + dx);
        EXPECT_FLOAT_EQ(moved.tl.y, rest.tl.y);
    }
    frameAt(0.3);
    // Rows are 160 high, so y = 80 and y = 240 are the middles of rows 0 and 1. Row 0 now covers x
    // from -400 to 400, leaving 200 red and 600 green; row 1 covers 400 to 1200, which gives the
    // opposite.
    EXPECT_EQ(readPixel(200, 80).r, 255) << "row 0 is half way out to the left";
    EXPECT_EQ(readPixel(600, 80).g, 255);
    EXPECT_EQ(readPixel(200, 240).g, 255) << "row 1 is half way out to the right";
    EXPECT_EQ(readPixel(600, 240).r, 255);
    EXPECT_TRUE(noGLError());
}

} // namespace
