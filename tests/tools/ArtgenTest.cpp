// artgen: shapes land where their source puts them, sheets lay their frames out without overlap, and
// bad sources are refused with the place of the fault.
#include "../content/ContentTestSupport.h"

#include "TestSupport.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using contenttest::Picture;

// A pixel nothing is drawn on.
const std::vector<int> kUndrawn{0, 0, 0, 0};

// Runs artgen with `arguments` (its source, then its outputs) and reads back the picture it wrote to `png`.
void drawWithArtgen(const std::vector<std::string>& arguments, const std::string& png, Picture& picture) {
    std::string log;
    ASSERT_EQ(contenttest::runTool(VEXHOLD_ARTGEN, arguments, &log), 0) << log;
    ASSERT_TRUE(contenttest::readPicture(png, picture));
}
// Writes the picture source `source` into `dir`, draws it with artgen and reads back the picture.
void drawPicture(testsupport::TempDir& dir, const char* source, Picture& picture) {
    const std::string output = dir.path() + "p.png";
    drawWithArtgen({dir.write("p.png.art", source), output}, output, picture);
}
// Writes the sprite-sheet source `source` into `dir`, makes its property list and texture with artgen
// and reads back the texture.
void drawSheet(testsupport::TempDir& dir, const char* source, Picture& texture) {
    const std::string png = dir.path() + "s.png";
    drawWithArtgen({dir.write("s.plist.sheet", source), dir.path() + "s.plist", png}, png, texture);
}

// A pixel a picture must hold, and where it lies in the drawing.
struct PixelCase {
    int x, y;
    std::vector<int> rgba;
    const char* what;
};
// Each case's pixel compared, the case named on failure.
void expectPixels(const Picture& picture, const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at " << c.x << "," << c.y);
        EXPECT_EQ(picture.at(c.x, c.y), c.rgba);
    }
}

TEST(Artgen, DrawsEachShapeAtItsPlaceOverTheOnesBefore) {
    testsupport::TempDir dir;
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(drawPicture(dir,
                                        "<begin=Picture>\n"
                                        "width=40\nheight=20\n"
                                        "<begin=Rect>\ncolor=255,0,0\n<end>\n"
                                        "<begin=Rect>\nx=20\nwidth=20\ncolor=0,0,255,128\n<end>\n"
                                        "<begin=Frame>\ncolor=255,255,255\n<end>\n"
                                        "<begin=Ellipse>\nx=2\ny=2\nwidth=16\nheight=16\n"
                                        "color=0,255,0\n<end>\n"
                                        "<begin=Gradient>\nx=30\nwidth=9\nheight=19\n"
                                        "from=0,0,0\nto=200,200,200\n<end>\n"
                                        "<end>\n",
                                        picture));
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 20);
    const std::vector<PixelCase> cases = {
        {0, 0, {255, 255, 255, 255}, "frame"},
        {39, 19, {255, 255, 255, 255}, "frame"},
        {10, 10, {0, 255, 0, 255}, "ellipse centre"},
        {2, 2, {255, 0, 0, 255}, "outside the ellipse's corner"},
        {25, 10, {127, 0, 128, 255}, "half-transparent blue over red"},
        {31, 0, {0, 0, 0, 255}, "gradient's first row, over the frame"},
        {31, 18, {200, 200, 200, 255}, "gradient's last row"},
    };
    expectPixels(picture, cases);
    const std::vector<int> edge = picture.at(4, 4);
    EXPECT_GT(edge[1], 0) << "the ellipse's edge is partly covered";
    EXPECT_LT(edge[1], 255);
}

// A bright channel blended over itself stays bright: the rounding of the blend once took it past 255,
// where it wrapped round to 0 (a yellow pixel in a white and blue picture).
TEST(Artgen, AColourHalfCoveredByItselfKeepsItsChannels) {
    testsupport::TempDir dir;
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(drawPicture(dir,
                                        "<begin=Picture>\n"
                                        "width=2\nheight=2\n"
                                        "<begin=Rect>\ncolor=245,252,255,100\n<end>\n"
                                        "<begin=Rect>\ncolor=245,252,255,64\n<end>\n"
                                        "<end>\n",
                                        picture));
    const std::vector<int> pixel = picture.at(1, 1);
    EXPECT_EQ(pixel[2], 255) << "blue stays at its brightest";
    EXPECT_NEAR(pixel[0], 245, 3);
    EXPECT_NEAR(pixel[1], 252, 3);
    EXPECT_EQ(pixel[3], 138) << "64 over 100: 64 + 100 * 191 / 255";
}

