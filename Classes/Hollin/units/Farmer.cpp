/*
 * Runs a battle unit from its loading to the removal of its corpse. Loading builds the view, AI,
 * vision, weapons and bar and then reads the unit's numbers; after that update drives the buffs
 * and the AI while the unit lives, and its last shot and corpse time once it is dead. An attack
 * goes through the animations: attack stores the target and starts one, and onAnimationOver fires
 * the weapon and later makes the unit ready again. A hit becomes life loss in onHit, which then
 * adds threat or pays the killer. The AI reaches its unit through FarmerAIDelegate.
 */
#include "units/Farmer.h"

#include "DescriptionReader.h"
#include "FunctionPerformance.h"
#include "Group.h"
#include "Log.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "System.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "app/GameSettings.h"
#include "world/BattleEffects.h"
#include "world/EconomyStage.h"
#include "world/FieldStage.h"
#include "world/HeroStage.h"
#include "world/LevelStage.h"
#include "world/MissionStage.h"
#include "world/Blood.h"
#include "world/LevelSettings.h"
#include "world/SummonNeutralPoint.h"
#include "world/VisionMask.h"
#include "units/Buff.h"
#include "units/UnitHome.h"
#include "data/Achievement.h"
#include "data/Experience.h"
#include "data/GameLib.h"
#include "data/Restrain.h"
#include "hud/GameTips.h"
#include "nodes/GESprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Shared by all units; while it is null, roll falls back on std::rand.
Farmer::RandomSource s_random = nullptr;

constexpr const char* kTag = "game.farmer";
constexpr const char* kGoldEffect = "picture/drop_gold_effect.TMD";
constexpr const char* kRedStoneEffect = "picture/drop_redstone_effect.TMD";
// In seconds: more than this must have gathered in m_headShotTimer before another kill effect is
// shown.
constexpr float kHeadShotInterval = 1.0f;
// Raises the threat that a hit on a protected objective spreads over its camp: 50 damage counts as
// about 60.
constexpr float kProtectedSpread = 1.2f;
// A distance factor this close to 0 counts as none, and the distance is then not computed.
constexpr float kEnmityFactorEpsilon = 0.0001f;

void logFarmerError(const std::string& message, const char* function) {
    GK_LOG_ERROR_FOR(function, message, kTag);
}

} // namespace

// FarmerAIDelegate -----------------------------------------------------------------------------------

void FarmerAIDelegate::setPosition(float x, float y) {
    m_owner->setPosition(x, y);
}
void FarmerAIDelegate::getPosition(float* x, float* y) {
    *x = m_owner->getPositionX();
    *y = m_owner->getPositionY();
}
void FarmerAIDelegate::getGuardPoint(float* x, float* y) {
    m_owner->getGuardPoint(x, y);
}
float FarmerAIDelegate::getMoveSpeed() {
    return m_owner->getMoveSpeed();
}
int FarmerAIDelegate::getCamp() {
    return m_owner->getCamp();
}
int FarmerAIDelegate::getLife() {
    return m_owner->getLife();
}
int FarmerAIDelegate::getLifeMax() {
    return m_owner->getLifeMax();
}
VisionMask* FarmerAIDelegate::getVision() {
    return m_owner->getVision();
}
int FarmerAIDelegate::getGridCell() {
    return m_owner->getGridCell();
}
int FarmerAIDelegate::getId() {
    return m_owner->getId();
}
float FarmerAIDelegate::getAttackRadius() {
    // Without a current weapon the radius and the cooldown are 0 and flyers cannot be hit, so the
    // AI gets a usable answer while the unit is unarmed.
    Weapon* weapon = m_owner->getCurrentWeapon();
    return weapon != nullptr ? weapon->getAttackRadius() : 0.0f;
}
float FarmerAIDelegate::getAttackCooldown() {
    Weapon* weapon = m_owner->getCurrentWeapon();
    return weapon != nullptr ? weapon->getAttackCooldown() : 0.0f;
}
void FarmerAIDelegate::standIdle() {
    if (Avata* view = m_owner->getAvata()) {
        view->currentAction = AVATA_IDLE;
        view->playAnim(0);
    }
}
void FarmerAIDelegate::getCenterOffset(float* x, float* y) {
    *x = m_owner->getCenterOffsetX();
    *y = m_owner->getCenterOffsetY();
}
void FarmerAIDelegate::clearWaypoints() {
    m_owner->clearWaypoints();
}
bool FarmerAIDelegate::canHitFlyers() {
    Weapon* weapon = m_owner->getCurrentWeapon();
    return weapon != nullptr && weapon->getAttackFly();
}
bool FarmerAIDelegate::isFlying() {
    return m_owner->isFlying();
}
WeaponSlot* FarmerAIDelegate::getWeaponSlot() {
    return &m_owner->getWeaponSlot();
}
void FarmerAIDelegate::setWeaponIndex(int index) {
    // An index outside the slot is ignored and the present weapon stays: with 3 entries, 0 to 2
    // are taken.
    if (index >= 0 && index < int(m_owner->getWeaponSlot().getEntries().size())) {
        m_owner->setWeaponIndex(index);
    }
}
bool FarmerAIDelegate::isReady() {
    return m_owner->isReady();
}
bool FarmerAIDelegate::prefersNearest() {
    return m_owner->prefersNearest();
}
bool FarmerAIDelegate::isHero() {
    HeroStage* heroes = HeroStage::current();
    return heroes != nullptr && heroes->getHeroId() == m_owner->getId();
}

// Farmer ---------------------------------------------------------------------------------------------

Farmer::Farmer(int camp) : m_delegate(this) {
    m_camp = camp;
    // Counted in the battle that gave it its id; a unit without an id counts nowhere.
    if (BattleWorld* world = BattleWorld::ofId(getId())) {
        world->setCampCount(camp, world->getCampCount(camp) + 1);
    }
}

Farmer::~Farmer() {
    // Counted off in the battle the unit was made in, nothing once that battle has gone.
    if (BattleWorld* world = BattleWorld::ofId(getId())) {
        // The count comes off the camp held now, which may differ from the one given at
        // construction. A change of camp must therefore shift the counts as moveCampCount does, or
        // one camp stays a unit too high and the other a unit too low.
        world->setCampCount(m_camp, world->getCampCount(m_camp) - 1);
    }
    // Buffs left to a unit that never left a field end while its view is whole; as a dead unit's, they
    // leave its camp alone (its count has just been taken).
    m_dead = true;
    clearBuffs();
    m_view.setNode(nullptr);
    if (m_avata != nullptr) {
        // The listener is cut before the avata is freed, so that no animation callback reaches a
        // unit half destroyed.
        m_avata->listener = nullptr;
    }
    m_avata.reset();
    m_ai.reset();
}

