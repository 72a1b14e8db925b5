#include "data/GameLib.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"
#include "app/LanguageText.h"
#include "data/PlayerInfo.h"
#include "platform/GEUserDefault.h"

#include <cstdlib>

namespace {

constexpr unsigned kFirstLoadingTip = 10050;
constexpr int kLoadingTipCount = 51;
constexpr unsigned kFirstNotifyTip = 10191;
constexpr int kNotifyTipCount = 10;

// The save record keeps one byte per hero, tower and achievement level and 64 counters: ids beyond
// these would index past its arrays.
constexpr int kHeroIdCount = PlayerInfo::kHeroIdCount;
constexpr int kTowerIdCount = PlayerInfo::kTowerIdCount;
constexpr int kCounterCount = PlayerInfo::kCounterCount;
constexpr size_t kMaxAchievements = sizeof(PlayerRecord::achievementReached);

enum RecordType { kHero = 0, kUpgrade = 1, kGallery = 2, kTrap = 3, kAttrIcons = 4, kAchievement = 5 };

// The six stat keys, in the order of the attribute types 0..5.
const char* const kStatKeys[6] = {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"};

// Reads "type" and compares it with the reader's own; a missing "type" is logged by `values`.
bool isRecordOfType(GK::RequiredValues& values, int expected) {
    int type = 0;
    return values.get("type", type) && type == expected;
}

// The six stat texts in the order of kStatKeys; a text "null" stands for no text.
void readStats(GK::RequiredValues& values, StatTexts& stats) {
    std::string* texts[6] = {&stats.life,        &stats.defense,     &stats.attack,
                             &stats.attackRange, &stats.attackSpeed, &stats.moveSpeed};
    for (int type = 0; type < 6; ++type) {
        if (values.get(kStatKeys[type], *texts[type]) && *texts[type] == "null") {
            texts[type]->clear();
        }
    }
}

bool idInRange(const GK::ObjectCD& node, const char* what, int id, int count) {
    if (id >= 0 && id < count) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("%s id %d in %s line %d is outside 0..%d; the record is skipped", what, id,
                                  node.file.c_str(), node.line, count - 1),
                 "GameLib");
    return false;
}

void readSkill(const GK::ObjectCD& node, GK::RequiredValues& values, int number, HeroSkillInfo& skill) {
    values.get(GK::stringFormat("skill_icon_%d", number), skill.icon);
    values.get(GK::stringFormat("skill_icon_select_%d", number), skill.selectIcon);
    values.get(GK::stringFormat("s%d_desc", number), skill.description);
    if (!values.ok()) {
        return;
    }
    node.getString(GK::stringFormat("s%d_name", number).c_str(), skill.name);
    node.getString(GK::stringFormat("s%d_unlocklvl", number).c_str(), skill.unlockLevel);
    node.getString(GK::stringFormat("s%d_cd", number).c_str(), skill.cooldown);
    for (int attribute = 1; attribute <= 10; ++attribute) {
        std::string text;
        if (!node.getString(GK::stringFormat("s%d_attr%d", number, attribute).c_str(), text) || text.empty()) {
            break;
        }
        skill.attributes.push_back(text);
    }
}

} // namespace

GameLib* GameLib::getInstance() {
    static GameLib instance;
    return &instance;
}

void GameLib::clearTables() {
    m_traps.clear();
    m_galleries.clear();
    m_upgrades.clear();
    m_heroes.clear();
    m_attrIcons.clear();
    m_achievements.clear();
    m_achievementsByCategory.clear();
}

bool GameLib::init(const std::string& path) {
    clearTables();
    const GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("Load game data %s failed!", path.c_str()), "GameLib");
        return false;
    }
    for (const auto& child : root->children) {
        GK::RequiredValues values(*child, "init");
        int type = 0;
        if (!values.get("type", type)) {
            return false;
        }
        // A record that cannot be read is logged by its reader and left out; loading goes on.
        switch (type) {
        case kHero:
            addHero(*child);
            break;
        case kUpgrade:
            addUpgrade(*child);
            break;
        case kGallery:
            addGallery(*child);
            break;
        case kTrap:
            addTrap(*child);
            break;
        case kAttrIcons:
            addAttrIconPath(*child);
            break;
        case kAchievement:
            addAchievement(*child);
            break;
        default:
            break;
        }
    }
    m_lastVotePrompt = std::time(nullptr);
    return true;
}

