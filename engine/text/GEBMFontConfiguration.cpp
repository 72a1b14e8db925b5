#include "text/GEBMFontConfiguration.h"

#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GEString.h"
#include "text/GEDirectorText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ge {

namespace {

// The value of `key` in a description line: from the key's first occurrence to the next space or the
// end of the line (a carriage return left from CRLF stays in it and stops the number readers).
bool valueForKey(const std::string& line, const char* key, std::string& value) {
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return false;
    }
    const size_t begin = at + std::char_traits<char>::length(key);
    const size_t end = line.find(' ', begin);
    value = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

// A decimal integer at the start of `text` (leading blanks and a sign allowed, anything after the
// digits ignored) that lies within [min, max]. A value outside the range is refused rather than cut.
template <typename T> bool readInteger(const char* text, T& out, const char** rest = nullptr) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text) {
        return false;
    }
    if (errno == ERANGE || value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        value > static_cast<long long>(std::numeric_limits<T>::max())) {
        GELog("GEBMFontConfiguration: value %.32s is out of range", text);
        return false;
    }
    out = static_cast<T>(value);
    if (rest) {
        *rest = end;
    }
    return true;
}

bool readFloat(const char* text, float& out) {
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

template <typename T> void readKey(const std::string& line, const char* key, T& out) {
    std::string value;
    if (valueForKey(line, key, value)) {
        readInteger(value.c_str(), out);
    }
}

void readKey(const std::string& line, const char* key, float& out) {
    std::string value;
    if (valueForKey(line, key, value)) {
        readFloat(value.c_str(), out);
    }
}

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Function-local, so it exists only once the first font is asked for.
GEDictionary*& configurationCache() {
    static GEDictionary* cache = nullptr;
    return cache;
}

} // namespace

GEBMFontConfiguration* GEBMFontConfiguration::create(const char* fntFile) {
    GEBMFontConfiguration* configuration = new GEBMFontConfiguration();
    return finishCreate(configuration, configuration->initWithFNTfile(fntFile));
}

bool GEBMFontConfiguration::initWithFNTfile(const char* fntFile) {
    if (!fntFile) {
        GELog("GEBMFontConfiguration: no font file given");
        return false;
    }
    const std::string fullPath = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(fntFile);
    GEString* contents = GEString::createWithContentsOfFile(fullPath.c_str());
    if (!contents) {
        GELog("GEBMFontConfiguration: cannot read %s", fntFile);
        return false;
    }
    parseConfigFile(contents->getString(), fntFile);
    return true;
}

void GEBMFontConfiguration::parseConfigFile(const std::string& contents, const char* fntFile) {
    size_t begin = 0;
    while (begin < contents.size()) {
        size_t end = contents.find('\n', begin);
        if (end == std::string::npos) {
            end = contents.size();
        }
        const std::string line = contents.substr(begin, end - begin);
        begin = end + 1;

        // "chars c" (the glyph count) must be tested before "char".
        if (startsWith(line, "info face")) {
            parseInfoArguments(line);
        } else if (startsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            parseImageFileName(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            continue;
        } else if (startsWith(line, "char")) {
            parseCharacterDefinition(line);
        } else if (startsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
}

void GEBMFontConfiguration::parseInfoArguments(const std::string& line) {
    std::string value;
    if (!valueForKey(line, "padding=", value)) {
        return;
    }
    // In file order: top, right, bottom, left. The numbers read before a malformed one are kept.
    int* const targets[4] = {&m_padding.top, &m_padding.right, &m_padding.bottom, &m_padding.left};
    const char* at = value.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*at != ',') {
                return;
            }
            ++at;
        }
        if (!readInteger(at, *targets[i], &at)) {
            return;
        }
    }
}

void GEBMFontConfiguration::parseCommonArguments(const std::string& line) {
    readKey(line, "lineHeight=", m_commonHeight);
}

void GEBMFontConfiguration::parseImageFileName(const std::string& line, const char* fntFile) {
    // One page only: the page id is not used, and every page line replaces the atlas name.
    const size_t open = line.find('"');
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos) {
        GELog("GEBMFontConfiguration: page line without a quoted file name in %s", fntFile ? fntFile : "(null)");
        return;
    }
    const std::string fileName = line.substr(open + 1, close - open - 1);
    m_atlasName = GEFileUtils::sharedFileUtils()->fullPathFromRelativeFile(fileName.c_str(), fntFile);
}

void GEBMFontConfiguration::parseCharacterDefinition(const std::string& line) {
    geBMFontDef glyph;
    readKey(line, "id=", glyph.charID);
    readKey(line, "x=", glyph.rect.origin.x);
    readKey(line, "y=", glyph.rect.origin.y);
    readKey(line, "width=", glyph.rect.size.width);
    readKey(line, "height=", glyph.rect.size.height);
    readKey(line, "xoffset=", glyph.xOffset);
    readKey(line, "yoffset=", glyph.yOffset);
    readKey(line, "xadvance=", glyph.xAdvance);
    // A second definition of the same character replaces the first.
    m_glyphs[glyph.charID] = glyph;
}

void GEBMFontConfiguration::parseKerningEntry(const std::string& line) {
    int first = 0;
    int second = 0;
    int amount = 0;
    readKey(line, "first=", first);
    readKey(line, "second=", second);
    readKey(line, "amount=", amount);
    const uint32_t key = (static_cast<uint32_t>(first) << 16) | (static_cast<uint32_t>(second) & 0xFFFFu);
    m_kerning[static_cast<int>(key)] = amount;
}

const geBMFontDef* GEBMFontConfiguration::glyphForCharacter(unsigned int character) const {
    const auto found = m_glyphs.find(character);
    return found == m_glyphs.end() ? nullptr : &found->second;
}

GEBMFontConfiguration* FNTConfigLoadFile(const char* fntFile) {
    if (!fntFile) {
        GELog("FNTConfigLoadFile: no font file given");
        return nullptr;
    }
    GEDictionary*& cache = configurationCache();
    if (!cache) {
        cache = new GEDictionary();
        // The director purges the cache with its own.
        geConnectTextToDirector();
    }
    if (GEObject* cached = cache->objectForKey(std::string(fntFile))) {
        return static_cast<GEBMFontConfiguration*>(cached);
    }
    GEBMFontConfiguration* configuration = GEBMFontConfiguration::create(fntFile);
    if (configuration) {
        cache->setObject(configuration, std::string(fntFile));
    }
    return configuration;
}

void FNTConfigRemoveCache() {
    GEDictionary*& cache = configurationCache();
    if (cache) {
        cache->removeAllObjects();
        cache->release();
        cache = nullptr;
    }
}

} // namespace ge
