#pragma once
// ShareManager: the game's social sharing. One share object per enabled service, keyed by its share
// type (1 Sina Weibo, 10 Facebook, 11 Twitter), offers login, login state and posting by type, and
// relays every answer of the services to one IShareDelegate (the game's share delegate or the share
// dialog), which callers assign before they share. The manager owns its share objects; one instance,
// created on first use, lives until the process ends. A type without a share object gives 0 and does
// nothing.

#include <map>
#include <memory>
#include <string>
#include <vector>

// What a post carries: "url", "title", "content", "local_img" (a picture: a resource name or a file
// path), "net_img" (a picture's web address). A missing key reads as empty.
using ShareContent = std::map<std::string, std::string>;

// The value of `key` in `content`; empty when it has none.
std::string shareValue(const ShareContent& content, const std::string& key);

// Told the answers of the share services. Never deleted through this interface.
class IShareDelegate {
public:
    virtual void onLoginSucceeded(int type) = 0;
    virtual void onLogout(int type) = 0;
    virtual void onLoginCancelled(int type) = 0;
    virtual void onTokenExpired(int type) = 0;
    virtual void onShareBegin(int type) = 0;
    // result 1 succeeded, 2 failed; `message` may be empty.
    virtual void onShareResult(int type, int result, const std::string& message) = 0;

protected:
    ~IShareDelegate() = default;
};

// One social service. A login's and a post's outcome arrive later, through the manager's relays.
class IShareObject {
public:
    explicit IShareObject(int type) : m_type(type) {}
    virtual ~IShareObject() = default;

    virtual bool init() = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    // 1 logged in, 0 not.
    virtual int isLogined() = 0;
    // The manager tells the object of its own login and logout first.
    virtual void onLogined() {}
    virtual void onLogout() {}
    // True when the URL was this service's; false by default.
    virtual bool handleOpenURL(const char* url) {
        (void)url;
        return false;
    }
    // Starts a post; 1 when it started.
    virtual int share(const ShareContent& content) = 0;
    // Keeps `content` as the pending post, then posts at once when logged in, else logs in: the
    // manager posts the pending content after the login and clears it once posted, or when the login
    // is cancelled.
    virtual int loginAndShare(const ShareContent& content);

    int getType() const { return m_type; }
    const ShareContent& getPendingContent() const { return m_pending; }
    void clearPendingContent() { m_pending.clear(); }

private:
    ShareContent m_pending;
    int m_type;
};

class ShareManager {
public:
    static constexpr int kSina = 1;
    static constexpr int kRenren = 7;
    static constexpr int kFacebook = 10;
    static constexpr int kTwitter = 11;

    static ShareManager* getInstance();

    ShareManager(const ShareManager&) = delete;
    ShareManager& operator=(const ShareManager&) = delete;

    // Creates and inits the share objects of `types` in list order, once: after a successful call
    // later calls only return true. A type without a share object prints "Undefined share type:%d"
    // and fails, leaving the manager uninitialised.
    bool init(const std::vector<int>& types);
    // The share object of `type`, made anew; null for a type without one.
    static IShareObject* createShareObject(int type);

    int isLogined(int type);
    // The login state when logged in; else starts the login (0).
    int login(int type);
    void logout(int type);
    // Posts when logged in (the post's start), else 0.
    int share(int type, const ShareContent& content);
    int loginAndShare(int type, const ShareContent& content);
    // Offers the URL to each share object in type order; true at the first that handles it.
    bool handleOpenURL(const char* url);
    // "sina", "renren", "facebook", "twitter", "weixin" (22, 23); "" for any other type.
    static std::string getTypeName(int type);

    // The relays, called by the share objects; each skips a null delegate.
    void onLogined(int type);
    void onLogout(int type);
    void onLoginCancelled(int type);
    void onTokenExpired(int type);
    void onShareBegin(int type);
    void onShareResult(int type, bool succeeded, const std::string& message);

    // The share object of `type`, made, inited and entered when there is none yet: the services are
    // chosen by the language at start, and a player who chose another language since meets the other
    // networks' buttons. Null for a type without a share object.
    IShareObject* enableShareObject(int type);
    // Enters the share object of `type`, replacing (deleting) an earlier one; the manager owns it. A
    // null object is ignored.
    void addShareObject(int type, IShareObject* object);
    IShareObject* getShareObject(int type) const;
    // The types that have a share object, in type order.
    std::vector<int> getEnabledTypes() const;
    // Deletes every share object and forgets the delegate and the init, for a test's next case.
    void reset();

    IShareDelegate* delegate = nullptr;

private:
    ShareManager() = default;

    std::map<int, std::unique_ptr<IShareObject>> m_shareObjects;
    bool m_initialised = false;
};
