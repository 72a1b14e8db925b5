// PlayerInfo's arena half: the arena account, score, rank and last leaderboard belong to the device,
// not to a save slot, and live in the user defaults; the device identifier is DeviceInfo's.
#include "data/PlayerInfo.h"

#include "StringUtils.h"
#include "data/DeviceInfo.h"
#include "platform/GEUserDefault.h"

namespace {

ge::GEUserDefault* defaults() {
    return ge::GEUserDefault::sharedUserDefault();
}

} // namespace

std::string PlayerInfo::getDeviceId() {
    return DeviceInfo::getInstance()->getDeviceId();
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

// Score and ranks stay; both strings are set before one flush.
void PlayerInfo::clearArenaAccount() {
    defaults()->setStringForKey("arena_account", "");
    defaults()->setStringForKey("arena_udid", "");
    defaults()->flush();
}

// The -1 in arena_last_rank is what setArenaRank tests to see that no earlier rank counts. The
// score is kept. clearArenaAccount comes last because its flush also covers the two ranks set
// here.
void PlayerInfo::resetArena() {
    defaults()->setIntegerForKey("arena_last_rank", -1);
    defaults()->setIntegerForKey("arena_rank", -1);
    clearArenaAccount();
}

void PlayerInfo::setArenaScore(int score) {
    defaults()->setIntegerForKey("arena_score", score);
    defaults()->flush();
}

// Moves the stored rank to arena_last_rank before the new one replaces it. With last 55 and rank
// 40 stored, a new rank 30 leaves last 40 and rank 30. After resetArena, 30 is stored as both, and
// a following 25 gives last 30.
void PlayerInfo::setArenaRank(int rank) {
    // After a reset (or before any rank) the first rank shows no movement.
    const int lastRank =
        defaults()->getIntegerForKey("arena_last_rank", -1) >= 0 ? defaults()->getIntegerForKey("arena_rank", 0) : rank;
    defaults()->setIntegerForKey("arena_last_rank", lastRank);
    defaults()->setIntegerForKey("arena_rank", rank);
    defaults()->flush();
}

// A null pointer skips that value. Ranks never stored read as 0, but after resetArena they read as
// -1 until setArenaRank runs.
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

// Entry i goes under player_name_i and player_score_i, counted from 0 in the order given, with one
// flush after the whole list.
void PlayerInfo::saveLeaderboard(const std::vector<std::pair<std::string, int>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        defaults()->setStringForKey(GK::stringFormat("player_name_%zu", i).c_str(), entries[i].first);
        defaults()->setIntegerForKey(GK::stringFormat("player_score_%zu", i).c_str(), entries[i].second);
    }
    defaults()->flush();
}
