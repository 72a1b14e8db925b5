/*
 * Loads the game's static tables from a CD file and answers lookups in them. init empties the
 * tables and passes each child of the root, by its type number, to the add method that reads it
 * through a RecordReader and stores it only when complete. The find methods return pointers into
 * those tables, so they are to be used after loading and dropped before the next init. The last
 * methods pick tips and keep the vote flag, using the player's record, the language texts and the
 * user defaults.
 */
#include "data/GameLib.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "app/LanguageText.h"
#include "data/PlayerInfo.h"
#include "data/RecordReader.h"
#include "platform/GEUserDefault.h"

#include <cstdlib>

namespace {

// The tips have consecutive text ids, 10050 to 10100; randomLoadingTip adds a random offset to the
// first one.
constexpr unsigned kFirstLoadingTip = 10050;
constexpr int kLoadingTipCount = 51;
// The loading tips that speak only of what levels 1-1 and 1-2 show a new player: gold and the six
// buildings, their menus, the hero and his skills, the keep and its bar, the pause.
constexpr unsigned kFirstLevelsTips[] = {10050, 10051, 10052, 10053, 10057, 10061, 10063,
                                         10065, 10068, 10074, 10094, 10096, 10100};
// Likewise consecutive: 10191 to 10200.
constexpr unsigned kFirstNotifyTip = 10191;
constexpr int kNotifyTipCount = 10;

// The save record keeps one byte per hero, tower and achievement level and 64 counters: ids beyond
// these would index past its arrays.
constexpr int kHeroIdCount = PlayerInfo::kHeroIdCount;
constexpr int kTowerIdCount = PlayerInfo::kTowerIdCount;
constexpr int kCounterCount = PlayerInfo::kCounterCount;
// The size in bytes serves as the number of levels, which holds only while a reached flag takes
// one byte.
constexpr size_t kMaxAchievements = sizeof(PlayerRecord::achievementReached);

// These are the numbers the data file writes under "type", so they cannot be reordered without
// changing the file.
enum RecordType { kHero = 0, kUpgrade = 1, kGallery = 2, kTrap = 3, kAttrIcons = 4, kAchievement = 5 };

// The six stat keys, in the order of the attribute types 0..5.
const char* const kStatKeys[6] = {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"};
// Bounds the optional attribute run that readSkill reads for each skill.
constexpr int kMaxSkillAttributes = 10;

// Reads "type" and compares it with the reader's own; a missing "type" is logged by the reader.
bool isRecordOfType(RecordReader& reader, int expected) {
    // init has read the type already, but each add method tests it again before its other keys, so
    // a node of another kind is refused at once instead of being searched for keys it does not
    // have.
    int type = 0;
    return reader.require("type", type) && type == expected;
}

// The six stat texts, in the order of kStatKeys; a text "null" stands for no text.
bool readStats(RecordReader& reader, StatTexts& stats) {
    // Each key is paired with its member by hand. The same key array gives the attribute icons
    // their type numbers, so a change of its order has to be followed here and by whoever asks for
    // an icon by type.
    static const RecordFields<StatTexts> fields = {
        {kStatKeys[0], &StatTexts::life},        {kStatKeys[1], &StatTexts::defense},
        {kStatKeys[2], &StatTexts::attack},      {kStatKeys[3], &StatTexts::attackRange},
        {kStatKeys[4], &StatTexts::attackSpeed}, {kStatKeys[5], &StatTexts::moveSpeed},
    };
    if (!reader.read(fields, stats)) {
        return false;
    }
    for (std::string* text :
         {&stats.life, &stats.defense, &stats.attack, &stats.attackRange, &stats.attackSpeed, &stats.moveSpeed}) {
        // Runs only after all six texts were read; the comparison is exact, so "Null" would stay
        // as a text.
        if (*text == "null") {
            text->clear();
        }
    }
    return true;
}

bool idInRange(const GK::ObjectCD& node, const char* what, int id, int count) {
    // The count itself is already outside: with 64 counters, 63 passes and 64 is logged and
    // refused.
    if (id >= 0 && id < count) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("%s id %d in %s line %d is outside 0..%d; the record is skipped", what, id,
                                  node.file.c_str(), node.line, count - 1),
                 "GameLib");
    return false;
}

// Skill `number` (1..3): its keys carry the number; the attributes "s<n>_attr1".. run up to the first
// absent or empty one, ten at the most.
bool readSkill(RecordReader& reader, int number, HeroSkillInfo& skill) {
    // Built anew at each call, unlike the static field tables, because the key names depend on the
    // skill: number 2 reads "skill_icon_2" and "s2_desc".
    const RecordFields<HeroSkillInfo> fields = {
        {GK::stringFormat("skill_icon_%d", number), &HeroSkillInfo::icon},
        {GK::stringFormat("skill_icon_select_%d", number), &HeroSkillInfo::selectIcon},
        {GK::stringFormat("s%d_desc", number), &HeroSkillInfo::description},
        {GK::stringFormat("s%d_name", number), &HeroSkillInfo::name, FieldNeed::kOptional},
        {GK::stringFormat("s%d_unlocklvl", number), &HeroSkillInfo::unlockLevel, FieldNeed::kOptional},
        {GK::stringFormat("s%d_cd", number), &HeroSkillInfo::cooldown, FieldNeed::kOptional},
    };
    // The attributes are read only when the fixed keys succeeded. Name, unlock level and cooldown
    // may be absent; the two icons and the description may not.
    return reader.read(fields, skill) &&
           reader.readRun([number](int n) { return GK::stringFormat("s%d_attr%d", number, n); }, 1, kMaxSkillAttributes,
                          FieldNeed::kOptional, skill.attributes);
}

// A hero's keys before its skills and after them, in the order they are read.
const RecordFields<HeroInfo>& heroFields() {
    static const RecordFields<HeroInfo> fields = {
        {"id", &HeroInfo::id},
        {"farmer", &HeroInfo::farmer},
        {"hero_name", &HeroInfo::heroName},
        {"attack", &HeroInfo::attack},
        {"defense", &HeroInfo::defense},
        {"speed", &HeroInfo::speed},
        {"life_max", &HeroInfo::life},
        {"attack_range", &HeroInfo::attackRange},
        {"attack_speed", &HeroInfo::attackSpeed},
        {"star_need", &HeroInfo::starNeed},
        {"unlock_gate", &HeroInfo::unlockGate},
        {"unlock_sub_gate", &HeroInfo::unlockSubGate},
        {"avata_normal", &HeroInfo::avataNormal},
        {"avata_gray", &HeroInfo::avataGray},
        {"avata_big", &HeroInfo::avataBig},
        {"avata_icon", &HeroInfo::avataIcon},
    };
    return fields;
}

const RecordFields<HeroInfo>& heroTailFields() {
    static const RecordFields<HeroInfo> fields = {
        {"hero_description", &HeroInfo::description},
        {"recommend", &HeroInfo::recommend},
    };
    return fields;
}

// The attribute icons, one for each stat key.
struct AttrIcons {
    // An array rather than six members, so that addAttrIconPath can build its field table in a
    // loop over the type numbers.
    std::string paths[6];
};

} // namespace

