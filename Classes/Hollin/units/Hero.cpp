/*
 * Loads the player's hero from a description, raises it level by level, and carries out its
 * skills, move orders and death. Loading fills the level table and keeps the unlevelled stats;
 * after that, checkLevelUp compares the gathered experience with the threshold and levelUp applies
 * the next record to those stats. A skill runs in two steps that share m_currentSkill: useSkill
 * starts it and fireSkill delivers it. HeroStage::current() supplies the level that checkLevelUp
 * starts from and shows level, experience and skill buttons, and it may be null.
 */
#include "units/Hero.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "world/BattleEffects.h"
#include "world/HeroStage.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "units/HeroSkillButton.h"
#include "online/Network.h"

#include <algorithm>

namespace {

constexpr const char* kBloodBar = "ui/blood_bar/bb_hero.TMD";
// The ring that flashes on the foe a single-target skill struck, so that the player sees whom it hit.
constexpr const char* kStruckMark = "ui/skill/struck_mark.TMD";

} // namespace

// Defined here, where the node type is complete, because destroying the records deletes the weapon
// nodes they own.
HeroLevelTable::HeroLevelTable() = default;
HeroLevelTable::~HeroLevelTable() = default;

// Appends one record per child in file order, so the first child becomes level 1. A bad child
// stops the load and leaves the earlier records in the table.
bool HeroLevelTable::initWithTMD(GK::TMD::Node* node) {
    for (const std::unique_ptr<GK::TMD::Node>& child : node->getChildren()) {
        GK::DescriptionReader reader(*child, "initWithTMD");
        HeroLevelInfo info;
        if (!reader.requireInt("level_req", &info.levelReq) || !reader.requireFloat("hp", &info.hp) ||
            !reader.requireFloat("attack", &info.attack) || !reader.requireFloat("attack_speed", &info.attackSpeed) ||
            !reader.requireFloat("attack_radius", &info.attackRadius) ||
            !reader.requireFloat("move_speed", &info.moveSpeed) || !reader.requireFloat("defense", &info.defense)) {
            return false;
        }
        if (child->getChildren().empty()) {
            reader.logError("a hero level without its weapon slot");
            return false;
        }
        // The record owns a copy, since equipLevel reads it long after the tree passed in may be
        // gone. Only the first child is used.
        info.weaponNode.reset(GK::TMD::Node::clone(child->getChildren().front().get()));
        m_levels.push_back(std::move(info));
    }
    return true;
}

// Levels count from 1: at(1) is m_levels[0], while 0 or a level past the end gives null.
const HeroLevelInfo* HeroLevelTable::at(int level) const {
    return level >= 1 && level <= int(m_levels.size()) ? &m_levels[size_t(level - 1)] : nullptr;
}

Hero::Hero() : Farmer(kCampPlayer) {}

int Hero::levelCap() {
    return std::max(1, int(PlayerInfo::getInstance()->record().heroLevelCap));
}

// The tree belongs to the local describe, so loadTMD has to copy whatever the hero keeps.
bool Hero::loadFile(const std::string& path) {
    GK::TMD::Describe describe;
    if (!describe.loadFile(path.c_str(), 1) || describe.getRoot() == nullptr) {
        return false;
    }
    return loadTMD(describe.getRoot());
}

bool Hero::loadTMD(GK::TMD::Node* node) {
    if (!Farmer::loadTMD(node)) {
        return false;
    }
    GK::DescriptionReader reader(*node, "loadTMD");
    std::string path;
    if (!reader.requireString("sound_go", path)) {
        return false;
    }
    // The key must be readable, but an empty path is accepted and leaves the sound slot untouched.
    if (!path.empty()) {
        m_goSounds.init(path);
    }
    if (!reader.requireString("kill_go", path)) {
        return false;
    }
    if (!path.empty()) {
        m_killSounds.init(path);
    }
    for (const std::unique_ptr<GK::TMD::Node>& child : node->getChildren()) {
        if (child->getType() == "HLD") {
            if (!m_levels.initWithTMD(child.get())) {
                return false;
            }
        } else if (child->getType() == "UnlockSkill") {
            GK::DescriptionReader unlock(*child, "loadTMD");
            int level = 0;
            int index = 0;
            if (!unlock.requireInt("level", &level) || !unlock.requireInt("index", &index)) {
                return false;
            }
            // The index goes straight into m_skillUnlockLevel, so a value outside the array fails
            // the load.
            if (index < 0 || index >= kSkillCount) {
                GK_LOG_ERROR(GK::stringFormat("Hero unlock skill index invalid! level:%d index:%d", level, index),
                             "HERO_UNLOCK_SKILL");
                return false;
            }
            m_skillUnlockLevel[index] = level;
        }
    }
    // levelUp reads the record of every level up to the last and the threshold of the next one.
    if (int(m_levels.size()) < kMaxLevel) {
        reader.logError(GK::stringFormat("a hero needs %d level records, found %d", kMaxLevel, int(m_levels.size())));
        return false;
    }
    // Taken after the base load and before a level is applied. levelUp adds a record to these
    // values rather than to the current ones, so bonuses replace each other: base life 100 with hp
    // 20 at level 2 and 50 at level 3 gives 120, then 150, not 170.
    m_baseLifeMax = float(m_lifeMax);
    m_baseMoveSpeed = m_moveSpeed;
    m_baseDefense = m_defence;
    return equipLevel(1);
}

