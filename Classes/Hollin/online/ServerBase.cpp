#include "online/ServerBase.h"

#include "app/LanguageText.h"
#include "battle/Battlefield.h"
#include "data/PlayerInfo.h"
#include "dialogs/ArenaRegistDlg.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/ConnectServerWaitingDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "hud/ArenaLeaderboard.h"
#include "online/NetworkLog.h"
#include "scene/MapScene.h"

#include "Log.h"
#include "NetClient.h"
#include "StringUtils.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitingZ = 999999;
constexpr int kWaitingTag = 55321;
constexpr int kRetryZ = 9999999;
constexpr int kRetryTag = 55322;
constexpr const char* kMessageBox = "logo/common_tmd_dlg.TMD";
constexpr float kMessageTouchLock = 0.5f;

struct RequestMemory {
    IServerBase* server = nullptr;
    std::string address;
    GK::NetAction action;
};
RequestMemory& memory() {
    static RequestMemory requests;
    return requests;
}

std::function<void()>& registerAcceptedHook() {
    static std::function<void()> hook;
    return hook;
}

ge::GEScene* runningScene() {
    return ge::GEDirector::sharedDirector()->getRunningScene();
}

void showMessage(const std::string& text) {
    CommonTMDDlg::showInformation(runningScene(), 0, kMessageBox, text, kMessageTouchLock, CommonTMDDlg::kEffectNone);
}

