/*
 * Plays the part of social network clients locally: logins live in a map mirrored in a file, and
 * posts become numbered files in a folder. login and post journal the call and queue a lambda for
 * a later frame; answerLogin and answerPost then decide the outcome and tell the network's
 * listener. The lambdas carry the generation they were queued in, and reset raises it, so stale
 * answers do nothing. Logging in, logging out and restoring load the map before they change it,
 * since a save rewrites the whole file from the map.
 */
#include "SocialService.h"

#include "LaterFrame.h"
#include "ServiceSettings.h"
#include "SystemInfo.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A stored login file larger than this is no file of ours.
constexpr std::streamsize kMaxLoginFileSize = 64 * 1024;

std::string writablePath() {
    return ge::GEFileUtils::sharedFileUtils()->getWriteablePath();
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// One field a line: a line break or backslash in a value is written as "\n" or "\\".
std::string escapedLine(const std::string& value) {
    std::string line;
    for (char c : value) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\\') {
            line += "\\\\";
        } else {
            line += c;
        }
    }
    return line;
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
bool writeWhole(const std::string& path, const std::string& bytes) {
    // The suffix keeps the temporary in the target's folder, and so on the same file system, which
    // rename needs.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The flush brings out write errors before the stream is tested; the end of the block then
        // closes the file ahead of the rename.
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

// Never destroyed: the share objects leave it as listeners while static objects are being destroyed.
SocialService* SocialService::getInstance() {
    static auto* instance = new SocialService();
    return instance;
}

void SocialService::setListener(const std::string& network, SocialListener* listener) {
    if (listener == nullptr) {
        m_listeners.erase(network);
    } else {
        m_listeners[network] = listener;
    }
}

SocialListener* SocialService::listenerOf(const std::string& network) const {
    auto found = m_listeners.find(network);
    return found == m_listeners.end() ? nullptr : found->second;
}

void SocialService::login(const std::string& network) {
    m_journal.push_back("login " + network);
    // One queued answer serves the calls made while it waits. The index adds a false entry for a
    // network not seen before.
    if (m_loginPending[network]) {
        return;
    }
    m_loginPending[network] = true;
    const unsigned generation = m_generation;
    services::runInLaterFrame(
        [generation, network] { SocialService::getInstance()->answerLogin(generation, network); });
}

void SocialService::answerLogin(unsigned generation, const std::string& network) {
    if (generation != m_generation) {
        return;
    }
    // Cleared before the listener is told, so a listener may call login again from its callback
    // and get a new answer.
    m_loginPending[network] = false;
    // A scripted answer outranks the setting: with m_loginAnswer at 1 a "refuse" setting is
    // ignored, while at -1 the setting decides and any text but "refuse" accepts.
    const bool accepted = m_loginAnswer >= 0 ? m_loginAnswer == 1 : services::getSetting("social_login") != "refuse";
    if (accepted) {
        // Without this load, the save below could write a file holding this login alone and lose
        // those of other networks.
        loadLogins();
        m_logins[network] = Login{"local-" + network + "-user", m_clock(nullptr) + kLoginSeconds};
        saveLogins();
        m_journal.push_back("loggedIn " + network);
    } else {
        m_journal.push_back("loginRefused " + network);
    }
    // Looked up when the answer is due, so a listener set or removed since the call to login is
    // respected.
    if (SocialListener* listener = listenerOf(network)) {
        listener->onSocialLogin(network, accepted);
    }
}

void SocialService::logout(const std::string& network) {
    m_journal.push_back("logout " + network);
    loadLogins();
    // A network without a login leaves the file untouched.
    if (m_logins.erase(network) > 0) {
        saveLogins();
    }
}

bool SocialService::getLogin(const std::string& network, std::string& userId, std::time_t& expiry) {
    loadLogins();
    auto found = m_logins.find(network);
    // A login still counts in the second it expires: with expiry 100 it holds at clock 100 and is
    // refused at 101. A refusal leaves both output arguments unchanged and the old entry in the
    // map.
    if (found == m_logins.end() || found->second.expiry < m_clock(nullptr)) {
        return false;
    }
    userId = found->second.userId;
    expiry = found->second.expiry;
    return true;
}

bool SocialService::isLoggedIn(const std::string& network) {
    std::string userId;
    std::time_t expiry = 0;
    return getLogin(network, userId, expiry);
}

void SocialService::restoreLogin(const std::string& network, const std::string& userId, std::time_t expiry) {
    if (userId.empty() || expiry < m_clock(nullptr)) {
        return;
    }
    loadLogins();
    m_logins[network] = Login{userId, expiry};
    saveLogins();
}

void SocialService::post(const std::string& network, const std::string& endpoint, const Fields& fields,
                         const std::string& pictureBytes) {
    m_journal.push_back("post " + network + " " + endpoint);
    const unsigned generation = m_generation;
    services::runInLaterFrame([generation, network, endpoint, fields, pictureBytes] {
        SocialService::getInstance()->answerPost(generation, network, endpoint, fields, pictureBytes);
    });
}

void SocialService::answerPost(unsigned generation, const std::string& network, const std::string& endpoint,
                               const Fields& fields, const std::string& pictureBytes) {
    if (generation != m_generation) {
        return;
    }
    std::string message;
    std::string file;
    // The conditions are tried in order and the first that fails gives the message, so the outbox
    // is written to only when login, network and script all allow it. The login is checked now,
    // not when post was called: a logout in between fails the post.
    if (!isLoggedIn(network)) {
        message = "Not logged in";
    } else if (!SystemInfo::getInstance()->isNetworkReachable()) {
        message = "No network";
    } else if (m_postAnswer >= 0 ? m_postAnswer == 0 : services::getSetting("social_post") == "fail") {
        message = "Post failed";
    } else if (!writePost(network, endpoint, fields, pictureBytes, file)) {
        message = "Post failed";
        ge::GELog("The post to %s cannot be written to the outbox", network.c_str());
    }
    // An empty message is the mark of success, so a new failure branch above must set one.
    const bool succeeded = message.empty();
    m_journal.push_back(succeeded ? "posted " + network + " " + file : "postFailed " + network + " " + message);
    if (SocialListener* listener = listenerOf(network)) {
        listener->onSocialPost(network, endpoint, succeeded, message);
    }
}

std::string SocialService::getOutboxPath() const {
    return writablePath() + kOutboxFolder;
}

std::vector<std::string> SocialService::getPosts() const {
    std::vector<std::string> posts;
    // Counting stops at the first missing number: with post_1 and post_3 on disk, only post_1 is
    // listed and the next post becomes post_2.
    for (int n = 1;; ++n) {
        const std::string path = getOutboxPath() + "post_" + std::to_string(n) + ".txt";
        if (!fileExists(path)) {
            return posts;
        }
        posts.push_back(path);
    }
}

bool SocialService::writePost(const std::string& network, const std::string& endpoint, const Fields& fields,
                              const std::string& pictureBytes, std::string& file) {
    const std::string folder = getOutboxPath();
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    // Two listed posts make this one post_3. If the text cannot be written after the picture, the
    // number stays free and the next post takes it, replacing that picture if it has one of its
    // own.
    const std::string name = "post_" + std::to_string(getPosts().size() + 1);
    std::string text = "network=" + network + "\nendpoint=" + endpoint + "\n";
    for (const auto& field : fields) {
        text += field.first + "=" + escapedLine(field.second) + "\n";
    }
    if (!pictureBytes.empty()) {
        text += "picture=" + name + ".png\n";
        if (!writeWhole(folder + name + ".png", pictureBytes)) {
            return false;
        }
    }
    // The text last: a post counts once its text file is there.
    if (!writeWhole(folder + name + ".txt", text)) {
        return false;
    }
    file = name + ".txt";
    return true;
}

std::map<std::string, SocialService::Login> SocialService::parseLogins(const std::string& text) {
    std::map<std::string, Login> logins;
    for (const auto& entry : services::parseSettings(text)) {
        // The value splits at its first space: "u1 1700000000" gives user "u1" and that number.
        // With "u 1 1700000000" the expiry text is "1 1700000000", where strtoll stops at the
        // space, so the entry is dropped.
        const size_t space = entry.second.find(' ');
        const char* expiry = space == std::string::npos ? "" : entry.second.c_str() + space + 1;
        char* end = nullptr;
        // strtoll reports overflow through errno but does not clear it on success, so an old
        // ERANGE would condemn a good line.
        errno = 0;
        const long long seconds = std::strtoll(expiry, &end, 10);
        if (entry.first.empty() || space == 0 || space == std::string::npos || end == expiry || *end != '\0' ||
            errno == ERANGE) {
            ge::GELog("%s: the login of %s is unreadable; dropped", kLoginFile, entry.first.c_str());
            continue;
        }
        logins[entry.first] = Login{entry.second.substr(0, space), static_cast<std::time_t>(seconds)};
    }
    return logins;
}

void SocialService::loadLogins() {
    if (m_loginsLoaded) {
        return;
    }
    // Set before the file is opened, so a missing file counts as loaded with no logins and is not
    // tried again until reload.
    m_loginsLoaded = true;
    m_logins.clear();
    std::ifstream file(writablePath() + kLoginFile, std::ios::binary);
    if (!file) {
        return;
    }
    std::string text(static_cast<size_t>(kMaxLoginFileSize), '\0');
    file.read(&text[0], kMaxLoginFileSize);
    text.resize(static_cast<size_t>(file.gcount()));
    m_logins = parseLogins(text);
}

void SocialService::saveLogins() const {
    std::string text;
    for (const auto& entry : m_logins) {
        text += entry.first + "=" + entry.second.userId + " " +
                std::to_string(static_cast<long long>(entry.second.expiry)) + "\n";
    }
    if (!writeWhole(writablePath() + kLoginFile, text)) {
        ge::GELog("The social logins cannot be written to %s", kLoginFile);
    }
}

void SocialService::setClock(std::time_t (*clock)(std::time_t*)) {
    m_clock = clock != nullptr ? clock : std::time;
}

void SocialService::reset() {
    ++m_generation;
    m_listeners.clear();
    m_logins.clear();
    m_loginPending.clear();
    // The map is already empty and the file is removed next, so there is nothing left to load.
    m_loginsLoaded = true;
    std::remove((writablePath() + kLoginFile).c_str());
    m_loginAnswer = -1;
    m_postAnswer = -1;
    m_clock = std::time;
    m_journal.clear();
}
