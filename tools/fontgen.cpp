// fontgen: renders glyphs of an installed font (DejaVu) with FreeType, the same pixels on every run.
//   fontgen <source> <output.fnt> <output.png>
//                                 a "BitmapFont" source: the font description (BMFont text format),
//                                 naming its page beside it (the description's name with ".png"), and
//                                 the page, every glyph packed in rows, from one rendering; either may
//                                 be made alone
//   fontgen <source> <output.png>   a "CharMap" source: a character map for atlas labels, one cell per
//                                 character in code order, the glyphs centred in their cells
//   fontgen --batch <list>        many sources (see support/ContentBatch.h)
// The font is named by its PostScript name ("DejaVuSans", "DejaVuSans-Bold") and must be installed:
// nothing stands in for a missing one, so the output never depends on what else is installed.
#include "ObjectCD.h"
#include "base/GEString.h"
#include "support/Canvas.h"
#include "support/ToolSupport.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tools::Canvas;
using tools::Color;
using tools::SourceReader;

constexpr int kMaxPageSide = 4096;
constexpr size_t kMaxCharacters = 4096;

// The file and face index of the installed font with this PostScript name; false when there is none.
bool findFontFile(const std::string& postscriptName, std::string& file, int& index) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        std::fprintf(stderr, "fontconfig could not load its configuration\n");
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postscriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    bool found = false;
    if (fonts != nullptr) {
        // Several copies of one font would make the choice depend on the machine: take the first file
        // name in byte order.
        for (int n = 0; n < fonts->nfont; ++n) {
            FcChar8* path = nullptr;
            int faceIndex = 0;
            if (FcPatternGetString(fonts->fonts[n], FC_FILE, 0, &path) != FcResultMatch || path == nullptr) {
                continue;
            }
            FcPatternGetInteger(fonts->fonts[n], FC_INDEX, 0, &faceIndex);
            const std::string candidate = reinterpret_cast<const char*>(path);
            if (!found || candidate < file) {
                file = candidate;
                index = faceIndex;
                found = true;
            }
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// One FreeType face at one pixel size; closes everything it opened.
class Font {
public:
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }

    bool open(const std::string& postscriptName, int pixelSize, SourceReader& reader) {
        std::string file;
        int index = 0;
        if (!findFontFile(postscriptName, file, index)) {
            reader.error("the font \"" + postscriptName + "\" is not installed");
            return false;
        }
        if (FT_Init_FreeType(&m_library) != 0 || FT_New_Face(m_library, file.c_str(), index, &m_face) != 0 ||
            FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0 || FT_Set_Pixel_Sizes(m_face, 0, pixelSize) != 0) {
            reader.error("FreeType cannot use " + file + " at " + std::to_string(pixelSize) + " pixels");
            return false;
        }
        m_name = postscriptName;
        return true;
    }

    // Renders one character into the face's glyph slot; false (reported) when the font lacks it.
    bool render(uint32_t code, SourceReader& reader) {
        if (FT_Get_Char_Index(m_face, code) == 0 || FT_Load_Char(m_face, code, FT_LOAD_RENDER) != 0 ||
            m_face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            char codeText[16];
            std::snprintf(codeText, sizeof(codeText), "U+%04X", code);
            reader.error(m_name + " has no glyph for " + codeText);
            return false;
        }
        return true;
    }

    FT_Face face() const { return m_face; }
    const std::string& name() const { return m_name; }
    // Pixels from the top of a line to its baseline, from the baseline to the bottom, and per line.
    int ascender() const { return static_cast<int>(m_face->size->metrics.ascender >> 6); }
    int descender() const { return static_cast<int>(-(m_face->size->metrics.descender >> 6)); }
    int lineHeight() const { return static_cast<int>(m_face->size->metrics.height >> 6); }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::string m_name;
};

// Draws the glyph in the face's slot with its bitmap's top-left corner at (x, y).
void drawGlyph(Canvas& canvas, const FT_Bitmap& bitmap, int x, int y, Color color) {
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (unsigned int row = 0; row < bitmap.rows; ++row) {
        for (unsigned int column = 0; column < bitmap.width; ++column) {
            const int coverage = bitmap.buffer[row * static_cast<unsigned int>(pitch) + column];
            canvas.blend(x + static_cast<int>(column), y + static_cast<int>(row), color, coverage);
        }
    }
}

// The characters of "chars" in order, decoded from UTF-8; reported when malformed, empty or repeated.
std::vector<uint32_t> readCharacters(SourceReader& reader) {
    std::string text;
    reader.readText("chars", &text, true);
    std::vector<uint32_t> codes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    while (at < text.size()) {
        uint32_t code = 0;
        if (!ge::geDecodeUtf8(bytes, text.size(), at, code)) {
            reader.error("\"chars\" is not valid UTF-8");
            return {};
        }
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
            reader.error("\"chars\" names a character twice");
            return {};
        }
        codes.push_back(code);
        if (codes.size() > kMaxCharacters) {
            reader.error("\"chars\" names more than " + std::to_string(kMaxCharacters) + " characters");
            return {};
        }
    }
    if (codes.empty() && reader.ok()) {
        reader.error("\"chars\" is empty");
    }
    return codes;
}