Broadcast<Farmer*>& Farmer::fallen() {
    // Made at the first call and never deleted, so that it outlives the static objects that may
    // still use it while the program exits.
    static auto* news = new Broadcast<Farmer*>();
    return *news;
}

int Farmer::getCampCount(int camp) {
    return BattleWorld::current().getCampCount(camp);
}

void Farmer::setCampCount(int camp, int count) {
    BattleWorld::current().setCampCount(camp, count);
}

void Farmer::moveCampCount(int from, int to) {
    // Works on the current battle, whereas the constructor and destructor look up the battle of
    // the unit's id. The second count is read after the first is written, so equal camps end where
    // they began.
    BattleWorld& world = BattleWorld::current();
    world.setCampCount(from, world.getCampCount(from) - 1);
    world.setCampCount(to, world.getCampCount(to) + 1);
}

void Farmer::setRandomSource(RandomSource source) {
    s_random = source;
}

int Farmer::roll() {
    return s_random != nullptr ? s_random() : std::rand();
}

void Farmer::setAI(std::unique_ptr<AI> ai) {
    m_ai = std::move(ai);
}

// Loading --------------------------------------------------------------------------------------------

bool Farmer::loadFile(const std::string& path) {
    std::string lower = path;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    GK::TMD::Describe describe;
    if (!describe.loadFile(lower.c_str(), 1) || describe.getRoot() == nullptr) {
        return false;
    }
    return loadTMD(describe.getRoot());
}

// Loads in a fixed order, as later parts use earlier ones: the flag and radius need the avata, and
// the difficulty factors need the life that readKeys sets. A false return leaves the parts loaded
// so far in place, so the caller has to drop the unit, as replaceForUpgrade does.
bool Farmer::loadTMD(GK::TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    const GK::TMD::Describe* owner = node->getOwner();
    const std::string fileName = owner != nullptr ? owner->getFileName() : std::string();
    std::string directory = owner != nullptr ? owner->getDirectory() : std::string();
    if (!directory.empty() && directory.front() == '/') {
        directory.erase(0, 1);
    }
    // The type name is the file name without folders, and the description path puts the directory
    // back in front: directory "/a/b/" with file name "x/c.TMD" gives type "c.TMD" and path
    // "a/b/c.TMD".
    const size_t slash = fileName.find_last_of('/');
    m_typeName = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    m_descriptionPath = directory + m_typeName;
    const GK::FunctionPerformance timer(GK::stringFormat("Farmer::loadTMD(%s)", m_typeName.c_str()).c_str());
    GK_LOG_INFO(GK::stringFormat("---load farmer %s---", m_typeName.c_str()), "Farmer");
    // The search is case-sensitive; loadFile has already lowered the path of a unit loaded through
    // it.
    m_warrior = m_typeName.find("warrior") != std::string::npos;
    LevelStage* level = LevelStage::current();
    if (level == nullptr) {
        return false;
    }

    // View.
    int64_t sectionStart = GK::sys_time_micros();
    // A root node already in the view is kept, so whatever hangs on it stays.
    if (m_view.getNode() == nullptr) {
        auto* root = new GK::Group();
        root->setPosition(0.0f, 0.0f);
        m_view.setNode(root);
    }
    GK::TMD::Node* avataNode = node->findChildOfType("Avata");
    m_avata = std::make_unique<Avata>();
    if (avataNode == nullptr || !m_avata->loadTMD(avataNode)) {
        logFarmerError(GK::stringFormat("Avata load failed! %s", ""), "loadTMD");
        return false;
    }
    m_avata->listener = this;
    if (m_avata->getSprite() != nullptr) {
        m_view.getNode()->addChild(m_avata->getSprite(), kViewZ);
    }
    // A level that runs while paused gets no camp flag here and no life bar further down. The flag
    // is placed by the avata's foot offset, so it comes after the avata. A flag that fails to load
    // is logged but does not stop the loading, while a failed bar does.
    if (!level->isRunWhilePaused()) {
        reloadFootCampFlag();
    }
    m_radius = m_avata->radius;
    GK::FunctionPerformance::logSection("Load_Avata", sectionStart);

    GK::DescriptionReader reader(*node, "Farmer::loadTMD");
    // AI and vision.
    std::string path;
    if (!reader.requireString("ai", path)) {
        return false;
    }
    // The AI is given a pointer to a member of this unit, so it must not outlive the unit; the
    // destructor resets it.
    setAI(std::make_unique<AI>(&m_delegate));
    if (!m_ai->loadConfig(path)) {
        logFarmerError(GK::stringFormat("AI load failed! %s", path.c_str()), "loadTMD");
        return false;
    }
    if (!reader.requireString("vision", path)) {
        return false;
    }
    // An empty path counts as a failure, since a unit must have a vision. For the dead blood
    // below, an empty path just means none.
    m_vision = path.empty() ? nullptr : VisionMgr::getInstance()->getVision(path);
    if (m_vision == nullptr) {
        logFarmerError(GK::stringFormat("Vision load failed! %s", path.c_str()), "loadTMD");
        return false;
    }
    GK::FunctionPerformance::logSection("Load_AI", sectionStart);

    // Weapons.
    m_weaponSlot.setOwnerId(getId());
    if (!loadWeaponSlot(node)) {
        return false;
    }
    GK::FunctionPerformance::logSection("Load_WeaponSlot", sectionStart);

    // Dead blood and the bar.
    if (!reader.requireString("blood", path)) {
        return false;
    }
    if (!path.empty()) {
        m_deadBlood = BloodMgr::getInstance()->loadBlood(path);
        if (m_deadBlood == nullptr) {
            logFarmerError(GK::stringFormat("Dead blood load failed! %s", path.c_str()), "loadTMD");
            return false;
        }
    }
    GK::FunctionPerformance::logSection("Load_Bload", sectionStart);
    float barHeight = m_view.getBarHeight();
    if (!reader.requireFloat("blood_bar_y", &barHeight)) {
        return false;
    }
    m_view.setBarHeight(barHeight);
    // A height of 0 or less leaves the unit without a bar. The bar is built with the life held so
    // far; readKeys passes it the described life afterwards.
    if (barHeight > 0.0f && !level->isRunWhilePaused() && !reloadBloodbar()) {
        return false;
    }
    GK::FunctionPerformance::logSection("Load_BloadBar", sectionStart);

    bool ok = true;
    readKeys(node, &ok);
    if (!ok) {
        return false;
    }

    // Difficulty and arena.
    if (m_camp == kCampEnemy) {
        const GameSettings& settings = gameSettings();
        const int difficulty = GameLib::getInstance()->difficulty;
        // A difficulty other than 0 and 2 takes the normal factor. The product is cut to a whole
        // number: 75 life at a factor of 1.5 becomes 112. The life is then filled up to the new
        // maximum.
        const float factor = difficulty == 0   ? settings.difficult_blood_factory_easy
                             : difficulty == 2 ? settings.difficult_blood_factory_hard
                                               : settings.difficult_blood_factory_normal;
        setLifeMax(int(float(m_lifeMax) * factor));
        setLife(m_lifeMax);
    }
    // Zero means no extra damage, and it stays so for player units and outside the arena. The life
    // factor is a share added to the life scaled above: 300 with a factor of 0.5 becomes 450.
    m_arenaDamageFactor = 0.0f;
    if (level->getLevelSettings().arenaModel && m_camp != kCampPlayer) {
        const float l = float(m_lifeMax);
        setLifeMax(int(l + l * level->getArenaLifeFactor()));
        setLife(m_lifeMax);
        m_arenaDamageFactor = level->getArenaDamageFactor();
    }
    // The bars of the hero and of a protected objective stay in view, while others start hidden.
    // This comes after readKeys, which sets m_protectedObjective.
    const bool keepBar = HeroStage::current()->getHeroId() == getId() || m_protectedObjective;
    m_barHidesWhenIdle = !keepBar;
    if (!keepBar) {
        m_bloodBar.hide();
    }
    GK::FunctionPerformance::logSection("Load_OTHER", sectionStart);
    return true;
}

