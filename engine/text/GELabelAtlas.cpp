/*
 * Turns each byte of a text into one textured quad cut from a grid image. Both ways of creating a
 * label end in the same initWithString, the property-list one after translating its pixel sizes
 * into points. That sets up the atlas, stores the first character and calls setString, which makes
 * room, keeps the text and has updateAtlasValues write the quads. Text, first character and cell
 * size must therefore be in place before the quads are filled.
 */
#include "text/GELabelAtlas.h"

#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GEString.h"
#include "nodes/GEDirector.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"

#include <cmath>
#include <cstring>

namespace ge {

GELabelAtlas* GELabelAtlas::create(const char* text, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
    GELabelAtlas* label = new GELabelAtlas();
    return finishCreate(label, label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap));
}

GELabelAtlas* GELabelAtlas::create(const char* text, const char* configurationFile) {
    GELabelAtlas* label = new GELabelAtlas();
    return finishCreate(label, label->initWithString(text, configurationFile));
}

bool GELabelAtlas::initWithString(const char* text, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    if (!text) {
        text = "";
    }
    // The initial capacity is the byte count, since each byte takes one quad.
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, static_cast<unsigned int>(std::strlen(text)))) {
        return false;
    }
    // Must precede setString, whose quads are computed relative to this code.
    m_mapStartChar = static_cast<unsigned char>(startCharMap);
    setString(text);
    return true;
}

bool GELabelAtlas::readConfiguration(const char* configurationFile, GELabelAtlasConfiguration& configuration) {
    if (!configurationFile) {
        GELog("GELabelAtlas: no configuration file given");
        return false;
    }
    const std::string fullPath = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(configurationFile);
    const size_t slash = fullPath.rfind('/');
    // The folder keeps its slash so that the image name can be appended directly:
    // "fonts/score.plist" gives "fonts/". A path without a slash gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    GEDictionary* dictionary = GEDictionary::createWithContentsOfFile(fullPath.c_str());
    GEString* values[4] = {};
    const char* const keys[4] = {"textureFilename", "itemWidth", "itemHeight", "firstChar"};
    for (int i = 0; i < 4; ++i) {
        // The cast gives null both for a missing key and for a value that is not a string, so
        // either ends in the same refusal.
        values[i] = dynamic_cast<GEString*>(dictionary->objectForKey(std::string(keys[i])));
        if (!values[i]) {
            GELog("GELabelAtlas: %s lacks the string \"%s\"", configurationFile, keys[i]);
            return false;
        }
    }
    // Cell sizes are given in pixels of the map.
    const float scale = GEDirector::sharedDirector()->getContentScaleFactor();
    // Rounded down to whole points: 33 pixels at a scale of 2 become 16.
    const float width = std::floor(static_cast<float>(values[1]->intValue()) / scale);
    const float height = std::floor(static_cast<float>(values[2]->intValue()) / scale);
    // Tested after scaling, so a cell of 1 pixel at a scale of 2 floors to 0 and is refused. The
    // negated form also refuses a result that is not a number.
    if (!(width >= 1.0f) || !(height >= 1.0f)) {
        GELog("GELabelAtlas: %s gives cells of %s x %s pixels", configurationFile, values[1]->getCString(),
              values[2]->getCString());
        return false;
    }
    configuration.textureFile = folder + values[0]->getString();
    configuration.itemWidth = static_cast<unsigned int>(width);
    configuration.itemHeight = static_cast<unsigned int>(height);
    configuration.firstChar = static_cast<unsigned char>(values[3]->intValue());
    return true;
}

bool GELabelAtlas::initWithString(const char* text, const char* configurationFile) {
    GELabelAtlasConfiguration configuration;
    if (!readConfiguration(configurationFile, configuration)) {
        return false;
    }
    return initWithString(text, configuration.textureFile.c_str(), configuration.itemWidth, configuration.itemHeight,
                          configuration.firstChar);
}

void GELabelAtlas::setString(const char* text) {
    if (!text) {
        GELog("GELabelAtlas::setString: no text");
        return;
    }
    const size_t length = std::strlen(text);
    // Room is made before the text is replaced, so when growing fails the old text, size and quads
    // stay as they were.
    if (length > m_textureAtlas->getCapacity() && !m_textureAtlas->resizeCapacity(static_cast<unsigned int>(length))) {
        GELog("GELabelAtlas: no room for a text of %zu characters", length);
        return;
    }
    m_text = text;
    updateAtlasValues();
    setContentSize(GESize(static_cast<float>(length * m_itemWidth), static_cast<float>(m_itemHeight)));
    // A shorter text leaves the quads of a longer one in the atlas, as nothing here removes them;
    // this count covers just the current text.
    m_quadsToDraw = static_cast<unsigned int>(length);
}

void GELabelAtlas::updateAtlasValues() {
    // Also guards the division and remainder by perRow below against zero.
    if (m_itemsPerRow <= 0) {
        GELog("GELabelAtlas: the character map is narrower than one cell");
        return;
    }
    const float scale = GEDirector::sharedDirector()->getContentScaleFactor();
    GETexture2D* texture = m_textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float cellWide = static_cast<float>(m_itemWidth) * scale;
    const float cellHigh = static_cast<float>(m_itemHeight) * scale;
    const unsigned int perRow = static_cast<unsigned int>(m_itemsPerRow);
    // The colour is written into each quad, so a new colour or opacity needs the quads filled
    // again.
    const geColor4B colour = {m_color.r, m_color.g, m_color.b, m_opacity};

    for (size_t i = 0; i < m_text.size(); ++i) {
        // Codes below the first character wrap around to the end of the byte range.
        const unsigned char cell = static_cast<unsigned char>(static_cast<unsigned char>(m_text[i]) - m_mapStartChar);
        // With a first character of 48 and 4 cells per row, the byte 53 is cell 5: column 1, row
        // 1.
        const float column = static_cast<float>(cell % perRow);
        const float row = static_cast<float>(cell / perRow);

        // Texture coordinates are fractions of the image: column 1 of 16-pixel cells in an image
        // 64 pixels wide spans 0.25 to 0.5.
        const float left = column * cellWide / textureWide;
        const float right = left + cellWide / textureWide;
        const float top = row * cellHigh / textureHigh;
        const float bottom = top + cellHigh / textureHigh;

        const float x = static_cast<float>(i * m_itemWidth);
        const float w = static_cast<float>(m_itemWidth);
        const float h = static_cast<float>(m_itemHeight);
        geV3F_C4B_T2F_Quad quad;
        // Rows count down from the top of the image while y grows upwards in the node, so the
        // upper corners at height h take the smaller coordinate, top.
        quad.tl = {{x, h, 0.0f}, colour, {left, top}};
        quad.bl = {{x, 0.0f, 0.0f}, colour, {left, bottom}};
        quad.tr = {{x + w, h, 0.0f}, colour, {right, top}};
        quad.br = {{x + w, 0.0f, 0.0f}, colour, {right, bottom}};
        m_textureAtlas->updateQuad(&quad, static_cast<unsigned int>(i));
    }
}

} // namespace ge
