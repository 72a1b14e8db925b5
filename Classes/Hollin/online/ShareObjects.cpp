/*
 * Connects the share objects to SocialService, which does the logins and posts. Each object
 * registers as the listener of its network in init, sends requests under that network's name, and
 * turns the answers into ShareManager relays. The subclasses differ in the fields they post, the
 * messages they report and, for Sina, in a login kept between runs. A return of 1 from share means
 * that the post was handed over; its outcome comes later through onSocialPost.
 */
#include "online/ShareObjects.h"

#include "Log.h"
#include "StringUtils.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"
#include "platform/GEUserDefault.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the end.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A picture larger than this is no share picture.
constexpr std::streamsize kMaxPictureSize = 16 * 1024 * 1024;

} // namespace

SocialShareObject::SocialShareObject(int type, const char* network) : IShareObject(type), m_network(network) {}

// Takes the object out of the service, which would otherwise call a deleted listener when a late
// answer arrives.
SocialShareObject::~SocialShareObject() {
    SocialService::getInstance()->setListener(m_network, nullptr);
}

// Without this registration the login and post answers would not reach the object, and a pending
// post would stay pending.
bool SocialShareObject::init() {
    SocialService::getInstance()->setListener(m_network, this);
    return true;
}

void SocialShareObject::login() {
    SocialService::getInstance()->login(m_network);
}

// Reports the logout itself instead of waiting for an answer. The manager then calls back this
// object's onLogout, which is where Sina erases its kept login.
void SocialShareObject::logout() {
    SocialService::getInstance()->logout(m_network);
    ShareManager::getInstance()->onLogout(getType());
}

int SocialShareObject::isLogined() {
    return SocialService::getInstance()->isLoggedIn(m_network) ? 1 : 0;
}

// The network argument is ignored, as the object registers only for its own. Any failed login
// counts as cancelled, so the manager drops the post that waited for it.
void SocialShareObject::onSocialLogin(const std::string&, bool succeeded) {
    if (succeeded) {
        ShareManager::getInstance()->onLogined(getType());
    } else {
        GK_LOG_INFO(GK::stringFormat("The %s login was cancelled", m_network), "game.online");
        ShareManager::getInstance()->onLoginCancelled(getType());
    }
}

void SocialShareObject::onSocialPost(const std::string&, const std::string& endpoint, bool succeeded,
                                     const std::string& message) {
    // A service may answer requests that are not posts; reporting those would give the delegate a
    // result for a post that was never made.
    if (!isPostEndpoint(endpoint)) {
        return;
    }
    if (!succeeded) {
        GK_LOG_ERROR(GK::stringFormat("The %s post failed: %s", m_network, message.c_str()), "game.online");
    }
    // The delegate gets the text the subclass chooses, while the service's own message goes to the
    // log above.
    ShareManager::getInstance()->onShareResult(getType(), succeeded, postMessage(succeeded, message));
}

bool SocialShareObject::isPostEndpoint(const std::string&) const {
    return true;
}

// Returns the raw bytes of a picture, or an empty string when there is no name or the file cannot
// be read. A name starting with a slash is opened as it stands; any other is resolved as a
// resource.
std::string SocialShareObject::readPicture(const std::string& name) {
    if (name.empty()) {
        return std::string();
    }
    if (name[0] == '/') {
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            return std::string();
        }
        // Reads into a buffer of the full 16 MiB and trims it afterwards. A file of 300000 bytes
        // ends the read early, but gcount still gives 300000, and the string shrinks to that.
        std::string bytes(static_cast<size_t>(kMaxPictureSize), '\0');
        file.read(&bytes[0], kMaxPictureSize);
        bytes.resize(static_cast<size_t>(file.gcount()));
        return bytes;
    }
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    const std::string path = files->fullPathFromRelativePath(name.c_str());
    // Probes the file first, so a missing resource ends here and getFileData is not asked for it.
    std::ifstream exists(path, std::ios::binary);
    if (!exists) {
        return std::string();
    }
    unsigned long size = 0;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &size);
    if (data == nullptr) {
        return std::string();
    }
    // The explicit size keeps zero bytes inside the picture; without it the copy would stop at the
    // first one. The buffer belongs to the caller and is freed once copied.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return bytes;
}

ShareFacebook::ShareFacebook() : SocialShareObject(ShareManager::kFacebook, "facebook") {}

// Does not check the login; ShareManager does so before it calls. The title fills both name and
// caption, and the text both description and message.
int ShareFacebook::share(const ShareContent& content) {
    ShareManager::getInstance()->onShareBegin(getType());
    const std::string title = shareValue(content, "title");
    const std::string text = shareValue(content, "content");
    SocialService::getInstance()->post(m_network, kEndpoint,
                                       {{"link", shareValue(content, "url")},
                                        {"picture", shareValue(content, "net_img")},
                                        {"name", title},
                                        {"caption", title},
                                        {"description", text},
                                        {"message", text}},
                                       readPicture(shareValue(content, "local_img")));
    return 1;
}

