#pragma once
// What a level file says (LevelKeys with its numeric LevelSettings) and where the run goes after a
// victory (NextLevelInfo). Plain values: the level loader keeps the keys of the level it loaded, and
// NextLevelInfo is the one record of the run.

#include <string>

namespace GK {
class ObjectCD;
} // namespace GK

// The level the battle layer loads next and the map points around the last victory; kept between
// levels for the whole run.
struct NextLevelInfo {
    float previousMapX = 0.0f;
    float previousMapY = 0.0f;
    float mapX = 0.0f;
    float mapY = 0.0f;
    std::string levelPath; // empty: the fallback level
    static NextLevelInfo& instance();
};

// The numeric settings of a level file.
struct LevelSettings {
    float heroPosX = 0.0f;
    float heroPosY = 0.0f;
    int goldGrowUnit = 0;
    int goldGrowDelay = 0;
    int redStoneGrowUnit = 0;
    int redStoneGrowDelay = 0;
    int levelTotalHeroScore = 0;
    int levelTotalFarmerScore = 0;
    int levelTotalTowerScore = 0;
    int heroDeadScore = 0;
    int farmerDeadScore = 0;
    int towerDeadScore = 0;
    int enemyScore = 0;
    int starLevel5 = 0;
    int starLevel4 = 0;
    int starLevel3 = 0;
    int starLevel2 = 0;
    float getGoldCountFactory = 0.0f;
    float getGoldSpeedFactory = 0.0f;
    int lootCrystalsRatio = 0;
    int lootCrystalsMin = 0;
    int lootCrystalsMax = 0;
    bool hideUi = false;
    bool unallowOperate = false;
    bool arenaModel = false;
    int neutralMax = 0;
};

// What a level file says: its name, the files of the level (as written) and its settings.
struct LevelKeys {
    std::string name;
    std::string background;
    std::string skyScene;
    std::string scene;
    std::string gate;
    std::string layout;
    std::string block;
    std::string next;
    std::string weather;
    float nextMapX = 0.0f;
    float nextMapY = 0.0f;
    LevelSettings settings;

    // The required keys in their order, then the optional flags ("neutral_max" and the start amounts
    // are read later by the load); false (logged) at the first required key that is missing, with the
    // keys before it kept.
    bool read(const GK::ObjectCD& level);
};
