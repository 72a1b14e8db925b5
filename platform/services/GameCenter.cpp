/*
 * Plays both sides of the game-centre exchange: the requests the game makes and the answers the
 * service gives. A login is queued for a later frame, and an accepted one passes the player and
 * then the stored achievements to the delegate. Percentages live in a map that is read from its
 * file on first need and written back after each change that is accepted. Methods that use the map
 * call loadPercents first, except savePercents and reset.
 */
#include "GameCenter.h"

#include "LaterFrame.h"
#include "ServiceSettings.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// From this value up an achievement counts as complete: it is reported so to the delegate and
// takes no further submissions.
constexpr float kComplete = 100.0f;
// A stored file larger than this is no file of ours.
constexpr std::streamsize kMaxPercentFileSize = 256 * 1024;

const char* viewName(GameCenter::View view) {
    switch (view) {
    case GameCenter::kViewGameCenter:
        return "gamecenter";
    case GameCenter::kViewLeaderboard:
        return "leaderboard";
    case GameCenter::kViewAchievements:
        return "achievements";
    default:
        return "none";
    }
}

std::string percentFilePath() {
    return ge::GEFileUtils::sharedFileUtils()->getWriteablePath() + GameCenter::kPercentFile;
}

// The %g format writes six significant digits without trailing zeros: 50.0f becomes 50 and
// 33.333332f becomes 33.3333. The file uses this text too, so a reloaded percentage can differ
// slightly from the one submitted.
std::string percentText(float percent) {
    char text[64];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(percent));
    return text;
}

} // namespace

// Never destroyed: counters may change while static objects are being destroyed.
GameCenter* GameCenter::getInstance() {
    static auto* center = new GameCenter();
    return center;
}

void GameCenter::authenticate() {
    if (m_authenticated || m_loginPending) {
        return;
    }
    m_loginPending = true;
    m_journal.push_back("authenticate");
    // Copied into the queued call so that the answer can be matched with the login it belongs to.
    // If reset() raises the generation from 0 to 1 meanwhile, the answer carrying 0 is ignored,
    // even when a new login is pending.
    const unsigned generation = m_generation;
    services::runInLaterFrame([generation] { GameCenter::getInstance()->answerLogin(generation); });
}

void GameCenter::answerLogin(unsigned generation) {
    if (generation != m_generation || !m_loginPending) {
        return;
    }
    // Cleared before the delegate is told, so a delegate that hears of a refusal can call
    // authenticate() again at once.
    m_loginPending = false;
    // A scripted answer of 0 or more goes before the setting, and of these only 1 accepts. With
    // -1, any setting text other than "refuse" accepts.
    const bool accepted =
        m_loginAnswer >= 0 ? m_loginAnswer == 1 : services::getSetting("gamecenter_login") != "refuse";
    if (!accepted) {
        m_journal.push_back("authenticationRefused");
        const std::string error = "the local player's login was refused";
        ge::GELog("GameKitHelper ERROR: %s", error.c_str());
        if (m_delegate != nullptr) {
            m_delegate->onLocalPlayerAuthenticationFailed(error);
        }
        return;
    }
    m_authenticated = true;
    GameCenterPlayer player;
    player.playerId = "G:local";
    // This host's service knows the player by the name the setting gives, else by none: the game
    // names a player without one in its own language.
    player.alias = services::getSetting("gamecenter_alias");
    player.displayName = player.alias;
    player.isFriend = 0;
    m_journal.push_back("authenticated " + player.playerId);
    onLocalPlayerAuthenticated(player);
}

void GameCenter::onLocalPlayerAuthenticated(const GameCenterPlayer& player) {
    m_player = player;
    if (m_delegate != nullptr) {
        m_delegate->onLocalPlayerAuthenticated(player);
    }
    // The player's achievements as the service holds them.
    loadPercents();
    // A separate list, so a delegate that submits an achievement while being told does not change
    // what it is reading.
    std::vector<GameCenterAchievement> achievements;
    for (const auto& entry : m_percents) {
        achievements.push_back({entry.first, entry.second, entry.second >= kComplete});
    }
    m_journal.push_back("loadAchievements " + std::to_string(achievements.size()));
    onAchievementsLoaded(achievements);
}

