#pragma once
// The request-and-reply server clients. IServerBase holds one GK::NetClient, connected anew for every
// request: a request shows the modal waiting dialog until its reply comes, and a failed connect or a
// reply that does not come within the waiting dialog's time-out brings the retry dialog, which sends
// the last request again. The request memory (the server, address and request last used) is one for
// the process. LoginServer, the arena login server's client, registers the arena nickname and submits
// the arena score; its replies store the player's arena rank and the leaderboard and fill the panel of
// a running arena battle. The clients and the request memory live for the process.

#include <cstdint>
#include <functional>
#include <string>

namespace GK {
class NetAction;
class NetClient;
class NetConnect;
} // namespace GK

class IServerBase {
public:
    IServerBase() = default;
    virtual ~IServerBase();
    IServerBase(const IServerBase&) = delete;
    IServerBase& operator=(const IServerBase&) = delete;

    // Makes the client (once); then onInit. False without a client.
    bool init();
    virtual bool onInit() = 0;
    // Prepares the client for a connect to `address` (its handler); false refuses the connect.
    virtual bool onConnecting(const std::string& address) = 0;
    // Closes the connection; "No connected" when there was none.
    virtual void disconnect();
    // Polls the client once per frame.
    virtual void update();

    // A new waiting dialog, then the connect (an open connection is closed first, and a reply still
    // due on it is lost). False when the address does not resolve or the connect fails at once: the
    // waiting dialog goes and the retry dialog comes. A connect that fails later does the same.
    bool connect(const std::string& address);
    // Remembers the request as the last one, then connects and sends it (it goes out as soon as the
    // connect is made); false when the connect failed.
    bool connectAndSend(const std::string& address, const GK::NetAction& action);
    // Connects the last server to the last address again and sends the last request; false when there
    // is none or the connect failed.
    static bool resendLast();

    GK::NetClient* getClient() const { return m_client; }

    // The request memory, for the retry and for tests.
    static IServerBase* getCurrentServer();
    static const std::string& getLastAddress();
    static const GK::NetAction& getLastAction();
    // Back to no server, no address and an empty request with id 0.
    static void resetRequestMemory();

protected:
    GK::NetClient* m_client = nullptr;

private:
    static void onConnectFailed(GK::NetConnect* connection, void* context);
};

// The waiting dialog (z 999999, tag 55321) and the retry dialog (z 9999999, tag 55322) on the running
// engine scene; nothing without one. hideWaitingDialog takes away one waiting dialog, the first found.
// A retry dialog already on screen is not stacked by another.
void showWaitingDialog();
void hideWaitingDialog();
void showRetryDialog();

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

    static LoginServer* getInstance();

    bool onInit() override;
    bool onConnecting(const std::string& address) override;

    // Message 0x401: the nickname and the device identifier, as strings.
    bool registerNickname(const std::string& address, const std::string& nickname, const std::string& deviceId);
    // Message 0x403: the nickname and the score as u16, clamped to 0..65535 first (the low 16 bits
    // alone would turn 65536 into 0). False, logged, when the nickname does not fit a message.
    bool submitArenaScore(const std::string& address, const std::string& nickname, int score);

    // Called on an accepting registration reply before the arena's gate opens: the registration
    // dialog stores the account it asked for and closes. Empty by default.
    static void setRegisterAcceptedHook(std::function<void()> hook);

    // The dispatcher's handler: every message of the login server.
    static void onMessage(GK::NetAction* action, void* context);

private:
    static void onRegisterReply(GK::NetAction* action);
    static void onLeaderboardReply(GK::NetAction* action);
};
