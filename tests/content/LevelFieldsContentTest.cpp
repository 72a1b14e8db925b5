// The fields of the game's levels over the built data: every level a gate of the map starts (the
// campaign's, the Hidden Quarry's and the arena's) and the closing level stand on a field of their own,
// a background and a block map no other of them shares. On each field whatever its layout sets down
// stands on open ground, and every wave enters and gathers on open ground with a way round the blocked
// cells to its gathering point and on to the keep. Each level is shot as its battle opens, the shot
// halved and written into the build folder (docs/levels/), and content/README.md's table of levels shows
// a committed copy of each that still looks like the level.
#include "GameRunFixture.h"

#include "ObjectCD.h"
#include "battle/LevelLoader.h"
#include "buildings/Build.h"
#include "buildings/BuildMgr.h"
#include "script/Campaign.h"
#include "script/Gate.h"
#include "script/PlotNode.h"
#include "world/BlockGrid.h"
#include "world/SummonNeutralPoint.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <algorithm>
#include <sstream>

namespace levelfields {

using namespace gamerun;

// The level after the last gate, which the end screen plays; no gate of the map names it.
constexpr const char* kClosingLevel = "gate/campaign/the_end.level";
// Two fields are one field redrawn unless this share of their pixels differs clearly (by more than
// kPixelTolerance over the three colours) and this many cells of their block maps differ.
constexpr double kOwnPictureShare = 0.5;
constexpr int kPixelTolerance = 24;
constexpr int kOwnCells = 20;
// A committed shot still shows its level while its colours stay this close to a fresh one, on average.
constexpr double kShotTolerance = 12.0;

// Every level file a sub gate of the map names, in the map's order, then the closing level.
std::vector<std::string> mapLevels() {
    std::vector<std::string> levels;
    const GK::OwnedCD map(GK::loadCDFile("cfg/map.data", 0));
    EXPECT_NE(map, nullptr) << "cfg/map.data";
    for (size_t g = 0; map != nullptr && g < map->children.size(); ++g) {
        for (const auto& sub : map->children[g]->children) {
            for (const char* difficulty : {"easy", "normal", "hard"}) {
                std::string level;
                if (sub->getString(difficulty, level) &&
                    std::find(levels.begin(), levels.end(), level) == levels.end()) {
                    levels.push_back(level);
                }
            }
        }
    }
    levels.push_back(kClosingLevel);
    return levels;
}

// "gate/campaign/1-2.level" gives "1-2".
std::string stem(const std::string& level) {
    const std::string file = level.substr(level.find_last_of('/') + 1);
    return file.substr(0, file.find('.'));
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whether a walker following the grid's way from `from` arrives at `to` by straight legs over open
// ground, as a marching unit goes.
bool wayExists(const BlockGrid& grid, ge::GEPoint from, const ge::GEPoint& to) {
    for (int leg = 0; leg < 64; ++leg) {
        const ge::GEPoint next = grid.nextStepToward(from, to);
        if (!grid.isLineOpen(from, next)) {
            return false;
        }
        if (next.equals(to)) {
            return true;
        }
        if (next.equals(from)) {
            return false;
        }
        from = next;
    }
    return false;
}

// The corners and the middle of the box a group's units are placed in (the point, give or take the
// group's offsets).
std::vector<ge::GEPoint> spread(int x, int y, int offsetX, int offsetY) {
    std::vector<ge::GEPoint> points;
    for (int dx : {-offsetX, 0, offsetX}) {
        for (int dy : {-offsetY, 0, offsetY}) {
            points.emplace_back(float(x + dx), float(y + dy));
        }
    }
    return points;
}

// A level's field as loaded: its background and block paths, the background's pixels and the block
// file's cells.
struct LoadedField {
    std::string level;
    std::string background;
    std::string block;
    contenttest::Picture picture;
    std::string cells;
};

class LevelFieldsContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
    }
    // The battle of `level` as the loading screen starts it, its script stopped as soon as it is loaded,
    // so that the field stays as its layout set it down.
    Battlefield* enterLevel(const std::string& level) {
        NextLevelInfo::instance().levelPath = level;
        game->changeState(Game::kStateBattle);
        EXPECT_TRUE(runUntil(
            [&] {
                Battlefield* field = Battlefield::current();
                return field != nullptr && field->getLevelLoader().getGate() != nullptr &&
                       field->getLevelLoader().getKeys().name == stem(level);
            },
            200))
            << level;
        Battlefield* field = Battlefield::current();
        if (field == nullptr || field->getLevelLoader().getGate() == nullptr) {
            return nullptr;
        }
        field->getLevelLoader().getGate()->setStopped(true);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 200)) << level;
        return field;
    }
    LoadedField load(const std::string& level) {
        LoadedField loaded{level, "", "", {}, ""};
        Battlefield* field = enterLevel(level);
        EXPECT_NE(field, nullptr) << level;
        if (field == nullptr) {
            return loaded;
        }
        const LevelKeys& keys = field->getLevelLoader().getKeys();
        loaded.background = keys.background;
        loaded.block = keys.block;
        EXPECT_TRUE(contenttest::readPicture(contenttest::plainPath(keys.background), loaded.picture)) << level;
        const std::string blockFile = readBytes(contenttest::plainPath(keys.block));
        EXPECT_GT(blockFile.size(), size_t(BlockGrid::kHeaderSize)) << level;
        loaded.cells =
            blockFile.size() > size_t(BlockGrid::kHeaderSize) ? blockFile.substr(BlockGrid::kHeaderSize) : "";
        return loaded;
    }
    void leave() {
        game->changeState(Game::kStateMap);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 100));
    }
};

