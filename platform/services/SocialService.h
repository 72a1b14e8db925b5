#pragma once
// SocialService: this host's stand-in for the social networks' clients (one per network name:
// "facebook", "twitter", "sina"). A login and a post are answered in a later frame on the main thread;
// a post that succeeds lands in the folder "outbox" of the writable folder as "post_<n>.txt" (one
// "name=value" line per field, the network and endpoint first) with its picture beside it as
// "post_<n>.png". Logins are kept in "social_logins.cfg" in the writable folder (user id and expiry,
// never a token). Scripts (calls or the settings "social_login" = "refuse", "social_post" = "fail")
// refuse logins and fail posts; a post without network fails. Every call is journalled. One instance,
// never destroyed; listeners are not owned.

#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Told the answers of one network's client.
class SocialListener {
public:
    virtual void onSocialLogin(const std::string& network, bool succeeded) = 0;
    virtual void onSocialPost(const std::string& network, const std::string& endpoint, bool succeeded,
                              const std::string& message) = 0;

protected:
    ~SocialListener() = default;
};

class SocialService {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // A login, as long as the networks' own logins last.
    static constexpr long kLoginSeconds = 60L * 24 * 3600;
    static constexpr const char* kOutboxFolder = "outbox/";
    static constexpr const char* kLoginFile = "social_logins.cfg";

    static SocialService* getInstance();

    // A kept login: the user id and the expiry in seconds since 1970.
    struct Login {
        std::string userId;
        std::time_t expiry = 0;
    };
    // The logins of a stored file's text: "<network>=<user id> <expiry>" a line; a line without a
    // network, a user id or a whole number of seconds is dropped (logged).
    static std::map<std::string, Login> parseLogins(const std::string& text);

    // The listener of `network`'s answers; null removes it.
    void setListener(const std::string& network, SocialListener* listener);

    // Starts a login on `network`; its answer comes in a later frame (a second call meanwhile waits for
    // the same answer).
    void login(const std::string& network);
    void logout(const std::string& network);
    // True while `network` holds a login that has not expired.
    bool isLoggedIn(const std::string& network);
    // The login of `network` (user id, expiry); false when it has none.
    bool getLogin(const std::string& network, std::string& userId, std::time_t& expiry);
    // Takes a login kept elsewhere (user id, expiry); an expired one is ignored.
    void restoreLogin(const std::string& network, const std::string& userId, std::time_t expiry);

    // Posts `fields` with an optional picture (PNG bytes; empty for none) to `endpoint` of `network`; the answer comes
    // in a later frame: failed "Not logged in" without a login, "No network" without one, "Post failed" when the script
    // says so or the outbox cannot be written; else the post is in the outbox.
    void post(const std::string& network, const std::string& endpoint, const Fields& fields,
              const std::string& pictureBytes);

    // The outbox folder; the files of the posts made, oldest first (".txt" paths).
    std::string getOutboxPath() const;
    std::vector<std::string> getPosts() const;

    // Scripting for tests: -1 follows the setting, 0 refuses / fails, 1 accepts / succeeds.
    void setLoginAnswer(int answer) { m_loginAnswer = answer; }
    void setPostAnswer(int answer) { m_postAnswer = answer; }
    // The clock of the logins' expiry, std::time by default; null restores it.
    void setClock(std::time_t (*clock)(std::time_t*));

    // "login <network>", "loginRefused <network>", "loggedIn <network>", "logout <network>",
    // "post <network> <endpoint>", "posted <network> <file>", "postFailed <network> <message>".
    const std::vector<std::string>& getJournal() const { return m_journal; }
    // Reads the kept logins again from the writable folder, as a new run does.
    void reload() { m_loginsLoaded = false; }
    // Forgets listeners, logins (their file included), scripts and the journal; queued answers are
    // dropped. The outbox stays.
    void reset();

private:
    SocialService() = default;

    void answerLogin(unsigned generation, const std::string& network);
    void answerPost(unsigned generation, const std::string& network, const std::string& endpoint, const Fields& fields,
                    const std::string& pictureBytes);
    bool writePost(const std::string& network, const std::string& endpoint, const Fields& fields,
                   const std::string& pictureBytes, std::string& file);
    SocialListener* listenerOf(const std::string& network) const;
    void loadLogins();
    void saveLogins() const;

    std::map<std::string, SocialListener*> m_listeners;
    std::map<std::string, Login> m_logins;
    std::map<std::string, bool> m_loginPending;
    bool m_loginsLoaded = false;
    unsigned m_generation = 0;
    int m_loginAnswer = -1;
    int m_postAnswer = -1;
    std::time_t (*m_clock)(std::time_t*) = std::time;
    std::vector<std::string> m_journal;
};
