/*
 * Builds particle settings as ordered lists of key, type and value, and turns such a list into XML
 * text. The gravity and radius lists start from one shared block of keys and append their own. The
 * editing helpers take a list by value and return the changed copy, so calls can be nested and the
 * result handed to plistText. Separately, raw bytes can be compressed and Base64-encoded into text
 * that fits an entry's value. Nothing is kept between calls.
 */
#include "ParticlePlists.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace particletest {

// Keys, types and values go in verbatim, so a value holding an XML special character must already
// be escaped by the caller. An empty list still gives a complete document with an empty
// dictionary, and a repeated key is written twice.
std::string plistText(const PlistEntries& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n";
    for (const PlistEntry& entry : entries) {
        // The type names the element around the value: the entry angle, real, 90 becomes a key
        // element holding angle, then a real element holding 90.
        text += "  <key>" + entry.key + "</key><" + entry.type + ">" + entry.value + "</" + entry.type + ">\n";
    }
    return text + "</dict>\n</plist>\n";
}

namespace {

// The keys both modes share, in the order the format lists them.
PlistEntries commonEntries(const std::string& maxParticles, const std::string& emitterType) {
    // The particle count and emitter type are parameters because the two modes differ in them. The
    // four start colour channels are all different (1, 0.5, 0.25, 0.75), so a reader that swaps
    // two of them gives a visible mismatch.
    return {
        {"maxParticles", "integer", maxParticles},
        {"angle", "real", "90"},
        {"angleVariance", "real", "10"},
        {"duration", "real", "-1"},
        {"blendFuncSource", "integer", "770"},
        {"blendFuncDestination", "integer", "1"},
        {"startColorRed", "real", "1"},
        {"startColorGreen", "real", "0.5"},
        {"startColorBlue", "real", "0.25"},
        {"startColorAlpha", "real", "0.75"},
        {"startColorVarianceRed", "real", "0.1"},
        {"startColorVarianceGreen", "real", "0.2"},
        {"startColorVarianceBlue", "real", "0.3"},
        {"startColorVarianceAlpha", "real", "0.4"},
        {"finishColorRed", "real", "0"},
        {"finishColorGreen", "real", "0.125"},
        {"finishColorBlue", "real", "1"},
        {"finishColorAlpha", "real", "0"},
        {"finishColorVarianceRed", "real", "0.01"},
        {"finishColorVarianceGreen", "real", "0.02"},
        {"finishColorVarianceBlue", "real", "0.03"},
        {"finishColorVarianceAlpha", "real", "0.04"},
        {"startParticleSize", "real", "32"},
        {"startParticleSizeVariance", "real", "4"},
        {"finishParticleSize", "real", "-1"},
        {"finishParticleSizeVariance", "real", "2"},
        {"sourcePositionx", "real", "160"},
        {"sourcePositiony", "real", "240"},
        {"sourcePositionVariancex", "real", "7"},
        {"sourcePositionVariancey", "real", "9"},
        {"rotationStart", "real", "15"},
        {"rotationStartVariance", "real", "5"},
        {"rotationEnd", "real", "180"},
        {"rotationEndVariance", "real", "20"},
        {"emitterType", "integer", emitterType},
    };
}

} // namespace

PlistEntries gravityEntries() {
    // Emitter type 0 goes with the gravity keys below; radiusEntries passes 1 and a count of 40.
    PlistEntries entries = commonEntries("50", "0");
    const PlistEntries gravity = {
        {"gravityx", "real", "3"},
        {"gravityy", "real", "-98"},
        {"speed", "real", "120"},
        {"speedVariance", "real", "30"},
        {"radialAcceleration", "real", "-11"},
        {"radialAccelVariance", "real", "2"},
        {"tangentialAcceleration", "real", "13"},
        {"tangentialAccelVariance", "real", "3"},
        {"particleLifespan", "real", "2.5"},
        {"particleLifespanVariance", "real", "0.5"},
    };
    // No key below repeats a shared one, so the joined list holds each key once. A key added to
    // both blocks would break that, and with() would then change just the first copy.
    entries.insert(entries.end(), gravity.begin(), gravity.end());
    return entries;
}

PlistEntries radiusEntries() {
    PlistEntries entries = commonEntries("40", "1");
    // gravityx, gravityy and speed carry the same values as in gravityEntries, so a reader that
    // ignores the emitter type picks up 3, -98 and 120 here.
    const PlistEntries radius = {
        {"gravityx", "real", "3"},
        {"gravityy", "real", "-98"},
        {"speed", "real", "120"},
        {"maxRadius", "real", "100"},
        {"maxRadiusVariance", "real", "10"},
        {"minRadius", "real", "-1"},
        {"rotatePerSecond", "real", "45"},
        {"rotatePerSecondVariance", "real", "5"},
        {"particleLifespan", "real", "4"},
        {"particleLifespanVariance", "real", "1"},
    };
    entries.insert(entries.end(), radius.begin(), radius.end());
    return entries;
}

// The list is a by-value copy, so the caller's list stays as it was.
PlistEntries with(PlistEntries entries, const std::string& key, const std::string& type, const std::string& value) {
    for (PlistEntry& entry : entries) {
        // The search stops at the first match, and the entry keeps its position in the list.
        if (entry.key == key) {
            entry.type = type;
            entry.value = value;
            return entries;
        }
    }
    entries.push_back({key, type, value});
    return entries;
}

PlistEntries without(PlistEntries entries, const std::string& key) {
    // remove_if moves the kept entries forward in their old order and erase cuts off the tail.
    // Every entry with this key goes; if there is none, the list comes back unchanged.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const PlistEntry& e) { return e.key == key; }),
                  entries.end());
    return entries;
}

namespace {

// Each group of up to three bytes becomes four characters. The single byte M (0x4D) gives group
// 0x4D0000, whose top two six-bit values are 19 and 16, so the text is TQ followed by two padding
// signs.
std::string base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
        // sign-extend and set bits outside its place.
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        // Between 1 and 3, since i is below the size here; a short last group leaves its low bits
        // zero.
        const size_t present = std::min<size_t>(3, bytes.size() - i);
        if (present > 1) {
            group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        }
        if (present > 2) {
            group |= static_cast<uint8_t>(bytes[i + 2]);
        }
        for (size_t c = 0; c < 4; ++c) {
            // n bytes need n + 1 characters, hence c <= present; the remaining places are padding.
            text += c <= present ? kAlphabet[(group >> (18 - 6 * c)) & 63] : '=';
        }
        // Property-list editors wrap long data; the decoder skips the breaks.
        if ((i / 3) % 19 == 18) {
            // Nineteen groups of four make a line of 76 characters. An input of exactly 57 bytes
            // fills one line and still ends with a break.
            text += '\n';
        }
    }
    return text;
}

} // namespace

std::string embeddedImageData(const std::string& bytes, bool gzip) {
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream stream = {};
    // Window bits of 15 select a zlib wrapper; adding 16 selects a gzip header and trailer
    // instead.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the wrapper and level, so it is asked for after the initialisation.
    // With that much room, the single Z_FINISH call below can write the whole stream.
    std::string packed(deflateBound(&stream, bytes.size()), '\0');
    // next_in may be declared non-const, but deflate just reads the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes written; otherwise the unused zeros would be encoded too.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return base64(packed);
}

} // namespace particletest
