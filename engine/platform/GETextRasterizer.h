#pragma once
// Lays out and rasterises UTF-8 text with FreeType for GEImage::initWithString. Fonts are found by
// name through fontconfig, or, for a name that is a font file name ("wqy_mh.TTF"), as that file under
// the resource root or an installed font file of that name; an unknown name falls back to DejaVu Sans,
// and a character the font lacks is drawn from a font fontconfig finds for it. Lines wrap by GELineBreaker's rule,
// with the words kept whole that the program lends (setWordsKeptWhole). The single instance owns FreeType and
// every face it opened until the process ends; a layout points into those faces and is drawn by the same instance.

#include "platform/GELineBreaker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct _FcConfig;

namespace ge {

struct GETextFace;

// One laid-out text: the glyphs, where the lines break and the bitmap that will hold them. Measuring
// and drawing both go through this one layout, so they agree on wrapping and line height.
struct GETextLayout {
    struct Glyph {
        GETextFace* face = nullptr;
        unsigned int index = 0; // glyph index in the face
        int advance = 0;        // pixels
        uint32_t codepoint = 0; // the character it draws
        bool space = false;     // drawn as nothing, and dropped at a line end
        // Where the glyph's bitmap will lie, from the pen on the baseline (x right, y up to its top
        // row), and its size. FreeType (2.9.1 on) works these out when it loads the glyph, exactly as
        // rendering will, so the layout measures the ink without rendering anything.
        bool loaded = false; // false: the glyph could not be loaded and draws nothing
        int inkLeft = 0;
        int inkTop = 0;
        int inkWidth = 0;
        int inkRows = 0;
    };
    struct Line {
        size_t begin = 0, end = 0; // glyph range [begin, end)
        int width = 0;             // pixels
    };

    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    int pixelSize = 0;  // font size in pixels
    int lineHeight = 0; // pixels from one line's top to the next
    int ascender = 0;   // pixels from a line's top to its baseline
    int textWidth = 0;  // widest line
    int textHeight = 0; // number of lines × line height
    int boxWidth = 0;   // the box's width when one is given, else the text's
    int boxHeight = 0;  // the box's height when one is given, else the text's
    int offsetY = 0;    // rows of the box above the first line (vertical placement)
    int alignment = 0;  // the GEImage alignment code the layout was made for
    // Ink may reach outside the box (an italic overhang, the hook of a "j" at the start of a line).
    // The bitmap is then the box with a margin on both sides, so that no ink is cut off and the box,
    // with the text in its laid-out place, stays centred in the bitmap.
    int marginX = 0;
    int marginY = 0;
    int bitmapWidth = 0;  // boxWidth + 2 × marginX
    int bitmapHeight = 0; // boxHeight + 2 × marginY
};

class GETextRasterizer {
public:
    // The single instance; null when FreeType or fontconfig cannot start (logged once).
    static GETextRasterizer* sharedTextRasterizer();

    GETextRasterizer(const GETextRasterizer&) = delete;
    GETextRasterizer& operator=(const GETextRasterizer&) = delete;
    ~GETextRasterizer();

    // Lays `text` out in the font `fontName` of `fontSize` pixels inside a box of boxWidth × boxHeight
    // pixels (0 = as large as the text). `alignment` is a GEImage text-alignment code: high nibble 1 top,
    // 2 bottom, 3 centre; low nibble 1 left, 2 right, 3 centre. False (logged) for a null text, a size
    // of 0 or less, or no usable font.
    bool layoutText(const char* text, const char* fontName, int fontSize, int boxWidth, int boxHeight, int alignment,
                    GETextLayout* layout);

    // Draws a layout as white, premultiplied RGBA into `pixels`, which holds bitmapWidth × bitmapHeight
    // × 4 zeroed bytes, rows from the top; the box starts at (marginX, marginY). Lines that start below
    // the box are not drawn.
    void drawText(const GETextLayout& layout, unsigned char* pixels);

    // The file of the font a name resolves to (after the DejaVu fallback); empty when none.
    std::string fontFileForName(const char* fontName);

    // Replaces the words that a line keeps whole while it can break elsewhere (GELineBreaker::setWords):
    // the words of the language the program shows, lent by the program; none at start. Layouts made
    // before keep their lines.
    void setWordsKeptWhole(const std::vector<std::string>& words);
    // How many distinct words are kept whole.
    size_t wordsKeptWhole() const { return m_lineBreaker.wordCount(); }

private:
    GETextRasterizer() = default;
    bool start();

    GETextFace* faceForName(const std::string& name);
    // The file a font file name stands for: under the resource root, else an installed font file of
    // that name (letter case aside); empty when there is none.
    std::string fileForFontFileName(const std::string& name);
    // Calls visit(glyph, penX, baseline) for every glyph with ink in a line that starts inside the box,
    // with the pixel of the box where its pen stands on the baseline.
    template <typename Visit> static void placeGlyphs(const GETextLayout& layout, Visit visit);
    GETextFace* fallbackFaceFor(uint32_t codepoint);
    GETextFace* openFace(const std::string& file, int index);
    bool useSize(GETextFace* face, int pixelSize);
    void wrapLines(GETextLayout* layout, const std::vector<size_t>& paragraphEnds, int boxWidth) const;

    FT_LibraryRec_* m_library = nullptr;
    _FcConfig* m_config = nullptr;
    std::map<std::string, std::unique_ptr<GETextFace>> m_facesByFile;
    std::unordered_map<std::string, GETextFace*> m_facesByName;
    std::unordered_map<uint32_t, GETextFace*> m_fallbackByCodepoint;
    GELineBreaker m_lineBreaker;
};

} // namespace ge
