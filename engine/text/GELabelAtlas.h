#pragma once
// GELabelAtlas: a one-line text drawn from a character map, an image of equally sized cells holding
// one character each in code order from a first character, row by row. It is an atlas node with one
// quad per byte of the text (no multi-byte decoding), suited to digits and scores. The map is given
// directly or through a small property-list file. create() returns an autoreleased label.

#include "nodes/GEAtlasNode.h"
#include "nodes/GEProtocols.h"

#include <string>

namespace ge {

// What a label-atlas property list describes.
struct GELabelAtlasConfiguration {
    std::string textureFile;    // full path of the character map
    unsigned int itemWidth = 0; // cell size in points
    unsigned int itemHeight = 0;
    unsigned char firstChar = 0; // code of the first cell
};

class GELabelAtlas : public GEAtlasNode, public GELabelProtocol {
public:
    GELabelAtlas() = default;
    ~GELabelAtlas() override = default;

    // Cells of itemWidth × itemHeight points in `charMapFile`; null when the image cannot be loaded.
    static GELabelAtlas* create(const char* text, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    // The map described by a property list; null when the list lacks a key or the image cannot be
    // loaded.
    static GELabelAtlas* create(const char* text, const char* configurationFile);

    bool initWithString(const char* text, const char* charMapFile, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    bool initWithString(const char* text, const char* configurationFile);

    // Reads a property list with the keys "textureFilename" (relative to the list's folder),
    // "itemWidth" and "itemHeight" (pixels) and "firstChar". False (logged) when a key is missing or a
    // cell size is not positive.
    static bool readConfiguration(const char* configurationFile, GELabelAtlasConfiguration& configuration);

    // One quad per byte; the atlas grows when the text is longer than it holds. Null is refused.
    void setString(const char* text) override;
    const char* getString() const override { return m_text.c_str(); }

    // Fills one quad per byte from the cells of the character map.
    void updateAtlasValues() override;

    unsigned char getMapStartChar() const { return m_mapStartChar; }

private:
    std::string m_text;
    unsigned char m_mapStartChar = 0;
};

} // namespace ge
