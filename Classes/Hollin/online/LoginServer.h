#pragma once
// LoginServer: the arena login server's client, a request-and-reply client (IServerBase) made on first
// use that lives for the process. It registers the arena nickname and submits the arena score; its
// replies store the player's arena rank and the leaderboard; a refused registration, an accepted
// one and the leaderboard are told to whoever subscribed (the dialogs and the arena battle's panel).

#include "app/Broadcast.h"
#include "online/ServerBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GK {
class NetAction;
} // namespace GK

// One row of a leaderboard reply.
struct ArenaLeaderboardEntry {
    std::string name;
    // In the server's units; shown times gArenaScoreDisplayScale.
    int score = 0;
};

class LoginServer : public IServerBase {
public:
    enum MessageId : uint16_t {
        kLoginMessage = 0x400,
        kRegisterMessage = 0x401,
        kLoginNoticeMessage = 0x402,
        kArenaScoreMessage = 0x403,
    };
    // The arena's gate on the map, opened when the server accepts the nickname.
    static constexpr int kArenaGate = 72;
    // Language texts of a refused registration: the nickname is taken (status 1), any other refusal.
    static constexpr unsigned kNicknameTakenText = 10338;
    static constexpr unsigned kRegisterFailedText = 10339;
    // The rank and score stored when an accepting leaderboard reply lacks them.
    static constexpr int kMissingRank = 99999;
    static constexpr int kLeaderboardSize = 10;
    // What a leaderboard reply may hold: ranks from 1, scores as the request sends them (u16). A reply
    // with any other rank or score is refused whole.
    static constexpr int kFirstRank = 1;
    static constexpr int kMaxArenaScore = 0xFFFF;

    static LoginServer* getInstance();

    bool onInit() override;
    bool onConnecting(const std::string& address) override;

    // Message 0x401: the nickname and the device identifier, as strings.
    bool registerNickname(const std::string& address, const std::string& nickname, const std::string& deviceId);
    // Message 0x403: the nickname and the score as u16, clamped to 0..65535 first (the low 16 bits
    // alone would turn 65536 into 0). False, logged, when the nickname does not fit a message.
    bool submitArenaScore(const std::string& address, const std::string& nickname, int score);

    // Told on an accepting registration reply: the registration dialog stores the account it asked for
    // and closes (it subscribes at start, before anyone else), then the map opens the arena's gate
    // (kArenaGate).
    static Broadcast<>& registrationAccepted();
    // Told on a refusing registration reply, with the text that says why (kNicknameTakenText or
    // kRegisterFailedText): a message box shows it.
    static Broadcast<const std::string&>& registrationRefused();
    // Told on an accepted leaderboard reply once the rank, score and rows are stored, with its
    // kLeaderboardSize rows: the running arena battle's panel shows them.
    static Broadcast<const std::vector<ArenaLeaderboardEntry>&>& leaderboardArrived();

    // The dispatcher's handler (context: the server): every message of the login server. A
    // registration or leaderboard reply acts only as the reply its request awaits.
    static void onMessage(GK::NetAction* action, void* context);

private:
    static void onRegisterReply(GK::NetAction* action);
    static void onLeaderboardReply(GK::NetAction* action);
};
