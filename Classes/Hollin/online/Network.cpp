/*
 * Runs two clients over shared connection code: a service client that asks for the server date or
 * redeems a code, and a live game client that reports the hero and lets the server spawn units and
 * show texts in the running battle. A service request raises a pending flag once it is sent; the
 * first matching reply or the failure of the connection lowers it, and the outcome goes to the
 * redeem listener or the date's subscribers. A live message goes through the handler table, then
 * needs a running battle, readable content and room in its quota before it acts.
 */
#include "online/Network.h"

#include "app/Game.h"
#include "app/IGameScene.h"
#include "data/PlayerInfo.h"
#include "online/IntervalTimer.h"
#include "online/LiveMessageQuota.h"
#include "online/NetworkLog.h"
#include "online/RedeemReplyListener.h"

#include "ActionKinds.h"
#include "Log.h"
#include "MemFile.h"
#include "NetClient.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "UILabel.h"

#include "actions/GEActionComposition.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// The one refusal status reported as kRedeemUsedCode; any other non-zero status is reported as
// kRedeemWrongCode.
constexpr uint16_t kRedeemRefused = 201;
// IRedeemReplyListener's failure kinds.
constexpr int kRedeemWrongCode = 1;
constexpr int kRedeemUsedCode = 2;
// Not a server status: failServiceRequests reports it when the connection fails or goes before the
// reply.
constexpr int kRedeemNoReply = 4;
constexpr const char* kTextFont = "wqy_mh.TTF";
constexpr float kTextFontSize = 14.0f;
constexpr float kTextSeconds = 3.0f;

using GameHandler = void (*)(GK::NetAction*);
// Empty until initGameHandlers fills it; until then onGameMessage logs whatever arrives as
// invalid.
std::map<uint16_t, GameHandler>& gameHandlers() {
    static std::map<uint16_t, GameHandler> handlers;
    return handlers;
}

// The service client's request: one at a time (a new one closes the connection of the last), and
// each has one outcome: its first reply, or the failure of its connection.
struct ServiceState {
    // Borrowed, and may be null. It is kept from one request to the next, as forgetServiceRequests
    // does not clear it.
    IRedeemReplyListener* listener = nullptr;
    bool redeemPending = false;
    bool datePending = false;
    // Holds the log to one line for stray replies until the next request lowers it.
    bool strayReplyLogged = false;
};
ServiceState& service() {
    static ServiceState state;
    return state;
}

// What the live server may still do in the running battle (told apart from an earlier battle by the
// battlefield's object id, which is never reused).
struct LiveLimits {
    unsigned battleId = 0;
    LiveMessageQuota spawns{Network::kLiveSpawnsPerSecond, Network::kLiveSpawnsPerBattle};
    LiveMessageQuota texts{Network::kLiveTextsPerSecond, Network::kLiveTextsPerBattle};
    bool spawnsDropLogged = false;
    bool textsDropLogged = false;
};
// Both message kinds share these limits, so whichever arrives first in a new battle renews the
// quotas and log flags of both.
LiveLimits& liveLimitsOf(unsigned battleId) {
    static LiveLimits limits;
    if (limits.battleId != battleId) {
        limits = LiveLimits();
        limits.battleId = battleId;
    }
    return limits;
}

Network::LiveBattle& liveBattle() {
    static Network::LiveBattle battle;
    return battle;
}

// The running battle's id; false when none runs.
bool currentLiveBattle(unsigned& id) {
    // An unset callback counts as no battle; otherwise the callback itself fills in the id.
    return liveBattle().current && liveBattle().current(id);
}

// True when the quota lets one more message act; otherwise the first drop of the battle is logged.
bool takeLiveQuota(LiveMessageQuota& quota, bool& dropLogged, const char* what) {
    if (quota.take(IntervalTimer::steadySeconds())) {
        return true;
    }
    // The flag lives with the battle's limits, so a flood leaves one line per message kind and
    // battle instead of one per message.
    if (!dropLogged) {
        dropLogged = true;
        logNetwork(GK::stringFormat("The live server's %s beyond %d a second or %d a battle are dropped", what,
                                    quota.getPerSecond(), quota.getPerBattle()));
    }
    return false;
}