void Farmer::readKeys(GK::TMD::Node* node, bool* ok) {
    GK::DescriptionReader reader(*node, "Farmer::loadTMD");
    int lifeMax = 0;
    int defence = 1;
    std::string bornEffect;
    std::string deathSound;
    float loot = 1.0f;
    float lootRed = 1.0f;
    // Cleared first, because the chain below stops at the first missing key and leaves the later
    // fields untouched. A death shot index of -1 means no shot.
    m_enmityDistFactor = 0.0f;
    m_preferNearest = false;
    m_deathShotIndex = -1;
    m_deathShotChance = 0;
    m_deathShotDelay = 0.0f;
    *ok = reader.requireInt("max_life", &lifeMax) && reader.requireFloat("move_speed", &m_moveSpeed) &&
          reader.requireSwitch("fly_farmer", &m_flying) && reader.requireInt("defense", &defence) &&
          reader.requireString("born_effect", bornEffect) &&
          reader.requireString("head_shoot_effect", m_headShotEffect) &&
          reader.requireFloat("enmity_dist_factory", &m_enmityDistFactor) &&
          reader.requireSwitch("prior_attack_min_dist", &m_preferNearest) &&
          reader.requireString("sound_dead", deathSound) && reader.requireInt("drop_gold_min", &m_goldMin) &&
          reader.requireInt("drop_gold_max", &m_goldMax) && reader.requireInt("drop_red_stone_min", &m_redMin) &&
          reader.requireInt("drop_red_stone_max", &m_redMax) &&
          reader.requireInt("drop_gold_probability", &m_goldChance) &&
          reader.requireInt("drop_red_stone_probability", &m_redChance) && reader.requireFloat("loot_factory", &loot) &&
          reader.requireFloat("loot_red_factory", &lootRed) && reader.requireInt("dead_shoot", &m_deathShotIndex) &&
          reader.requireInt("dead_shoot_probability", &m_deathShotChance) &&
          reader.requireFloat("dead_shoot_delay", &m_deathShotDelay) &&
          reader.requireSwitch("protected_objective", &m_protectedObjective) &&
          reader.requireString("dead_gate_condition", m_deathCondition);
    // Skipped only when the chain failed without a life being read; a complete description may set
    // 0. m_life is written directly, so the bar and onLifeChanged are told by hand.
    if (lifeMax != 0 || *ok) {
        setLifeMax(lifeMax);
        m_life = m_lifeMax;
        m_bloodBar.setValue(m_life);
        onLifeChanged();
    }
    m_defence = float(defence);
    // An empty born effect or death sound keeps what the unit had before. The loot factors are
    // written in any case, as 1 when the chain broke off before them.
    if (!bornEffect.empty()) {
        m_bornEffect = bornEffect;
    }
    m_lootFactor = loot;
    m_redStoneLootFactor = lootRed;
    if (!deathSound.empty()) {
        m_deathSounds.init(deathSound);
    }
    if (!*ok) {
        return;
    }
    // From here on the keys are optional: an absent one leaves its field as it was. GOD calls
    // setUntargetable only when the key is there, so its absence does not lift a hold.
    bool god = false;
    if (reader.getSwitch("GOD", &god)) {
        setUntargetable(god);
    }
    reader.getFloat("dead_time", &m_lifeTime);
    reader.getInt("dead_time_weapon", &m_lifeTimeWeapon);
    reader.getFloat("mass", &m_mass);
}

bool Farmer::loadWeaponSlot(GK::TMD::Node* node) {
    if (!m_weaponSlot.loadTMD(node->findChildOfType("WeaponSlot"))) {
        logFarmerError("No Weapon slot!", "loadTMD");
        return false;
    }
    return true;
}

const char* Farmer::footFlagPicture() const {
    // Null means that the camp wears no flag, which reloadFootCampFlag takes as a reason to remove
    // the old one and not as a failure. Player units differ by whether they have a home.
    if (m_camp == kCampPlayer) {
        return m_homeId == -1 ? kHomelessFootFlag : kHomeFootFlag;
    }
    return m_camp == kCampNeutral ? kNeutralFootFlag : nullptr;
}