TEST(Artgen, PolygonsLinesAndRingsCoverTheirOwnPixelsOnly) {
    testsupport::TempDir dir;
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(drawPicture(dir,
                                        "<begin=Picture>\n"
                                        "width=60\nheight=20\n"
                                        "<begin=Polygon>\npoints=0,0 20,0 0,20\ncolor=255,0,0\n<end>\n"
                                        "<begin=Line>\npoints=20,10 30,10 30,0\nthickness=4\n"
                                        "color=0,0,255\n<end>\n"
                                        "<begin=Ring>\nx=40\nwidth=20\nthickness=3\n"
                                        "color=0,255,0\n<end>\n"
                                        "<end>\n",
                                        picture));
    const std::vector<PixelCase> cases = {
        {2, 2, {255, 0, 0, 255}, "inside the triangle"},
        {9, 9, {255, 0, 0, 255}, "inside, by the slanted edge"},
        {10, 10, kUndrawn, "outside, by the slanted edge"},
        {18, 18, kUndrawn, "beyond the slanted edge"},
        {24, 8, {0, 0, 255, 255}, "the line's first stroke, 2 pixels above its middle"},
        {24, 11, {0, 0, 255, 255}, "the line's first stroke, 2 pixels below its middle"},
        {24, 13, kUndrawn, "below the line's first stroke"},
        {29, 3, {0, 0, 255, 255}, "the line's second stroke"},
        {33, 3, kUndrawn, "beside the line's second stroke"},
        {41, 10, {0, 255, 0, 255}, "the ring's band"},
        {50, 10, kUndrawn, "inside the ring"},
        {50, 0, {0, 255, 0, 255}, "the ring's top"},
    };
    expectPixels(picture, cases);
    const std::vector<int> edge = picture.at(9, 10);
    EXPECT_GT(edge[3], 0) << "the slanted edge is partly covered";
    EXPECT_LT(edge[3], 255);
}

TEST(Artgen, AFrameDrawnOverAnEarlierOneStartsFromItsPicture) {
    testsupport::TempDir dir;
    Picture texture;
    ASSERT_NO_FATAL_FAILURE(drawSheet(dir,
                                      "<begin=SpriteSheet>\n"
                                      "<begin=Frame>\nname=a.png\nwidth=8\nheight=4\n"
                                      "<begin=Rect>\ncolor=255,0,0\n<end>\n<end>\n"
                                      "<begin=Frame>\nname=b.png\nbase=a.png\nwidth=8\nheight=4\n"
                                      "<begin=Grey>\nwidth=4\n<end>\n<end>\n"
                                      "<end>\n",
                                      texture));
    // Frames lie in a row, 2 pixels apart and from the edges: a at x 2, b at x 12.
    EXPECT_EQ(texture.at(5, 3), (std::vector<int>{255, 0, 0, 255})) << "a stays red";
    EXPECT_EQ(texture.at(13, 3), (std::vector<int>{85, 85, 85, 255})) << "b's left half is a's red made grey";
    EXPECT_EQ(texture.at(18, 3), (std::vector<int>{255, 0, 0, 255})) << "b's right half is a's red";
}