// Lets sendHeroPosition compare positions bit for bit: 0.0 and -0.0 count as different, while a
// NaN with the same bits counts as unchanged.
uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// For messages that consist of their id alone. False when there is no connected client or the send
// reports a negative result.
bool sendEmpty(Network::Holder* holder, uint16_t id) {
    if (holder == nullptr || *holder == nullptr || !(*holder)->isConnected()) {
        return false;
    }
    return (*holder)->getConnection().send(GK::NetPacket(id)) >= 0;
}

} // namespace

// Hands out the address of the pointer, not the client, so that callers can hold it before
// initServiceClient has made one.
Network::Holder* Network::getServiceClient() {
    static Holder holder = nullptr;
    return &holder;
}

Network::Holder* Network::getGameClient() {
    static Holder holder = nullptr;
    return &holder;
}

// A repeated call keeps the existing client and only closes its connection.
bool Network::initServiceClient(Holder* holder) {
    if (holder == nullptr) {
        return false;
    }
    GK::sys_net_init();
    if (*holder == nullptr) {
        *holder = new GK::NetClient();
    }
    // Forgotten first: the close of a fresh start fails no request.
    forgetServiceRequests();
    (*holder)->close();
    return true;
}

// Leaves the service requests alone, since they belong to the other client.
bool Network::initGameClient(Holder* holder) {
    if (holder == nullptr) {
        return false;
    }
    GK::sys_net_init();
    if (*holder == nullptr) {
        *holder = new GK::NetClient();
    }
    (*holder)->close();
    initGameHandlers();
    return true;
}

void Network::initGameHandlers() {
    // Assigned as a whole, so a repeated call ends with the same two entries.
    gameHandlers() = {{NetMessageId::NET_MSG_SPAWN_UNIT, &Network::onSpawnUnit},
                      {NetMessageId::NET_MSG_SHOW_TEXT, &Network::onShowText}};
}

// The shared path of both clients: `live` selects the message handler and whether a later failure
// of the connection is reported as the failure of a request.
bool Network::connectClient(Holder* holder, const std::string& address, bool live) {
    if (holder == nullptr || *holder == nullptr) {
        return false;
    }
    GK::NetClient* client = *holder;
    // An attempt still under way counts as well, so an earlier connection is ended before the new
    // address is tried.
    if (client->isConnected() || client->isConnecting()) {
        if (live) {
            disconnectGame(holder);
        } else {
            disconnectService(holder);
        }
    }
    // Set before connecting, so that a message finds its handler from the first moment of the
    // connection.
    client->getDispatcher().handler = live ? &Network::onGameMessage : &Network::onServiceMessage;
    client->getDispatcher().context = holder;
    if (!connectLogged(*client, address, holder)) {
        return false;
    }
    // Only the service client has requests that wait for an outcome; a live connection has no
    // pending flag to fail.
    if (!live) {
        // A request whose connection fails later, or goes before the reply, hears of it at once.
        client->getConnection().setConnectFailedCallback(&Network::onServiceConnectFailed, holder);
        client->getConnection().setLostCallback(&Network::onServiceLost, holder);
    }
    return true;
}

// Drops the requests without telling anyone, which is what sets it apart from failServiceRequests.
void Network::forgetServiceRequests() {
    ServiceState& state = service();
    state.redeemPending = false;
    state.datePending = false;
    state.strayReplyLogged = false;
}

void Network::failServiceRequests() {
    ServiceState& state = service();
    // The flags are copied and lowered before anyone is told: a listener that starts a new request
    // from its callback keeps the flag it raises, and no request fails twice.
    const bool redeemFailed = state.redeemPending;
    const bool dateFailed = state.datePending;
    forgetServiceRequests();
    if (redeemFailed && state.listener != nullptr) {
        state.listener->onRedeemFailed(kRedeemNoReply);
    }
    if (dateFailed) {
        serverDateUnavailable().publish();
    }
}