bool Farmer::reloadFootCampFlag() {
    const char* picture = footFlagPicture();
    GK::Object* root = m_view.getNode();
    if (root == nullptr) {
        return true;
    }
    ge::GESprite* flag = nullptr;
    if (picture != nullptr) {
        // The new flag is loaded before the old one is removed, so a failed load leaves the old
        // one standing.
        flag = GK::createCoreSprite(picture);
        if (flag == nullptr) {
            logFarmerError(GK::stringFormat("reloadFootCampFlag load flag %s failed!", picture), "reloadFootCampFlag");
            return false;
        }
        flag->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
        if (m_avata != nullptr) {
            flag->setPosition(float(m_avata->footOffX), float(m_avata->footOffY));
        }
    }
    // The flag of the camp the unit came from goes, also into a camp without a flag (a charm moves it).
    if (ge::GENode* old = root->getChildByTag(kCampFlagTag)) {
        root->removeChild(old, true);
    }
    if (flag != nullptr) {
        // The tag is how the next reload finds this flag again.
        root->addChild(flag, 0, kCampFlagTag);
    }
    return true;
}

bool Farmer::reloadBloodbar() {
    const char* description = nullptr;
    // The order of the tests matters: a protected objective gets its own bar whatever its camp.
    // What is left after the enemy and neutral camps is split by whether the unit has a home.
    if (m_protectedObjective) {
        description = "ui/blood_bar/bb_protected_farmer.TMD";
    } else if (m_camp == kCampEnemy) {
        description = "ui/blood_bar/bb_enemy.TMD";
    } else if (m_camp == kCampNeutral) {
        description = "ui/blood_bar/bb_neutral.TMD";
    } else if (m_homeId != -1) {
        description = "ui/blood_bar/bb_build_farmer.TMD";
    } else {
        description = "ui/blood_bar/bb_friend_farmer.TMD";
    }
    FieldStage* field = FieldStage::current();
    // A bar already on the field's layer is taken off before init rebuilds it and handed back
    // afterwards. On the first load there is no root yet, so both steps are left out.
    const bool existed = m_bloodBar.getRoot() != nullptr;
    if (existed && field != nullptr) {
        field->removeFromLayer(m_bloodBar.getRoot(), true);
    }
    if (!m_bloodBar.init(description, m_lifeMax, m_life)) {
        logFarmerError(GK::stringFormat("Load blood bar failed! %s", description), "reloadBloodbar");
        return false;
    }
    if (existed && field != nullptr) {
        field->reorderObject(m_bloodBar.getRoot(), true);
    }
    m_view.placeBar();
    return true;
}

// Buffs ----------------------------------------------------------------------------------------------

void Farmer::addBuff(Buff* buff) {
    if (buff == nullptr) {
        return;
    }
    // Owned from here on, so the return below frees the newcomer. The caller must not use its
    // pointer after the call.
    std::unique_ptr<Buff> owned(buff);
    if (buff->isReplace()) {
        for (const std::unique_ptr<Buff>& running : m_buffs) {
            if (running->getName() == buff->getName()) {
                // The running buff takes the new duration even when it is shorter: with 8 s left,
                // a newcomer of 5 s leaves 5. The newcomer is not started, and the running one
                // keeps its caster, effects and tick timing.
                running->setDuration(buff->getDuration());
                return;
            }
        }
    }
    // On the list before it starts, so that whatever start sets off already finds it there. The
    // raw pointer stays valid, since the move passes on the ownership and not the object.
    m_buffs.push_back(std::move(owned));
    buff->start();
}

void Farmer::removeBuff(const std::string& name) {
    for (auto it = m_buffs.begin(); it != m_buffs.end(); ++it) {
        if ((*it)->getName() == name) {
            // Taken off the list before stop, because stop calls the kind's onEnd, which may
            // itself change the list. The return right after keeps the erased iterator from being
            // used, so just the first buff of that name goes.
            std::unique_ptr<Buff> buff = std::move(*it);
            m_buffs.erase(it);
            buff->stop();
            return;
        }
    }
}

void Farmer::clearBuffs() {
    // Taken off first: a buff's stop may look at the list.
    std::list<std::unique_ptr<Buff>> buffs;
    buffs.swap(m_buffs);
    for (std::unique_ptr<Buff>& buff : buffs) {
        buff->stop();
        // Each buff is freed before the next one stops. A buff added during a stop lands in the
        // emptied m_buffs and is not cleared by this call.
        buff.reset();
    }
}

// Small services -------------------------------------------------------------------------------------

void Farmer::blink(float seconds) {
    if (m_avata != nullptr) {
        m_avata->blink(seconds, 5);
    }
}

void Farmer::setExp(int value) {
    // Zero and negative values are ignored, so the experience cannot be reset through here.
    if (value > 0) {
        m_exp = value;
    }
}

void Farmer::setGuardPoint(float x, float y) {
    m_guardX = x;
    m_guardY = y;
}

void Farmer::walkToRally(bool forced) {
    // Reached through two messages: GOMSG_GO_RALLY walks unforced and GOMSG_MARCH_RALLY forced. A
    // unit whose home is not found stays where it is.
    auto* home = dynamic_cast<UnitHome*>(GameObjManager::getInstance()->find(m_homeId));
    if (home == nullptr) {
        return;
    }
    // A body under one point wide gets no jitter (the remainder would divide by zero).
    const int r = static_cast<int>(m_radius);
    // Spreads the units of one home around the rally point: a radius of 10 gives -5 to 4 on each
    // axis, and a radius of 1 gives 0.
    const float jitterX = r >= 1 ? float(roll() % r - r / 2) : 0.0f;
    const float jitterY = r >= 1 ? float(roll() % r - r / 2) : 0.0f;
    const ge::GEPoint& rally = home->getRallyPoint();
    setGuardPoint(rally.x + jitterX, rally.y + jitterY);
    if (m_ai == nullptr) {
        return;
    }
    m_ai->clearEnmity();
    // The job gets the rally point and the jitter apart, while the guard point set above is their
    // sum, so the unit guards the same spot it is sent to.
    m_ai->addJob(std::make_unique<MoveJobEx>(forced, rally.x, rally.y, jitterX, jitterY), true, true);
}

bool Farmer::replaceForUpgrade(int buildingId) {
    m_homeId = buildingId;
    auto* home = dynamic_cast<UnitHome*>(GameObjManager::getInstance()->find(buildingId));
    FieldStage* field = FieldStage::current();
    if (home == nullptr || field == nullptr) {
        // With no home or no field there is nothing to swap in: the unit stays, now with the new
        // home id, and the message counts as handled.
        return true;
    }
    auto* successor = new Farmer(home->getUnitCamp());
    // Set before the load, which chooses the foot flag and the bar by the home id.
    successor->setHomeId(m_homeId);
    if (!successor->loadFile(home->getUnitFile())) {
        // Not yet on the field, so the successor still belongs to this method.
        delete successor;
        return false;
    }
    successor->setLevel(home->getProduceLevel());
    field->addObject(successor);
    home->addProducedUnit(successor->getId());
    // The successor takes over the place and the current action, so that the swap does not jump.
    // Life, experience, buffs and threat are not carried over.
    successor->setPosition(getPositionX(), getPositionY());
    if (m_avata != nullptr && successor->getAvata() != nullptr) {
        successor->getAvata()->currentAction = m_avata->currentAction;
        successor->getAvata()->playAnim(0);
    }
    sendMessage(successor->getId(), GOMSG_GO_RALLY, 0, 0);
    // Comes last because the removal may free this unit; all that the successor needs has been
    // read by now.
    field->removeObject(this, true, true);
    return true;
}