TEST(Artgen, AnArcCoversItsBandBetweenItsTwoDirectionsOnly) {
    testsupport::TempDir dir;
    // A band 3 pixels wide from 12 o'clock to 3 o'clock; a pie slice from 3 to 6 o'clock; and a band
    // of three quarters of a turn, from 3 o'clock round to 12, leaving out the upper right.
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(drawPicture(dir,
                                        "<begin=Picture>\n"
                                        "width=60\nheight=20\n"
                                        "<begin=Arc>\nwidth=20\nthickness=3\nfrom=0\nto=90\n"
                                        "color=255,0,0\n<end>\n"
                                        "<begin=Arc>\nx=20\nwidth=20\nthickness=20\nfrom=90\nto=180\n"
                                        "color=0,255,0\n<end>\n"
                                        "<begin=Arc>\nx=40\nwidth=20\nthickness=3\nfrom=90\nto=360\n"
                                        "color=0,0,255\n<end>\n"
                                        "<end>\n",
                                        picture));
    const std::vector<PixelCase> cases = {
        {13, 1, {255, 0, 0, 255}, "the quarter band, right of the top"},
        {18, 6, {255, 0, 0, 255}, "the quarter band, above the right"},
        {6, 1, kUndrawn, "the band left of the top, before the arc starts"},
        {18, 13, kUndrawn, "the band below the right, after the arc ends"},
        {1, 10, kUndrawn, "the band's left side"},
        {10, 10, kUndrawn, "inside the band"},
        {34, 14, {0, 255, 0, 255}, "the pie slice, lower right of the centre"},
        {26, 14, kUndrawn, "lower left of the centre, beyond the slice"},
        {34, 6, kUndrawn, "upper right of the centre, before the slice"},
        {58, 13, {0, 0, 255, 255}, "the long band below the right, where it starts"},
        {50, 18, {0, 0, 255, 255}, "the long band's bottom"},
        {41, 10, {0, 0, 255, 255}, "the long band's left side"},
        {46, 1, {0, 0, 255, 255}, "the long band left of the top, where it ends"},
        {58, 6, kUndrawn, "the upper right the long band leaves out"},
    };
    expectPixels(picture, cases);
}

TEST(Artgen, AScaledFrameIsTheMeanOfWhatEachOfItsPixelsCovers) {
    testsupport::TempDir dir;
    // Frame a: 4 x 2, its left half red, its right half clear. Each scaled frame starts from it.
    Picture texture;
    ASSERT_NO_FATAL_FAILURE(drawSheet(dir,
                                      "<begin=SpriteSheet>\nspacing=0\nmax_width=64\n"
                                      "<begin=Frame>\nname=a.png\nwidth=4\nheight=2\n"
                                      "<begin=Rect>\nwidth=2\ncolor=255,0,0\n<end>\n<end>\n"
                                      "<begin=Frame>\nname=half.png\nscaled=a.png\nwidth=2\nheight=1\n<end>\n"
                                      "<begin=Frame>\nname=one.png\nscaled=a.png\nwidth=1\nheight=1\n<end>\n"
                                      "<begin=Frame>\nname=three.png\nscaled=a.png\nwidth=3\nheight=1\n"
                                      "<end>\n"
                                      "<begin=Frame>\nname=twice.png\nscaled=a.png\nwidth=8\nheight=4\n"
                                      "<begin=Rect>\nx=7\ny=3\nwidth=1\nheight=1\ncolor=0,0,255\n<end>\n"
                                      "<end>\n"
                                      "<end>\n",
                                      texture));
    // Without spacing the frames lie in one row: a at x 0, half at 4, one at 6, three at 7, twice at 10.
    const std::vector<PixelCase> cases = {
        {4, 0, {255, 0, 0, 255}, "half: the red half"},
        {5, 0, kUndrawn, "half: the clear half"},
        {6, 0, {255, 0, 0, 128}, "one: half red, the clear half lends no colour"},
        {7, 0, {255, 0, 0, 255}, "three: its first pixel lies in the red"},
        {8, 0, {255, 0, 0, 128}, "three: its middle pixel covers as much red as clear"},
        {9, 0, kUndrawn, "three: its last pixel lies in the clear"},
        {10, 0, {255, 0, 0, 255}, "twice: each old pixel becomes 2 x 2"},
        {13, 3, {255, 0, 0, 255}, "twice: the last red pixel"},
        {14, 0, kUndrawn, "twice: the first clear pixel"},
        {17, 3, {0, 0, 255, 255}, "twice: drawn over after the scaling"},
    };
    expectPixels(texture, cases);
}

struct FrameRect {
    int x, y, w, h;
};

