#pragma once
// The request-and-reply server clients. IServerBase holds one GK::NetClient, connected anew for every
// request: a request shows the modal waiting dialog until its reply comes, and a failed connect (at
// once or in a later frame), a connection lost before the reply, or a reply that does not come within
// the wait's time-out brings the retry dialog, which sends the last request again (the dialogs stand
// above online: they hear of it through waitBegun, waitEnded and requestFailed, and time the wait on
// the director's clock, whatever the screens do meanwhile). Each
// request has one outcome: its first reply, or the failure; a reply nobody waits for (repeated,
// unsolicited, or late after the time-out) is dropped. The request memory (the server, address and
// request last used) is one for the process. The clients (LoginServer is one) and the request memory
// live for the process.

#include "app/Broadcast.h"

#include <cstdint>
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

    // The waiting dialog (it replaces one already showing), then the connect (an open connection is
    // closed first, and the request that waited on it waits no more). False when the address does not
    // resolve or the connect fails at once: the waiting dialog goes and the retry dialog comes. A
    // connect that fails later, or a connection lost while a reply is awaited, does the same.
    bool connect(const std::string& address);
    // Remembers the request as the last one, then connects and sends it (it goes out as soon as the
    // connect is made) and awaits the reply of its id; false when the connect failed.
    bool connectAndSend(const std::string& address, const GK::NetAction& action);
    // Connects the last server to the last address again and sends the last request; false when there
    // is none or the connect failed.
    static bool resendLast();
    // The wait's time-out: the last server's request waits no more (its connection is closed, so no
    // late reply opens anything over the retry dialog), and the retry dialog comes.
    static void onWaitTimedOut();

    // News of the last request for the screens: it waits for its reply (the waiting dialog comes, in
    // place of one already showing); the wait is over (the dialog goes); the reply will not come (the
    // retry dialog comes, which sends the last request again).
    static Broadcast<>& waitBegun();
    static Broadcast<>& waitEnded();
    static Broadcast<>& requestFailed();

    GK::NetClient* getClient() const { return m_client; }
    // The id of the reply the last request awaits; 0 while none is awaited.
    uint16_t getAwaitedReply() const { return m_awaited; }

    // The request memory, for the retry and for tests.
    static IServerBase* getCurrentServer();
    static const std::string& getLastAddress();
    static const GK::NetAction& getLastAction();
    // Back to no server, no address and an empty request with id 0.
    static void resetRequestMemory();

protected:
    // True when `id` is the reply the last request awaits: the wait ends and the reply is the
    // request's outcome. False for any other reply, which is then dropped (logged once a request).
    bool takeReply(uint16_t id);

    GK::NetClient* m_client = nullptr;

private:
    static void onConnectFailed(GK::NetConnect* connection, void* context);
    static void onConnectionLost(GK::NetConnect* connection, void* context);
    // The awaited reply will not come: the waiting dialog goes and the retry dialog comes.
    void failRequest();

    uint16_t m_awaited = 0;
    bool m_strayReplyLogged = false;
};