// A coordinate of -1 means not set, and the unit's own position stands in. The axes are tested
// apart: a guard point of (-1, 50) gives the unit's own x and 50.
void Farmer::getGuardPoint(float* x, float* y) {
    *x = m_guardX == -1.0f ? getPositionX() : m_guardX;
    *y = m_guardY == -1.0f ? getPositionY() : m_guardY;
}

void Farmer::setLevel(int value) {
    // Apart from m_level, by which payKill looks up the experience. The bar's group id has to
    // follow this value, as it does when the home is lost and both become -1.
    m_produceLevel = value;
    m_bloodBar.setGroupId(value);
}

void Farmer::setFollowTarget(int id) {
    if (m_ai != nullptr) {
        m_ai->setFollowTarget(id);
    }
}

bool Farmer::hasFollowTarget() const {
    return m_ai != nullptr && m_ai->getFollowTarget() != -1;
}

void Farmer::setDrops(int goldMin, int goldMax, int redMin, int redMax, int goldChance, int redChance) {
    m_goldMin = goldMin;
    m_goldMax = goldMax;
    m_redMin = redMin;
    m_redMax = redMax;
    m_goldChance = goldChance;
    m_redChance = redChance;
}

void Farmer::orderAttack(int targetId, int threat) {
    if (m_ai == nullptr) {
        return;
    }
    // Earlier jobs are dropped so that the attack does not queue behind them. A threat of 0 or
    // less gives the order without touching the threat table.
    m_ai->clearJobs();
    m_ai->addJob(std::make_unique<AttackJob>(targetId, false), false, true);
    if (threat > 0) {
        m_ai->addEnmity(targetId, threat);
    }
}

bool Farmer::canAttackId(int id) {
    return canAttack(GameObjManager::getInstance()->findLife(id));
}

bool Farmer::canAttack(LifeObj* target) {
    if (target == nullptr || target->isDead()) {
        return false;
    }
    // A healer's targets are the living units of its own camp, itself included, and the reach of
    // its weapon is not asked.
    if (m_ai != nullptr && m_ai->isHealer()) {
        return target->getCamp() == m_camp;
    }
    if (target->getCamp() == m_camp) {
        return false;
    }
    return Weapon::reaches(getCurrentWeapon(), target);
}

// Position and view ----------------------------------------------------------------------------------

void Farmer::setPosition(float x, float y) {
    // Without this return, being set to the same place would switch a standing unit to its walk
    // animation.
    if (m_view.isAt(x, y)) {
        return;
    }
    if (m_avata != nullptr) {
        // A corpse is moved without the walk action, which would replace its death animation. For
        // the living, the target point is given while the avata still stands at its old place;
        // after the move the two would coincide.
        if (!m_dead) {
            m_avata->setTargetPoint(x, y);
            m_avata->currentAction = AVATA_WALK;
            m_avata->playAnim(0);
        }
        m_avata->setPosition(x, y);
    }
    m_view.setPosition(x, y);
}

ge::GENode* Farmer::getNode() {
    return m_view.getNode();
}

void Farmer::applyVisible(bool visible) {
    if (m_view.getNode() != nullptr && m_avata != nullptr && m_avata->getSprite() != nullptr) {
        // Hides the sprite and not the root node, so other children of the root, such as the camp
        // flag, are not affected.
        m_avata->getSprite()->setVisible(visible);
    }
}

float Farmer::getCenterOffsetX() {
    GK::Sprite* sprite = m_avata != nullptr ? m_avata->getSprite() : nullptr;
    if (sprite == nullptr) {
        return 0.0f;
    }
    // The way from the anchor to the middle of the sprite: an anchor of 0.25 on a width of 80
    // gives 20, and an anchor of 0.5 gives 0. The height below works alike.
    return (0.5f - sprite->getAnchorPoint().x) * sprite->getContentSize().width;
}

float Farmer::getCenterOffsetY() {
    GK::Sprite* sprite = m_avata != nullptr ? m_avata->getSprite() : nullptr;
    if (sprite == nullptr) {
        return 0.0f;
    }
    return (0.5f - sprite->getAnchorPoint().y) * sprite->getContentSize().height;
}

float Farmer::getBeAttackedOffsetX() {
    // In this group of getters a unit without an avata answers 0, which puts hits and effects at
    // its own position.
    return m_avata != nullptr ? float(m_avata->beAttackedOffX) : 0.0f;
}
float Farmer::getBeAttackedOffsetY() {
    return m_avata != nullptr ? float(m_avata->beAttackedOffY) : 0.0f;
}
float Farmer::getWeaponOffsetX() {
    return m_avata != nullptr ? float(m_avata->weaponOffX) : 0.0f;
}
float Farmer::getWeaponOffsetY() {
    return m_avata != nullptr ? float(m_avata->weaponOffY) : 0.0f;
}
float Farmer::getHeadShootOffsetX() {
    return m_avata != nullptr ? float(m_avata->headShootOffX) : 0.0f;
}
float Farmer::getHeadShootOffsetY() {
    return m_avata != nullptr ? float(m_avata->headShootOffY) : 0.0f;
}
float Farmer::getBeAttackedRadius() {
    return m_avata != nullptr ? m_avata->beAttackedRadius : 0.0f;
}

void Farmer::addWaypoint(const std::vector<ge::GEPoint>& points) {
    if (m_ai == nullptr || points.empty()) {
        return;
    }
    // Other jobs stay; only the old moves go. The first point becomes a forced move, while the
    // whole path, first point included, is kept in m_waypoints. An empty path was turned away
    // above, so it does not cancel a running one.
    m_ai->removeJobs(Job::kMove);
    m_ai->addJob(std::make_unique<MoveJobEx>(true, points.front().x, points.front().y, 0.0f, 0.0f), false, true);
    m_waypoints = points;
    m_ai->clearEnmity();
}