TEST(Artgen, ASheetPlacesEveryFrameInsideItsTextureWithoutOverlap) {
    testsupport::TempDir dir;
    // One run draws the frames once for the property list and the texture.
    Picture texture;
    ASSERT_NO_FATAL_FAILURE(drawSheet(dir,
                                      "<begin=SpriteSheet>\nmax_width=40\n"
                                      "<begin=Frame>\nname=run_%02d.png\ncount=3\nfirst=0\n"
                                      "width=12\nheight=10\n"
                                      "<begin=Rect>\nwidth=2\ncolor=9,9,9\nstep_x=3\n<end>\n"
                                      "<end>\n"
                                      "<begin=Frame>\nname=b&w.png\nwidth=30\nheight=5\n"
                                      "<begin=Rect>\ncolor=1,2,3\n<end>\n<end>\n"
                                      "<end>\n",
                                      texture));

    ge::GEDictionary* sheet =
        ge::GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile((dir.path() + "s.plist").c_str());
    auto* metadata = dynamic_cast<ge::GEDictionary*>(sheet->objectForKey("metadata"));
    auto* frames = dynamic_cast<ge::GEDictionary*>(sheet->objectForKey("frames"));
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(metadata->valueForKey("format")->getString(), "2");
    EXPECT_EQ(metadata->valueForKey("textureFileName")->getString(), "s.png");
    EXPECT_EQ(metadata->valueForKey("size")->getString(),
              "{" + std::to_string(texture.width) + "," + std::to_string(texture.height) + "}");

    std::vector<std::string> names;
    std::vector<FrameRect> rects;
    for (ge::GEDictElement* element = frames->firstElement(); element; element = element->next()) {
        names.push_back(element->getStrKey());
        auto* frame = dynamic_cast<ge::GEDictionary*>(element->getObject());
        ASSERT_NE(frame, nullptr);
        FrameRect r{};
        ASSERT_EQ(std::sscanf(frame->valueForKey("frame")->getCString(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h),
                  4);
        rects.push_back(r);
    }
    sheet->release();
    EXPECT_EQ(names, (std::vector<std::string>{"run_00.png", "run_01.png", "run_02.png", "b&w.png"}));
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(rects[i].x >= 0 && rects[i].y >= 0 && rects[i].x + rects[i].w <= texture.width &&
                    rects[i].y + rects[i].h <= texture.height);
        for (size_t j = 0; j < i; ++j) {
            const bool apart = rects[i].x >= rects[j].x + rects[j].w || rects[j].x >= rects[i].x + rects[i].w ||
                               rects[i].y >= rects[j].y + rects[j].h || rects[j].y >= rects[i].y + rects[i].h;
            EXPECT_TRUE(apart) << "overlaps " << names[j];
        }
    }
    // The run's bar moves 3 pixels per frame: frame 1 has it at its own x = 3.
    EXPECT_EQ(texture.at(rects[1].x + 3, rects[1].y), (std::vector<int>{9, 9, 9, 255}));
    EXPECT_EQ(texture.at(rects[1].x, rects[1].y)[3], 0);
    EXPECT_EQ(texture.at(rects[3].x, rects[3].y), (std::vector<int>{1, 2, 3, 255}));
}