GameLib* GameLib::getInstance() {
    static GameLib instance;
    return &instance;
}

// Invalidates every pointer the find methods gave out before. The two achievement tables hold the
// same levels and must be emptied together, or positions and identifiers would go on counting from
// the old content.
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
    // Done before the file is opened, so a file that cannot be loaded leaves the tables empty
    // rather than with their former content.
    clearTables();
    const GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("Load game data %s failed!", path.c_str()), "GameLib");
        return false;
    }
    for (const auto& child : root->children) {
        RecordReader reader(*child, "init");
        int type = 0;
        // A child without a type ends the whole load with false, while the records before it stay
        // in the tables. This is stricter than for a record with a known type and a bad key, which
        // is only left out.
        if (!reader.require("type", type)) {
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
        // A type number not listed above is passed over without a log entry.
        default:
            break;
        }
    }
    // Reached only when every child was walked; the early returns leave the former time in place.
    m_lastVotePrompt = std::time(nullptr);
    return true;
}

bool GameLib::addHero(const GK::ObjectCD& node) {
    RecordReader reader(node, "addHero");
    HeroInfo hero;
    if (!isRecordOfType(reader, kHero) || !reader.read(heroFields(), hero)) {
        return false;
    }
    // The keys count the skills from 1, the array from 0. One unreadable skill drops the whole
    // hero.
    for (int number = 1; number <= 3; ++number) {
        if (!readSkill(reader, number, hero.skills[number - 1])) {
            return false;
        }
    }
    // The id is checked last, so its log entry appears only for a hero that is otherwise complete.
    if (!reader.read(heroTailFields(), hero) || !idInRange(node, "Hero", hero.id, kHeroIdCount)) {
        return false;
    }
    // Growing the vector may move the heroes stored before, so pointers to them are stable only
    // once loading has ended.
    m_heroes.push_back(std::move(hero));
    return true;
}

