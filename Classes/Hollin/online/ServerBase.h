#pragma once
// The request-and-reply server clients: IServerBase holds one GK::NetClient, connected anew for every
// request, and LoginServer, the arena login server's client, sends the arena score of a finished
// arena battle. The waiting and retry dialogs and the handling of the server's replies are not here
// yet: the client polls its connection and logs what arrives. Both live for the process.

#include <cstdint>
#include <string>
#include <vector>

namespace GK {
class NetAction;
class NetClient;
} // namespace GK

class IServerBase {
public:
    IServerBase() = default;
    virtual ~IServerBase();
    IServerBase(const IServerBase&) = delete;
    IServerBase& operator=(const IServerBase&) = delete;

    // Makes the client (once); true when there is one.
    virtual bool init();
    // Polls the client once per frame.
    virtual void update();
    GK::NetClient* getClient() const { return m_client; }

protected:
    // Closes an open connection, then starts connecting to "host:port" (IPv4); false, "Server
    // connect failed!", when the address does not resolve or the connect fails at once.
    bool connect(const std::string& address);
    GK::NetClient* m_client = nullptr;
};

class LoginServer : public IServerBase {
public:
    static constexpr uint16_t kArenaScoreMessage = 0x403;
    struct SentMessage {
        uint16_t id;
        std::vector<uint8_t> payload;
    };

    static LoginServer* getInstance();

    // Message 0x403: the account name (u16 byte count, then the bytes) and the score as u16, clamped
    // to 0..65535 first (the low 16 bits alone would turn 65536 into 0). Connects to "host:port" and
    // sends it once the connect is made; false, logged, when the connect fails at once or the account
    // is too long for a message.
    bool submitArenaScore(const std::string& address, const std::string& account, int score);
    // Every arena-score message built, oldest first, whether or not it went out.
    const std::vector<SentMessage>& getSubmitted() const { return m_submitted; }

private:
    static void onMessage(GK::NetAction* action, void* context);
    std::vector<SentMessage> m_submitted;
};
