#pragma once
// The game's clients of its service server (server date, redeem codes; connected anew for each
// request) and of its live game server (told where the hero is, may place enemies and show a text in
// a battle, within limits per second and per battle; connected once at launch). Each client sits in a
// process-wide holder slot made on first use; the slots and clients live for the process. Every layer
// of the running screen updates both once per frame, and their replies are handled there, on the main
// thread. A service request has one outcome: its first reply, or the failure of its connection told
// in the frame it is known; replies nobody waits for are ignored.

#include "app/Broadcast.h"

#include <cstdint>
#include <functional>
#include <string>

namespace GK {
class NetAction;
class NetClient;
class NetConnect;
} // namespace GK

class IRedeemReplyListener;

// The message ids, one family per server: the two servers number their messages apart, so 0x300 asks
// the service server for the date and, from the live server, places a unit.
namespace NetMessageId {
// The service server's; a reply has the id of its request.
enum Service : uint16_t {
    NET_MSG_REDEEM_CODE = 0x200,
    NET_MSG_SERVER_DATE = 0x300,
};
// The live server's: what it sends (0x3..), what the game tells it (0x6..).
enum Live : uint16_t {
    NET_MSG_SPAWN_UNIT = 0x300,
    NET_MSG_SHOW_TEXT = 0x301,
    NET_MSG_HERO_POSITION = 0x601,
    NET_MSG_HERO_DIED = 0x602,
    NET_MSG_HERO_SPAWNED = 0x603,
};
} // namespace NetMessageId

class Network {
public:
    using Holder = GK::NetClient*;
    // What the live server may do in one battle: spawns and texts a second and in all; the rest are
    // dropped (logged once a battle). A newer text replaces the one still shown.
    static constexpr int kLiveSpawnsPerSecond = 5;
    static constexpr int kLiveSpawnsPerBattle = 60;
    static constexpr int kLiveTextsPerSecond = 1;
    static constexpr int kLiveTextsPerBattle = 20;
    // The tag of the live server's text on the screen's scene.
    static constexpr int kLiveTextTag = 0x301;

    static Holder* getServiceClient();
    static Holder* getGameClient();
    // Puts a client into the holder (an existing one is closed and kept); true when there is one.
    // The live one also fills the live handler table.
    static bool initServiceClient(Holder* holder);
    static bool initGameClient(Holder* holder);
    static void initGameHandlers();

    // Closes a connection first, then starts connecting to "host:port" (IPv4) without waiting; the
    // per-frame update finishes it. False, "Server connect failed!", when the address does not
    // resolve or the connect fails at once; a connect that fails later logs the same line.
    static bool connectService(Holder* holder, const std::string& address);
    static bool connectGame(Holder* holder, const std::string& address);
    // Closes the connection; "No connected" when there was none.
    static void disconnectService(Holder* holder);
    static void disconnectGame(Holder* holder);

    // Connects and asks the date (an empty 0x300, sent once the connect is made); false when the
    // connect failed. The reply resets the record's daily counters once per new day and is told through
    // serverDateTaken; a reply without a date the record takes, or a connection that fails or goes
    // before it, through serverDateUnavailable.
    static bool requestServerDate(Holder* holder, const std::string& address);
    // A date the record took: whether a free card reset is there today (a new day, or resets left).
    static Broadcast<bool>& serverDateTaken();
    static Broadcast<>& serverDateUnavailable();
    // Connects and sends the code (0x200). The one reply to it goes to the redeem listener, and so does
    // a connection that fails or goes before it (failure kind 4).
    static bool requestRedeemCode(Holder* holder, const std::string& address, int32_t code);
    static void setRedeemListener(IRedeemReplyListener* listener);
    static bool isRedeemPending();
    static bool isDatePending();

    static void updateService(Holder* holder);
    static void updateGame(Holder* holder);

    // The last hero position one battle sent (the battle keeps it: each starts with none sent); all bits
    // set while none was sent.
    struct SentPosition {
        uint32_t x = 0xFFFFFFFFu;
        uint32_t y = 0xFFFFFFFFu;
    };
    // Sent only while connected and when (x, y) differs bitwise from the last pair `last` holds, which
    // then holds this one.
    static void sendHeroPosition(Holder* holder, float x, float y, SentPosition& last);
    static void sendHeroDied(Holder* holder);
    static void sendHeroSpawned(Holder* holder);

    // The running battle the live server's spawns and texts act in; the battle stands above online,
    // so the game hands these over at start (scene/GameStartup). `current` gives the running battle's
    // id (a new id starts new limits), false when none runs; `isUnitPath` tells a file a spawn may
    // name; `spawnEnemy` places an enemy unit of the file at a design point. Without them no battle
    // runs for the live server.
    struct LiveBattle {
        std::function<bool(unsigned& id)> current;
        std::function<bool(const std::string& file)> isUnitPath;
        std::function<void(const std::string& file, float x, float y)> spawnEnemy;
    };
    static void setLiveBattle(LiveBattle battle);

private:
    // The dispatchers' handlers: every received message of the service and the live client.
    static void onServiceMessage(GK::NetAction* action, void* context);
    static void onGameMessage(GK::NetAction* action, void* context);
    static bool connectClient(Holder* holder, const std::string& address, bool live);
    static void onServiceConnectFailed(GK::NetConnect* connection, void* context);
    static void onServiceLost(GK::NetConnect* connection, void* context);
    // No service request waits any more (a new one replaces it).
    static void forgetServiceRequests();
    // The requests that waited hear that no reply will come.
    static void failServiceRequests();
    // True when `pending` (a request's flag) was set: it is cleared and the reply is its outcome.
    static bool takeServiceReply(bool& pending);
    static void onSpawnUnit(GK::NetAction* action);
    static void onShowText(GK::NetAction* action);
    static void onRedeemReply(GK::NetAction* action);
    static void onDateReply(GK::NetAction* action);
};