bool GameLib::addUpgrade(const GK::ObjectCD& node) {
    static const RecordFields<UpgradeInfo> fields = {
        {"name", &UpgradeInfo::name},
        {"star_need", &UpgradeInfo::starNeed},
        {"icon", &UpgradeInfo::icon},
        {"description", &UpgradeInfo::description},
    };
    RecordReader reader(node, "addUpgrade");
    UpgradeInfo upgrade;
    if (!isRecordOfType(reader, kUpgrade) || !reader.read(fields, upgrade)) {
        return false;
    }
    // Upgrades are looked up by name, and a later record with the same name silently replaces the
    // earlier one.
    m_upgrades[upgrade.name] = std::move(upgrade);
    return true;
}

bool GameLib::addGallery(const GK::ObjectCD& node) {
    static const RecordFields<GalleryInfo> fields = {
        {"id", &GalleryInfo::id},
        {"gallery_type", &GalleryInfo::galleryType},
        {"icon", &GalleryInfo::icon},
        {"icon_big", &GalleryInfo::iconBig},
        {"description", &GalleryInfo::description},
        {"lock_gate", &GalleryInfo::lockGate},
        {"lock_sub_gate", &GalleryInfo::lockSubGate},
    };
    RecordReader reader(node, "addGallery");
    GalleryInfo gallery;
    if (!isRecordOfType(reader, kGallery) || !reader.read(fields, gallery) || !readStats(reader, gallery.stats)) {
        return false;
    }
    // The id is not range-checked as a hero's or a tower's is; findGallery only compares it and
    // indexes nothing with it.
    m_galleries.push_back(std::move(gallery));
    return true;
}

bool GameLib::addTrap(const GK::ObjectCD& node) {
    static const RecordFields<TrapInfo> fields = {
        {"id", &TrapInfo::id},
        {"name", &TrapInfo::name},
        {"icon", &TrapInfo::icon},
        {"icon_big", &TrapInfo::iconBig},
        {"description", &TrapInfo::description},
        {"cost", &TrapInfo::cost},
        {"red_stone_cost", &TrapInfo::redStoneCost},
        {"trap", &TrapInfo::trap},
        {"use_cd", &TrapInfo::useCd},
        {"after_cd", &TrapInfo::afterCd},
        {"recommend", &TrapInfo::recommend},
        {"lock", &TrapInfo::lock},
    };
    RecordReader reader(node, "addTrap");
    TrapInfo trap;
    // The conditions run from left to right and stop at the first failure, so a tower reaches the
    // table only with the right type, all fields, all six stats and a usable id.
    if (!isRecordOfType(reader, kTrap) || !reader.read(fields, trap) || !readStats(reader, trap.stats) ||
        !idInRange(node, "Tower", trap.id, kTowerIdCount)) {
        return false;
    }
    m_traps.push_back(std::move(trap));
    return true;
}

