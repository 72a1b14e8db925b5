/*
 * Turns UTF-8 text into a bitmap of white, premultiplied pixels in two steps: layoutText picks
 * faces, measures glyphs, breaks lines and sizes the bitmap, then drawText renders the same glyphs
 * into a buffer of that size. Both walk the lines through placeGlyphs, so measured and drawn
 * positions agree. Names and characters resolve to faces through fontconfig, and the answers,
 * failures included, are cached in maps. Only m_facesByFile owns faces; the other maps and the
 * layouts hold plain pointers to them. A face's current pixel size is shared state, so useSize
 * runs before its glyphs are loaded.
 */
#include "platform/GETextRasterizer.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GEString.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ge {

// One opened FreeType face and the pixel size it is currently set to.
struct GETextFace {
    // Released by the rasterizer's destructor, not by this struct.
    FT_Face face = nullptr;
    std::string file;
    // 0 until useSize first succeeds; it must match what FreeType was last told, or useSize would
    // skip a needed change.
    int pixelSize = 0;
};

namespace {

const char* const kFallbackFamily = "DejaVu Sans";
// Far above any label; keeps glyph and line arithmetic well inside int.
constexpr int kMaxFontPixels = 4096;
// 2^30 fits an int with room to spare; sizes are computed in long long and capped here before they
// are narrowed.
constexpr long long kMaxExtent = 1LL << 30;

// FreeType measures in 1/64 pixel. Integer division cuts toward zero, so each sign needs its own
// form: 65 gives 2 and -65 gives -1.
int ceilPixels(FT_Pos v) {
    return v >= 0 ? static_cast<int>((v + 63) / 64) : -static_cast<int>((-v) / 64);
}
// The counterpart that rounds down: 65 gives 1 and -65 gives -2.
int floorPixels(FT_Pos v) {
    return v >= 0 ? static_cast<int>(v / 64) : -static_cast<int>((-v + 63) / 64);
}

// The file and face index of a font pattern that fontconfig returned.
bool patternFile(FcPattern* pattern, std::string& file, int& index) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch || !path) {
        return false;
    }
    file = reinterpret_cast<const char*>(path);
    // A pattern without an index leaves this 0, the first face in the file.
    index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    return true;
}

// Font family names compare as fontconfig compares them: ASCII case and blanks do not count.
bool sameFamilyName(const char* a, const char* b) {
    // Blanks are skipped on both sides before each comparison, so "DejaVu Sans" equals
    // "dejavusans", and trailing blanks do not matter either. Both strings must end together for a
    // match.
    for (;;) {
        while (*a == ' ') {
            ++a;
        }
        while (*b == ' ') {
            ++b;
        }
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
        if (*a == '\0') {
            return true;
        }
        ++a;
        ++b;
    }
}

// File names compare without regard to ASCII letter case ("wqy_mh.TTF" is "wqy_mh.ttf").
bool sameFileName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A font named by its file: the name ends in a font file extension.
bool isFontFileName(const std::string& name) {
    static const char* const kExtensions[] = {".ttf", ".otf", ".ttc"};
    for (const char* extension : kExtensions) {
        const size_t length = std::strlen(extension);
        // The strict size test means that a bare ".ttf" is not taken for a file name.
        if (name.size() > length && sameFileName(name.substr(name.size() - length), extension)) {
            return true;
        }
    }
    return false;
}

// A font can carry several family names, for example in different languages, so each value is
// tried until the index runs past the last one.
bool familyNamed(FcPattern* pattern, const char* name) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
        if (sameFamilyName(reinterpret_cast<const char*>(family), name)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The first call makes the only attempt to start. If start fails, the half-built instance is
// destroyed, which releases whatever it had opened, and later calls return null without trying or
// logging again.
GETextRasterizer* GETextRasterizer::sharedTextRasterizer() {
    static std::unique_ptr<GETextRasterizer> instance;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<GETextRasterizer> rasterizer(new GETextRasterizer());
        if (rasterizer->start()) {
            instance = std::move(rasterizer);
        }
    }
    return instance.get();
}

