#pragma once
// GEBMFontConfiguration: one bitmap font read from its ".fnt" description (AngelCode BMFont text
// format): glyph rectangles and metrics, line height, padding, atlas image path and kerning pairs.
// create() returns an autoreleased configuration; FNTConfigLoadFile keeps one per font file name in a
// process-wide cache, which holds a reference to each until FNTConfigRemoveCache.

#include "base/GEGeometry.h"
#include "base/GEObject.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ge {

// One glyph: its rectangle in the atlas image and its metrics, in pixels.
struct geBMFontDef {
    unsigned int charID = 0;
    GERect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct geBMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class GEBMFontConfiguration : public GEObject {
public:
    GEBMFontConfiguration() = default;
    ~GEBMFontConfiguration() override = default;
    GEBMFontConfiguration(const GEBMFontConfiguration&) = delete;
    GEBMFontConfiguration& operator=(const GEBMFontConfiguration&) = delete;

    // Null when the file cannot be read.
    static GEBMFontConfiguration* create(const char* fntFile);
    // Reads the file at fullPathFromRelativePath(fntFile) through the file-data hook and parses it.
    // False when it cannot be read.
    bool initWithFNTfile(const char* fntFile);
    // Parses a whole description; `fntFile` names the file the atlas image is found next to. Lines the
    // parser does not know are ignored, a value that is missing or malformed keeps its default.
    void parseConfigFile(const std::string& contents, const char* fntFile);

    // The glyph of a character, or null when the font lacks it.
    const geBMFontDef* glyphForCharacter(unsigned int character) const;
    const std::unordered_map<unsigned int, geBMFontDef>& getGlyphs() const { return m_glyphs; }
    // Keyed by (first << 16) | (second & 0xFFFF); read and kept, not applied by the layout.
    const std::unordered_map<int, int>& getKerning() const { return m_kerning; }
    int getCommonHeight() const { return m_commonHeight; }
    const geBMFontPadding& getPadding() const { return m_padding; }
    // The full path of the atlas image; empty when the description names none.
    const std::string& getAtlasName() const { return m_atlasName; }

private:
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const char* fntFile);
    void parseCharacterDefinition(const std::string& line);
    void parseKerningEntry(const std::string& line);

    std::unordered_map<unsigned int, geBMFontDef> m_glyphs;
    int m_commonHeight = 0;
    geBMFontPadding m_padding;
    std::string m_atlasName;
    std::unordered_map<int, int> m_kerning;
};

// The cached configuration of a font file name (exactly as given), read on first use. Null, and
// nothing cached, when the file cannot be read. The cache owns the result; retain what you keep.
GEBMFontConfiguration* FNTConfigLoadFile(const char* fntFile);
// Empties and forgets the cache; the next FNTConfigLoadFile reads its file again.
void FNTConfigRemoveCache();

} // namespace ge
