#pragma once
// GameCenter: the game's bridge to the platform's game-centre service, with this host's stand-in for
// the service behind it. It authenticates the local player (answered in a later frame; the script or
// the setting "gamecenter_login" = "refuse" refuses; the player's alias is the setting
// "gamecenter_alias", empty without it), opens the service's three views once the player
// is authenticated, and keeps the achievement percentages it is sent in "gamecenter.cfg" in the
// writable folder: per identifier the highest percentage, nothing after 100 was reached. Every call
// the service takes is journalled for the tests. One instance, never destroyed; the delegate is not
// owned.

#include "IGameCenterDelegate.h"

#include <map>
#include <string>
#include <vector>

class GameCenter {
public:
    // The percentages of a stored file's text: "<identifier>=<percent>" a line; a line without a name
    // or whose percent is no finite number is dropped (logged).
    static std::map<std::string, float> parsePercents(const std::string& text);

    // The service's views; kViewNone while none is open.
    enum View { kViewNone = 0, kViewGameCenter, kViewLeaderboard, kViewAchievements };
    // The stored percentages, "<identifier>=<percent>" a line.
    static constexpr const char* kPercentFile = "gamecenter.cfg";

    static GameCenter* getInstance();

    // Asks the service to authenticate the local player; nothing when the player already is or an
    // answer is awaited. Accepted: the player is copied, the delegate told, the achievements loaded.
    // Refused: logged with "GameKitHelper ERROR: " and the reason, the delegate told; the player stays
    // unauthenticated.
    void authenticate();
    bool isAuthenticated() const { return m_authenticated; }
    // The player of the last successful authentication.
    const GameCenterPlayer& getPlayer() const { return m_player; }

    // Reads the stored percentages again from the writable folder (a new process, or another folder).
    void reload() { m_percentsLoaded = false; }
    // Stores `percent` for `identifier` and journals "submitAchievement <identifier> <percent>" unless
    // the achievement is complete (100 or more) or already holds at least `percent`.
    void submitAchievement(const std::string& identifier, float percent);
    // The highest percentage stored for `identifier`; 0 when none was.
    float getPercent(const std::string& identifier);

    // Opens a view of the service; a player who is not authenticated gets none (logged).
    void showGameCenter() { showView(kViewGameCenter); }
    void showLeaderboard() { showView(kViewLeaderboard); }
    void showAchievements() { showView(kViewAchievements); }
    View getOpenView() const { return m_openView; }
    // The player leaves the open view.
    void closeView() { m_openView = kViewNone; }

    // What the service reports back: the relays to the delegate.
    void onLocalPlayerAuthenticated(const GameCenterPlayer& player);
    void onAchievementsLoaded(const std::vector<GameCenterAchievement>& achievements);

    void setDelegate(IGameCenterDelegate* delegate) { m_delegate = delegate; }
    IGameCenterDelegate* getDelegate() const { return m_delegate; }

    // Scripting for tests: -1 follows the setting "gamecenter_login", 0 refuses, 1 accepts.
    void setLoginAnswer(int answer) { m_loginAnswer = answer; }
    // Every call the service took, oldest first: "authenticate", "authenticated <player id>",
    // "authenticationRefused", "submitAchievement <identifier> <percent>", "loadAchievements <count>",
    // "show <view>".
    const std::vector<std::string>& getJournal() const { return m_journal; }
    // Forgets everything the service holds: the journal, the login, the open view, the delegate, the
    // script and the percentages, their file included.
    void reset();

private:
    GameCenter() = default;

    void answerLogin(unsigned generation);
    void showView(View view);
    void loadPercents();
    void savePercents() const;

    IGameCenterDelegate* m_delegate = nullptr;
    GameCenterPlayer m_player;
    bool m_authenticated = false;
    bool m_loginPending = false;
    // Tells an answer queued before reset() that its login is gone.
    unsigned m_generation = 0;
    int m_loginAnswer = -1;
    View m_openView = kViewNone;
    bool m_percentsLoaded = false;
    std::map<std::string, float> m_percents;
    std::vector<std::string> m_journal;
};