struct FontSource {
    std::string fontName;
    int size = 0;
    Color color{255, 255, 255, 255};
};

FontSource readFontSource(SourceReader& reader) {
    FontSource input;
    reader.readText("font", &input.fontName, true);
    reader.readInt("size", &input.size, 4, 256, true);
    reader.readColor("color", &input.color);
    return input;
}

// One glyph of a bitmap font: its picture and metrics, in pixels.
struct Glyph {
    uint32_t code = 0;
    Canvas picture{0, 0};
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
};

// Every glyph of a "BitmapFont" source (a space is added when "chars" has none, since every text
// label needs one) and their places on the page.
struct FontLayout {
    std::vector<Glyph> glyphs;
    std::vector<tools::PackedRect> places;
    int pageWidth = 0;
    int pageHeight = 0;
    int lineHeight = 0;
    int base = 0;
    int size = 0;
    std::string fontName;
    std::vector<std::string> kernings;
};

bool layOutFont(const GK::ObjectCD& object, FontLayout& layout) {
    SourceReader reader(object);
    FontSource input = readFontSource(reader);
    std::vector<uint32_t> codes = readCharacters(reader);
    int pageWidth = 256;
    reader.readInt("page_width", &pageWidth, 16, kMaxPageSide);
    Font font;
    if (!reader.ok() || !font.open(input.fontName, input.size, reader)) {
        return false;
    }
    if (std::find(codes.begin(), codes.end(), 0x20u) == codes.end()) {
        codes.insert(codes.begin(), 0x20u);
    }
    std::vector<std::pair<int, int>> sizes;
    for (uint32_t code : codes) {
        if (!font.render(code, reader)) {
            return false;
        }
        const FT_GlyphSlot slot = font.face()->glyph;
        Glyph glyph;
        glyph.code = code;
        glyph.picture = Canvas(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
        drawGlyph(glyph.picture, slot->bitmap, 0, 0, input.color);
        glyph.xOffset = slot->bitmap_left;
        glyph.yOffset = font.ascender() - slot->bitmap_top;
        glyph.xAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
        sizes.emplace_back(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
        layout.glyphs.push_back(std::move(glyph));
    }
    if (!tools::packInRows(sizes, pageWidth, 1, layout.places, &layout.pageWidth, &layout.pageHeight)) {
        reader.error("a glyph is wider than \"page_width\"");
        return false;
    }
    if (layout.pageHeight > kMaxPageSide) {
        reader.error("the glyphs need a page taller than " + std::to_string(kMaxPageSide) + " pixels");
        return false;
    }
    if (FT_HAS_KERNING(font.face())) {
        for (uint32_t first : codes) {
            for (uint32_t second : codes) {
                FT_Vector kerning{0, 0};
                FT_Get_Kerning(font.face(), FT_Get_Char_Index(font.face(), first),
                               FT_Get_Char_Index(font.face(), second), FT_KERNING_DEFAULT, &kerning);
                const int amount = static_cast<int>(kerning.x >> 6);
                if (amount != 0) {
                    layout.kernings.push_back("kerning first=" + std::to_string(first) + " second=" +
                                              std::to_string(second) + " amount=" + std::to_string(amount));
                }
            }
        }
    }
    layout.lineHeight = font.lineHeight();
    layout.base = font.ascender();
    layout.size = input.size;
    layout.fontName = font.name();
    return reader.ok();
}

std::string fontDescription(const FontLayout& layout, const std::string& pageName) {
    std::string text = "info face=\"" + layout.fontName + "\" size=" + std::to_string(layout.size) +
                       " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
                       "spacing=1,1\n";
    text += "common lineHeight=" + std::to_string(layout.lineHeight) + " base=" + std::to_string(layout.base) +
            " scaleW=" + std::to_string(layout.pageWidth) + " scaleH=" + std::to_string(layout.pageHeight) +
            " pages=1 packed=0\n";
    text += "page id=0 file=\"" + pageName + "\"\n";
    text += "chars count=" + std::to_string(layout.glyphs.size()) + "\n";
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        const Glyph& glyph = layout.glyphs[i];
        text += "char id=" + std::to_string(glyph.code) + " x=" + std::to_string(layout.places[i].x) +
                " y=" + std::to_string(layout.places[i].y) + " width=" + std::to_string(glyph.picture.width()) +
                " height=" + std::to_string(glyph.picture.height()) + " xoffset=" + std::to_string(glyph.xOffset) +
                " yoffset=" + std::to_string(glyph.yOffset) + " xadvance=" + std::to_string(glyph.xAdvance) +
                " page=0 chnl=15\n";
    }
    text += "kernings count=" + std::to_string(layout.kernings.size()) + "\n";
    for (const std::string& kerning : layout.kernings) {
        text += kerning + "\n";
    }
    return text;
}

// The description (outputs[0]) and the page (outputs[1]) of one rendering of the glyphs.
int makeFont(const GK::ObjectCD& input, const std::vector<std::string>& outputs) {
    FontLayout layout;
    if (!layOutFont(input, layout)) {
        return 1;
    }
    const std::string& description = outputs[0];
    if (!description.empty() &&
        !tools::writeFile(description, fontDescription(layout, tools::siblingPictureName(description)))) {
        return 1;
    }
    if (outputs[1].empty()) {
        return 0;
    }
    Canvas page(layout.pageWidth, layout.pageHeight);
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        page.copyFrom(layout.glyphs[i].picture, layout.places[i].x, layout.places[i].y);
    }
    return page.writePNG(outputs[1]) ? 0 : 1;
}