TEST_F(LevelFieldsContentTest, EveryLevelOfTheMapStandsOnAFieldOfItsOwn) {
    const std::vector<std::string> levels = mapLevels();
    ASSERT_GE(levels.size(), 7u) << "five campaign levels, the quarry, the arena and the closing level";
    std::vector<LoadedField> fields;
    for (const std::string& level : levels) {
        fields.push_back(load(level));
        leave();
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        for (size_t j = i + 1; j < fields.size(); ++j) {
            const LoadedField& a = fields[i];
            const LoadedField& b = fields[j];
            SCOPED_TRACE(a.level + " and " + b.level);
            EXPECT_NE(a.background, b.background);
            EXPECT_NE(a.block, b.block);
            ASSERT_EQ(a.picture.width, b.picture.width);
            ASSERT_EQ(a.picture.height, b.picture.height);
            size_t differing = 0;
            for (size_t p = 0; p + 3 < a.picture.rgba.size(); p += 4) {
                int distance = 0;
                for (size_t c = 0; c < 3; ++c) {
                    distance += std::abs(int(a.picture.rgba[p + c]) - int(b.picture.rgba[p + c]));
                }
                differing += distance > kPixelTolerance ? 1 : 0;
            }
            const double share = double(differing) / double(a.picture.rgba.size() / 4);
            EXPECT_GE(share, kOwnPictureShare) << "their backgrounds differ in " << share * 100 << "% of the pixels";
            ASSERT_EQ(a.cells.size(), b.cells.size());
            int cells = 0;
            for (size_t c = 0; c < a.cells.size(); ++c) {
                cells += a.cells[c] != b.cells[c] ? 1 : 0;
            }
            EXPECT_GE(cells, kOwnCells) << "their block maps differ in " << cells << " cells";
        }
    }
}

