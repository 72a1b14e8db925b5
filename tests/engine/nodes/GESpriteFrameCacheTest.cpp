/*
 * Loads sprite sheets in property-list form and checks the named frames that come out: the texture
 * a sheet picks, the rectangle, rotation, offset and untrimmed size read from formats 0 to 3, and
 * the sheets that are refused. The scene-based tests write plists and PNGs into a temporary
 * resource folder and go through the shared cache, so the sheets loaded within a test add up in
 * its counts. The dictionary test parses text in memory and fills a cache of its own, without
 * textures or a scene.
 */
#include "nodes/GESpriteFrameCache.h"

#include "../platform/ImageFixtures.h"
#include "SpriteTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "nodes/GESpriteFrame.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;

namespace {

using SpriteFrameCacheTest = spritetest::SpriteSceneTest;

// Opaque white, since all four bytes of a pixel are 255. The tests compare which texture a frame
// holds and do not look at its pixels, so an image that decodes is enough.
std::string png(int width, int height) {
    return imagefixtures::encodeRgbaPng(width, height, std::vector<uint8_t>(width * height * 4, 255));
}

// The sheet text of a property list holding `framesAndMetadata` in its top dictionary.
std::string sheet(const std::string& framesAndMetadata) {
    // The text is pasted in without escaping, so callers pass complete key and value elements.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + framesAndMetadata +
           "</dict></plist>";
}

// A format-1 frame entry.
std::string frameEntry(const std::string& name, const std::string& rect) {
    // `rect` is written as "{{x,y},{width,height}}". Offset and source size are fixed at zero and
    // 8 x 8, so a rectangle of 8 x 8 gives an untrimmed frame.
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>";
}

// With an empty `texture` the key is left out altogether, which makes the cache derive the image
// name from the name of the sheet.
std::string metadata(int format, const std::string& texture = "") {
    std::string text = "<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) + "</integer>";
    if (!texture.empty()) {
        text += "<key>textureFileName</key><string>" + texture + "</string>";
    }
    return text + "</dict>";
}

} // namespace

