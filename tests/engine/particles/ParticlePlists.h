#pragma once
// Particle property lists written by the particle tests: an XML property list from key/value entries,
// and the settings of a plain gravity-mode and radius-mode emitter.

#include <string>
#include <utility>
#include <vector>

namespace particletest {

// One entry: the key, the value's element ("real", "integer" or "string") and its text.
struct PlistEntry {
    std::string key;
    std::string type;
    std::string value;
};
using PlistEntries = std::vector<PlistEntry>;

// The XML property list of a dictionary holding `entries` in order.
std::string plistText(const PlistEntries& entries);

// A full gravity-mode list: every key of the format with a distinct value.
PlistEntries gravityEntries();
// A full radius-mode list, which also carries gravity keys that must not be read.
PlistEntries radiusEntries();

// `entries` with `key` set to (type, value): replaced in place, or appended when absent.
PlistEntries with(PlistEntries entries, const std::string& key, const std::string& type, const std::string& value);
// `entries` without `key`.
PlistEntries without(PlistEntries entries, const std::string& key);

// Base64 of a zlib (or, with gzip set, gzip) stream of `bytes`.
std::string embeddedImageData(const std::string& bytes, bool gzip);

} // namespace particletest