void GameCenter::onAchievementsLoaded(const std::vector<GameCenterAchievement>& achievements) {
    if (m_delegate != nullptr) {
        m_delegate->onAchievementsLoaded(achievements);
    }
}

void GameCenter::submitAchievement(const std::string& identifier, float percent) {
    loadPercents();
    auto found = m_percents.find(identifier);
    // With 40 stored, 30 and 40 are ignored and 60 replaces it; once 100 is stored, nothing does.
    // An identifier not yet in the map is stored whatever its percentage, 0 included.
    if (found != m_percents.end() && (found->second >= kComplete || found->second >= percent)) {
        return;
    }
    m_percents[identifier] = percent;
    m_journal.push_back("submitAchievement " + identifier + " " + percentText(percent));
    savePercents();
}

float GameCenter::getPercent(const std::string& identifier) {
    loadPercents();
    auto found = m_percents.find(identifier);
    return found == m_percents.end() ? 0.0f : found->second;
}

void GameCenter::showView(View view) {
    if (!m_authenticated) {
        ge::GELog("GameKitHelper ERROR: the %s view needs an authenticated player", viewName(view));
        return;
    }
    m_openView = view;
    m_journal.push_back(std::string("show ") + viewName(view));
}

std::map<std::string, float> GameCenter::parsePercents(const std::string& text) {
    std::map<std::string, float> percents;
    for (const auto& entry : services::parseSettings(text)) {
        char* end = nullptr;
        const float percent = std::strtof(entry.second.c_str(), &end);
        // If end is still at the start, no number was read; if it is not at the terminator, text
        // follows the number. So "50" passes and "50%" is dropped. strtof also accepts "nan" and
        // "inf", which the finite check rejects.
        if (entry.first.empty() || end == entry.second.c_str() || *end != '\0' || !std::isfinite(percent)) {
            ge::GELog("gamecenter.cfg: the percentage of %s is no number; dropped", entry.first.c_str());
            continue;
        }
        percents[entry.first] = percent;
    }
    return percents;
}

void GameCenter::loadPercents() {
    if (m_percentsLoaded) {
        return;
    }
    // Set before the file is opened, so a missing file is not tried again on each call; reload()
    // clears the flag.
    m_percentsLoaded = true;
    m_percents.clear();
    std::ifstream file(percentFilePath(), std::ios::binary);
    if (!file) {
        return;
    }
    std::string text(static_cast<size_t>(kMaxPercentFileSize), '\0');
    file.read(&text[0], kMaxPercentFileSize);
    // A file shorter than the buffer puts the stream in a failed state, but gcount() still tells
    // how many bytes arrived, and the unused rest is cut off.
    text.resize(static_cast<size_t>(file.gcount()));
    m_percents = parsePercents(text);
}

void GameCenter::savePercents() const {
    const std::string path = percentFilePath();
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& entry : m_percents) {
            file << entry.first << '=' << percentText(entry.second) << '\n';
        }
        // Flushed before the check, so that a write error still held back in the buffer shows
        // while the old file is untouched. The end of the block then closes the stream before the
        // rename.
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            ge::GELog("GameKitHelper ERROR: the achievements cannot be written to %s", path.c_str());
            return;
        }
    }
    // Renamed over the old file: a failed write leaves the stored percentages whole.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        ge::GELog("GameKitHelper ERROR: the achievements cannot be moved to %s", path.c_str());
    }
}

void GameCenter::reset() {
    ++m_generation;
    m_delegate = nullptr;
    m_player = GameCenterPlayer();
    m_authenticated = false;
    m_loginPending = false;
    m_loginAnswer = -1;
    m_openView = kViewNone;
    // Marked as loaded although nothing was read: the map is empty and its file is being removed,
    // so the next query must not go to the disk.
    m_percentsLoaded = true;
    m_percents.clear();
    std::remove(percentFilePath().c_str());
    m_journal.clear();
}
