// The world map as a player reads it: a drawn map of the land, not a flat ground. Its ground shows each
// place where the map puts it (the marsh river below Thornfield Pass, the broken bridge beyond it, the
// grey ash of the ford on the road to Ashen Hills, the embers of Ember Vale around that gate, the
// quarry's pit by its gate, the stone ring of the arena's plain by the arena button, the keep of Hollin,
// the dark hills under the moon); every button shows a picture of its own, whatever its caption; and the
// map passes the layout check in both languages from a fresh save to every gate open, its shots written
// into the build folder (docs/map/) and, with every gate open, halved beside the levels' shots.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "ImageFixtures.h"
#include "RecordArrangement.h"
#include "UIButton.h"
#include "data/PlayerInfo.h"
#include "nodes/GERenderTexture.h"
#include "nodes/GESprite.h"
#include "platform/GEImage.h"
#include "platform/GEViewShell.h"
#include "scene/MapScene.h"
#include "text/GEMenuItem.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;
using contenttest::Picture;

using contenttest::kLanguages;

// How far the player has come: the record's frontier, and what the map shows for it.
struct Stage {
    const char* name;
    int gate;
    int subGate;
    bool secondGateOpen; // the second gate, its road and the quarry's gate
    unsigned news;       // the news bits, whose badges stand on the buttons
};
const Stage kStages[] = {
    {"fresh", 0, 0, false, 0},
    {"after_1-1", 0, 1, false, 0},
    {"all_gates_open", 1, 0, true, 0x3f},
};
// Every gate open and no news: the map as the shot beside the levels shows it.
const Stage kEveryGateOpen = {"every_gate_open", 1, 0, true, 0};

// A committed shot still shows the map while its colours stay this close to a fresh one, on average.
constexpr double kShotTolerance = 12.0;

// A colour test on one pixel of a picture.
using Colour = std::function<bool(int r, int g, int b)>;

bool water(int r, int g, int b) {
    return b > r + 50 && b > g + 10;
}
bool planks(int r, int g, int b) {
    return r >= 120 && r - b >= 60 && g >= 80 && g <= 125;
}
bool ash(int r, int g, int b) {
    return r >= 140 && r <= 185 && std::abs(r - g) <= 12 && std::abs(g - b) <= 16 && r >= b;
}
bool ember(int r, int g, int b) {
    return r >= 220 && g >= 100 && g <= 215 && b <= 110;
}
bool darkAsh(int r, int g, int b) {
    return r <= 95 && g <= 85 && b <= 80 && r >= b;
}
bool quarryStone(int r, int g, int b) {
    const int most = std::max(r, std::max(g, b));
    const int least = std::min(r, std::min(g, b));
    return r >= 100 && r <= 200 && most - least <= 40 && r >= b;
}
bool dryGrass(int r, int g, int b) {
    return r >= 180 && g >= 165 && b >= 95 && b <= 135;
}
bool standingStone(int r, int g, int b) {
    return r >= 140 && r <= 170 && std::abs(r - g) <= 8 && std::abs(r - b) <= 10;
}
bool keepStone(int r, int g, int b) {
    return r >= 150 && r <= 185 && std::abs(r - g) <= 8 && std::abs(g - b) <= 12;
}
bool banner(int r, int g, int b) {
    return r >= 170 && g <= 60 && b <= 60;
}
bool night(int r, int, int b) {
    return r <= 60 && b >= r + 20;
}
bool moon(int r, int g, int b) {
    return r >= 220 && g >= 210 && b >= 170 && b <= 200;
}

// Pixels of `picture` inside the box (left, top, right, bottom, frame pixels from the top-left corner,
// clipped to the picture) that pass `colour`.
int countIn(const Picture& picture, int left, int top, int right, int bottom, const Colour& colour) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(picture.height, bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(picture.width, right); ++x) {
            const std::vector<int> p = picture.at(x, y);
            count += colour(p[0], p[1], p[2]) ? 1 : 0;
        }
    }
    return count;
}

// The colours of a picture told apart at 16 levels a channel.
int colourVariety(const Picture& picture) {
    std::set<int> colours;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::vector<int> p = picture.at(x, y);
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    }
    return static_cast<int>(colours.size());
}

// The pixels of a sprite's frame drawn alone (its size, then its RGBA bytes).
std::string framePixels(ge::GESprite* sprite) {
    return screenlayout::drawnAlone(sprite, sprite->getTextureRect());
}

class MapLooksContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void speak(const std::string& language) {
        ASSERT_TRUE(game->setLanguage(language, true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    // Slot 1 with its frontier and news at `stage`, saved; then the map, entered from the main menu.
    void openMapAt(const Stage& stage) {
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(1);
        player->reset();
        arrange(player)->progressGate = stage.gate;
        arrange(player)->progressSubGate = stage.subGate;
        arrange(player)->newsFlags = stage.news;
        ASSERT_TRUE(testsupport::writeRecord(player));
        // The map is built anew for the stage: from the main menu, not over the map of the stage before.
        if (!showing(Game::kStateMain)) {
            game->changeState(Game::kStateMain);
            ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        }
        game->changeState(Game::kStateMap);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 8 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        runFor(2 * kFramesPerSecond);
    }
    GK::Object* onMap(const std::string& name) const {
        MapLayer* map = MapLayer::getLive();
        return map != nullptr ? map->getContent()->findObjectByName(name, 1) : nullptr;
    }
    // A gate's place on the ground picture: its button's centre in frame pixels from the top-left.
    ge::GEPoint placeOf(const std::string& button) const {
        auto* found = dynamic_cast<GK::UIButton*>(onMap(button));
        EXPECT_TRUE(found != nullptr && found->getMenuItem() != nullptr) << button;
        if (found == nullptr || found->getMenuItem() == nullptr) {
            return ge::GEPoint(-1000, -1000);
        }
        const ge::GEPoint centre = worldCentre(found->getMenuItem());
        return ge::GEPoint(centre.x, kDesignHeight - centre.y);
    }
    // Every button on show with the pixels of its face: none may show another's picture, whatever the
    // captions under them say.
    void expectButtonsOfTheirOwn() {
        struct Face {
            std::string name;
            std::string pixels;
        };
        std::vector<Face> faces;
        for (GK::UIButton* button : collect<GK::UIButton>(runningScene())) {
            auto* item = dynamic_cast<ge::GEMenuItemSprite*>(button->getMenuItem());
            if (item == nullptr || !contenttest::shownOnScreen(item)) {
                continue;
            }
            auto* face = dynamic_cast<ge::GESprite*>(item->getNormalImage());
            ASSERT_NE(face, nullptr) << button->getName();
            faces.push_back({button->getName(), framePixels(face)});
            EXPECT_FALSE(faces.back().pixels.empty()) << button->getName() << "'s face cannot be drawn";
        }
        EXPECT_GE(faces.size(), 14u) << "the map shows fewer buttons than it has";
        for (size_t i = 0; i < faces.size(); ++i) {
            for (size_t j = i + 1; j < faces.size(); ++j) {
                EXPECT_NE(faces[i].pixels, faces[j].pixels)
                    << faces[i].name << " and " << faces[j].name << " show the same picture";
            }
        }
    }
    bool shownOnMap(const std::string& name) const {
        GK::Object* object = onMap(name);
        EXPECT_NE(object, nullptr) << name;
        return object != nullptr && object->isVisible();
    }
    // The frame as shown, written as PNG (halved when `halve`) to `path`.
    contenttest::Picture writeShot(const std::string& path, bool halve) {
        const contenttest::Picture frame = shot();
        EXPECT_EQ(frame.width, 800);
        EXPECT_EQ(frame.height, 480);
        const contenttest::Picture out = halve ? contenttest::halved(frame) : frame;
        std::ofstream(path, std::ios::binary) << imagefixtures::encodeRgbaPng(out.width, out.height, out.rgba);
        return out;
    }
};

TEST_F(MapLooksContentTest, TheMapReadsInBothLanguagesFromAFreshSaveToEveryGateOpen) {
    const std::string written = std::string(VEXHOLD_DATA_DIR) + "/../docs/map/";
    std::filesystem::create_directories(written);
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        for (const Stage& stage : kStages) {
            SCOPED_TRACE(stage.name);
            ASSERT_NO_FATAL_FAILURE(openMapAt(stage));
            EXPECT_TRUE(shownOnMap("map_entry_1"));
            EXPECT_EQ(shownOnMap("map_entry_2"), stage.secondGateOpen);
            EXPECT_EQ(shownOnMap("line_1"), stage.secondGateOpen);
            EXPECT_EQ(shownOnMap("map_entry_71"), stage.secondGateOpen);
            EXPECT_TRUE(screenlayout::readable(runningScene()));
            expectButtonsOfTheirOwn();
            writeShot(written + language + "_" + stage.name + ".png", false);
        }
    }
}

TEST_F(MapLooksContentTest, TheGroundDrawsEachPlaceBesideItsGate) {
    speak("English");
    ASSERT_NO_FATAL_FAILURE(openMapAt(kEveryGateOpen));
    Picture ground;
    ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath("picture/map/map_bg.png"), ground));
    ASSERT_EQ(ground.width, 800);
    ASSERT_EQ(ground.height, 480);
    // A flat ground, a colour ramp with a band and two blots, has about twenty colours at 16 levels a
    // channel; a drawn land has well over a hundred.
    EXPECT_GE(colourVariety(ground), 150);

    const ge::GEPoint pass = placeOf("map_entry_1");
    const ge::GEPoint hills = placeOf("map_entry_2");
    const ge::GEPoint quarry = placeOf("map_entry_71");
    const ge::GEPoint arena = placeOf("btn_arena");
    const ge::GEPoint road((pass.x + hills.x) / 2, (pass.y + hills.y) / 2);
    // What each place shows, where: a box around a point of the map (left, top, right, bottom from it,
    // in frame pixels) and the least number of its pixels of that colour.
    struct Place {
        const char* what;
        ge::GEPoint at;
        int left, top, right, bottom;
        Colour colour;
        int least;
    };
    const Place places[] = {
        {"Muddy Road: the marsh river below Thornfield Pass", pass, -180, 40, 140, 90, water, 1500},
        {"Broken Bridge: the river east of the pass", pass, 100, -10, 180, 40, water, 300},
        {"Broken Bridge: the planks of its standing spans", pass, 100, 0, 190, 40, planks, 150},
        {"Ashen Ford: grey ash where the road to Ashen Hills crosses the stream", road, -70, -50, 70, 50, ash, 3000},
        {"Ashen Ford: the stream under the road", road, -30, -30, 30, 30, water, 60},
        {"Ember Vale: dark ash around Ashen Hills", hills, -90, -100, 150, 80, darkAsh, 8000},
        {"Ember Vale: embers glowing in it", hills, -90, -100, 150, 80, ember, 200},
        {"Quarry Depths: the pit beside the quarry's gate", quarry, 30, -90, 160, 30, quarryStone, 5000},
        {"Endless Field: the dry grass of the plain by the arena button", arena, 40, -40, 260, 110, dryGrass, 8000},
        {"Endless Field: its standing stones", arena, 100, -10, 200, 50, standingStone, 120},
        {"the keep of Hollin west of the pass", pass, -170, -90, -40, 10, keepStone, 1200},
        {"the keep's banner", pass, -170, -110, -40, 10, banner, 60},
        {"the closing level's dark hills: night in the north-east", ge::GEPoint(680, 120), -120, -120, 120, 80, night,
         8000},
        {"the moon over them", ge::GEPoint(680, 120), -120, -120, 120, 80, moon, 300},
    };
    for (const Place& place : places) {
        const int x = static_cast<int>(std::lround(place.at.x));
        const int y = static_cast<int>(std::lround(place.at.y));
        EXPECT_GE(countIn(ground, x + place.left, y + place.top, x + place.right, y + place.bottom, place.colour),
                  place.least)
            << place.what << ", around " << x << "," << y;
    }
}

