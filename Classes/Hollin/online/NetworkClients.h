#pragma once
// The game's network clients: the live game server's, the service server's and the arena login
// server's. Each is a NetClient, a TCP connection with a time-out. Until the online protocol exists
// a client reads and drops whatever its server sends, and records the messages the game hands it
// (id and payload) in a journal instead of putting them on the wire. The three clients are
// function-local statics that live for the process; each layer of the running screen polls them
// every frame.

#include <cstdint>
#include <string>
#include <vector>

class NetClient {
public:
    struct SentMessage {
        int id;
        std::vector<uint8_t> payload;
    };

    NetClient() = default;
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Closes any connection and forgets the journal and the last hero position; true.
    bool prepare();
    // Closes an open connection, then connects to "host:port", waiting at most `timeoutMs`. False,
    // logged under "net", when the address does not resolve or the server does not answer in time.
    bool connect(const std::string& address, int timeoutMs);
    void close();
    bool isConnected() const { return m_connected; }

    // Reads and drops what has arrived; a peer that closed or failed closes the connection.
    void poll();
    // While connected: journals the message and returns true; otherwise false.
    bool send(int id, const std::vector<uint8_t>& payload);
    // While connected and when (x, y) differs from the last pair sent: remembers it and sends message
    // 0x601 with x and y as 4-byte little-endian integers; true when sent.
    bool sendHeroPosition(int x, int y);

    const std::vector<SentMessage>& getSentMessages() const { return m_sent; }
    size_t getDroppedBytes() const { return m_droppedBytes; }
    unsigned getPollCount() const { return m_polls; }

private:
    int m_socket4 = -1;
    int m_socket6 = -1;
    bool m_connected = false;
    std::vector<SentMessage> m_sent;
    size_t m_droppedBytes = 0;
    unsigned m_polls = 0;
    bool m_heroPositionSent = false;
    int m_heroX = 0;
    int m_heroY = 0;
};

class Network {
public:
    // How long the launch waits for the live game server before it goes on without it.
    static constexpr int kGameConnectTimeoutMs = 2000;

    // The live game-server client, created empty on first use.
    static NetClient* getGameClient();
    // Prepares it: 1 on success.
    static int initGameClient(NetClient* client);
    // A blocking connect to "host:port" that gives up after kGameConnectTimeoutMs.
    static bool connectGame(NetClient* client, const std::string& address);
    static void updateGame(NetClient* client, float dt);
    // The hero's position for the live game server, sent only when connected and changed.
    static void sendHeroPosition(NetClient* client, int x, int y);
    // While connected: the empty message telling that the hero died (0x602) or was placed (0x603).
    static void sendHeroDied(NetClient* client);
    static void sendHeroSpawned(NetClient* client);

    // The service-server client (daily date, redeem codes, store requests).
    static NetClient* getServiceClient();
    static int initServiceClient(NetClient* client);
    static void updateService(NetClient* client, float dt);
};

// A server the game talks to through one client.
class IServerBase {
public:
    virtual ~IServerBase() = default;
    // Prepares the client; true on success.
    virtual bool init();
    // Polls the client.
    virtual void update(float dt);
    NetClient& getClient() { return m_client; }

protected:
    NetClient m_client;
};

// The arena login server, created on first use.
class LoginServer : public IServerBase {
public:
    static constexpr int kArenaScoreMessage = 0x403;
    // How long a submit waits for the server before it gives up.
    static constexpr int kConnectTimeoutMs = 2000;

    static LoginServer* getInstance();

    // The arena score of a finished arena battle: message 0x403 with the account name (u16 byte
    // count, then the bytes; a longer name is cut at 65535 bytes) and the score as u16, clamped to
    // 0..65535 (the low 16 bits alone would turn 65536 into 0). The message is journalled, then the
    // client connects to "host:port" (closing an open connection first) and sends it. True when it
    // went out; false, logged, when the server cannot be reached.
    bool submitArenaScore(const std::string& address, const std::string& account, int score);
    // Every arena-score message built, oldest first, whether or not it went out.
    const std::vector<NetClient::SentMessage>& getSubmitted() const { return m_submitted; }

private:
    std::vector<NetClient::SentMessage> m_submitted;
};
