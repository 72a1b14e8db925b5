/*
 * Keeps one share object per service type and passes calls down to it and answers back up to a
 * single delegate. A post that needs a login waits inside its share object: login is started, the
 * service's answer comes back through onLogined, and the waiting content is posted from there. A
 * cancelled login discards it instead. The relays update the share object before they tell the
 * delegate, so the delegate sees the new state.
 */
#include "online/ShareManager.h"

#include "online/ShareObjects.h"

#include <cstdio>

// Looks the key up without inserting it, which operator[] would do and a const map does not allow.
std::string shareValue(const ShareContent& content, const std::string& key) {
    auto found = content.find(key);
    return found == content.end() ? std::string() : found->second;
}

// The content is stored before login is called, so it is in place whenever the manager's onLogined
// looks for it. The caller must not pass the object's own pending content, which is cleared before
// the post. A 0 means only that no post has started yet.
int IShareObject::loginAndShare(const ShareContent& content) {
    m_pending = content;
    if (isLogined() == 1) {
        // Posted now: nothing is left pending for a later login.
        m_pending.clear();
        return share(content);
    }
    login();
    return 0;
}

ShareManager* ShareManager::getInstance() {
    static ShareManager instance;
    return &instance;
}

// The caller owns the result and still has to init it. Renren has a type number and a name but no
// share object, so it gives null.
IShareObject* ShareManager::createShareObject(int type) {
    switch (type) {
    case kSina:
        return new ShareSinaWeiBo();
    case kFacebook:
        return new ShareFacebook();
    case kTwitter:
        return new ShareTwitter();
    default:
        return nullptr;
    }
}

// For the types 1, 10, 7 the first two objects are made, 7 gives null, and all are deleted again
// with the init flag still false. A type listed twice is harmless, because enableShareObject
// returns the object already there.
bool ShareManager::init(const std::vector<int>& types) {
    if (m_initialised) {
        return true;
    }
    // Objects entered before the first successful init are deleted here.
    m_shareObjects.clear();
    for (int type : types) {
        if (enableShareObject(type) == nullptr) {
            std::printf("Undefined share type:%d\n", type);
            // No half set of services: the next call starts again.
            m_shareObjects.clear();
            return false;
        }
    }
    m_initialised = true;
    return true;
}

IShareObject* ShareManager::enableShareObject(int type) {
    if (IShareObject* object = getShareObject(type)) {
        return object;
    }
    IShareObject* made = createShareObject(type);
    if (made == nullptr) {
        return nullptr;
    }
    // The object is entered only after its init, so a relay called during init would not find it
    // through getShareObject. From addShareObject on the manager owns it.
    made->init();
    addShareObject(type, made);
    return made;
}

// The pointer is borrowed: it is valid until the type's object is replaced or the manager is
// reset.
IShareObject* ShareManager::getShareObject(int type) const {
    auto found = m_shareObjects.find(type);
    return found == m_shareObjects.end() ? nullptr : found->second.get();
}

std::vector<int> ShareManager::getEnabledTypes() const {
    std::vector<int> types;
    for (const auto& entry : m_shareObjects) {
        types.push_back(entry.first);
    }
    return types;
}

int ShareManager::isLogined(int type) {
    IShareObject* object = getShareObject(type);
    return object != nullptr ? object->isLogined() : 0;
}

int ShareManager::login(int type) {
    IShareObject* object = getShareObject(type);
    if (object == nullptr) {
        return 0;
    }
    const int logined = object->isLogined();
    // Any state but 0 counts as an answer and is returned without starting a login.
    if (logined != 0) {
        return logined;
    }
    object->login();
    return 0;
}

void ShareManager::logout(int type) {
    if (IShareObject* object = getShareObject(type)) {
        object->logout();
    }
}

int ShareManager::share(int type, const ShareContent& content) {
    IShareObject* object = getShareObject(type);
    if (object == nullptr) {
        return 0;
    }
    const int logined = object->isLogined();
    // Only state 1 posts; any other state is returned unchanged, so the result is either the
    // post's start or the login state.
    return logined == 1 ? object->share(content) : logined;
}

int ShareManager::loginAndShare(int type, const ShareContent& content) {
    IShareObject* object = getShareObject(type);
    if (object == nullptr) {
        return 0;
    }
    return object->isLogined() == 1 ? object->share(content) : object->loginAndShare(content);
}

bool ShareManager::handleOpenURL(const char* url) {
    if (!url) {
        return false;
    }
    // The map is ordered by type, so Sina (1) is asked before Facebook (10) and Twitter (11).
    for (auto& entry : m_shareObjects) {
        if (entry.second->handleOpenURL(url)) {
            return true;
        }
    }
    return false;
}

std::string ShareManager::getTypeName(int type) {
    switch (type) {
    case kSina:
        return "sina";
    case kRenren:
        return "renren";
    case kFacebook:
        return "facebook";
    case kTwitter:
        return "twitter";
    case 22:
    case 23:
        return "weixin";
    default:
        return "";
    }
}

// The order matters: the object records its login, the delegate hears of it, and only then does
// the waiting post start, so the delegate gets the login before the post's begin. The object is
// used again after the delegate call, so the delegate must not replace it or reset the manager
// there.
void ShareManager::onLogined(int type) {
    IShareObject* object = getShareObject(type);
    if (object != nullptr) {
        object->onLogined();
    }
    if (delegate != nullptr) {
        delegate->onLoginSucceeded(type);
    }
    // The post the login was for, once: a later login posts nothing again.
    if (object != nullptr && !object->getPendingContent().empty()) {
        // This has to be a copy: getPendingContent returns a reference to the content that the
        // next line empties. Clearing before posting also keeps a login reported again during the
        // post from sending it twice.
        const ShareContent pending = object->getPendingContent();
        object->clearPendingContent();
        share(type, pending);
    }
}

void ShareManager::onLogout(int type) {
    if (IShareObject* object = getShareObject(type)) {
        object->onLogout();
    }
    if (delegate != nullptr) {
        delegate->onLogout(type);
    }
}

void ShareManager::onLoginCancelled(int type) {
    // The post the login was for goes with it: a later login, made for itself, posts nothing.
    if (IShareObject* object = getShareObject(type)) {
        object->clearPendingContent();
    }
    if (delegate != nullptr) {
        delegate->onLoginCancelled(type);
    }
}

// For the share object an expired token is a logout; only the delegate is told the difference.
void ShareManager::onTokenExpired(int type) {
    if (IShareObject* object = getShareObject(type)) {
        object->onLogout();
    }
    if (delegate != nullptr) {
        delegate->onTokenExpired(type);
    }
}

void ShareManager::onShareBegin(int type) {
    if (delegate != nullptr) {
        delegate->onShareBegin(type);
    }
}

void ShareManager::onShareResult(int type, bool succeeded, const std::string& message) {
    if (delegate != nullptr) {
        // The delegate's results are 1 for success and 2 for failure, so a plain bool would not
        // do.
        delegate->onShareResult(type, succeeded ? 1 : 2, message);
    }
}

void ShareManager::addShareObject(int type, IShareObject* object) {
    if (object) {
        m_shareObjects[type].reset(object);
    }
}

void ShareManager::reset() {
    m_shareObjects.clear();
    delegate = nullptr;
    m_initialised = false;
}