TEST_F(MapLooksContentTest, TheShotOfTheMapBesideTheLevelsStillShowsIt) {
    speak("English");
    ASSERT_NO_FATAL_FAILURE(openMapAt(kEveryGateOpen));
    const std::string written = std::string(VEXHOLD_DATA_DIR) + "/../docs/levels/";
    std::filesystem::create_directories(written);
    const Picture half = writeShot(written + "map.png", true);

    const std::string root = std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/../";
    std::ifstream readme(root + "content/README.md");
    std::stringstream table;
    table << readme.rdbuf();
    EXPECT_NE(table.str().find("(../docs/levels/map.png)"), std::string::npos)
        << "content/README.md shows ../docs/levels/map.png";
    Picture committed;
    if (!contenttest::readPicture(root + "docs/levels/map.png", committed) || committed.width != half.width ||
        committed.height != half.height) {
        ADD_FAILURE() << "docs/levels/map.png is missing or of another size; copy " << written << "map.png";
        return;
    }
    double difference = 0.0;
    for (size_t p = 0; p < half.rgba.size(); ++p) {
        difference += (p % 4 == 3) ? 0 : std::abs(int(committed.rgba[p]) - int(half.rgba[p]));
    }
    difference /= double(half.rgba.size() / 4 * 3);
    EXPECT_LE(difference, kShotTolerance)
        << "docs/levels/map.png shows something else now; copy " << written << "map.png over it";
}

} // namespace