// Members are set as soon as each library is up, so that the destructor can clean up after a
// failure halfway.
bool GETextRasterizer::start() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        GELog("GETextRasterizer: FreeType could not be initialised");
        return false;
    }
    m_library = library;
    m_config = FcInitLoadConfigAndFonts();
    if (!m_config) {
        GELog("GETextRasterizer: fontconfig could not load its configuration");
        return false;
    }
    return true;
}

// Faces go before the library: FT_Done_FreeType also destroys the faces still open, so releasing
// them afterwards would touch freed memory. Entries that are null stand for files that could not
// be opened.
GETextRasterizer::~GETextRasterizer() {
    for (auto& entry : m_facesByFile) {
        if (entry.second) {
            FT_Done_Face(entry.second->face);
        }
    }
    m_facesByFile.clear();
    if (m_library) {
        FT_Done_FreeType(m_library);
    }
    if (m_config) {
        FcConfigDestroy(m_config);
    }
}

GETextFace* GETextRasterizer::openFace(const std::string& file, int index) {
    // The index is part of the key because one collection file (.ttc) can hold several faces.
    std::string key = file + "#" + std::to_string(index);
    auto found = m_facesByFile.find(key);
    if (found != m_facesByFile.end()) {
        return found->second.get();
    }
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, file.c_str(), index, &face) != 0) {
        GELog("GETextRasterizer: cannot open the font file %s", file.c_str());
        // The failure is remembered too, so a bad file is tried and logged once.
        m_facesByFile[key] = nullptr;
        return nullptr;
    }
    // Glyph lookups pass Unicode code points, so the face's Unicode map has to be the active one.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    std::unique_ptr<GETextFace> entry(new GETextFace());
    entry->face = face;
    entry->file = file;
    GETextFace* result = entry.get();
    m_facesByFile[key] = std::move(entry);
    return result;
}

