#pragma once
// The records of the game's static tables as GameLib reads them from "cfg/game.data" (heroes, towers,
// bestiary entries, upgrades, achievement levels) and "cfg/map.data" (gates and their levels). Plain
// values; GameLib owns every record and hands out const pointers that live as long as the tables.

#include <string>
#include <vector>

struct HeroSkillInfo {
    std::string icon;
    std::string selectIcon;
    std::string name;
    std::string description;
    std::string unlockLevel;
    std::string cooldown;
    std::vector<std::string> attributes; // up to 10 texts
};

struct HeroInfo {
    int id = 0; // index of the save record's hero states
    std::string farmer;
    std::string heroName;
    std::string life;
    std::string defense;
    std::string attack;
    std::string attackRange;
    std::string attackSpeed;
    std::string speed;
    std::string avataNormal;
    std::string avataGray;
    std::string avataBig;
    std::string avataIcon;
    HeroSkillInfo skills[3];
    std::string description;
    int starNeed = 0;
    int unlockGate = 0;
    int unlockSubGate = 0;
    bool recommend = false;
};

// The six stat texts a bestiary entry or a tower shows ("null" in the file reads as no text).
struct StatTexts {
    std::string life;
    std::string defense;
    std::string attack;
    std::string attackRange;
    std::string attackSpeed; // the rate the hero panel shows: 25 / the cooldown in seconds, rounded
    std::string moveSpeed;
};

struct UpgradeInfo {
    std::string name;
    std::string description;
    std::string icon;
    int starNeed = 0;
};

struct GalleryInfo {
    int id = 0;
    int galleryType = 0;
    std::string description;
    std::string icon;
    std::string iconBig;
    StatTexts stats;
    int lockGate = 0;
    int lockSubGate = 0;
};

struct TrapInfo {
    int id = 0; // index of the save record's tower states
    std::string name;
    std::string icon;
    std::string iconBig;
    std::string description;
    std::string trap;
    bool afterCd = false;
    float useCd = 0.0f;
    int cost = 0;
    int redStoneCost = 0;
    bool recommend = false;
    int lock = 0; // the tower's state in a new game: -1 locked, 0 available, 1 owned
    StatTexts stats;
};

struct AchievementInfo {
    int index = 0; // position among all achievement records; index of the record's reached flags
    int level = 0;
    std::string name;
    std::string description;
    std::string icon;
    std::string smallIcon;
    std::string category;
    int reward = 0;
    int varId = 0; // the achievement counter watched, 0..63
    int request = 0;
    // The game centre's identifier of the level: "report_id" when the record names one (a level that
    // moved to another category keeps the identifier the service knows it by), else the category's
    // identifier followed by the level's position in it (from 1).
    std::string reportId;
};

struct SubGateInfo {
    std::string name;
    std::string levelFiles[3]; // "easy", "normal", "hard"
    std::string description;
    std::string screenshot;
    std::string tips;
    int rewardCrystals[3] = {0, 0, 0};
};

struct GateInfo {
    std::vector<SubGateInfo> subGates;
    std::string gateName;
    int unlockNeedLevel = -1;
    bool isOptionalGate = false;
};
