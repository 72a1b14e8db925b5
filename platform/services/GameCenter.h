#pragma once
// GameCenter: stand-in for the platform's game-centre service, as far as the game reports to it:
// achievement progress by identifier. The service keeps, per identifier, the highest percentage it
// was sent and drops a report that would not raise it or comes after 100 was reached, as the real
// service does. Every report it accepts is journalled for the tests. One instance, never destroyed.

#include <map>
#include <string>
#include <vector>

class GameCenter {
public:
    static GameCenter* getInstance();

    // Records `percent` for `identifier` and journals "submitAchievement <identifier> <percent>"
    // unless the achievement is complete (100 or more) or already holds at least `percent`.
    void submitAchievement(const std::string& identifier, float percent);

    // The highest percentage accepted for `identifier`; 0 when none was.
    float getPercent(const std::string& identifier) const;
    const std::vector<std::string>& getJournal() const { return m_journal; }
    // Forgets the journal and every percentage.
    void reset();

private:
    GameCenter() = default;

    std::map<std::string, float> m_percents;
    std::vector<std::string> m_journal;
};