TEST_F(LevelFieldsContentTest, WhatEachLayoutSetsDownStandsOnOpenGroundAndEveryWaveHasAWayToTheKeep) {
    for (const std::string& level : mapLevels()) {
        SCOPED_TRACE(level);
        Battlefield* field = enterLevel(level);
        ASSERT_NE(field, nullptr);
        const BlockGrid* grid = field->getLevelLoader().getBlockGrid();
        ASSERT_NE(grid, nullptr);
        // Open ground, or beyond the screen's edge, where walkers come from.
        const auto open = [&](const ge::GEPoint& at) {
            return grid->cellAt(at) == 0 || at.x < 0.0f || at.x >= 800.0f || at.y < 0.0f || at.y >= 480.0f;
        };

        // The keep, else (the arena) the first building: where the waves are bound.
        Build* goal = nullptr;
        for (Build* building : BuildMgr::getInstance()->getBuilds()) {
            if (goal == nullptr || dynamic_cast<Stronghold*>(building) != nullptr) {
                goal = building;
            }
            if (dynamic_cast<Stronghold*>(goal) != nullptr) {
                break;
            }
        }
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            const ge::GEPoint at(object->getPositionX(), object->getPositionY());
            EXPECT_TRUE(open(at)) << "something of the layout stands on blocked ground at " << at.x << ", " << at.y;
        }
        for (const SummonNeutralPoint& point : field->getSummonPoints()) {
            EXPECT_TRUE(open(ge::GEPoint(float(point.getX()), float(point.getY()))))
                << point.getUnitFile() << "'s thicket at " << point.getX() << ", " << point.getY();
        }

        const Gate* gate = field->getLevelLoader().getGate();
        ASSERT_NE(gate, nullptr);
        int groups = 0;
        for (const PlotNode* node : gate->getNodes()) {
            const auto* wave = dynamic_cast<const Campaign*>(node);
            for (size_t g = 0; wave != nullptr && g < wave->getGroups().size(); ++g) {
                const FarmerGroup& group = wave->getGroups()[g];
                SCOPED_TRACE(group.farmer_file + " from " + std::to_string(group.pos_x) + ", " +
                             std::to_string(group.pos_y));
                ++groups;
                for (const ge::GEPoint& at : spread(group.pos_x, group.pos_y, group.offset_x, group.offset_y)) {
                    EXPECT_TRUE(open(at)) << "enters on blocked ground at " << at.x << ", " << at.y;
                }
                for (const ge::GEPoint& at :
                     spread(group.assemble_x, group.assemble_y, group.offset_x, group.offset_y)) {
                    EXPECT_TRUE(open(at)) << "gathers on blocked ground at " << at.x << ", " << at.y;
                }
                const ge::GEPoint from(float(group.pos_x), float(group.pos_y));
                const ge::GEPoint gather(float(group.assemble_x), float(group.assemble_y));
                EXPECT_TRUE(wayExists(*grid, from, gather)) << "no way to its gathering point";
                if (goal != nullptr) {
                    const ge::GEPoint keep(goal->getPositionX(), goal->getPositionY());
                    EXPECT_TRUE(wayExists(*grid, gather, keep)) << "no way on to " << goal->getBuildType();
                }
            }
        }
        EXPECT_EQ(groups > 0, level != kClosingLevel) << "waves come to every level but the closing one";
        EXPECT_EQ(goal != nullptr, level != kClosingLevel);
        leave();
    }
}

TEST_F(LevelFieldsContentTest, TheTableOfLevelsShowsAShotOfEachLevelAsItsBattleOpens) {
    const std::string root = std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/../";
    const std::string table = readBytes(root + "content/README.md");
    const std::string written = std::string(VEXHOLD_DATA_DIR) + "/../docs/levels/";
    std::filesystem::create_directories(written);
    for (const std::string& level : mapLevels()) {
        SCOPED_TRACE(level);
        const std::string name = stem(level) + ".png";
        // The battle once the board of its opening tip has gone.
        ASSERT_NE(enterLevel(level), nullptr);
        ASSERT_TRUE(
            runUntil([&] { return findNamed(runningScene(), "begin_battlefield") == nullptr; }, 5 * kFramesPerSecond));
        runFor(2);
        const contenttest::Picture frame = shot();
        ASSERT_EQ(frame.width, 800);
        ASSERT_EQ(frame.height, 480);
        // Halved: each pixel of the shot the mean of a square of four.
        const contenttest::Picture half = contenttest::halved(frame);
        std::ofstream(written + name, std::ios::binary)
            << imagefixtures::encodeRgbaPng(half.width, half.height, half.rgba);
        leave();

        // Its row in the table, with the committed shot, which still shows the level.
        bool listed = false;
        std::istringstream lines(table);
        for (std::string line; std::getline(lines, line);) {
            listed =
                listed || (line.rfind("| ", 0) == 0 && line.find("(../docs/levels/" + name + ")") != std::string::npos);
        }
        EXPECT_TRUE(listed) << "content/README.md's table of levels shows ../docs/levels/" << name;
        contenttest::Picture committed;
        if (!contenttest::readPicture(root + "docs/levels/" + name, committed) || committed.width != half.width ||
            committed.height != half.height) {
            ADD_FAILURE() << "docs/levels/" << name << " is missing or of another size; copy " << written << name;
            continue;
        }
        double difference = 0.0;
        for (size_t p = 0; p < half.rgba.size(); ++p) {
            difference += (p % 4 == 3) ? 0 : std::abs(int(committed.rgba[p]) - int(half.rgba[p]));
        }
        difference /= double(half.rgba.size() / 4 * 3);
        EXPECT_LE(difference, kShotTolerance)
            << "docs/levels/" << name << " shows something else now; copy " << written << name << " over it";
    }
}

} // namespace levelfields
