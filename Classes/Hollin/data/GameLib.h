#pragma once
// GameLib: the game's static tables read at start-up ("cfg/game.data": heroes, towers, bestiary,
// upgrades, attribute icons, achievement levels; "cfg/map.data": the campaign's gates), the player's
// current selection on the campaign map, the progress rules that move the save record's frontier, the
// star table access and the random tips. One instance, created on first use and kept for the process;
// the records it hands out stay valid until the next init / initMap.

#include "data/GameInfo.h"

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace GK {
class ObjectCD;
} // namespace GK

struct PlayerRecord;

class GameLib {
public:
    static GameLib* getInstance();

    // Tables ----------------------------------------------------------------------------------
    // Replaces the tables with the records of the CD file at `path` (read through the CD cache).
    // Every child of the root is one record whose int "type" picks its reader (0 hero, 1 upgrade,
    // 2 gallery, 3 tower, 4 attribute icons, 5 achievement; others are skipped). A record with a
    // missing key or an id out of range is logged and left out. False when the file cannot be read
    // or a child has no "type".
    bool init(const std::string& path);
    // Each reads one record node; true when it was added.
    bool addHero(const GK::ObjectCD& node);
    bool addUpgrade(const GK::ObjectCD& node);
    bool addGallery(const GK::ObjectCD& node);
    bool addTrap(const GK::ObjectCD& node);
    bool addAttrIconPath(const GK::ObjectCD& node);
    bool addAchievement(const GK::ObjectCD& node);

    // Lookups by id return the first record in file order, null when there is none.
    const HeroInfo* findHero(int id) const;
    // The hero the player takes into a level, whose table entry the field, the heads-up portrait and
    // the fall's message all show: the save record's selected hero, or hero 0 (logged) when the table
    // has no such id; null only when the table has neither.
    const HeroInfo* findSelectedHero() const;
    int getHeroIndex(int id) const;
    // Null for a position outside the list.
    const HeroInfo* getHeroAt(int position) const;
    int getHeroCount() const { return static_cast<int>(m_heroes.size()); }
    const TrapInfo* findTrap(int id) const;
    const GalleryInfo* findGallery(int id) const;
    const UpgradeInfo* findUpgrade(const std::string& name) const;
    // The icon of attribute type 0..5 (life, defence, attack, attack range, attack speed, move
    // speed); "" for a type without one.
    std::string getAttrIconPath(int type) const;
    // The achievement levels of a category in file order; null for a category without any.
    const std::vector<AchievementInfo>* findAchievementByCategory(int category) const;
    // The game-centre identifier of achievement group 1..6; "" for any other.
    static std::string getAchievementId(int group);

    const std::vector<TrapInfo>& getTraps() const { return m_traps; }
    const std::vector<GalleryInfo>& getGalleries() const { return m_galleries; }
    const std::vector<HeroInfo>& getHeroes() const { return m_heroes; }
    const std::vector<AchievementInfo>& getAchievements() const { return m_achievements; }

    // The user-defaults flag "IsVoted" (false when absent); setVoted stores true and flushes.
    static bool isVoted();
    static void setVoted();
    // When the player was last asked to rate the game, seconds since the epoch; init sets it to now.
    std::time_t getLastVotePrompt() const { return m_lastVotePrompt; }
    void setLastVotePrompt(std::time_t when) { m_lastVotePrompt = when; }

    // Campaign map (GameLibMap.cpp) -----------------------------------------------------------
    // Indexes 0..69 name regular gates (their position in the file), indexes above 69 optional gates.
    static constexpr int kMaxRegularGateIndex = 69;

    // Replaces the gate table with the gates of the CD file at `path`: each child of the root is a
    // gate, each of its children a sub gate. False (logged) for an unreadable file, a missing key, a
    // regular gate out of order or with a wrong sub-gate count.
    bool initMap(const std::string& path);
    // True for an index above 69 that names an optional gate; such an index without one is logged.
    bool isOptionalGate(int index) const;
    // The gate (optional above 69, else regular) or null, logged.
    const GateInfo* getSubGateList(int index) const;
    const SubGateInfo* getSubGate(int index, int sub) const;
    int getGateCount() const { return static_cast<int>(m_gates.size()); }

    void setCurrentGate(int index) { currentGate = index; }
    // Gate 0, sub gate 0, difficulty 1, no new gate opened.
    void resetSelection();
    // The level file of the selection; "" (logged) when the selection names no level.
    std::string getCurrentLevelFile() const;
    // "" (logged) for an index without a gate.
    std::string getGateName(int index) const;
    // Makes the selection name the level file `path` being played: kept when it already does (at the
    // selected difficulty), else the first sub gate that plays it (regular gates first, then optional
    // ones). False, the selection unchanged, when no sub gate plays it.
    bool selectLevel(const std::string& path);
    // The selected level as a player reads it: "gate-sub gate" counted from 1 for a regular gate, the
    // gate's name for an optional one.
    std::string getSelectionLabel() const;

    // After a win on the frontier: remembers the won level in the save record for the map screen
    // (newProgressPending).
    void flagNewProgress();
    // Moves the selection, and the frontier when the selection is on it, one level on (the level
    // opened is a gain of the victory, Rewards::openLevel); see the progress rules in GameLibMap.cpp.
    void advanceProgress();
    // The frontier of `record` with its pending win counted (the map opening next moves it there): the
    // level after the won one when that is the frontier, else the frontier as saved. What a summary of
    // the record shows, whether or not the map has opened since the win.
    void frontierOf(const PlayerRecord& record, int& gate, int& subGate) const;

    // Stars 0..5 of (gate, sub gate, difficulty) in the save record; difficulties other than 1 and 2
    // use the easy slot; gates above 79 or sub gates above 4 have no place (nothing stored, 0 read).
    void setStars(int index, int sub, int difficulty, int stars);
    int getStars(int index, int sub, int difficulty) const;

    bool isGateUnlocked(int index) const;
    bool isSubGateUnlocked(int index, int sub) const;
    bool isSubGateCleared(int index, int sub, int difficulty) const;

    // Whether the current save has not won level 1-2 yet (its frontier, a pending win counted, is 1-1
    // or 1-2): its player has met only what the first two levels show.
    bool playsFirstLevels() const;
    // A random loading tip, kept: while playsFirstLevels one of the tips about what those levels show
    // (gold, the buildings and their menus, the hero, the keep, the pause), else language text
    // 10050 + rand() % 51.
    std::string randomLoadingTip();
    // Language text 10191 + rand() % 10: the body of the daily reminder.
    std::string randomNotifyTip();
    // The text the last randomLoadingTip chose.
    const std::string& getLoadingTip() const { return m_loadingTip; }

    // The selection, set directly by the map screen.
    int currentGate = 0;
    int difficulty = 1; // 0 easy, 1 normal, 2 hard
    int currentSubGate = 0;
    // Set when a win moved the progress into a new gate; the map screen reads and clears it.
    unsigned char newGateOpened = 0;

private:
    GameLib() = default;
    void clearTables();

    std::vector<TrapInfo> m_traps;
    std::vector<GalleryInfo> m_galleries;
    std::map<std::string, UpgradeInfo> m_upgrades;
    std::vector<HeroInfo> m_heroes;
    std::map<int, std::string> m_attrIcons;
    std::vector<AchievementInfo> m_achievements;
    std::vector<GateInfo> m_gates;
    std::map<int, GateInfo> m_optionalGates;
    std::string m_loadingTip;
    std::map<int, std::vector<AchievementInfo>> m_achievementsByCategory;
    std::time_t m_lastVotePrompt = 0;
};