bool GameLib::addAttrIconPath(const GK::ObjectCD& node) {
    static const RecordFields<AttrIcons> fields = [] {
        RecordFields<AttrIcons> list;
        // Each entry names the same array member with its index, so the key at position 3 fills
        // paths[3]. The table is built once, on the first call.
        for (size_t type = 0; type < 6; ++type) {
            list.emplace_back(kStatKeys[type], &AttrIcons::paths, type);
        }
        return list;
    }();
    RecordReader reader(node, "addAttrIconPath");
    AttrIcons icons;
    if (!isRecordOfType(reader, kAttrIcons) || !reader.read(fields, icons)) {
        return false;
    }
    // Another record of this type would overwrite all six paths.
    for (int type = 0; type < 6; ++type) {
        m_attrIcons[type] = icons.paths[type];
    }
    return true;
}

bool GameLib::addAchievement(const GK::ObjectCD& node) {
    static const RecordFields<AchievementInfo> fields = {
        {"category", &AchievementInfo::category}, {"level", &AchievementInfo::level},
        {"name", &AchievementInfo::name},         {"desc", &AchievementInfo::description},
        {"icon", &AchievementInfo::icon},         {"small_icon", &AchievementInfo::smallIcon},
        {"reward", &AchievementInfo::reward},     {"var_id", &AchievementInfo::varId},
        {"request", &AchievementInfo::request},   {"report_id", &AchievementInfo::reportId, FieldNeed::kOptional},
    };
    RecordReader reader(node, "addAchievement");
    AchievementInfo achievement;
    // The counter number is checked here, once, because the level is later used to read that
    // counter from the save record.
    if (!isRecordOfType(reader, kAchievement) || !reader.read(fields, achievement) ||
        !idInRange(node, "Achievement counter", achievement.varId, kCounterCount)) {
        return false;
    }
    // Comes before the category is touched, so a level refused here takes no place in its category
    // and does not shift the identifiers.
    if (m_achievements.size() >= kMaxAchievements) {
        GK_LOG_ERROR(GK::stringFormat("Achievement in %s line %d is beyond the %zu the save record holds; skipped",
                                      node.file.c_str(), node.line, kMaxAchievements),
                     "GameLib");
        return false;
    }
    // The number of levels stored so far, hence 0 for the first. As it also indexes the reached
    // flags of the save record, inserting or removing a level in the middle of the file would
    // shift the flags of all later ones.
    achievement.index = static_cast<int>(m_achievements.size());
    // Creates the category at its first level. The reference stays valid to the end of the method,
    // since nothing else is added to the map.
    std::vector<AchievementInfo>& category = m_achievementsByCategory[GK::toInt(achievement.category)];
    const std::string prefix = getAchievementId(GK::toInt(achievement.category));
    // The position counts every stored level of the category, those with their own report_id too:
    // after two such levels, the next one without an identifier gets the prefix followed by 3. In
    // a category without a prefix it stays empty, and AchievementReporter skips the level.
    if (achievement.reportId.empty() && !prefix.empty()) {
        achievement.reportId = prefix + std::to_string(category.size() + 1);
    }
    // The copy has to be made before the move in the next line empties the record. Both tables
    // then hold separate values, so a later change to one would not show in the other.
    m_achievements.push_back(achievement);
    category.push_back(std::move(achievement));
    return true;
}

const HeroInfo* GameLib::findHero(int id) const {
    // A linear search by id; if two records share an id, the first in file order is found.
    for (const HeroInfo& hero : m_heroes) {
        if (hero.id == id) {
            return &hero;
        }
    }
    return nullptr;
}

const HeroInfo* GameLib::findSelectedHero() const {
    const int selected = PlayerInfo::getInstance()->record().selectedHero;
    // The save record may name a hero the table lacks. Hero 0 then stands in, and the result is
    // null only when that one is missing too.
    if (const HeroInfo* hero = findHero(selected)) {
        return hero;
    }
    GK_LOG_ERROR(GK::stringFormat("selected hero %d is not in the hero table; hero 0 takes the field", selected),
                 "game.lib");
    return findHero(0);
}

