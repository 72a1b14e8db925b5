#pragma once
// GameLib: the game's static tables and the campaign selection. Here: the random tips of the
// loading screen and of the daily reminder, drawn from the language texts. One instance, created on
// first use and kept for the process.

#include <string>

class GameLib {
public:
    static GameLib* getInstance();

    // Language text 10050 + rand() % 51, kept as the loading tip.
    std::string randomLoadingTip();
    // Language text 10191 + rand() % 10: the body of the daily reminder.
    std::string randomNotifyTip();
    // The text the last randomLoadingTip chose.
    const std::string& getLoadingTip() const { return m_loadingTip; }

private:
    GameLib() = default;

    std::string m_loadingTip;
};