// Per-frame step -------------------------------------------------------------------------------------

void Farmer::update(float dt) {
    LifeObj::update(dt);
    if (m_dead) {
        // Buffs end in the first update after the death rather than inside the hit, where a buff's
        // own tick might still be running.
        clearBuffs();
        if (m_deathShotIndex != -1) {
            // The delay runs out first, then a single roll decides. A delay of 0.5 s with steps of
            // 0.2 s goes to 0.3, 0.1 and -0.1, so the roll comes in the fourth update.
            if (m_deathShotDelay <= 0.0f) {
                if (m_deathShotChance >= 1 && roll() % 100 < m_deathShotChance) {
                    if (Weapon* weapon = m_weaponSlot.getWeapon(m_deathShotIndex)) {
                        weapon->attack(m_lastTargetId);
                    }
                }
                // Cleared whether or not the shot was fired, so the chance is rolled once per
                // death.
                m_deathShotIndex = -1;
            } else {
                m_deathShotDelay -= dt;
            }
        }
        // Runs alongside the delay of the death shot: a corpse time shorter than that delay
        // removes the unit before it can fire.
        m_corpseTime -= dt;
        if (m_corpseTime <= 0.0f) {
            if (FieldStage* field = FieldStage::current()) {
                field->removeObject(this, true, false);
            }
            // Nothing of the unit may be touched after the removal, which may have freed it.
            return;
        }
    } else {
        // Buffs run before the AI, so that it acts on what they set or ended in this frame.
        for (auto it = m_buffs.begin(); it != m_buffs.end();) {
            (*it)->update(dt);
            if ((*it)->isEnded()) {
                // Moved out and erased before stop, which may change the list. In a std::list,
                // erasing one element or adding others leaves the remaining iterators valid, so
                // the walk can go on.
                std::unique_ptr<Buff> buff = std::move(*it);
                it = m_buffs.erase(it);
                buff->stop();
            } else {
                ++it;
            }
        }
        if (m_ai != nullptr) {
            m_ai->update(dt);
        }
        // A time of 0 or less from the start means no limit. Once it has run out the value stays
        // at or below 0, so onDeadTime is not called again from here.
        if (m_lifeTime > 0.0f) {
            m_lifeTime -= dt;
            if (m_lifeTime <= 0.0f) {
                onDeadTime();
            }
        }
        perFrameHook();
    }
    if (!m_headShotEffect.empty()) {
        m_headShotTimer += dt;
    }
}

void Farmer::onMarkedDead() {
    leaveCampSpreads();
    if (FieldStage* field = FieldStage::current()) {
        field->unitFell(this);
    }
}

// A dead unit takes no more threat from hits on its camp.
void Farmer::leaveCampSpreads() {
    if (m_ai != nullptr) {
        m_ai->leaveSpreadTakers();
    }
}

void Farmer::onDeadTime() {
    // Without a weapon the unit just disappears: onDead is not called from here and no killer is
    // paid. With no corpse time left, the next update takes it off the field.
    if (m_lifeTimeWeapon == -1) {
        // Every buff goes now, and with them their freeze holds: the AI is unfrozen.
        clearBuffs();
        setUntargetable(true);
        m_dead = true;
        onMarkedDead();
        m_life = 0;
        m_corpseTime = 0.0f;
        return;
    }
    if (Weapon* weapon = m_weaponSlot.getWeapon(m_lifeTimeWeapon)) {
        // The unit's own hold goes so its weapon can hit it; a god buff's hold stays.
        setUntargetable(false);
        // The weapon is aimed at the unit itself, so a death from it comes through the damage of a
        // hit.
        weapon->attack(getId());
    }
}

// Messages -------------------------------------------------------------------------------------------

int Farmer::onMessage(const GameObjMessage* message) {
    if (LifeObj::onMessage(message) != 0) {
        return 0;
    }
    switch (message->msgId) {
    case GOMSG_KILL_EFFECT:
        if (!m_headShotEffect.empty() && m_headShotTimer > kHeadShotInterval && m_view.getNode() != nullptr) {
            GK::Object* effect = GK::createObjectFromFile(m_headShotEffect.c_str(), 1);
            if (effect != nullptr) {
                effect->applyAction();
                m_view.getNode()->addChild(effect);
                // Restarted only once an effect is up, so a failed load does not use up the
                // interval.
                m_headShotTimer = 0.0f;
            }
        }
        break;
    case GOMSG_ADD_EXP:
        if (message->p1 >= 1) {
            m_exp += message->p1;
        }
        break;
    case GOMSG_GO_RALLY:
        walkToRally(false);
        break;
    case GOMSG_MARCH_RALLY:
        walkToRally(true);
        break;
    case GOMSG_HOME_UPGRADED:
        // On success this unit has left the field: nothing of it is touched afterwards.
        return replaceForUpgrade(message->p1) ? 1 : 0;
    case GOMSG_HOME_LOST:
        // Cleared first, because both reloads choose by it: a player unit changes to the homeless
        // flag and the bar of a friend without a home.
        m_homeId = -1;
        reloadBloodbar();
        reloadFootCampFlag();
        m_produceLevel = -1;
        m_bloodBar.setGroupId(-1);
        break;
    default:
        break;
    }
    return 1;
}

// Attacks --------------------------------------------------------------------------------------------

void Farmer::attack(LifeObj* target) {
    if (target == nullptr || m_weaponIndex < 0) {
        return;
    }
    Weapon* weapon = getCurrentWeapon();
    if (m_avata != nullptr && weapon != nullptr) {
        m_avata->currentAction = weapon->getAnim();
    }
    if (weapon != nullptr) {
        weapon->showPrepareEffect(target->getId());
    }
    // Nothing is hit yet: the weapon fires when onAnimationOver reports the end of this animation.
    // The unit stays not ready until onAttackDone or onSkillDone.
    m_ready = false;
    if (m_avata != nullptr) {
        m_avata->setTargetPoint(target->getPositionX(), target->getPositionY());
        m_avata->playAnim(0);
    }
    // Kept as an id and not as a pointer, since the target may leave the field before the
    // animation ends.
    m_lastTargetId = target->getId();
}

void Farmer::fireWeapon(int) {
    if (m_weaponIndex < 0) {
        return;
    }
    if (Weapon* weapon = m_weaponSlot.getWeapon(m_weaponIndex)) {
        // The shot goes to the target stored by attack; the argument is not used.
        weapon->attack(m_lastTargetId);
    }
    // A charge holds for one shot: when the weapon just fired is the AI's skill weapon, the mark
    // goes back to -1.
    if (m_ai != nullptr && m_ai->getSkillWeapon() == m_weaponIndex) {
        m_ai->setSkillWeapon(-1);
        // The charged attack is spent: the buffs that charged it end at their next update.
        for (const std::unique_ptr<Buff>& buff : m_buffs) {
            buff->onChargeSpent();
        }
    }
}