// Reloads the weapon slot only when the level differs from the equipped one. A failure stores 0,
// which matches no record, so the next request for a real level tries again.
bool Hero::equipLevel(int level) {
    if (m_weaponLevel == level) {
        return true;
    }
    const HeroLevelInfo* record = m_levels.at(level);
    if (record == nullptr || !m_weaponSlot.loadTMD(record->weaponNode.get())) {
        m_weaponLevel = 0;
        return false;
    }
    m_weaponLevel = level;
    return true;
}

// Ignores a level above either cap and one not above the current level, so the hero never goes
// down.
void Hero::levelUp(int level) {
    if (level > levelCap() || level > kMaxLevel || level <= m_heroLevel) {
        return;
    }
    const HeroLevelInfo* record = m_levels.at(level);
    if (record == nullptr) {
        return;
    }
    HeroStage* heroes = HeroStage::current();
    for (int i = 0; i < kSkillCount; ++i) {
        // The match is exact, so a skill's button is unlocked only when its own level is passed to
        // levelUp; levels should be taken one at a time, as checkLevelUp does.
        if (heroes != nullptr && m_skillUnlockLevel[i] == level) {
            heroes->unlockHeroSkillButton(i);
        }
    }
    if (level >= 2) {
        const ge::GEPoint at(getPositionX(), getPositionY());
        showEffectOnField(kLevelUpEffect, &at, true, false);
    }
    m_heroLevel = level;
    if (heroes != nullptr) {
        heroes->setHeroLevel(level);
    }
    m_level = level;
    // The maximum is raised first, so that the next line refills life to the new value.
    setLifeMax(int(m_baseLifeMax + record->hp));
    setLife(m_lifeMax);
    const HeroLevelInfo* next = m_levels.at(level + 1);
    // Below the last level the threshold is the next record's level_req: at level 3 it is that of
    // record 4. Because checkLevelUp zeroes the experience, level_req counts from the previous
    // level-up, not from the start.
    m_nextLevelExp = level <= kMaxLevel - 1 && next != nullptr ? next->levelReq : kLastLevelExp;
    // The sum is cut to a whole number: 3.5 + 1.2 gives 4.
    m_defence = float(int(m_baseDefense + record->defense));
    setMoveSpeed(m_baseMoveSpeed + record->moveSpeed);
    equipLevel(level);
    // Button i belongs to weapon i + 1. This follows equipLevel so that the buttons show the
    // levels of the newly loaded weapons.
    for (int i = 0; i < kSkillCount && heroes != nullptr; ++i) {
        HeroSkillButton* button = heroes->getHeroSkillButton(i);
        if (Weapon* skill = button != nullptr ? m_weaponSlot.getWeapon(i + 1) : nullptr) {
            button->setLevel(skill->getLevel());
        }
    }
}

// Gains at most one level per call, and the surplus is dropped: 130 experience against a threshold
// of 100 leaves 0.
void Hero::checkLevelUp() {
    HeroStage* heroes = HeroStage::current();
    if (heroes == nullptr) {
        return;
    }
    const int level = heroes->getHeroLevel();
    if (level + 1 > levelCap() || level + 1 > kMaxLevel) {
        return;
    }
    if (m_exp >= m_nextLevelExp) {
        levelUp(level + 1);
        heroes->resetUnlockedSkillButtons();
        m_exp = 0;
        heroes->setHeroExp(0);
    } else {
        heroes->setHeroExp(m_exp);
    }
}

bool Hero::isSkillUnlocked(int index) const {
    if (index < 0 || index >= kSkillCount) {
        return false;
    }
    return m_skillUnlockLevel[index] <= m_heroLevel;
}

Broadcast<Hero*>& Hero::skillStarted() {
    // Created on first use and never deleted, so it stays valid for listeners that outlive other
    // statics at exit.
    static auto* news = new Broadcast<Hero*>();
    return *news;
}