TEST_F(SpriteFrameCacheTest, SheetsOfEveryFormatResolveNamesOffsetsAndAliases) {
    // The sheets are copied into a folder of their own because texture names are resolved against
    // the folder of the sheet: the image that format 1 names is expected under "sheets/art/", not
    // under "art/".
    for (const char* name : {"format0.plist", "format1.plist", "format2.plist", "format3.plist"}) {
        dir.write(std::string("sheets/") + name,
                  testsupport::readFile(testsupport::fixturePath("spritesheets/") + name));
    }
    // Format 0 names no texture: its own name with ".png"; format 1 names one in a sub-folder.
    dir.write("sheets/format0.png", png(64, 64));
    dir.write("sheets/art/sheet1.png", png(64, 64));
    dir.write("sheets/format2.png", png(64, 64));
    dir.write("sheets/format3.png", png(64, 64));

    GESpriteFrameCache* cache = GESpriteFrameCache::sharedSpriteFrameCache();
    // The order matters: format 0 must come before format 1 for star.png to keep the texture of
    // format 0.
    for (const char* name :
         {"sheets/format0.plist", "sheets/format1.plist", "sheets/format2.plist", "sheets/format3.plist"}) {
        cache->addSpriteFramesWithFile(name);
        EXPECT_TRUE(cache->isLoaded(name)) << name;
    }
    // star.png stands in formats 0 and 1: the first loaded wins.
    EXPECT_EQ(cache->frameCount(), 7u);
    // The seven frames are coin, star, button, flag, pole, a and d. The names b and c both stand
    // for a.png and are counted apart from the frames.
    EXPECT_EQ(cache->aliasCount(), 2u);

    GETextureCache* textures = GETextureCache::sharedTextureCache();
    struct Case {
        const char* name;
        const char* texture;
        // The size is that of the upright sprite even when the frame is stored rotated, so
        // flag.png is 40 x 20 here although it takes 20 x 40 pixels of the image.
        GERect rect;
        bool rotated;
        GEPoint offset;
        GESize untrimmedSize;
    };
    const Case cases[] = {
        {"coin.png", "sheets/format0.png", GERect(2, 4, 30, 28), false, GEPoint(1.5f, -2), GESize(34, 32)},
        {"star.png", "sheets/format0.png", GERect(32, 0, 16, 16), false, GEPoint(0, 0), GESize(16, 16)},
        {"button.png", "sheets/art/sheet1.png", GERect(0, 32, 48, 20), false, GEPoint(-1, 3), GESize(50, 26)},
        {"flag.png", "sheets/format2.png", GERect(10, 30, 40, 20), true, GEPoint(2, -3), GESize(50, 30)},
        {"pole.png", "sheets/format2.png", GERect(0, 0, 4, 30), false, GEPoint(0, 0), GESize(4, 30)},
        // Format 3 takes the position from the texture rectangle and the size from the sprite size.
        {"a.png", "sheets/format3.png", GERect(5, 6, 20, 12), true, GEPoint(1, -1), GESize(24, 16)},
        {"b", "sheets/format3.png", GERect(5, 6, 20, 12), true, GEPoint(1, -1), GESize(24, 16)},
        {"c", "sheets/format3.png", GERect(5, 6, 20, 12), true, GEPoint(1, -1), GESize(24, 16)},
        {"d.png", "sheets/format3.png", GERect(40, 40, 8, 8), false, GEPoint(0, 0), GESize(8, 8)},
    };
    // Aliases go through the same checks as frames, so b and c must give the values of a.png.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GESpriteFrame* frame = cache->spriteFrameByName(c.name);
        // An ASSERT, as the lines below dereference the frame and would crash on null.
        ASSERT_NE(frame, nullptr);
        // Pointers are compared: asking the texture cache for the expected path must give the very
        // texture that the frame holds, not a second copy of the image.
        EXPECT_EQ(frame->getTexture(), textures->addImage(c.texture));
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect));
        EXPECT_TRUE(frame->getRect().equals(c.rect)) << "points = pixels at content scale 1";
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset));
        EXPECT_TRUE(frame->getUntrimmedSizeInPixels().equals(c.untrimmedSize));
    }
    // An alias leads to the same frame object, not to an equal one.
    EXPECT_EQ(cache->spriteFrameByName("b"), cache->spriteFrameByName("a.png"));
    EXPECT_EQ(cache->spriteFrameByName("unknown.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName(nullptr), nullptr);

    // Loading a sheet again adds nothing.
    cache->addSpriteFramesWithFile("sheets/format1.plist");
    EXPECT_EQ(cache->frameCount(), 7u);
}

TEST_F(SpriteFrameCacheTest, SheetsThatCannotBeUsedAreNotRecordedAsLoaded) {
    GESpriteFrameCache* cache = GESpriteFrameCache::sharedSpriteFrameCache();
    // No "textureFileName": the sheet's name with ".png" in place of its extension, in its folder; a
    // dot in a folder name is not an extension.
    dir.write("ui/buttons.plist",
              sheet("<key>frames</key><dict>" + frameEntry("ok.png", "{{0,0},{8,8}}") + "</dict>" + metadata(1)));
    // This sheet has no extension, and its last dot belongs to the folder. Cutting the path at
    // that dot would give "ui.png" instead of "ui.v2/buttons.png".
    dir.write("ui.v2/buttons",
              sheet("<key>frames</key><dict>" + frameEntry("cancel.png", "{{0,0},{8,8}}") + "</dict>" + metadata(1)));
    dir.write("ui/buttons.png", png(8, 8));
    dir.write("ui.v2/buttons.png", png(8, 8));
    cache->addSpriteFramesWithFile("ui/buttons.plist");
    cache->addSpriteFramesWithFile("ui.v2/buttons");
    ASSERT_NE(cache->spriteFrameByName("ok.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("ok.png")->getTexture(),
              GETextureCache::sharedTextureCache()->addImage("ui/buttons.png"));
    ASSERT_NE(cache->spriteFrameByName("cancel.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("cancel.png")->getTexture(),
              GETextureCache::sharedTextureCache()->addImage("ui.v2/buttons.png"));

    // A sheet whose texture is missing adds nothing and is tried again later.
    dir.write("late.plist", sheet("<key>frames</key><dict>" + frameEntry("late.png", "{{0,0},{8,8}}") + "</dict>" +
                                  metadata(2, "late-art.png")));
    // Refusals are reported on standard output. A capture has to be ended before the next one
    // starts, so each call that is expected to fail gets its own pair.
    testing::internal::CaptureStdout();
    cache->addSpriteFramesWithFile("late.plist");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(cache->isLoaded("late.plist"));
    EXPECT_EQ(cache->spriteFrameByName("late.png"), nullptr);
    EXPECT_NE(log.find("could not load the texture"), std::string::npos) << log;
    dir.write("late-art.png", png(8, 8));
    // The same call succeeds now that the image exists. Had the first attempt been recorded as
    // loaded, this one would add nothing.
    cache->addSpriteFramesWithFile("late.plist");
    EXPECT_TRUE(cache->isLoaded("late.plist"));
    EXPECT_NE(cache->spriteFrameByName("late.png"), nullptr);

    // Unknown formats, sheets without frames, missing and malformed files: nothing added, not recorded.
    struct Bad {
        const char* file;
        // Left empty, no file is written, which is how the missing file is tested.
        std::string text;
        // A part of the message that the load must print.
        const char* logged;
    };
    // The sheets that name a texture name one that exists, so a refusal comes from the format or
    // the frames and not from a missing image.
    const Bad bads[] = {
        {"format7.plist",
         sheet("<key>frames</key><dict>" + frameEntry("x.png", "{{0,0},{8,8}}") + "</dict>" +
               metadata(7, "ui/buttons.png")),
         "unsupported format 7"},
        {"negative.plist", sheet("<key>frames</key><dict/>" + metadata(-1, "ui/buttons.png")), "unsupported format -1"},
        {"noframes.plist", sheet(metadata(1, "ui/buttons.png")), "no dictionary of frames"},
        {"framesarray.plist", sheet("<key>frames</key><array/>" + metadata(1, "ui/buttons.png")),
         "no dictionary of frames"},
        {"broken.plist", "<plist><dict><key>frames</key>", "broken.plist"},
        {"missing.plist", "", "missing.plist"},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.file);
        if (!bad.text.empty()) {
            dir.write(bad.file, bad.text);
        }
        // Taken afresh for each sheet, because the shared cache already holds the frames loaded
        // above.
        const unsigned int frames = cache->frameCount();
        testing::internal::CaptureStdout();
        cache->addSpriteFramesWithFile(bad.file);
        log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(cache->isLoaded(bad.file));
        EXPECT_EQ(cache->frameCount(), frames);
        EXPECT_NE(log.find(bad.logged), std::string::npos) << log;
    }
}

// Runs without the GL fixture: the sheets are given as dictionaries and the texture as null, so
// nothing is uploaded.
TEST(SpriteFrameCacheDictionary, BadEntriesAreSkippedAndNumbersReadSafely) {
    GEFileUtils* files = GEFileUtils::sharedFileUtils();
    // The sheet has no metadata and is still accepted. The width -2147483648 has no positive
    // counterpart in a 32-bit int, whose largest value is 2147483647, and 1e40 exceeds the largest
    // float, about 3.4e38.
    const std::string text =
        sheet("<key>frames</key><dict>"
              "<key>text.png</key><string>not a frame</string>"
              "<key>huge.png</key><dict><key>originalWidth</key><integer>-2147483648</integer>"
              "<key>originalHeight</key><integer>-64</integer><key>width</key><string>1e40</string></dict>"
              "<key>empty.png</key><dict/>"
              "</dict>");
    GEDictionary* dictionary = files->dictionaryWithContentsOfData(text.data(), text.size(), "bad sheet");
    // One local cache takes both dictionaries in turn, which leaves the shared cache untouched.
    GESpriteFrameCache cache;
    testing::internal::CaptureStdout();
    // True although text.png is unusable: a bad entry is left out without failing the rest of the
    // sheet.
    EXPECT_TRUE(cache.addSpriteFramesWithDictionary(dictionary, nullptr));
    const std::string log = testing::internal::GetCapturedStdout();
    // The caller owns the parsed dictionary. The frames are looked up after this release, so they
    // must not depend on it.
    dictionary->release();
    EXPECT_NE(log.find("frame text.png is not a dictionary"), std::string::npos) << log;
    EXPECT_EQ(cache.spriteFrameByName("text.png"), nullptr);

    GESpriteFrame* huge = cache.spriteFrameByName("huge.png");
    ASSERT_NE(huge, nullptr);
    // Sizes lose their sign: -2147483648 reads as 2147483648 and -64 as 64.
    EXPECT_FLOAT_EQ(huge->getUntrimmedSizeInPixels().width, 2147483648.0f);
    EXPECT_FLOAT_EQ(huge->getUntrimmedSizeInPixels().height, 64.0f);
    // Missing keys read as zero.
    GESpriteFrame* empty = cache.spriteFrameByName("empty.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getRectInPixels().equals(GERectZero));
    EXPECT_EQ(empty->getTexture(), nullptr);

    // Format 3: an alias that is not a string is skipped; a later alias of the same name wins.
    const std::string aliases =
        sheet("<key>frames</key><dict>"
              "<key>one.png</key><dict><key>aliases</key><array><string>x</string><dict/></array></dict>"
              "<key>two.png</key><dict><key>aliases</key><array><string>x</string></array></dict>"
              "</dict>" +
              metadata(3));
    dictionary = files->dictionaryWithContentsOfData(aliases.data(), aliases.size(), "aliases");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(cache.addSpriteFramesWithDictionary(dictionary, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("an alias of one.png is not a string"), std::string::npos);
    dictionary->release();
    // Both frames claim x: one.png records it first and two.png then takes it over, so a single
    // alias remains and leads to two.png.
    EXPECT_EQ(cache.aliasCount(), 1u);
    EXPECT_EQ(cache.spriteFrameByName("x"), cache.spriteFrameByName("two.png"));
    EXPECT_FALSE(cache.addSpriteFramesWithDictionary(nullptr, nullptr));
    // No director loop runs in this test, so it empties the autorelease pool itself.
    GEPoolManager::sharedPoolManager()->pop();
}
