// PlayerInfo's arena half: the arena account, score, rank and last leaderboard belong to the device,
// not to a save slot, and live in the user defaults; the device identifier lives in the writable
// folder.
#include "data/PlayerInfo.h"

#include "Log.h"
#include "StringUtils.h"
#include "platform/GEFileUtils.h"
#include "platform/GESafeFile.h"
#include "platform/GEUserDefault.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>

namespace {

constexpr const char* kDeviceIdFile = "device_id";
constexpr size_t kUuidLength = 36;

ge::GEUserDefault* defaults() {
    return ge::GEUserDefault::sharedUserDefault();
}

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in hexadecimal digits.
bool isUuid(const std::string& text) {
    if (text.size() != kUuidLength) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

// A version-4 (random) UUID from the system's entropy source.
std::string makeUuid() {
    std::random_device source;
    unsigned char bytes[16];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(source() & 0xFF);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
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

} // namespace

std::string PlayerInfo::getDeviceId() {
    const std::string path = ge::GEFileUtils::sharedFileUtils()->getWriteablePath() + kDeviceIdFile;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        std::string stored;
        if (S_ISREG(info.st_mode) && info.st_size <= static_cast<off_t>(kUuidLength)) {
            std::ifstream file(path, std::ios::binary);
            stored.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        if (isUuid(stored)) {
            return stored;
        }
        ge::setFileAside(path, "PlayerInfo");
    }
    const std::string id = makeUuid();
    if (!ge::replaceFileContents(path, id.data(), id.size(), "PlayerInfo")) {
        GK_LOG_ERROR("The device identifier cannot be kept; it lasts for this run", "main");
    }
    return id;
}

std::string PlayerInfo::getArenaAccount() {
    return defaults()->getStringForKey("arena_account");
}

std::string PlayerInfo::getArenaUdid() {
    return defaults()->getStringForKey("arena_udid");
}

void PlayerInfo::setArenaAccount(const std::string& nickname) {
    defaults()->setStringForKey("arena_account", nickname);
    defaults()->flush();
}

void PlayerInfo::setArenaUdid(const std::string& id) {
    defaults()->setStringForKey("arena_udid", id);
    defaults()->flush();
}

void PlayerInfo::clearArenaAccount() {
    defaults()->setStringForKey("arena_account", "");
    defaults()->setStringForKey("arena_udid", "");
    defaults()->flush();
}

void PlayerInfo::resetArena() {
    defaults()->setIntegerForKey("arena_last_rank", -1);
    defaults()->setIntegerForKey("arena_rank", -1);
    clearArenaAccount();
}

void PlayerInfo::setArenaScore(int score) {
    defaults()->setIntegerForKey("arena_score", score);
    defaults()->flush();
}

void PlayerInfo::setArenaRank(int rank) {
    // After a reset (or before any rank) the first rank shows no movement.
    const int lastRank =
        defaults()->getIntegerForKey("arena_last_rank", -1) >= 0 ? defaults()->getIntegerForKey("arena_rank", 0) : rank;
    defaults()->setIntegerForKey("arena_last_rank", lastRank);
    defaults()->setIntegerForKey("arena_rank", rank);
    defaults()->flush();
}

void PlayerInfo::getArenaStats(int* score, int* rank, int* lastRank) {
    if (score) {
        *score = defaults()->getIntegerForKey("arena_score", 0);
    }
    if (rank) {
        *rank = defaults()->getIntegerForKey("arena_rank", 0);
    }
    if (lastRank) {
        *lastRank = defaults()->getIntegerForKey("arena_last_rank", 0);
    }
}

void PlayerInfo::saveLeaderboard(const std::vector<std::pair<std::string, int>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        defaults()->setStringForKey(GK::stringFormat("player_name_%zu", i).c_str(), entries[i].first);
        defaults()->setIntegerForKey(GK::stringFormat("player_score_%zu", i).c_str(), entries[i].second);
    }
    defaults()->flush();
}