int GameLib::getHeroIndex(int id) const {
    const HeroInfo* hero = findHero(id);
    // The difference of the pointers is the position in the table, not the id: with ids 3, 0, 5 in
    // file order, id 0 has position 1, and getHeroAt(1) leads back to it.
    return hero ? static_cast<int>(hero - m_heroes.data()) : -1;
}

const HeroInfo* GameLib::getHeroAt(int position) const {
    // Negative and too large positions give null, so the -1 that getHeroIndex returns for an
    // unknown id can be passed on here.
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
    // Searched with find, because indexing the map would add an empty upgrade for an unknown name.
    auto found = m_upgrades.find(name);
    return found == m_upgrades.end() ? nullptr : &found->second;
}

std::string GameLib::getAttrIconPath(int type) const {
    auto found = m_attrIcons.find(type);
    // An unknown type gives an empty path, the same answer as a type whose icon text is empty.
    return found == m_attrIcons.end() ? std::string() : found->second;
}

const std::vector<AchievementInfo>* GameLib::findAchievementByCategory(int category) const {
    auto found = m_achievementsByCategory.find(category);
    // Null means the category has no levels; a vector returned here holds at least one, since a
    // category is created only together with its first level.
    return found == m_achievementsByCategory.end() ? nullptr : &found->second;
}

std::string GameLib::getAchievementId(int group) {
    static const char* const kIds[] = {
        "com.KLV.Vexhold.Kill", "com.KLV.Vexhold.Star",    "com.KLV.Vexhold.Hero",
        "com.KLV.Vexhold.Seal", "com.KLV.Vexhold.Defense", "com.KLV.Vexhold.HasDefense",
    };
    // The groups count from 1, and the range matches the categories AchievementReporter walks. A
    // further category needs its prefix here, the limit in this line and the last category there.
    return group >= 1 && group <= 6 ? kIds[group - 1] : "";
}

bool GameLib::isVoted() {
    // The key holds no slot number, so the answer does not depend on which save slot is loaded.
    return ge::GEUserDefault::sharedUserDefault()->getBoolForKey("IsVoted", false);
}

void GameLib::setVoted() {
    ge::GEUserDefault* defaults = ge::GEUserDefault::sharedUserDefault();
    defaults->setBoolForKey("IsVoted", true);
    defaults->flush();
}

bool GameLib::playsFirstLevels() const {
    int gate = 0;
    int subGate = 0;
    frontierOf(PlayerInfo::getInstance()->record(), gate, subGate);
    // Gates and their levels count from 0 here, so levels 1-1 and 1-2 are the pairs (0, 0) and (0,
    // 1).
    return gate == 0 && subGate <= 1;
}

std::string GameLib::randomLoadingTip() {
    // Taken from the array, so a tip added to the list joins the draw without any other change.
    constexpr int kFirstLevelsTipCount = static_cast<int>(sizeof(kFirstLevelsTips) / sizeof(kFirstLevelsTips[0]));
    // A new player draws from the short list alone; everyone else draws from the full range, which
    // contains those tips too.
    const unsigned id = playsFirstLevels() ? kFirstLevelsTips[std::rand() % kFirstLevelsTipCount]
                                           : kFirstLoadingTip + std::rand() % kLoadingTipCount;
    // The chosen text is also kept in m_loadingTip, so it remains known after the call until the
    // next draw replaces it.
    m_loadingTip = LanguageText::getInstance()->getText(id);
    return m_loadingTip;
}

std::string GameLib::randomNotifyTip() {
    // Unlike the loading tip, this text is not remembered, and the player's progress does not
    // affect the choice.
    return LanguageText::getInstance()->getText(kFirstNotifyTip + std::rand() % kNotifyTipCount);
}