// Resolves a name by file name, or else by family, PostScript name and full name in that order,
// and then falls back. The result is cached under the name as it was asked for, so an unknown name
// costs one search and one log line. Null comes back only when even the last resort yields no
// face.
GETextFace* GETextRasterizer::faceForName(const std::string& name) {
    auto cached = m_facesByName.find(name);
    if (cached != m_facesByName.end()) {
        return cached->second;
    }
    std::string file;
    int index = 0;
    bool found = false;

    // 1. A family of that name (fontconfig's own substitutes, such as Liberation for Arial, do not count,
    //    so that an unknown name always ends at the same fallback).
    auto matchFamily = [&](const char* family) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(m_config, pattern, &result);
        // FcFontMatch returns its closest font even for a name nobody has, so the match counts
        // only if it really carries the requested family.
        bool ok = match && familyNamed(match, family) && patternFile(match, file, index);
        if (match) {
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return ok;
    };
    // 2. A font whose PostScript or full name is the name ("DejaVuSans-Bold", "DejaVu Sans Bold").
    auto listByProperty = [&](const char* property) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet* fonts = FcFontList(m_config, pattern, objects);
        bool ok = false;
        if (fonts) {
            // Several fonts may share the name; the first one with a usable file wins.
            for (int n = 0; n < fonts->nfont && !ok; ++n) {
                ok = patternFile(fonts->fonts[n], file, index);
            }
            FcFontSetDestroy(fonts);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return ok;
    };

    if (isFontFileName(name)) {
        // index stays 0 here, so a collection named by its file gives its first face.
        file = fileForFontFileName(name);
        found = !file.empty();
    } else if (!name.empty()) {
        found = matchFamily(name.c_str()) || listByProperty(FC_POSTSCRIPT_NAME) || listByProperty(FC_FULLNAME);
    }
    // A font that was found but cannot be opened takes the same fallback path as one that was not
    // found.
    GETextFace* face = found ? openFace(file, index) : nullptr;
    if (!face) {
        if (!name.empty()) {
            GELog("GETextRasterizer: font \"%s\" is not installed, using %s", name.c_str(), kFallbackFamily);
        }
        // The recursion is one level deep at most, because the inner call has the fallback name
        // and takes the other branch.
        if (name != kFallbackFamily) {
            face = faceForName(kFallbackFamily);
        } else {
            // Not even DejaVu: whatever font fontconfig offers first.
            FcPattern* pattern = FcPatternCreate();
            FcConfigSubstitute(m_config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(m_config, pattern, &result);
            if (match && patternFile(match, file, index)) {
                face = openFace(file, index);
            }
            if (match) {
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
    }
    // For an unknown name this stores the fallback's face, so several names can point to one face.
    m_facesByName[name] = face;
    return face;
}

std::string GETextRasterizer::fileForFontFileName(const std::string& name) {
    const std::string inResources = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(name.c_str());
    struct stat info;
    // Only an absolute path to an existing regular file is accepted; anything else goes on to the
    // installed fonts.
    if (!inResources.empty() && inResources[0] == '/' && ::stat(inResources.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
        return inResources;
    }
    const size_t slash = name.find_last_of('/');
    // Only the last path part counts among installed fonts: "fonts/wqy_mh.TTF" is looked up as
    // "wqy_mh.TTF".
    const std::string wanted = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string found;
    // An empty pattern matches every installed font, so the loop below compares all their file
    // names until one fits.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(m_config, pattern, objects);
    for (int n = 0; fonts && n < fonts->nfont && found.empty(); ++n) {
        std::string file;
        int index = 0;
        if (patternFile(fonts->fonts[n], file, index) &&
            sameFileName(file.substr(file.find_last_of('/') + 1), wanted)) {
            found = file;
        }
    }
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Finds a face for a character the primary font lacks. The cache key is the character alone, so
// the same substitute serves every primary font, and a null entry spares a repeated search for a
// character that no font offers.
GETextFace* GETextRasterizer::fallbackFaceFor(uint32_t codepoint) {
    auto cached = m_fallbackByCodepoint.find(codepoint);
    if (cached != m_fallbackByCodepoint.end()) {
        return cached->second;
    }
    GETextFace* face = nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_config, pattern, &result);
    FcCharSet* matchChars = nullptr;
    std::string file;
    int index = 0;
    // The closest match may still lack the character, so its character set is checked before the
    // file is opened.
    if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &matchChars) == FcResultMatch &&
        FcCharSetHasChar(matchChars, codepoint) && patternFile(match, file, index)) {
        face = openFace(file, index);
        // The opened face has the final say: index 0 means that it has no glyph for the character
        // after all.
        if (face && FT_Get_Char_Index(face->face, codepoint) == 0) {
            face = nullptr;
        }
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(chars);
    m_fallbackByCodepoint[codepoint] = face;
    return face;
}

// Faces are shared by all layouts, so the size may have been changed by another text. The recorded
// size spares FreeType a reset when it already fits, and is updated only after success.
bool GETextRasterizer::useSize(GETextFace* face, int pixelSize) {
    if (face->pixelSize == pixelSize) {
        return true;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        return false;
    }
    face->pixelSize = pixelSize;
    return true;
}

std::string GETextRasterizer::fontFileForName(const char* fontName) {
    GETextFace* face = faceForName(fontName ? fontName : "");
    return face ? face->file : std::string();
}

// Works in a fixed order: glyphs, lines, text size, box and vertical offset, then margins, each
// step reading what the ones before it stored. The checks at the top return before the layout is
// reset, so on failure the caller's layout keeps its old contents.
bool GETextRasterizer::layoutText(const char* text, const char* fontName, int fontSize, int boxWidth, int boxHeight,
                                  int alignment, GETextLayout* layout) {
    if (!text || !layout) {
        GELog("GETextRasterizer: no text to lay out");
        return false;
    }
    if (fontSize <= 0 || fontSize > kMaxFontPixels) {
        GELog("GETextRasterizer: font size %d is out of range (1 to %d)", fontSize, kMaxFontPixels);
        return false;
    }
    GETextFace* primary = faceForName(fontName ? fontName : "");
    if (!primary || !useSize(primary, fontSize)) {
        GELog("GETextRasterizer: no usable font for \"%s\" at size %d", fontName ? fontName : "", fontSize);
        return false;
    }

    *layout = GETextLayout();
    layout->pixelSize = fontSize;
    layout->alignment = alignment;
    // Line metrics come from the primary face alone; a taller fallback glyph does not change the
    // line height.
    const FT_Size_Metrics& metrics = primary->face->size->metrics;
    int ascender = ceilPixels(metrics.ascender);
    int descender = floorPixels(metrics.descender);
    layout->ascender = ascender;
    // FreeType's descender is normally negative, so the subtraction adds the depth below the
    // baseline. With an ascender of 973, a descender of -224 and a height of 1216 (in 1/64 pixel)
    // the values are 16, -4 and 19, and the line height is 20.
    layout->lineHeight = std::max({ceilPixels(metrics.height), ascender - descender, 1});

    // Glyphs, with the paragraph ends that "\n" makes.
    std::vector<size_t> paragraphEnds;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t length = std::char_traits<char>::length(text);
    // The loop has no step of its own: geDecodeUtf8 has to move i forward, for malformed bytes as
    // well.
    for (size_t i = 0; i < length;) {
        uint32_t cp = 0;
        if (!geDecodeUtf8(bytes, length, i, cp)) {
            // U+FFFD is Unicode's replacement character, so malformed input shows up instead of
            // vanishing.
            cp = 0xFFFD;
        }
        if (cp == '\n') {
            // The newline makes no glyph; the current glyph count marks where its paragraph ends.
            paragraphEnds.push_back(layout->glyphs.size());
            continue;
        }
        if (cp == '\t') {
            cp = ' ';
        }
        // Other control characters are dropped, a carriage return among them, so "\r\n" breaks the
        // line once.
        if (cp < 0x20 || cp == 0x7F) {
            continue;
        }
        GETextLayout::Glyph glyph;
        glyph.face = primary;
        glyph.index = FT_Get_Char_Index(primary->face, cp);
        // Index 0 is the font's missing-glyph shape; it stays in use when no fallback has the
        // character.
        if (glyph.index == 0) {
            GETextFace* fallback = fallbackFaceFor(cp);
            if (fallback && useSize(fallback, fontSize)) {
                glyph.face = fallback;
                glyph.index = FT_Get_Char_Index(fallback->face, cp);
            }
        }
        // The load flags must match those in drawText apart from the rendering, or the measured
        // ink could differ from the drawn ink. The values are copied out because the face's slot
        // is overwritten by the next load.
        if (FT_Load_Glyph(glyph.face->face, glyph.index, FT_LOAD_DEFAULT) == 0) {
            const FT_GlyphSlot slot = glyph.face->face->glyph;
            // Rounds 1/64 pixels to the nearest whole pixel: 720 gives 11 and 736 gives 12.
            glyph.advance = static_cast<int>((slot->advance.x + 32) / 64);
            glyph.loaded = true;
            glyph.inkLeft = slot->bitmap_left;
            glyph.inkTop = slot->bitmap_top;
            glyph.inkWidth = static_cast<int>(slot->bitmap.width);
            glyph.inkRows = static_cast<int>(slot->bitmap.rows);
        }
        glyph.codepoint = cp;
        glyph.space = GELineBreaker::isSpace(cp);
        layout->glyphs.push_back(glyph);
    }
    // The last paragraph has no newline to end it. "a\nb" gives the ends 1 and 2, and an empty
    // text gives one paragraph without glyphs.
    paragraphEnds.push_back(layout->glyphs.size());

    wrapLines(layout, paragraphEnds, boxWidth);

    long long widest = 0;
    for (const auto& line : layout->lines) {
        widest = std::max<long long>(widest, line.width);
    }
    layout->textWidth = static_cast<int>(widest);
    layout->textHeight = static_cast<int>(
        std::min<long long>(static_cast<long long>(layout->lines.size()) * layout->lineHeight, kMaxExtent));

    // Text is measured inside the box: a box side that is given is the box's side, and lines that
    // start below it are not drawn; a side of 0 takes the text's size.
    layout->boxWidth = boxWidth > 0 ? boxWidth : layout->textWidth;
    layout->boxHeight = boxHeight > 0 ? boxHeight : layout->textHeight;
    // Text as tall as the box or taller keeps offset 0, so it starts at the top whatever the
    // alignment says.
    if (boxHeight > 0 && layout->textHeight < boxHeight) {
        int spare = boxHeight - layout->textHeight;
        switch ((alignment >> 4) & 0x0F) {
        case 2: // bottom
            layout->offsetY = spare;
            break;
        case 3: // centre
            // An odd spare pixel goes below the text: 5 spare rows give an offset of 2.
            layout->offsetY = static_cast<int>(spare * 0.5);
            break;
        default: // top
            layout->offsetY = 0;
            break;
        }
    }

    // The margins that hold the ink reaching outside the box.
    long long left = 0, top = 0, right = layout->boxWidth, bottom = layout->boxHeight;
    // The bounds start as the box itself and can only grow, so ink inside the box adds no margin.
    // inkTop counts upward from the baseline while y runs downward, hence the subtraction.
    // placeGlyphs reads the lines, box size and offset, so those must be set by now.
    placeGlyphs(*layout, [&](const GETextLayout::Glyph& glyph, int penX, int baseline) {
        const long long x = static_cast<long long>(penX) + glyph.inkLeft;
        const long long y = static_cast<long long>(baseline) - glyph.inkTop;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + glyph.inkWidth);
        bottom = std::max(bottom, y + glyph.inkRows);
    });
    // The larger overhang of the two sides serves for both. In a box 100 wide, ink from -2 to 101
    // overhangs by 2 and 1, so the margin is 2 and the bitmap is 104 wide.
    layout->marginX = static_cast<int>(std::min({std::max(-left, right - layout->boxWidth), kMaxExtent}));
    layout->marginY = static_cast<int>(std::min({std::max(-top, bottom - layout->boxHeight), kMaxExtent}));
    layout->bitmapWidth = static_cast<int>(std::min(layout->boxWidth + 2LL * layout->marginX, kMaxExtent));
    layout->bitmapHeight = static_cast<int>(std::min(layout->boxHeight + 2LL * layout->marginY, kMaxExtent));
    return true;
}

// Affects only later calls of layoutText, since lines are broken there and stored in the layout.
void GETextRasterizer::setWordsKeptWhole(const std::vector<std::string>& words) {
    m_lineBreaker.setWords(words);
}

// Hands each paragraph to the line breaker on its own and turns the ranges it returns, which count
// from the paragraph's start, into ranges over all glyphs.
void GETextRasterizer::wrapLines(GETextLayout* layout, const std::vector<size_t>& paragraphEnds, int boxWidth) const {
    const auto& glyphs = layout->glyphs;
    // The breaker takes plain arrays, so code points and advances are copied out with the same
    // indices as the glyphs.
    std::vector<uint32_t> text(glyphs.size());
    std::vector<int> advances(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        text[i] = glyphs[i].codepoint;
        advances[i] = glyphs[i].advance;
    }
    size_t paragraphBegin = 0;
    for (size_t paragraphEnd : paragraphEnds) {
        const size_t count = paragraphEnd - paragraphBegin;
        for (const GELineBreaker::Line& line : m_lineBreaker.breakParagraph(
                 text.data() + paragraphBegin, advances.data() + paragraphBegin, count, boxWidth)) {
            // For "ab\ncd" the paragraph ends are 2 and 4; a line [0, 2) of the second paragraph
            // is stored as [2, 4).
            layout->lines.push_back({paragraphBegin + line.begin, paragraphBegin + line.end, line.width});
        }
        paragraphBegin = paragraphEnd;
    }
}

// Positions are relative to the box, not the bitmap; drawText adds the margins. Since both
// measuring and drawing depend on this walk, a change here moves the ink and its margins together.
template <typename Visit> void GETextRasterizer::placeGlyphs(const GETextLayout& layout, Visit visit) {
    for (size_t n = 0; n < layout.lines.size(); ++n) {
        const GETextLayout::Line& line = layout.lines[n];
        long long top = layout.offsetY + static_cast<long long>(n) * layout.lineHeight;
        // Tops only increase, so the first line outside ends the walk. With 20-pixel lines in a
        // box 50 high, the lines at 0, 20 and 40 are placed and the one at 60 is not.
        if (top >= layout.boxHeight) {
            break;
        }
        const int baseline = static_cast<int>(top) + layout.ascender;
        int pen = 0;
        switch (layout.alignment & 0x0F) {
        case 2: // right
            pen = layout.boxWidth - line.width;
            break;
        case 3: // centre
            // A line wider than the box gets a negative pen: 130 in a box of 100 starts at -15,
            // and the margins make room for its ink.
            pen = (layout.boxWidth - line.width) / 2;
            break;
        default:
            break;
        }
        for (size_t g = line.begin; g < line.end; ++g) {
            const GETextLayout::Glyph& glyph = layout.glyphs[g];
            if (!glyph.space && glyph.loaded) {
                visit(glyph, pen, baseline);
            }
            // Spaces and glyphs that failed to load still move the pen, which keeps the following
            // glyphs in place.
            pen += glyph.advance;
        }
    }
}

// Requires a layout filled by layoutText and a buffer of the layout's bitmap size. A glyph that
// fails to render is skipped and the rest are still drawn.
void GETextRasterizer::drawText(const GETextLayout& layout, unsigned char* pixels) {
    const int width = layout.bitmapWidth;
    const int height = layout.bitmapHeight;
    if (!pixels || width <= 0 || height <= 0) {
        return;
    }
    placeGlyphs(layout, [&](const GETextLayout::Glyph& glyph, int penX, int baseline) {
        // The face may have been set to another size since the layout was made, so the size is
        // restored for each glyph.
        if (!useSize(glyph.face, layout.pixelSize) ||
            FT_Load_Glyph(glyph.face->face, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) {
            return;
        }
        const FT_GlyphSlot slot = glyph.face->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = layout.marginX + penX + slot->bitmap_left;
        const int rowTop = layout.marginY + baseline - slot->bitmap_top;
        for (unsigned int r = 0; r < bitmap.rows; ++r) {
            int y = rowTop + static_cast<int>(r);
            // Rows and columns outside the bitmap are skipped so that nothing is written beyond
            // the buffer, for instance when the bitmap size was capped.
            if (y < 0 || y >= height) {
                continue;
            }
            // The pitch is the signed byte distance between rows. When it is negative the bottom
            // row comes first in memory, so the picture's top row is read from the end: with 3
            // rows and a pitch of -8, row 0 starts at byte 16.
            const unsigned char* source = bitmap.pitch >= 0 ? bitmap.buffer + r * bitmap.pitch
                                                            : bitmap.buffer + (bitmap.rows - 1 - r) * (-bitmap.pitch);
            unsigned char* target = pixels + static_cast<size_t>(y) * width * 4;
            for (unsigned int c = 0; c < bitmap.width; ++c) {
                int x = left + static_cast<int>(c);
                if (x < 0 || x >= width) {
                    continue;
                }
                unsigned int coverage = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    coverage = source[c];
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // This format packs eight pixels into a byte, leftmost in the highest bit:
                    // column 10 is byte 1 with mask 0x20. Bitmaps in any other pixel mode keep
                    // coverage 0 and draw nothing.
                    coverage = (source[c / 8] & (0x80 >> (c % 8))) ? 255 : 0;
                }
                if (coverage == 0) {
                    continue;
                }
                // White ink composited "over" what is there, premultiplied: every channel is alpha.
                unsigned char* px = target + x * 4;
                // Where glyphs overlap, coverage adds up without passing 255: 128 over an alpha of
                // 128 gives 128 + 63 = 191, and anything over 255 stays 255.
                unsigned int alpha = coverage + px[3] * (255 - coverage) / 255;
                px[0] = px[1] = px[2] = px[3] = static_cast<unsigned char>(alpha);
            }
        }
    });
}

} // namespace ge
