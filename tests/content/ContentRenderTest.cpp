// The generated pictures draw through the game's file access (decoded by its hook): every bitmap
// font in a label, every sprite sheet's frames in sprites, every character map in an atlas label and
// every picture in a sprite. Each is drawn alone at the centre and must change pixels there.
#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TestSupport.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrameCache.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ge;
using contenttest::endsWith;

// Up to six characters of a font description that have a picture ("char id=65 ... width=12").
std::string textOfFont(const std::string& description) {
    std::istringstream lines(description);
    std::string line;
    std::string text;
    int count = 0;
    while (std::getline(lines, line) && count < 6) {
        unsigned int id = 0;
        int width = 0;
        const size_t at = line.find(" width=");
        if (line.compare(0, 8, "char id=") == 0 && std::sscanf(line.c_str(), "char id=%u", &id) == 1 &&
            at != std::string::npos && std::sscanf(line.c_str() + at, " width=%d", &width) == 1 && width > 0) {
            text += testsupport::utf8(id);
            ++count;
        }
    }
    return text;
}

class ContentRenderTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        access = std::make_unique<contenttest::DataFolderAccess>();
        drawFrame();
        background = readRect(250, 140, 300, 200);
        wholeBackground = readRect(0, 0, 800, 480);
    }
    void TearDown() override {
        GELabelBMFont::purgeCachedData();
        SpriteSceneTest::TearDown();
        access.reset();
    }

    // Draws `node` alone at the centre and counts the pixels of the 300 x 200 around it that it changed
    // (by more than rounding), so that dark pictures count as well as bright ones; with `whole`, the
    // pixels of the whole screen (a screen-sized picture, a lesson's mask, may draw only along an edge).
    int drawnPixelsOf(GENode* node, bool whole = false) {
        node->setPosition(GEPoint(400, 240));
        scene->addChild(node);
        drawFrame();
        const std::vector<testsupport::RGBA> after = whole ? readRect(0, 0, 800, 480) : readRect(250, 140, 300, 200);
        const std::vector<testsupport::RGBA>& before = whole ? wholeBackground : background;
        scene->removeChild(node, true);
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            changed += testsupport::pixelWithin(after[i], before[i], 8) ? 0 : 1;
        }
        return changed;
    }

    std::unique_ptr<contenttest::DataFolderAccess> access;
    std::vector<testsupport::RGBA> background;      // the empty scene around the centre
    std::vector<testsupport::RGBA> wholeBackground; // and the whole of it
};

TEST_F(ContentRenderTest, FontsSheetsCharMapsAndPicturesDraw) {
    int drawn = 0;
    for (const contenttest::Source& source : contenttest::contentSources()) {
        for (const contenttest::Output& output : source.outputs) {
            SCOPED_TRACE(output.path);
            if (endsWith(output.path, ".fnt")) {
                const std::string text = textOfFont(testsupport::readFile(contenttest::plainPath(output.path)));
                ASSERT_FALSE(text.empty());
                GELabelBMFont* label = GELabelBMFont::create(text.c_str(), output.path.c_str());
                ASSERT_NE(label, nullptr);
                EXPECT_GT(drawnPixelsOf(label), 20) << text;
                ++drawn;
            } else if (endsWith(source.path, ".plist.sheet") && endsWith(output.path, ".plist")) {
                GESpriteFrameCache* cache = GESpriteFrameCache::sharedSpriteFrameCache();
                cache->addSpriteFramesWithFile(output.path.c_str());
                GEDictionary* sheet = GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile(
                    contenttest::dataPath(output.path).c_str());
                auto* frames = dynamic_cast<GEDictionary*>(sheet->objectForKey("frames"));
                ASSERT_NE(frames, nullptr);
                for (GEDictElement* element = frames->firstElement(); element; element = element->next()) {
                    SCOPED_TRACE(element->getStrKey());
                    GESpriteFrame* frame = cache->spriteFrameByName(element->getStrKey().c_str());
                    ASSERT_NE(frame, nullptr);
                    EXPECT_GT(drawnPixelsOf(GESprite::createWithSpriteFrame(frame)), 20);
                    ++drawn;
                }
                sheet->release();
            } else if (endsWith(source.path, ".png.charmap")) {
                const std::string input = testsupport::readFile(contenttest::sourcePath(source.path));
                GK::MemFile file;
                ASSERT_TRUE(file.open(source.path.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(input.size()), 0,
                                      input.data()));
                GK::OwnedCD tree(GK::loadCD(file, source.path.c_str(), 0));
                ASSERT_NE(tree, nullptr);
                int cellWidth = 0;
                int cellHeight = 0;
                std::string chars;
                ASSERT_TRUE(tree->getInt("cell_width", &cellWidth) && tree->getInt("cell_height", &cellHeight) &&
                            tree->getString("chars", chars) && !chars.empty());
                GELabelAtlas* label =
                    GELabelAtlas::create(chars.c_str(), output.path.c_str(), cellWidth, cellHeight, chars[0]);
                ASSERT_NE(label, nullptr);
                EXPECT_GT(drawnPixelsOf(label), 20) << chars;
                ++drawn;
            } else if (endsWith(source.path, ".png.art")) {
                GESprite* sprite = GESprite::create(output.path.c_str());
                ASSERT_NE(sprite, nullptr);
                // Pictures smaller than the others (vision masks of a few pixels) need half their pixels drawn.
                const GESize size = sprite->getContentSize();
                const bool screenSized = size.width >= 800.0f && size.height >= 480.0f;
                EXPECT_GT(drawnPixelsOf(sprite, screenSized),
                          std::min(20, static_cast<int>(size.width * size.height) / 2));
                ++drawn;
            }
        }
    }
    EXPECT_GT(drawn, 0);
}

} // namespace
