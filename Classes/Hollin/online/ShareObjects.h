#pragma once
// The share objects of the three social services the game posts to, each driving the platform's
// client of its network (SocialService) and turning the client's answers into the ShareManager's
// relays: ShareFacebook (type 10), ShareSinaWeiBo (type 1, its login also kept in the user defaults
// under "SinaWeiboAuthData", user id and expiry only) and ShareTwitter (type 11, texts cut to 140
// characters). The ShareManager owns them.

#include "SocialService.h"
#include "online/ShareManager.h"

#include <string>

// Shared by the three: the network's name, login and logout through the client, and the answers.
class SocialShareObject : public IShareObject, public SocialListener {
public:
    SocialShareObject(int type, const char* network);
    ~SocialShareObject() override;

    bool init() override;
    void login() override;
    void logout() override;
    int isLogined() override;

    // A login that succeeded relays onLogined, any other onLoginCancelled.
    void onSocialLogin(const std::string& network, bool succeeded) override;
    // A post's outcome relays onShareResult with the message postMessage gives.
    void onSocialPost(const std::string& network, const std::string& endpoint, bool succeeded,
                      const std::string& message) override;

    // The bytes of the picture `name`: a file path as it stands, else a resource of the data folder
    // (decoded as the game reads it); empty when there is none.
    static std::string readPicture(const std::string& name);

protected:
    // The message a post's outcome reaches the delegate with.
    virtual std::string postMessage(bool succeeded, const std::string& message) const = 0;
    // False for an answer of a request that is no post.
    virtual bool isPostEndpoint(const std::string& endpoint) const;

    const char* m_network;
};

class ShareFacebook : public SocialShareObject {
public:
    static constexpr const char* kEndpoint = "me/feed";
    ShareFacebook();
    // Posts "link", "picture" (the net picture), "name", "caption", "description", "message"; the local
    // picture goes with the post when there is one.
    int share(const ShareContent& content) override;

protected:
    std::string postMessage(bool succeeded, const std::string& message) const override;
};

class ShareSinaWeiBo : public SocialShareObject {
public:
    static constexpr const char* kAuthDataKey = "SinaWeiboAuthData";
    static constexpr const char* kUpload = "statuses/upload.json";
    static constexpr const char* kUpdate = "statuses/update.json";
    ShareSinaWeiBo();
    // Takes the login kept under "SinaWeiboAuthData" when it has not expired.
    bool init() override;
    void onLogined() override;
    void onLogout() override;
    // With a local picture, "status" and "pic" to statuses/upload.json; else "status" to
    // statuses/update.json.
    int share(const ShareContent& content) override;

protected:
    std::string postMessage(bool succeeded, const std::string& message) const override;
    bool isPostEndpoint(const std::string& endpoint) const override;
};

class ShareTwitter : public SocialShareObject {
public:
    static constexpr const char* kEndpoint = "statuses/update_with_media";
    static constexpr size_t kMaxCharacters = 140;
    ShareTwitter();
    // Without a login: failed "Twitter not login!". Else the post: begin, then failed "Shared info
    // error" for an empty text, else the text cut to 140 characters with the picture.
    int share(const ShareContent& content) override;

    // The first `count` code points of `text`, never splitting a UTF-8 sequence; a malformed sequence
    // ends the text there.
    static std::string firstCharacters(const std::string& text, size_t count);

protected:
    std::string postMessage(bool succeeded, const std::string& message) const override;
};