std::string ShareFacebook::postMessage(bool succeeded, const std::string& message) const {
    return succeeded ? std::string() : "error: domain = social, code = 1 (" + message + ")";
}

ShareSinaWeiBo::ShareSinaWeiBo() : SocialShareObject(ShareManager::kSina, "sina") {}

// Brings back the login that onLogined kept, so the player need not log in again after a restart.
bool ShareSinaWeiBo::init() {
    SocialShareObject::init();
    // "<user id> <expiry in seconds since 1970>"; anything else is no login.
    const std::string kept = ge::GEUserDefault::sharedUserDefault()->getStringForKey(kAuthDataKey);
    std::istringstream fields(kept);
    std::string userId;
    long long expiry = 0;
    // Both fields must parse: "12345 1700000000" gives user 12345 and that expiry, while "12345"
    // alone restores nothing. The expiry is passed on without being compared with the present time
    // here.
    if (fields >> userId >> expiry) {
        SocialService::getInstance()->restoreLogin(m_network, userId, static_cast<std::time_t>(expiry));
    }
    return true;
}

// Writes the user id and expiry separated by a space, the form init reads, so both have to change
// together. When the service has no login to give, the kept value stays as it was.
void ShareSinaWeiBo::onLogined() {
    std::string userId;
    std::time_t expiry = 0;
    if (!SocialService::getInstance()->getLogin(m_network, userId, expiry)) {
        return;
    }
    ge::GEUserDefault* defaults = ge::GEUserDefault::sharedUserDefault();
    defaults->setStringForKey(kAuthDataKey, userId + " " + std::to_string(static_cast<long long>(expiry)));
    defaults->flush();
}

// Blanks the kept login, so that the next init finds no fields and restores nothing. The manager
// also calls this when the token expires.
void ShareSinaWeiBo::onLogout() {
    ge::GEUserDefault* defaults = ge::GEUserDefault::sharedUserDefault();
    defaults->setStringForKey(kAuthDataKey, "");
    defaults->flush();
}

int ShareSinaWeiBo::share(const ShareContent& content) {
    ShareManager::getInstance()->onShareBegin(getType());
    const std::string picture = shareValue(content, "local_img");
    const std::string status = shareValue(content, "content");
    // Text alone goes to the update endpoint; a named picture needs the upload endpoint, which
    // carries its bytes beside the status.
    if (picture.empty()) {
        SocialService::getInstance()->post(m_network, kUpdate, {{"status", status}}, std::string());
    } else {
        SocialService::getInstance()->post(m_network, kUpload, {{"status", status}}, readPicture(picture));
    }
    return 1;
}

std::string ShareSinaWeiBo::postMessage(bool succeeded, const std::string&) const {
    return succeeded ? std::string() : "Share failed";
}

// Compares only the end, so an endpoint reported with something in front of the path still
// matches. Answers from other Sina endpoints are not reported as posts.
bool ShareSinaWeiBo::isPostEndpoint(const std::string& endpoint) const {
    return endsWith(endpoint, kUpdate) || endsWith(endpoint, kUpload);
}

ShareTwitter::ShareTwitter() : SocialShareObject(ShareManager::kTwitter, "twitter") {}

// Counts code points, not bytes, and moves on only past whole ones, so the cut never splits a
// character. For "aéb" (4 bytes) and a count of 2, the position goes from 0 to 1 to 3 and "aé" is
// returned. Bytes that do not decode end the text before them.
std::string ShareTwitter::firstCharacters(const std::string& text, size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    for (size_t taken = 0; taken < count && at < text.size(); ++taken) {
        size_t next = at;
        uint32_t codepoint = 0;
        if (!ge::geDecodeUtf8(bytes, text.size(), next, codepoint)) {
            break;
        }
        at = next;
    }
    return text.substr(0, at);
}

int ShareTwitter::share(const ShareContent& content) {
    // Checks the login itself, so a direct call is also answered with a failure. No begin has been
    // announced at this point.
    if (isLogined() != 1) {
        ShareManager::getInstance()->onShareResult(getType(), false, "Twitter not login!");
        return 0;
    }
    ShareManager::getInstance()->onShareBegin(getType());
    std::string text = shareValue(content, "content");
    // A picture alone is not posted. The begin has already been announced, so the failure is
    // reported here to give the delegate its end.
    if (text.empty()) {
        ShareManager::getInstance()->onShareResult(getType(), false, "Shared info error");
        return 0;
    }
    const std::string cut = firstCharacters(text, kMaxCharacters);
    // The cut is a prefix of the text, so equal sizes mean that nothing was removed.
    if (cut.size() != text.size()) {
        GK_LOG_INFO(GK::stringFormat("The tweet is cut to %zu characters", kMaxCharacters), "game.online");
        text = cut;
    }
    SocialService::getInstance()->post(m_network, kEndpoint, {{"status", text}},
                                       readPicture(shareValue(content, "local_img")));
    return 1;
}

// Twitter reports a text on success too, where Facebook and Sina report an empty one.
std::string ShareTwitter::postMessage(bool succeeded, const std::string& message) const {
    return succeeded ? "Share Succeed" : "ErrorCode 1 (" + message + ")";
}