void Network::onServiceConnectFailed(GK::NetConnect*, void*) {
    logNetwork("Server connect failed!");
    failServiceRequests();
}

void Network::onServiceLost(GK::NetConnect* connection, void*) {
    logConnectionLost(connection);
    failServiceRequests();
}

bool Network::connectService(Holder* holder, const std::string& address) {
    return connectClient(holder, address, false);
}

bool Network::connectGame(Holder* holder, const std::string& address) {
    return connectClient(holder, address, true);
}

void Network::disconnectService(Holder* holder) {
    if (holder != nullptr && *holder != nullptr && ((*holder)->isConnected() || (*holder)->isConnecting())) {
        (*holder)->close();
        return;
    }
    logNetwork("No connected");
}

void Network::disconnectGame(Holder* holder) {
    disconnectService(holder);
}

bool Network::requestServerDate(Holder* holder, const std::string& address) {
    // The request replaces the last one: its connection goes, and nothing it still brings is taken.
    forgetServiceRequests();
    if (!connectService(holder, address)) {
        return false;
    }
    if ((*holder)->getConnection().send(GK::NetPacket(NetMessageId::NET_MSG_SERVER_DATE)) < 0) {
        return false;
    }
    // Raised only after the send went through: a caller that gets false has its answer, and no
    // serverDateUnavailable follows for the same request.
    service().datePending = true;
    return true;
}

bool Network::requestRedeemCode(Holder* holder, const std::string& address, int32_t code) {
    // Drops a pending date request as well, because both kinds use the one service connection.
    forgetServiceRequests();
    if (!connectService(holder, address)) {
        return false;
    }
    GK::NetPacket request(NetMessageId::NET_MSG_REDEEM_CODE);
    request.writeInt32(code);
    if ((*holder)->getConnection().send(request) < 0) {
        return false;
    }
    // Raised last, as for the date, so that a failure already returned to the caller is not told
    // to the listener too.
    service().redeemPending = true;
    return true;
}

void Network::setRedeemListener(IRedeemReplyListener* listener) {
    // Also applies to a request already on its way, because the listener is looked up when the
    // outcome arrives.
    service().listener = listener;
}

bool Network::isRedeemPending() {
    return service().redeemPending;
}

bool Network::isDatePending() {
    return service().datePending;
}

void Network::updateService(Holder* holder) {
    if (holder != nullptr && *holder != nullptr) {
        (*holder)->update();
    }
}

void Network::updateGame(Holder* holder) {
    updateService(holder);
}

void Network::sendHeroPosition(Holder* holder, float x, float y, SentPosition& last) {
    if (holder == nullptr || *holder == nullptr || !(*holder)->isConnected()) {
        return;
    }
    // A hero standing still costs no traffic. A change in either coordinate sends both, and the
    // caller keeps `last` between calls.
    if (bitsOf(x) == last.x && bitsOf(y) == last.y) {
        return;
    }
    last.x = bitsOf(x);
    last.y = bitsOf(y);
    GK::NetPacket message(NetMessageId::NET_MSG_HERO_POSITION);
    message.writeFloat(x);
    message.writeFloat(y);
    (*holder)->getConnection().send(message);
}

void Network::sendHeroDied(Holder* holder) {
    sendEmpty(holder, NetMessageId::NET_MSG_HERO_DIED);
}

void Network::sendHeroSpawned(Holder* holder) {
    sendEmpty(holder, NetMessageId::NET_MSG_HERO_SPAWNED);
}

// Replies --------------------------------------------------------------------------------------

void Network::onServiceMessage(GK::NetAction* action, void*) {
    switch (action->packet.getMessageId()) {
    case NetMessageId::NET_MSG_SERVER_DATE:
        onDateReply(action);
        break;
    case NetMessageId::NET_MSG_REDEEM_CODE:
        onRedeemReply(action);
        break;
    // Other ids are passed over without a log line, unlike in onGameMessage.
    default:
        break;
    }
}