bool GameLib::addHero(const GK::ObjectCD& node) {
    GK::RequiredValues values(node, "addHero");
    if (!isRecordOfType(values, kHero)) {
        return false;
    }
    HeroInfo hero;
    values.get("id", hero.id);
    values.get("farmer", hero.farmer);
    values.get("hero_name", hero.heroName);
    values.get("attack", hero.attack);
    values.get("defense", hero.defense);
    values.get("speed", hero.speed);
    values.get("life_max", hero.life);
    values.get("attack_range", hero.attackRange);
    values.get("attack_speed", hero.attackSpeed);
    values.get("star_need", hero.starNeed);
    values.get("unlock_gate", hero.unlockGate);
    values.get("unlock_sub_gate", hero.unlockSubGate);
    values.get("avata_normal", hero.avataNormal);
    values.get("avata_gray", hero.avataGray);
    values.get("avata_big", hero.avataBig);
    values.get("avata_icon", hero.avataIcon);
    for (int number = 1; number <= 3; ++number) {
        readSkill(node, values, number, hero.skills[number - 1]);
    }
    values.get("hero_description", hero.description);
    values.get("recommend", hero.recommend);
    if (!values.ok() || !idInRange(node, "Hero", hero.id, kHeroIdCount)) {
        return false;
    }
    m_heroes.push_back(std::move(hero));
    return true;
}

bool GameLib::addUpgrade(const GK::ObjectCD& node) {
    GK::RequiredValues values(node, "addUpgrade");
    if (!isRecordOfType(values, kUpgrade)) {
        return false;
    }
    UpgradeInfo upgrade;
    values.get("name", upgrade.name);
    values.get("star_need", upgrade.starNeed);
    values.get("icon", upgrade.icon);
    values.get("description", upgrade.description);
    if (!values.ok()) {
        return false;
    }
    m_upgrades[upgrade.name] = std::move(upgrade);
    return true;
}

bool GameLib::addGallery(const GK::ObjectCD& node) {
    GK::RequiredValues values(node, "addGallery");
    if (!isRecordOfType(values, kGallery)) {
        return false;
    }
    GalleryInfo gallery;
    values.get("id", gallery.id);
    values.get("gallery_type", gallery.galleryType);
    values.get("icon", gallery.icon);
    values.get("icon_big", gallery.iconBig);
    values.get("description", gallery.description);
    values.get("lock_gate", gallery.lockGate);
    values.get("lock_sub_gate", gallery.lockSubGate);
    readStats(values, gallery.stats);
    if (!values.ok()) {
        return false;
    }
    m_galleries.push_back(std::move(gallery));
    return true;
}

bool GameLib::addTrap(const GK::ObjectCD& node) {
    GK::RequiredValues values(node, "addTrap");
    if (!isRecordOfType(values, kTrap)) {
        return false;
    }
    TrapInfo trap;
    values.get("id", trap.id);
    values.get("name", trap.name);
    values.get("icon", trap.icon);
    values.get("icon_big", trap.iconBig);
    values.get("description", trap.description);
    values.get("cost", trap.cost);
    values.get("red_stone_cost", trap.redStoneCost);
    values.get("trap", trap.trap);
    values.get("use_cd", trap.useCd);
    values.get("after_cd", trap.afterCd);
    values.get("recommend", trap.recommend);
    values.get("lock", trap.lock);
    readStats(values, trap.stats);
    if (!values.ok() || !idInRange(node, "Tower", trap.id, kTowerIdCount)) {
        return false;
    }
    m_traps.push_back(std::move(trap));
    return true;
}

bool GameLib::addAttrIconPath(const GK::ObjectCD& node) {
    GK::RequiredValues values(node, "addAttrIconPath");
    if (!isRecordOfType(values, kAttrIcons)) {
        return false;
    }
    std::string icons[6];
    for (int type = 0; type < 6; ++type) {
        values.get(kStatKeys[type], icons[type]);
    }
    if (!values.ok()) {
        return false;
    }
    for (int type = 0; type < 6; ++type) {
        m_attrIcons[type] = icons[type];
    }
    return true;
}

