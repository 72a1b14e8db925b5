/*
 * Keeps one random identifier in a small file and hands it out on request. getDeviceId reads the
 * file at each call, checks the text with isUuid and falls back to makeUuid when the file is
 * missing or holds anything else. Nothing is cached in memory, so while a new identifier cannot be
 * written, each call makes a different one.
 */
#include "data/DeviceInfo.h"

#include "Log.h"
#include "StringUtils.h"
#include "base/GEFileUtils.h"
#include "platform/GESafeFile.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>

namespace {

constexpr const char* kDeviceIdFile = "device_id";
constexpr size_t kUuidLength = 36;

} // namespace

DeviceInfo* DeviceInfo::getInstance() {
    static DeviceInfo s_instance;
    return &s_instance;
}

bool DeviceInfo::isUuid(const std::string& text) {
    if (text.size() != kUuidLength) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // The dashes stand at the ends of the first four groups of 8, 4, 4 and 4 digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::string DeviceInfo::makeUuid() {
    std::random_device source;
    unsigned char bytes[16];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(source() & 0xFF);
    }
    // The upper half of byte 6 becomes the version digit 4: 0xAB turns into 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become the variant 10, so 0xFF turns into 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += GK::stringFormat("%02x", bytes[i]);
    }
    return text;
}

std::string DeviceInfo::getDeviceId() const {
    const std::string path = ge::GEFileUtils::sharedFileUtils()->getWriteablePath() + kDeviceIdFile;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Stays empty when the path is no regular file or is too long, which then fails the check
        // below like any other bad content. A trailing newline already makes the file too long.
        std::string stored;
        // Only a small regular file is read: the identifier is 36 bytes.
        if (S_ISREG(info.st_mode) && info.st_size <= static_cast<off_t>(kUuidLength)) {
            std::ifstream file(path, std::ios::binary);
            stored.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        if (isUuid(stored)) {
            return stored;
        }
        ge::setFileAside(path, "DeviceInfo");
    }
    const std::string id = makeUuid();
    if (!ge::replaceFileContents(path, id.data(), id.size(), "DeviceInfo")) {
        GK_LOG_ERROR("The device identifier cannot be kept; it lasts for this run", "main");
    }
    return id;
}