// `pending` refers to the flag inside ServiceState, so taking a reply lowers it there and a repeat
// of the same reply is ignored. It is down before the outcome is told, which leaves a callback
// free to start a new request.
bool Network::takeServiceReply(bool& pending) {
    if (pending) {
        pending = false;
        return true;
    }
    ServiceState& state = service();
    if (!state.strayReplyLogged) {
        state.strayReplyLogged = true;
        logNetwork("A service reply nobody asked for is ignored (and the like after it)");
    }
    return false;
}

void Network::onDateReply(GK::NetAction* action) {
    if (!takeServiceReply(service().datePending)) {
        return;
    }
    // The request is over either way: a reply without a date the record takes is no date, and the
    // screen that asked hears so as when no reply comes.
    std::string date;
    if (action->packet.readText(&date) == 0) {
        logNetwork("A server date without its text is ignored");
        serverDateUnavailable().publish();
        return;
    }
    // Refused dates are logged there and change nothing.
    PlayerInfo* player = PlayerInfo::getInstance();
    // Stays false unless handleServerDate finds a new day, so an accepted date need not mean that
    // the day changed.
    bool newDay = false;
    if (!player->handleServerDate(date, &newDay)) {
        serverDateUnavailable().publish();
        return;
    }
    // True for a new day, and also on the same day while at least one free card reset is left.
    serverDateTaken().publish(newDay || player->record().freeCardResetsLeft >= 1);
}

// Kept for the process: screens unsubscribe while the program ends.
Broadcast<bool>& Network::serverDateTaken() {
    static auto* news = new Broadcast<bool>();
    return *news;
}

Broadcast<>& Network::serverDateUnavailable() {
    static auto* news = new Broadcast<>();
    return *news;
}

// Reads the status, then the reward description, and builds the reward object from it. Once the
// reply is taken, each path tells the listener exactly one outcome, if there is a listener.
void Network::onRedeemReply(GK::NetAction* action) {
    ServiceState& state = service();
    if (!takeServiceReply(state.redeemPending)) {
        return;
    }
    IRedeemReplyListener* listener = state.listener;
    uint16_t status = 0;
    if (action->packet.readU16(&status) == 0) {
        logNetwork("A redeem reply without its status counts as refused");
        // Any non-zero value but 201 would serve: it ends as kRedeemWrongCode below.
        status = 1;
    }
    if (status != 0) {
        if (listener != nullptr) {
            // Status 201 becomes kRedeemUsedCode; 1 or 202 becomes kRedeemWrongCode.
            listener->onRedeemFailed(status == kRedeemRefused ? kRedeemUsedCode : kRedeemWrongCode);
        }
        return;
    }
    std::string description;
    GK::OwnedCD rewards;
    if (action->packet.readText(&description) > 0) {
        // The description is parsed as a file held in memory. The string it points into is
        // declared outside this block, so it outlives the file.
        GK::MemFile file;
        if (file.attach("cfg", 0x8100, static_cast<uint32_t>(description.size()), 0, description.data())) {
            rewards.reset(GK::loadCD(file, "cfg", 0));
        }
        file.close();
    }
    // Catches three cases at once: an empty or missing description, a buffer that does not attach,
    // and text from which loadCD makes no object.
    if (!rewards) {
        logNetwork("A redeem reply whose reward description does not read counts as refused");
        if (listener != nullptr) {
            listener->onRedeemFailed(kRedeemWrongCode);
        }
        return;
    }
    if (listener == nullptr) {
        logNetwork("A redeem reply with nobody to grant it is dropped");
        return;
    }
    // The listener takes over the reward object here; `rewards` no longer holds it.
    listener->onRedeemSucceeded(rewards.release());
}

void Network::onGameMessage(GK::NetAction* action, void*) {
    const auto found = gameHandlers().find(action->packet.getMessageId());
    if (found == gameHandlers().end()) {
        logNetwork("Invalid Action");
        return;
    }
    found->second(action);
}