bool GameLib::addAchievement(const GK::ObjectCD& node) {
    GK::RequiredValues values(node, "addAchievement");
    if (!isRecordOfType(values, kAchievement)) {
        return false;
    }
    AchievementInfo achievement;
    values.get("category", achievement.category);
    values.get("level", achievement.level);
    values.get("name", achievement.name);
    values.get("desc", achievement.description);
    values.get("icon", achievement.icon);
    values.get("small_icon", achievement.smallIcon);
    values.get("reward", achievement.reward);
    values.get("var_id", achievement.varId);
    values.get("request", achievement.request);
    if (!values.ok() || !idInRange(node, "Achievement counter", achievement.varId, kCounterCount)) {
        return false;
    }
    if (m_achievements.size() >= kMaxAchievements) {
        GK_LOG_ERROR(GK::stringFormat("Achievement in %s line %d is beyond the %zu the save record holds; skipped",
                                      node.file.c_str(), node.line, kMaxAchievements),
                     "GameLib");
        return false;
    }
    achievement.index = static_cast<int>(m_achievements.size());
    m_achievements.push_back(achievement);
    m_achievementsByCategory[GK::toInt(achievement.category)].push_back(std::move(achievement));
    return true;
}

const HeroInfo* GameLib::findHero(int id) const {
    for (const HeroInfo& hero : m_heroes) {
        if (hero.id == id) {
            return &hero;
        }
    }
    return nullptr;
}

int GameLib::getHeroIndex(int id) const {
    const HeroInfo* hero = findHero(id);
    return hero ? static_cast<int>(hero - m_heroes.data()) : -1;
}

const HeroInfo* GameLib::getHeroAt(int position) const {
    if (position < 0 || position >= getHeroCount()) {
        return nullptr;
    }
    return &m_heroes[static_cast<size_t>(position)];
}

const TrapInfo* GameLib::findTrap(int id) const {
    for (const TrapInfo& trap : m_traps) {
        if (trap.id == id) {
            return &trap;
        }
    }
    return nullptr;
}

const GalleryInfo* GameLib::findGallery(int id) const {
    for (const GalleryInfo& gallery : m_galleries) {
        if (gallery.id == id) {
            return &gallery;
        }
    }
    return nullptr;
}

const UpgradeInfo* GameLib::findUpgrade(const std::string& name) const {
    auto found = m_upgrades.find(name);
    return found == m_upgrades.end() ? nullptr : &found->second;
}

std::string GameLib::getAttrIconPath(int type) const {
    auto found = m_attrIcons.find(type);
    return found == m_attrIcons.end() ? std::string() : found->second;
}

const std::vector<AchievementInfo>* GameLib::findAchievementByCategory(int category) const {
    auto found = m_achievementsByCategory.find(category);
    return found == m_achievementsByCategory.end() ? nullptr : &found->second;
}

std::string GameLib::getAchievementId(int group) {
    static const char* const kIds[] = {
        "com.KLV.Vexhold.Kill", "com.KLV.Vexhold.Star",    "com.KLV.Vexhold.Hero",
        "com.KLV.Vexhold.Seal", "com.KLV.Vexhold.Defense", "com.KLV.Vexhold.HasDefense",
    };
    return group >= 1 && group <= 6 ? kIds[group - 1] : "";
}

bool GameLib::isVoted() {
    return ge::GEUserDefault::sharedUserDefault()->getBoolForKey("IsVoted", false);
}

void GameLib::setVoted() {
    ge::GEUserDefault* defaults = ge::GEUserDefault::sharedUserDefault();
    defaults->setBoolForKey("IsVoted", true);
    defaults->flush();
}

std::string GameLib::randomLoadingTip() {
    m_loadingTip = LanguageText::getInstance()->getText(kFirstLoadingTip + std::rand() % kLoadingTipCount);
    return m_loadingTip;
}

std::string GameLib::randomNotifyTip() {
    return LanguageText::getInstance()->getText(kFirstNotifyTip + std::rand() % kNotifyTipCount);
}