void Farmer::fireSkill(int targetId) {
    fireWeapon(targetId);
}

void Farmer::onAttackDone() {
    m_ready = true;
}

void Farmer::onSkillDone() {
    m_ready = true;
}

void Farmer::onAnimationOver(int action) {
    // Read before anything is fired, as firing may change the AI's state.
    const bool skill = m_ai != nullptr && m_ai->isSkillInProgress();
    int next = -1;
    if (action >= AVATA_ATTACK_START && action < AVATA_SKILL_START) {
        // Attack actions come in pairs counted from AVATA_ATTACK_START: the end of an even one
        // fires, the end of an odd one finishes. Offset 2 fires and goes on to 3, whose end makes
        // the unit ready and idle.
        if ((action - AVATA_ATTACK_START) % 2 == 0) {
            if (skill) {
                fireSkill(m_lastTargetId);
            } else {
                fireWeapon(m_lastTargetId);
            }
            next = action + 1;
        } else {
            if (skill) {
                onSkillDone();
                m_ai->setSkillInProgress(false);
            } else {
                onAttackDone();
            }
            next = AVATA_IDLE;
        }
    } else if (action == AVATA_SKILL_START) {
        // The skill has its own pair of actions with the same split: the first fires, the second
        // ends the skill.
        fireSkill(m_lastTargetId);
        next = AVATA_SKILL_OVER;
    } else if (action == AVATA_SKILL_OVER) {
        onSkillDone();
        if (m_ai != nullptr) {
            m_ai->setSkillInProgress(false);
        }
        next = AVATA_IDLE;
    } else if (action == AVATA_DEAD) {
        FieldStage* field = FieldStage::current();
        if (m_deadBlood != nullptr && field != nullptr) {
            m_deadBlood->show(LevelStage::current()->getBackgroundPicture(), int(getPositionX()), int(getPositionY()),
                              0);
        }
        if (m_avata != nullptr) {
            // The death animation is the last one the unit answers to.
            m_avata->listener = nullptr;
        }
        // An exploded body is not kept lying on the field; onDead has already set its corpse time
        // to 0.
        if (!m_exploded && field != nullptr) {
            field->moveViewToObjectLayer(this, false);
        }
    }
    // Still -1 after the death animation and after actions not handled here, so no other animation
    // follows them.
    if (next != -1 && m_avata != nullptr) {
        m_avata->currentAction = next;
        m_avata->playAnim(0);
    }
}

// Hits and death -------------------------------------------------------------------------------------

int Farmer::computeDamage(LifeObj* attacker, int raw) const {
    const int minDamage = gameSettings().min_damage;
    // Damage without an attacker knows neither restraint nor the arena factor, just the defence.
    if (attacker == nullptr) {
        return std::max(raw - int(m_defence), minDamage);
    }
    const float restrain = Restrain::getRestrain(attacker->getTypeName(), m_typeName);
    // With raw 100, restraint 1.5, arena factor 0.5 and defence 30, the steps give 150, 225 and
    // 195. Each is cut to a whole number. A defence above the damage would give a negative result,
    // which the minimum replaces.
    int a = int(float(raw) * restrain);
    a = a + int(float(a) * m_arenaDamageFactor);
    const int d = int(float(a) - m_defence);
    return std::max(d, minDamage);
}

bool Farmer::dropAllowed(int chance) {
    // At 100 or more, and at 0 or less, the answer is fixed and no random number is drawn. A
    // chance of 30 succeeds on rolls of 0 to 29.
    if (chance >= 100) {
        return true;
    }
    return chance >= 1 && roll() % 100 < chance;
}

void Farmer::onHit(LifeObj* attacker, int raw) {
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return;
    }
    // Read before setLife, which may mark the unit dead.
    const bool wasAlive = !m_dead;
    const int damage = computeDamage(attacker, raw);
    const int newLife = m_life - damage;
    const GameSettings& settings = gameSettings();
    const int bloodX = int(getPositionX() + getHeadShootOffsetX());
    const int bloodY = int(getPositionY() + getHeadShootOffsetY());
    // The life after the hit is compared before any clamping, so a hit far beyond the life left
    // makes the body explode. Were the limit -50, a unit with 20 life would explode at 100 damage
    // (-80) but not at 60 (-40).
    if (newLife > settings.blood_exploded_damage) {
        if (m_deadBlood != nullptr && roll() % 100 < settings.spew_blood_probability) {
            m_deadBlood->show(LevelStage::current()->getBackgroundPicture(), bloodX, bloodY, 1);
        }
    } else {
        // Set before setLife, because onDead reads it to drop the corpse without a fade.
        m_exploded = true;
        if (m_deadBlood != nullptr) {
            m_deadBlood->show(LevelStage::current()->getBackgroundPicture(), bloodX, bloodY, 2);
        }
        if (attacker != nullptr) {
            sendMessage(attacker->getId(), GOMSG_KILL_EFFECT, 0, 0);
        }
    }
    setLife(newLife);
    if (attacker != nullptr) {
        if (m_dead) {
            // Only the hit that kills pays; later hits on the corpse pay nothing.
            if (wasAlive) {
                payKill(attacker);
            }
            return;
        }
        if (m_ai != nullptr && m_camp != kCampNeutral) {
            if (canAttack(attacker)) {
                int threat = damage;
                // Adds threat by distance: 40 damage from 200 points away with a factor of 0.1
                // gives 40 + 20 = 60, and the attacker's weapon may add more.
                if (std::fabs(m_enmityDistFactor) > kEnmityFactorEpsilon) {
                    const float dist = ge::ptDistance(ge::GEPoint(attacker->getPositionX(), attacker->getPositionY()),
                                                      ge::GEPoint(getPositionX(), getPositionY()));
                    threat += int(dist * m_enmityDistFactor);
                }
                if (Farmer* farmer = attacker->asFarmer()) {
                    if (Weapon* weapon = farmer->getCurrentWeapon()) {
                        threat += weapon->getAdditionEnmity();
                    }
                }
                // A negative distance factor can pull the sum below 1; the minimum still puts the
                // attacker on the threat table.
                m_ai->addEnmity(attacker->getId(), std::max(threat, 1));
            }
            // Stands outside the canAttack test, so a player unit that cannot strike back still
            // passes the threat on to its camp.
            if (m_camp == kCampPlayer && !attacker->isDead()) {
                field->spreadEnmity(getId(), float(damage) * (m_protectedObjective ? kProtectedSpread : 1.0f),
                                    attacker->getId());
            }
        } else if (m_ai != nullptr) {
            // A neutral unit gathers no threat; a hit makes it walk off instead.
            m_ai->idleMove();
        }
    }
    // A hit on the unit the level is lost with warns the player (its bar follows its life).
    if (m_protectedObjective) {
        GameTips::request(GameTips::kProtectedAttacked);
    }
}