// Supplies the callbacks that name the running battle, check a unit path and spawn an enemy. The
// quotas are not renewed here but by liveLimitsOf, when the battle id changes.
void Network::setLiveBattle(LiveBattle battle) {
    liveBattle() = std::move(battle);
}

void Network::onSpawnUnit(GK::NetAction* action) {
    unsigned battleId = 0;
    // Outside a battle the message is dropped before its fields are read, and it uses no quota.
    if (!currentLiveBattle(battleId)) {
        return;
    }
    std::string file;
    int32_t x = 0;
    int32_t y = 0;
    if (action->packet.readText(&file) == 0 || action->packet.readInt32(&x) == 0 || action->packet.readInt32(&y) == 0) {
        logNetwork("A spawn message without its file and place is ignored");
        return;
    }
    // The server chooses the path, so it is checked before it reaches spawnEnemy. The check also
    // precedes the quota, so a refused path does not use up one of the battle's spawns.
    if (!liveBattle().isUnitPath(file)) {
        logNetwork(GK::stringFormat("A spawn of [%s] is refused: not a unit path", file.c_str()));
        return;
    }
    LiveLimits& limits = liveLimitsOf(battleId);
    if (!takeLiveQuota(limits.spawns, limits.spawnsDropLogged, "spawns")) {
        return;
    }
    // A place outside the design area is moved to its nearest edge and not refused: x = -50
    // becomes 0, and an x beyond kDesignWidth becomes kDesignWidth.
    const float placeX = std::clamp(static_cast<float>(x), 0.0f, Game::kDesignWidth);
    const float placeY = std::clamp(static_cast<float>(y), 0.0f, Game::kDesignHeight);
    liveBattle().spawnEnemy(file, placeX, placeY);
}

void Network::onShowText(GK::NetAction* action) {
    unsigned battleId = 0;
    if (!currentLiveBattle(battleId)) {
        return;
    }
    std::string text;
    if (action->packet.readText(&text) == 0) {
        logNetwork("A text message without a readable text is ignored");
        return;
    }
    LiveLimits& limits = liveLimitsOf(battleId);
    // Taken only after the text was read, so unreadable messages do not count against the battle's
    // texts.
    if (!takeLiveQuota(limits.texts, limits.textsDropLogged, "texts")) {
        return;
    }
    // On the screen's scene, not the battle layer, so that the text stays put while the field scrolls;
    // a battle run outside the game's screens shows it on the running scene.
    Game* game = Game::getInstance();
    IGameScene* scene = game != nullptr ? game->getCurrentScene() : nullptr;
    ge::GEScene* engineScene = scene != nullptr ? scene->getScene() : nullptr;
    if (engineScene == nullptr) {
        engineScene = ge::GEDirector::sharedDirector()->getRunningScene();
    }
    if (engineScene == nullptr) {
        return;
    }
    // Library objects are autoreleased when made: the scene's reference is the one that keeps it.
    auto* label = new GK::UILabelTTF();
    // A label that fails to initialise is not deleted by hand, as the autorelease pool already
    // holds it.
    if (!label->initLabel(text, kTextFont, kTextFontSize, 0, 0, ge::kGETextAlignmentLeft,
                          ge::kGEVerticalTextAlignmentTop)) {
        return;
    }
    // Anchored at its top left corner, so the text begins at x = 10 and hangs down from y = 100
    // whatever its size.
    label->setAnchorPoint(ge::GEPoint(0.0f, 1.0f));
    label->setPosition(10.0f, 100.0f);
    // The two actions run in order: the fade takes kTextSeconds, then the label removes itself, so
    // a text goes away even when no newer one follows.
    label->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kTextSeconds, 0.0f, 1.0f),
                                                          GK::Action::Remove::createWithNode(label)));
    // A newer text takes the place of one still fading: two at the same place could not be read.
    if (ge::GENode* shown = engineScene->getChildByTag(kLiveTextTag)) {
        shown->removeFromParentAndCleanup(true);
    }
    // The tag is how the next message finds this label to replace it.
    engineScene->addChild(label, 0, kLiveTextTag);
}
