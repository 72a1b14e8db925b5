#pragma once
// IGameCenterDelegate: the callbacks of the platform's game-centre service (player authentication,
// scores, friends, achievements). Every callback has an empty default, so a listener overrides only
// what it uses. GameCenter relays to one listener; this host's service reports the local player's
// authentication (or its refusal) and the achievements it holds, the score callbacks have no source
// here.

#include <cstdint>
#include <string>
#include <vector>

struct GameCenterPlayer {
    std::string playerId;
    std::string alias;
    std::string displayName;
    int isFriend = 0; // 0 for the local player
};

struct GameCenterScore {
    std::string playerId;
    std::string category;
    int64_t value = 0;
    int rank = 0;
};

struct GameCenterAchievement {
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
};

struct GameCenterAchievementDescription {
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    int maximumPoints = 0;
};

class IGameCenterDelegate {
public:
    virtual void onLocalPlayerAuthenticated(const GameCenterPlayer&) {}
    // The service did not authenticate the local player; `error` says why.
    virtual void onLocalPlayerAuthenticationFailed(const std::string&) {}
    virtual void onUpdateScoreBegin() {}
    virtual void onUpdateScoreEnd() {}
    virtual void onScoreSubmitted(int64_t, bool) {}
    virtual void onTopScores(bool, int, int, const std::vector<GameCenterScore>&) {}
    virtual void onFriends(const std::vector<GameCenterPlayer>&, bool) {}
    virtual void onPlayers(const std::vector<GameCenterPlayer>&, bool) {}
    virtual void onFriendScores(const std::vector<GameCenterScore>&, bool) {}
    virtual void onAchievementsLoaded(const std::vector<GameCenterAchievement>&) {}
    virtual void onAchievementMetadata(const std::vector<GameCenterAchievementDescription>&) {}

protected:
    // Listeners are never deleted through this interface.
    ~IGameCenterDelegate() = default;
};