// Starts the skill in weapon slot `position`; the weapon itself attacks only in fireSkill. A
// position of -1 or one without a weapon changes nothing.
void Hero::useSkill(int position) {
    Weapon* weapon = position == -1 ? nullptr : m_weaponSlot.getWeapon(position);
    if (weapon == nullptr) {
        return;
    }
    if (m_avata != nullptr) {
        m_avata->currentAction = weapon->getAnim();
        m_avata->playAnim(0);
    }
    if (m_ai != nullptr) {
        // With an enemy known, the current jobs give way to an attack on the top target; otherwise
        // they are kept.
        if (m_ai->hasEnmity()) {
            m_ai->clearJobs();
            m_ai->addJob(std::make_unique<AttackJob>(m_ai->getTopTarget(), true), false, true);
        }
        m_ai->setSkillInProgress(true);
    }
    // Set before publishing, so listeners meet a hero whose skill is already recorded.
    m_currentSkill = position;
    skillStarted().publish(this);
}

// Uses up the slot useSkill recorded, so a second call without a new useSkill does nothing.
void Hero::fireSkill(int targetId) {
    if (m_currentSkill == -1) {
        return;
    }
    if (Weapon* weapon = m_weaponSlot.getWeapon(m_currentSkill)) {
        // Read before the attack: only a change from not cooling to cooling shows that this call
        // set the skill off.
        const bool cooling = weapon->isCoolingDown();
        weapon->attack(weapon->isSingleTarget() ? targetId : -1);
        // The skill went off (its cooldown began now) on one foe: the foe shows it was struck.
        GameObj* target = weapon->isSingleTarget() ? GameObjManager::getInstance()->find(targetId) : nullptr;
        if (!cooling && weapon->isCoolingDown() && target != nullptr) {
            showEffectOnView(target->getNode(), kStruckMark);
        }
    }
    m_currentSkill = -1;
}

void Hero::playGoSound() {
    if (Sound* sound = m_goSounds.randomSound()) {
        sound->play(false);
    }
}

void Hero::orderAttack(int targetId, int threat) {
    Farmer::orderAttack(targetId, threat);
    playGoSound();
}

void Hero::moveTo(const ge::GEPoint& point) {
    addWaypoint({point});
    // The guard point moves with the order, or the hero would still have its old place to guard.
    setGuardPoint(point.x, point.y);
    playGoSound();
}

namespace {

// The first fall's message shows the fallen hero: the selected hero's greyed picture of the hero table
// (the one the heads-up display's portrait is of) in the description's portrait, at its size.
void showFallenPortrait(GK::Object* teach) {
    const HeroInfo* info = GameLib::getInstance()->findSelectedHero();
    auto* portrait = dynamic_cast<GK::Sprite*>(teach->findObjectByName(Hero::kDeadTeachPortrait, 1));
    ge::GESprite* shown = portrait != nullptr ? portrait->getCoreSprite() : nullptr;
    ge::GESpriteFrame* own = info != nullptr ? GK::getSpriteFrame(info->avataGray, ge::GERect()) : nullptr;
    if (shown == nullptr || own == nullptr) {
        return;
    }
    // Measured before the frame is swapped, since the new frame brings its own size. A place 80
    // wide and a picture 100 wide give a scale of 0.8.
    const ge::GESize place = shown->getContentSize();
    shown->setDisplayFrame(own);
    const ge::GESize size = shown->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f) {
        shown->setScaleX(place.width / size.width);
        shown->setScaleY(place.height / size.height);
    }
}

} // namespace

void Hero::onDead() {
    // Tested before the counter is raised below; the other way round, the first death would
    // already count as 1 and show no message.
    if (Achievement::getCounter(kCounterHeroDeaths) < 1) {
        // Filed over every unit: at the depth of its place, the units lower on the field would cover it.
        if (GK::Object* teach = showEffectOnField(kDeadTeach, nullptr, true, false)) {
            teach->collectTriggers();
            teach->setTag(kDeadTeachTag);
            showFallenPortrait(teach);
        }
    }
    Achievement::addCounter(kCounterHeroDeaths, 1, kCounterKeepNegative);
    Farmer::onDead();
    if (HeroStage* heroes = HeroStage::current()) {
        // Whole seconds: 15 at level 1, 60 at level 10.
        heroes->showReliveDialog(float(int(float(heroes->getHeroLevel()) * 5.0f + 10.0f)));
        heroes->enableHeroSkillButtons(false);
    }
    Network::sendHeroDied(Network::getGameClient());
}

const char* Hero::footFlagPicture() const {
    return kHomeFootFlag;
}

// Starts the bar from the current life and maximum, so a reload in mid-battle shows the true
// state.
bool Hero::reloadBloodbar() {
    if (!m_bloodBar.init(kBloodBar, m_lifeMax, m_life)) {
        GK_LOG_ERROR(GK::stringFormat("Load blood bar failed! %s", kBloodBar), "game.farmer");
        return false;
    }
    return true;
}