int makeCharMap(const GK::ObjectCD& object, const std::vector<std::string>& outputs) {
    SourceReader reader(object);
    FontSource input = readFontSource(reader);
    std::vector<uint32_t> codes = readCharacters(reader);
    int cellWidth = 0;
    int cellHeight = 0;
    reader.readInt("cell_width", &cellWidth, 1, 512, true);
    reader.readInt("cell_height", &cellHeight, 1, 512, true);
    // The label finds a character's cell by its code minus the first character's.
    for (size_t i = 1; i < codes.size() && reader.ok(); ++i) {
        if (codes[i] != codes[i - 1] + 1) {
            reader.error("\"chars\" must run in code order without gaps, as the cells of a character map do");
        }
    }
    if (!codes.empty() && codes.back() > 0xFF) {
        reader.error("a character map holds one-byte characters only");
    }
    if (reader.ok() && static_cast<long long>(cellWidth) * static_cast<long long>(codes.size()) > kMaxPageSide) {
        reader.error("the cells need a picture wider than " + std::to_string(kMaxPageSide) + " pixels");
    }
    Font font;
    if (!reader.ok() || !font.open(input.fontName, input.size, reader)) {
        return 1;
    }
    Canvas map(cellWidth * static_cast<int>(codes.size()), cellHeight);
    const int baseline = (cellHeight - (font.ascender() + font.descender())) / 2 + font.ascender();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (!font.render(codes[i], reader)) {
            return 1;
        }
        const FT_GlyphSlot slot = font.face()->glyph;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int left = (cellWidth - advance) / 2 + slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        if (left < 0 || top < 0 || left + static_cast<int>(slot->bitmap.width) > cellWidth ||
            top + static_cast<int>(slot->bitmap.rows) > cellHeight) {
            reader.error("the cells are too small for the glyph of character " + std::to_string(codes[i]));
            return 1;
        }
        drawGlyph(map, slot->bitmap, static_cast<int>(i) * cellWidth + left, top, input.color);
    }
    return map.writePNG(outputs[0]) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::runGenerator("fontgen", argc, argv,
                               {{"BitmapFont", {".fnt", ".png"}, makeFont}, {"CharMap", {".png"}, makeCharMap}});
}
