/*
 * Sends the arena's two requests, a nickname registration and a score, and turns their replies
 * into stored values and published news. A request is packed, checked for size and handed to
 * connectAndSend; onConnecting points the client's dispatcher at onMessage, which finds the
 * handler by message id and asks takeReply whether the reply is awaited. Both reply handlers end
 * the wait first and store or announce a result only after checking it.
 */
#include "online/LoginServer.h"

#include "app/LanguageText.h"
#include "data/PlayerInfo.h"
#include "online/NetworkLog.h"

#include "Log.h"
#include "NetClient.h"
#include "StringUtils.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

bool inRange(int32_t value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace

LoginServer* LoginServer::getInstance() {
    static LoginServer server;
    return &server;
}

bool LoginServer::onInit() {
    return true;
}

bool LoginServer::onConnecting(const std::string&) {
    m_client->getDispatcher().handler = &LoginServer::onMessage;
    // Comes back to the static onMessage as its context, which is how it finds the server.
    m_client->getDispatcher().context = this;
    return true;
}

bool LoginServer::registerNickname(const std::string& address, const std::string& nickname,
                                   const std::string& deviceId) {
    GK::NetAction request(kRegisterMessage);
    // The writes stop at the first that fails, and the length is checked last, over both strings
    // together.
    if (!request.packet.writeString(nickname) || !request.packet.writeString(deviceId) ||
        request.packet.getLength() > GK::NET_MAX_SENT_PAYLOAD) {
        logNetwork(GK::stringFormat("A nickname of %zu bytes does not fit a message", nickname.size()));
        return false;
    }
    return connectAndSend(address, request);
}

bool LoginServer::submitArenaScore(const std::string& address, const std::string& nickname, int score) {
    GK::NetAction request(kArenaScoreMessage);
    // A score of -5 goes out as 0 and one of 70000 as 65535.
    if (!request.packet.writeString(nickname) ||
        !request.packet.writeU16(static_cast<uint16_t>(std::clamp(score, 0, 0xFFFF))) ||
        request.packet.getLength() > GK::NET_MAX_SENT_PAYLOAD) {
        logNetwork(GK::stringFormat("A nickname of %zu bytes does not fit a message", nickname.size()));
        return false;
    }
    return connectAndSend(address, request);
}

Broadcast<>& LoginServer::registrationAccepted() {
    // Kept for the process: screens unsubscribe while the program ends.
    static auto* news = new Broadcast<>();
    return *news;
}

Broadcast<const std::string&>& LoginServer::registrationRefused() {
    static auto* news = new Broadcast<const std::string&>();
    return *news;
}

Broadcast<const std::vector<ArenaLeaderboardEntry>&>& LoginServer::leaderboardArrived() {
    static auto* news = new Broadcast<const std::vector<ArenaLeaderboardEntry>&>();
    return *news;
}

void LoginServer::onMessage(GK::NetAction* action, void* context) {
    using Handler = void (*)(GK::NetAction*);
    // A null handler marks a known message that is passed over silently; an id missing from the
    // table is logged as invalid.
    static const std::map<uint16_t, Handler> handlers = {
        {kLoginMessage, nullptr},
        {kRegisterMessage, &LoginServer::onRegisterReply},
        {kLoginNoticeMessage, nullptr},
        {kArenaScoreMessage, &LoginServer::onLeaderboardReply},
    };
    const auto found = handlers.find(action->packet.getMessageId());
    if (found == handlers.end()) {
        logNetwork("Invalid Action");
        return;
    }
    if (found->second == nullptr) {
        return;
    }
    auto* server = static_cast<LoginServer*>(context);
    // Asked only for messages that have a handler, so a login notice never reaches takeReply.
    if (server == nullptr || !server->takeReply(found->first)) {
        return;
    }
    found->second(action);
}

void LoginServer::onRegisterReply(GK::NetAction* action) {
    // Comes before the checks because the wait is over whatever the reply says.
    waitEnded().publish();
    uint16_t status = 0;
    if (action->packet.readU16(&status) == 0) {
        logNetwork("A registration reply without its status counts as refused");
        // Any non-zero value but 1 leads to the general failure text; 1 would tell the player that
        // the nickname is taken.
        status = 2;
    }
    if (status != 0) {
        registrationRefused().publish(
            LanguageText::getInstance()->getText(status == 1 ? kNicknameTakenText : kRegisterFailedText));
        return;
    }
    int32_t unused = 0;
    // Neither the number nor its absence changes the acceptance.
    action->packet.readInt32(&unused);
    registrationAccepted().publish();
}

void LoginServer::onLeaderboardReply(GK::NetAction* action) {
    waitEnded().publish();
    uint16_t status = 0;
    if (action->packet.readU16(&status) == 0 || status != 0) {
        return;
    }
    // These stand in for missing fields: a reply of status 0 alone is accepted and stores rank
    // 99999, score 0 and ten blank rows.
    int32_t rank = kMissingRank;
    int32_t score = 0;
    action->packet.readInt32(&rank);
    action->packet.readInt32(&score);
    // Always ten: an entry the reply lacks is blank, so that no older name stays in its place.
    // After the first entry that does not read whole the rest are blank too: the bytes that follow are
    // no longer where the fields would be.
    std::vector<ArenaLeaderboardEntry> entries(kLeaderboardSize);
    bool scoresInRange = inRange(score, 0, kMaxArenaScore);
    for (ArenaLeaderboardEntry& entry : entries) {
        int32_t entryScore = 0;
        if (action->packet.readText(&entry.name) == 0 || action->packet.readInt32(&entryScore) == 0) {
            // The name may have been read before the score failed, so the whole row is reset.
            entry = ArenaLeaderboardEntry();
            break;
        }
        entry.score = entryScore;
        // Once false it stays false: a single row with a score of 70000 refuses the whole reply.
        scoresInRange = scoresInRange && inRange(entryScore, 0, kMaxArenaScore);
    }
    // The server is not trusted with the player's standing: nothing of a reply that could not be true
    // is kept.
    if (!inRange(rank, kFirstRank, INT32_MAX) || !scoresInRange) {
        logNetwork(GK::stringFormat("A leaderboard reply with rank %d, score %d or an entry's score out of range "
                                    "(ranks from %d, scores 0..%d) is refused",
                                    rank, score, kFirstRank, kMaxArenaScore));
        return;
    }
    // Nothing is stored before this point, so a refused reply leaves the old rank, score and rows
    // together.
    PlayerInfo::setArenaRank(rank);
    PlayerInfo::setArenaScore(score);
    std::vector<std::pair<std::string, int>> saved;
    for (const ArenaLeaderboardEntry& entry : entries) {
        saved.emplace_back(entry.name, entry.score);
    }
    PlayerInfo::saveLeaderboard(saved);
    leaderboardArrived().publish(entries);
}