void Farmer::onLifeChanged() {
    // Only a protected objective reports its life, as that is what the mission shows for the
    // stronghold.
    MissionStage* mission = m_protectedObjective ? MissionStage::current() : nullptr;
    if (mission != nullptr) {
        mission->setStrongholdLifePercent(getLifePercent());
    }
}

void Farmer::payKill(LifeObj* attacker) {
    FieldStage* field = FieldStage::current();
    // Experience needs a living killer; the loot below is paid even if the killer has died since
    // it fired.
    if (!attacker->isDead()) {
        const int exp = Experience::getInstance()->getExp(m_typeName, m_level);
        if (attacker->getCamp() == kCampPlayer && m_camp != kCampPlayer) {
            const int heroId = HeroStage::current()->getHeroId();
            Farmer* hero = GameObjManager::getInstance()->findFarmer(heroId);
            // The killer keeps the experience when it is the hero or when there is no hero on the
            // field. Otherwise it goes to the hero, provided that the query around the hero's cell
            // finds this unit; if not, nobody gets it.
            if (hero == nullptr || attacker->getId() == heroId) {
                sendMessage(attacker->getId(), GOMSG_ADD_EXP, exp, 0);
            } else if (hero->getVision() != nullptr &&
                       field->queryGrid(hero->getGridCell(), hero->getVision(), 0, -1, getId())) {
                sendMessage(heroId, GOMSG_ADD_EXP, exp, 0);
            }
        }
    }
    if (m_camp == kCampPlayer) {
        return;
    }
    const ge::GEPoint at(getPositionX(), getPositionY());
    // The upper bound is excluded: 10 to 20 draws 10 to 19, and a loot factor of 1.5 makes that 15
    // to 28. Equal bounds turn the drop off, which also keeps the remainder from dividing by zero.
    // Red stones follow the same rule.
    if (m_goldMax - m_goldMin >= 1 && dropAllowed(m_goldChance)) {
        const int amount = int(float(roll() % (m_goldMax - m_goldMin) + m_goldMin) * attacker->getLootFactor());
        if (amount >= 1) {
            showEffectOnField(kGoldEffect, &at, false, true);
            EconomyStage::current()->addMoney(amount);
            GK_LOG_INFO(GK::stringFormat("drop money:%d", amount), "T");
        }
    }
    if (m_redMax - m_redMin >= 1 && dropAllowed(m_redChance)) {
        const int amount = int(float(roll() % (m_redMax - m_redMin) + m_redMin) * attacker->getRedStoneLootFactor());
        if (amount >= 1) {
            showEffectOnField(kRedStoneEffect, &at, false, true);
        }
        EconomyStage::current()->addRedStone(amount);
        GK_LOG_INFO(GK::stringFormat("drop red stone:%d", amount), "T");
    }
    EconomyStage::current()->rollCrystalLoot(at.x, at.y);
    // The hero is tested before the unit kind, so its kills go to the hero's counter and not to
    // the units' as well. A killer that is no unit counts as a tower.
    if (attacker->getId() == HeroStage::current()->getHeroId()) {
        Achievement::addCounter(kCounterHeroKills, 1, kCounterKeepNegative);
        Achievement::checkAndNotify();
    } else if (attacker->getKind() == kKindUnit) {
        Achievement::addCounter(kCounterUnitKills, 1, kCounterKeepNegative);
    } else {
        Achievement::addCounter(kCounterTowerKills, 1, kCounterKeepNegative);
    }
}

void Farmer::onDead() {
    sendMessage(m_homeId, GOMSG_UNIT_DIED, 0, 0);
    if (m_avata != nullptr) {
        // The end of this animation comes back through onAnimationOver, which leaves the blood and
        // moves the view.
        m_avata->currentAction = AVATA_DEAD;
        m_avata->playAnim(0);
    }
    if (m_camp == kCampNeutral) {
        SummonNeutralPoint::decNeutralCount();
    } else if (m_camp == kCampPlayer) {
        Achievement::addCounter(kCounterUnitDeaths, 1, kCounterKeepNegative);
    }
    if (Sound* sound = m_deathSounds.randomSound()) {
        sound->play(false);
    }
    LevelStage* levelStage = LevelStage::current();
    if (m_protectedObjective && levelStage != nullptr) {
        MissionStage::current()->missionFailed(DefeatCause::kWardFell);
    }
    // Raised once on the level script, then forgotten.
    if (!m_deathCondition.empty() && levelStage != nullptr) {
        levelStage->raiseCondition(m_deathCondition);
    }
    m_deathCondition.clear();
    if (m_exploded) {
        // With neither fade nor corpse time, the body goes at the next update.
        setRemovalFadeTime(0.0f);
        m_corpseTime = 0.0f;
    }
    if (levelStage != nullptr && levelStage->getLevelSettings().arenaModel && m_camp != kCampPlayer) {
        // One point per full 100 of maximum life, as raised by the arena factor, and at least 1:
        // 750 gives 7 and 60 gives 1.
        Achievement::addCounter(kCounterArenaScore, std::max(1, m_lifeMax / 100), kCounterKeepNegative);
    }
    // Published last, when the corpse time is settled and the mission has been told. Listeners get
    // a plain pointer that they must not keep beyond the unit's removal.
    fallen().publish(this);
}

// Debug drawing --------------------------------------------------------------------------------------

void Farmer::debugDrawVision() {
    // A negative cell means that the unit has no place on the grid to draw around.
    if (m_vision == nullptr || getGridCell() < 0) {
        return;
    }
    int column = 0;
    int row = 0;
    FieldStage::cellColRow(getGridCell(), &column, &row);
    m_vision->drawAround(column, row, FieldStage::kCellWidth, FieldStage::kCellHeight, {0.0f, 0.0f, 1.0f, 0.05f});
}