bool inRange(int32_t value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace

// The request base ------------------------------------------------------------------------------

IServerBase::~IServerBase() {
    delete m_client;
}

bool IServerBase::init() {
    GK::sys_net_init();
    if (m_client == nullptr) {
        m_client = new GK::NetClient();
    }
    return onInit();
}

void IServerBase::update() {
    if (m_client != nullptr) {
        m_client->update();
    }
}

void IServerBase::disconnect() {
    if (m_client != nullptr && (m_client->isConnected() || m_client->isConnecting())) {
        m_client->close();
        return;
    }
    logNetwork("No connected");
}

bool IServerBase::connect(const std::string& address) {
    // A new request replaces the one that waited: what its connection still brings is not its reply.
    m_awaited = 0;
    m_strayReplyLogged = false;
    showWaitingDialog();
    memory().server = this;
    memory().address = address;
    if (m_client == nullptr || !onConnecting(address)) {
        hideWaitingDialog();
        return false;
    }
    if (m_client->isConnected() || m_client->isConnecting()) {
        disconnect();
    }
    if (!connectLogged(*m_client, address, this)) {
        hideWaitingDialog();
        showRetryDialog();
        return false;
    }
    // A connect that fails in a later frame, or a connection that goes before the reply, ends the wait
    // in the frame it is known.
    m_client->getConnection().setConnectFailedCallback(&IServerBase::onConnectFailed, this);
    m_client->getConnection().setLostCallback(&IServerBase::onConnectionLost, this);
    return true;
}

void IServerBase::failRequest() {
    m_awaited = 0;
    hideWaitingDialog();
    showRetryDialog();
}

void IServerBase::onConnectFailed(GK::NetConnect*, void* context) {
    logNetwork("Server connect failed!");
    static_cast<IServerBase*>(context)->failRequest();
}

void IServerBase::onConnectionLost(GK::NetConnect* connection, void* context) {
    logConnectionLost(connection);
    auto* server = static_cast<IServerBase*>(context);
    if (server->m_awaited != 0) {
        logNetwork(GK::stringFormat("The connection went before the reply 0x%x", server->m_awaited));
        server->failRequest();
    }
}

bool IServerBase::takeReply(uint16_t id) {
    if (id != 0 && id == m_awaited) {
        m_awaited = 0;
        return true;
    }
    if (!m_strayReplyLogged) {
        m_strayReplyLogged = true;
        logNetwork(GK::stringFormat("A reply 0x%x nobody waits for is dropped (and the like after it)", id));
    }
    return false;
}

void IServerBase::onWaitTimedOut() {
    IServerBase* server = memory().server;
    if (server != nullptr) {
        server->m_awaited = 0;
        if (server->m_client != nullptr && (server->m_client->isConnected() || server->m_client->isConnecting())) {
            server->m_client->close();
        }
    }
    showRetryDialog();
}

bool IServerBase::connectAndSend(const std::string& address, const GK::NetAction& action) {
    memory().action = action;
    if (!connect(address)) {
        return false;
    }
    m_client->getConnection().send(action.packet);
    m_awaited = action.packet.getMessageId();
    return true;
}

bool IServerBase::resendLast() {
    RequestMemory& requests = memory();
    IServerBase* server = requests.server;
    if (server == nullptr) {
        return false;
    }
    // Copied: the connect rewrites the memory it reads from.
    const std::string address = requests.address;
    if (!server->connect(address)) {
        return false;
    }
    server->m_client->getConnection().send(requests.action.packet);
    server->m_awaited = requests.action.packet.getMessageId();
    return true;
}

IServerBase* IServerBase::getCurrentServer() {
    return memory().server;
}

const std::string& IServerBase::getLastAddress() {
    return memory().address;
}

const GK::NetAction& IServerBase::getLastAction() {
    return memory().action;
}

void IServerBase::resetRequestMemory() {
    memory() = RequestMemory();
}

// The dialogs -----------------------------------------------------------------------------------

void showWaitingDialog() {
    ge::GEScene* scene = runningScene();
    if (scene == nullptr) {
        return;
    }
    // One request, one waiting dialog: the time-out of an older one must not end the new wait.
    hideWaitingDialog();
    if (ConnectServerWaitingDlg* dialog = ConnectServerWaitingDlg::create()) {
        scene->addChild(dialog, kWaitingZ, kWaitingTag);
    }
}

void hideWaitingDialog() {
    ge::GEScene* scene = runningScene();
    if (scene == nullptr) {
        return;
    }
    if (ge::GENode* dialog = scene->getChildByTag(kWaitingTag)) {
        dialog->removeFromParentAndCleanup(true);
    }
}

void showRetryDialog() {
    showRetryDialog(std::string(), [] { IServerBase::resendLast(); });
}

bool showRetryDialog(const std::string& text, std::function<void()> resend) {
    ge::GEScene* scene = runningScene();
    // One retry sends the one last request: a second dialog would only send it twice.
    if (scene == nullptr || RetrySendDataToServerReqDlg::getOpen() != nullptr) {
        return false;
    }
    RetrySendDataToServerReqDlg* dialog = RetrySendDataToServerReqDlg::create(text, std::move(resend));
    if (dialog == nullptr) {
        return false;
    }
    scene->addChild(dialog, kRetryZ, kRetryTag);
    return true;
}

// The arena login server -------------------------------------------------------------------------

LoginServer* LoginServer::getInstance() {
    static LoginServer server;
    return &server;
}

bool LoginServer::onInit() {
    return true;
}

bool LoginServer::onConnecting(const std::string&) {
    m_client->getDispatcher().handler = &LoginServer::onMessage;
    m_client->getDispatcher().context = this;
    return true;
}

bool LoginServer::registerNickname(const std::string& address, const std::string& nickname,
                                   const std::string& deviceId) {
    GK::NetAction request(kRegisterMessage);
    if (!request.packet.writeString(nickname) || !request.packet.writeString(deviceId) ||
        request.packet.getLength() > GK::NET_MAX_SENT_PAYLOAD) {
        logNetwork(GK::stringFormat("A nickname of %zu bytes does not fit a message", nickname.size()));
        return false;
    }
    return connectAndSend(address, request);
}

bool LoginServer::submitArenaScore(const std::string& address, const std::string& nickname, int score) {
    GK::NetAction request(kArenaScoreMessage);
    if (!request.packet.writeString(nickname) ||
        !request.packet.writeU16(static_cast<uint16_t>(std::clamp(score, 0, 0xFFFF))) ||
        request.packet.getLength() > GK::NET_MAX_SENT_PAYLOAD) {
        logNetwork(GK::stringFormat("A nickname of %zu bytes does not fit a message", nickname.size()));
        return false;
    }
    return connectAndSend(address, request);
}

void LoginServer::setRegisterAcceptedHook(std::function<void()> hook) {
    registerAcceptedHook() = std::move(hook);
}

void LoginServer::onMessage(GK::NetAction* action, void* context) {
    using Handler = void (*)(GK::NetAction*);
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
    if (server == nullptr || !server->takeReply(found->first)) {
        return;
    }
    found->second(action);
}

void LoginServer::onRegisterReply(GK::NetAction* action) {
    hideWaitingDialog();
    uint16_t status = 0;
    if (action->packet.readU16(&status) == 0) {
        logNetwork("A registration reply without its status counts as refused");
        status = 2;
    }
    if (status != 0) {
        showMessage(LanguageText::getInstance()->getText(status == 1 ? kNicknameTakenText : kRegisterFailedText));
        return;
    }
    int32_t unused = 0;
    action->packet.readInt32(&unused);
    ArenaRegistDlg::onRegistrationAccepted();
    if (registerAcceptedHook()) {
        registerAcceptedHook()();
    }
    // The arena's gate opens on the map only: elsewhere there is nothing to open it on.
    if (MapLayer* map = MapLayer::getLive()) {
        map->showGateSelect(kArenaGate);
    }
}

void LoginServer::onLeaderboardReply(GK::NetAction* action) {
    hideWaitingDialog();
    uint16_t status = 0;
    if (action->packet.readU16(&status) == 0 || status != 0) {
        return;
    }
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
            entry = ArenaLeaderboardEntry();
            break;
        }
        entry.score = entryScore;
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
    PlayerInfo::setArenaRank(rank);
    PlayerInfo::setArenaScore(score);
    std::vector<std::pair<std::string, int>> saved;
    for (const ArenaLeaderboardEntry& entry : entries) {
        saved.emplace_back(entry.name, entry.score);
    }
    PlayerInfo::saveLeaderboard(saved);
    Battlefield* field = Battlefield::current();
    if (field != nullptr && field->getArenaLeaderboard() != nullptr) {
        field->getArenaLeaderboard()->refresh(entries);
    }
}
