#pragma once
// Hero: the player's own unit, a Farmer of camp 0 with a table of ten levels (each with its
// statistics and its weapon slot), three skills that unlock with its level, order sounds, and a
// death that starts the revival countdown. The hero owns its level table and the weapon nodes in it.

#include "units/Farmer.h"

#include <memory>
#include <vector>

namespace GK {
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

struct HeroLevelInfo {
    int levelReq = 0;
    float hp = 0.0f;
    float attack = 0.0f;
    float attackSpeed = 0.0f;
    float attackRadius = 0.0f;
    float moveSpeed = 0.0f;
    float defense = 0.0f;
    std::unique_ptr<GK::TMD::Node> weaponNode;
};

class HeroLevelTable {
public:
    HeroLevelTable();
    ~HeroLevelTable();
    // Appends one record per child of the node; false, logged, at a record with a missing key or
    // without its weapon node (the records before it stay).
    bool initWithTMD(GK::TMD::Node* node);
    size_t size() const { return m_levels.size(); }
    // Record `level` (1-based), or null.
    const HeroLevelInfo* at(int level) const;

private:
    std::vector<HeroLevelInfo> m_levels;
};

class Hero : public Farmer {
public:
    static constexpr int kMaxLevel = 10;
    static constexpr int kSkillCount = 3;
    static constexpr int kLastLevelExp = 99999999;
    static constexpr const char* kLevelUpEffect = "logo/level_up.TMD";
    static constexpr const char* kDeadTeach = "ui/portrait/hero_dead_teach.TMD";
    // The tag of that message on the field, by which a revival or the fight's end takes it away.
    static constexpr int kDeadTeachTag = 0x44656164;
    // The message's portrait, which shows the fallen hero's own greyed picture (its place and size are
    // the description's).
    static constexpr const char* kDeadTeachPortrait = "teach_portrait";

    // Told when a hero starts a skill (the tutorial's skill steps hear it).
    static Broadcast<Hero*>& skillStarted();

    Hero();

    bool loadFile(const std::string& path) override;
    // The unit's keys, then "sound_go", "kill_go", the level records and the skill unlocks; fails
    // with fewer than ten level records.
    bool loadTMD(GK::TMD::Node* node) override;
    void orderAttack(int targetId, int threat) override;
    void onDead() override;
    bool reloadBloodbar() override;
    void fireSkill(int targetId) override;
    void perFrameHook() override { checkLevelUp(); }

    void levelUp(int level);
    void checkLevelUp();
    bool isSkillUnlocked(int index) const;
    void useSkill(int position);
    void moveTo(const ge::GEPoint& point);

    int getLevel() const { return m_heroLevel; }
    int getNextLevelExp() const { return m_nextLevelExp; }
    int getCurrentSkill() const { return m_currentSkill; }
    int getSkillUnlockLevel(int index) const { return m_skillUnlockLevel[index]; }
    const HeroLevelTable& getLevels() const { return m_levels; }
    SoundSlot& getGoSounds() { return m_goSounds; }
    // The player's level cap, at least 1.
    static int levelCap();

protected:
    const char* footFlagPicture() const override;
    // The hero's weapons come from its level records, read after the unit keys: loadTMD loads the
    // first record's slot once the records are in.
    bool loadWeaponSlot(GK::TMD::Node*) override { return true; }

private:
    void playGoSound();
    // Loads record `level`'s weapon slot unless the slot already holds it.
    bool equipLevel(int level);

    SoundSlot m_goSounds;
    SoundSlot m_killSounds;
    int m_heroLevel = 0;
    HeroLevelTable m_levels;
    int m_currentSkill = -1;
    int m_nextLevelExp = 0;
    float m_baseLifeMax = 0.0f;
    float m_baseMoveSpeed = 0.0f;
    float m_baseDefense = 0.0f;
    int m_skillUnlockLevel[kSkillCount] = {0, 0, 0};
    int m_weaponLevel = 0; // the level record whose weapon slot is loaded, 0 for none
};