TEST(Artgen, RefusesBadSpecsNamingTheLineAndLeavesNoOutput) {
    contenttest::expectToolRefuses(
        VEXHOLD_ARTGEN,
        {
            {"unknown shape", "a.png.art", "<begin=Picture>\nwidth=4\nheight=4\n<begin=Star>\n<end>\n<end>\n", "a.png",
             "a.png.art:4: Star: unknown shape"},
            {"colour out of range", "a.png.art",
             "<begin=Picture>\nwidth=4\nheight=4\n<begin=Rect>\ncolor=300,0,0\n<end>\n<end>\n", "a.png", "colour"},
            {"number with a tail", "a.png.art", "<begin=Picture>\nwidth=4px\nheight=4\n<end>\n", "a.png",
             "a.png.art:1: Picture: \"width\" must be a whole number"},
            {"missing height", "a.png.art", "<begin=Picture>\nwidth=4\n<end>\n", "a.png", "\"height\" is missing"},
            {"run without a number", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\ncount=2\nwidth=4\nheight=4\n<end>\n<end>\n", "s.plist",
             "%d"},
            {"a name twice", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nwidth=4\nheight=4\n<end>\n"
             "<begin=Frame>\nname=a.png\nwidth=4\nheight=4\n<end>\n<end>\n",
             "s.png", "used twice"},
            {"frame wider than the texture", "s.plist.sheet",
             "<begin=SpriteSheet>\nmax_width=8\n<begin=Frame>\nname=a.png\nwidth=9\nheight=4\n<end>\n<end>\n", "s.png",
             "wider than"},
            {"frames beyond one texture", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a_%d.png\ncount=1000\nwidth=4096\nheight=4096\n<end>\n<end>\n",
             "s.png", "cannot fit a texture"},
            {"a sheet source for a picture", "a.png.art", "<begin=Sound>\n<end>\n", "a.png", "cannot make"},
            {"a polygon of two points", "a.png.art",
             "<begin=Picture>\nwidth=4\nheight=4\n<begin=Polygon>\npoints=0,0 3,3\n<end>\n<end>\n", "a.png",
             "needs at least 3 points"},
            {"a point that is no pair", "a.png.art",
             "<begin=Picture>\nwidth=4\nheight=4\n<begin=Line>\npoints=0,0 3x3\n<end>\n<end>\n", "a.png",
             "holds \"3x3\""},
            {"a base that comes later", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nbase=b.png\nwidth=4\nheight=4\n<end>\n"
             "<begin=Frame>\nname=b.png\nwidth=4\nheight=4\n<end>\n<end>\n",
             "s.png", "names no earlier frame"},
            {"an arc that ends before it starts", "a.png.art",
             "<begin=Picture>\nwidth=4\nheight=4\n<begin=Arc>\nfrom=90\nto=45\ncolor=1,2,3\n<end>\n<end>\n", "a.png",
             "must lie after \"from\""},
            {"an arc without its directions", "a.png.art",
             "<begin=Picture>\nwidth=4\nheight=4\n<begin=Arc>\ncolor=1,2,3\n<end>\n<end>\n", "a.png",
             "\"from\" is missing"},
            {"a scaled frame of a later one", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nscaled=b.png\nwidth=4\nheight=4\n<end>\n"
             "<begin=Frame>\nname=b.png\nwidth=8\nheight=8\n<end>\n<end>\n",
             "s.png", "\"scaled\" names no earlier frame"},
            {"a frame from a base and scaled", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nwidth=4\nheight=4\n<end>\n"
             "<begin=Frame>\nname=b.png\nbase=a.png\nscaled=a.png\nwidth=4\nheight=4\n<end>\n<end>\n",
             "s.png", "not from both"},
            {"a base of another size", "s.plist.sheet",
             "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nwidth=4\nheight=4\n<end>\n"
             "<begin=Frame>\nname=b.png\nbase=a.png\nwidth=5\nheight=4\n<end>\n<end>\n",
             "s.png", "not of this frame's size"},
        });
}

TEST(Artgen, ARunForSeveralOutputsMakesAllOrNone) {
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> outputs;
        int status;
        const char* message;
    };
    const char* const sheet = "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nwidth=4\nheight=4\n<end>\n<end>\n";
    const Case cases[] = {
        {"a bad frame fails both",
         "<begin=SpriteSheet>\n<begin=Frame>\nname=a.png\nwidth=0\nheight=4\n<end>\n<end>\n",
         {"s.plist", "s.png"},
         1,
         "not made"},
        {"the texture fails after the list was written", sheet, {"s.plist", "s.plist.sheet/s.png"}, 1, "not made"},
        {"one output twice", sheet, {"s.png", "t.png"}, 1, "cannot make"},
        {"a picture's source cannot make a list",
         "<begin=Picture>\nwidth=4\nheight=4\n<end>\n",
         {"p.png", "p.plist"},
         1,
         "cannot make"},
        {"an output of no kind", sheet, {"s.plist", "s.jpg"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::vector<std::string> arguments{dir.write("s.plist.sheet", c.source)};
        for (const std::string& output : c.outputs) {
            arguments.push_back(dir.path() + output);
        }
        std::string log;
        EXPECT_EQ(contenttest::runTool(VEXHOLD_ARTGEN, arguments, &log), c.status);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(contenttest::filesUnder(dir.path()), std::vector<std::string>{"s.plist.sheet"})
            << "an output was left";
    }
}

} // namespace
