/*
 * Runs a building of the battle, from its description file to its fall. init reads and checks the
 * description, loads the display and sets up the blood bar; update then advances the building's
 * own clock, which times both the training of units and the income. Upgrades, repairs and
 * population growth are started by messages, each with a clock node the building holds in a slot;
 * a later message reports the end, and its handler drops the clock before it applies the result.
 * Hits lower the life, and the ratio of life to full life picks the broken picture and the smoke.
 * The stronghold shares all this but reports its life to the mission and ends it when it falls.
 */
#include "buildings/Build.h"

#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "app/GameSettings.h"
#include "world/EconomyStage.h"
#include "world/FieldStage.h"
#include "world/LevelStage.h"
#include "world/MissionStage.h"
#include "world/LevelSettings.h"
#include "world/MarchPath.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildClock.h"
#include "buildings/BuildMgr.h"
#include "data/Achievement.h"
#include "data/RecordReader.h"
#include "data/Restrain.h"
#include "hud/GameTips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The stronghold draws more enmity than it takes damage: a hit of 50 spreads about 55.
constexpr float kStrongholdSpread = 1.1f;
// Shares of full life, highest first. The index is the damage state and also the index of the
// broken picture, so the order must be kept.
constexpr float kBrokenLimits[3] = {0.6f, 0.3f, 0.15f};

// The blood bar picture of a building type; null for a type that is none of the six.
const char* barPictureOf(const std::string& type) {
    // The mine and the quarry pay income; they share the income bar.
    if (type == "build_gold" || type == "build_red") {
        // Null, the answer for an unknown type below, makes init refuse the building.
        return Build::kGoldBar;
    }
    if (type == "build_stronghold") {
        return Build::kStrongholdBar;
    }
    return Build::isProduceType(type) ? Build::kProduceBar : nullptr;
}

// The numbers of a description that divide, count clocks down or add up life, each with the range it
// is accepted in. Larger lives or amounts than these have no use on an 800-point field and would bring
// the sums of repairs and income near the int limit.
constexpr int kMaxLife = 1000000;
constexpr int kMaxAmount = 1000000;
constexpr int kMaxPopulation = 1000;
// Above zero, so intervals and clock times accepted with it can be divided by.
constexpr float kShortestTime = 0.01f;
constexpr float kLongestTime = 3600.0f;

// False, logged with the key and the file, for a value outside low..high (NaN included).
template <class T> bool acceptValue(const std::string& path, const char* key, T value, T low, T high) {
    // Asks whether the value lies inside, not outside: both comparisons are false for NaN, which
    // therefore falls through to the refusal.
    if (value >= low && value <= high) {
        return true;
    }
    // Whole numbers and floats are both widened to double, so one format serves every type the
    // template is used with.
    GK_LOG_ERROR(GK::stringFormat("Build %s: \"%s\" is %g, outside %g..%g; the building is refused", path.c_str(), key,
                                  double(value), double(low), double(high)),
                 "object.maker");
    return false;
}

void showAndAct(GK::Object* object) {
    object->setVisible(true);
    object->applyAction();
}

} // namespace

// Takes a clock off its parent and gives back the reference placeClock took. The slot is emptied
// first, so code that runs during the removal already sees the building without this clock. An
// empty slot is accepted.
template <class Clock> void Build::dropClock(Clock*& slot) {
    Clock* clock = slot;
    slot = nullptr;
    if (clock != nullptr) {
        clock->removeFromParentAndCleanup(true);
        clock->release();
    }
}

Build::Build() {
    // A building's bar stays shown.
    m_barHidesWhenIdle = false;
}

Build::~Build() {
    dropClock(m_upgradeClock);
    dropClock(m_repairClock);
    dropClock(m_populationClock);
    // onDead does this too; here it covers a building destroyed without dying, which must not stay
    // in the manager as a dangling pointer.
    BuildMgr::getInstance()->removeBuild(this);
}

Broadcast<Build*>& Build::populationFinished() {
    // Created on first use and never deleted, so it stays valid for whoever publishes or
    // subscribes late in the process.
    static auto* news = new Broadcast<Build*>();
    return *news;
}

// Description -----------------------------------------------------------------------------------------

bool Build::readValues(const std::string& path) {
    GK::ObjectCD* cd = GK::loadCDFile(path.c_str(), 1);
    if (cd == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Load build %s failed!", path.c_str()), "object.maker");
        return false;
    }
    // The required keys, then the optional ones, which leave the members' defaults when absent.
    static const RecordFields<Build> fields = {
        {"buildtype", &Build::m_buildType},
        {"producetype", &Build::m_unitCamp},
        {"default_produce_cnt", &Build::m_defaultPopulation, FieldNeed::kOptional},
        {"producemax", &Build::m_maxPopulation},
        {"lifemax", &Build::m_lifeMax},
        {"level", &Build::m_level},
        {"producespeed", &Build::m_produceInterval},
        {"farmertype", &Build::m_unitFile},
        {"arcMenuFile", &Build::m_menuFile},
        {"updgrade_population_cd", &Build::m_populationUpgradeTime, FieldNeed::kOptional},
        {"upgrade_cd", &Build::m_upgradeTime, FieldNeed::kOptional},
        {"repair_cd", &Build::m_repairTime, FieldNeed::kOptional},
        {"repair_hp_duration", &Build::m_repairTickInterval, FieldNeed::kOptional},
        {"blood_bar_y", &Build::setBloodBarHeight, FieldNeed::kOptional},
        {"factory_money_second", &Build::m_goldInterval, FieldNeed::kOptional},
        {"factory_money", &Build::m_goldAmount, FieldNeed::kOptional},
        {"factory_red_stone_second", &Build::m_redStoneInterval, FieldNeed::kOptional},
        {"factory_red_stone", &Build::m_redStoneAmount, FieldNeed::kOptional},
        {"be_attacked_off_x", &Build::m_beAttackedOffsetX, FieldNeed::kOptional},
        {"be_attacked_off_y", &Build::m_beAttackedOffsetY, FieldNeed::kOptional},
        {"head_shoot_off_x", &Build::m_headShootOffsetX, FieldNeed::kOptional},
        {"head_shoot_off_y", &Build::m_headShootOffsetY, FieldNeed::kOptional},
        {"radius", &Build::m_radius, 40.0f},
    };
    RecordReader reader(*cd, "init");
    // The values are written straight into the members before their ranges are checked, so a
    // refused building is left half filled and must not be used.
    if (!reader.read(fields, *this) || !acceptValues(path)) {
        return false;
    }
    std::string vision;
    // The key may be absent, but an image that is named and cannot be loaded refuses the building.
    if (reader.find("enmity_vision", vision) && !m_enmityVision.loadFromImage(vision)) {
        return false;
    }
    // Copied first, so that both setters get the description's number whatever the first one does
    // to the member.
    const int lifeMax = m_lifeMax;
    setLifeMax(lifeMax);
    setLife(lifeMax);
    std::string display;
    if (!reader.require("displayfile", display)) {
        return false;
    }
    std::string resolved;
    GK::ObjectCD::resolvePath(resolved, cd, display);
    return loadDisplay(resolved);
}

// The check stands to the left of "&& ok" on these lines, so it runs even after an earlier failure
// and all the bad values are logged in one go.
bool Build::acceptValues(const std::string& path) const {
    bool ok = acceptValue(path, "lifemax", m_lifeMax, 1, kMaxLife);
    ok = acceptValue(path, "producemax", m_maxPopulation, 0, kMaxPopulation) && ok;
    ok = acceptValue(path, "default_produce_cnt", m_defaultPopulation, 0, kMaxPopulation) && ok;
    ok = acceptValue(path, "factory_money", m_goldAmount, 0, kMaxAmount) && ok;
    ok = acceptValue(path, "factory_red_stone", m_redStoneAmount, 0, kMaxAmount) && ok;
    const std::pair<const char*, float> times[] = {
        {"producespeed", m_produceInterval},
        {"updgrade_population_cd", m_populationUpgradeTime},
        {"upgrade_cd", m_upgradeTime},
        {"repair_cd", m_repairTime},
        {"factory_money_second", m_goldInterval},
        {"factory_red_stone_second", m_redStoneInterval},
    };
    for (const auto& time : times) {
        ok = acceptValue(path, time.first, time.second, kShortestTime, kLongestTime) && ok;
    }
    // A tick interval of 0 heals the whole repair at once.
    ok = acceptValue(path, "repair_hp_duration", m_repairTickInterval, 0.0f, kLongestTime) && ok;
    return acceptValue(path, "radius", m_radius, 0.0f, kLongestTime) && ok;
}

bool Build::loadDisplay(const std::string& path) {
    GK::Object* display = path.empty() ? nullptr : GK::createObjectFromFile(path.c_str(), 1);
    if (display == nullptr) {
        return false;
    }
    // The view takes the display before the parts are looked up; the part pointers below point
    // into this display and are valid only as long as it lives.
    m_view.setNode(display);
    display->applyAction();
    display->collectTriggers();
    m_door = display->findObjectByName("door", 1);
    // -1 means no door. A door is optional, and produceUnit tests this id before it fires the
    // opening trigger.
    m_doorObjectId = -1;
    if (m_door != nullptr) {
        m_door->collectTriggers();
        m_doorObjectId = m_door->getObjectId();
    }
    const char* brokenNames[3] = {"broken_1", "broken_2", "broken_3"};
    for (int i = 0; i < 3; ++i) {
        m_broken[i] = display->findObjectByName(brokenNames[i], 1);
    }
    // This smoke may be missing, and setDamageState tests for it. The three broken pictures and
    // the other two smokes are required below.
    m_baseSmoke = display->findObjectByName("smoke_b", 1);
    m_waveSmoke = display->findObjectByName("smoke_wave", 1);
    m_explodeSmoke = display->findObjectByName("smoke_explode", 1);
    for (int i = 0; i < 3; ++i) {
        if (m_broken[i] == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("Load broken[%d] failed!", i), "game.farmer");
            return false;
        }
    }
    if (m_waveSmoke == nullptr) {
        GK_LOG_ERROR("Load WaveSmoke failed!", "game.farmer");
        return false;
    }
    if (m_explodeSmoke == nullptr) {
        GK_LOG_ERROR("Load ExplodeSmoke failed!", "game.farmer");
        return false;
    }
    return true;
}

bool Build::init(const std::string& path) {
    // Comes first because the blood bar needs the type and the life that are read here.
    if (!readValues(path)) {
        return false;
    }
    m_damageState = kUndamaged;
    const char* bar = barPictureOf(m_buildType);
    if (bar == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("invalid blood type %s", m_buildType.c_str()), "Debug.build");
        return false;
    }
    if (!m_bloodBar.init(bar, m_lifeMax, m_life)) {
        GK_LOG_ERROR(GK::stringFormat("Load blood bar failed! %s", bar), "game.farmer");
        return false;
    }
    // The radial menu is opened by the battle layer from the kept path.
    if (!m_marchPath) {
        // Made once and kept if init runs again.
        m_marchPath = std::make_unique<MarchPath>();
        m_marchPath->init();
    }
    std::string fileName;
    GK::splitPath(path, &fileName, nullptr);
    // The type name comes from the file's name, not from the "buildtype" key. computeDamage looks
    // up the restraint between attacker and building by it.
    m_typeName = fileName;
    m_descriptionPath = path;
    m_barHidesWhenIdle = false;
    return true;
}

// View ------------------------------------------------------------------------------------------------

ge::GENode* Build::getNode() {
    return m_view.getNode();
}

// The distance from the anchor to the middle of a square with sides of twice the radius. An anchor
// of 0.5 gives 0; an anchor of 0 with a radius of 40 gives 40.
float Build::getCenterOffsetX() {
    const GK::Object* display = m_view.getNode();
    return display != nullptr ? (0.5f - display->getAnchorPoint().x) * 2.0f * m_radius : 0.0f;
}

float Build::getCenterOffsetY() {
    const GK::Object* display = m_view.getNode();
    return display != nullptr ? (0.5f - display->getAnchorPoint().y) * 2.0f * m_radius : 0.0f;
}

// Production and income -------------------------------------------------------------------------------

bool Build::isProduceType(const std::string& type) {
    return type == "build_warrior" || type == "build_arrow" || type == "build_magic" || type == "build_priest";
}

bool Build::isProduceBuild() const {
    return isProduceType(m_buildType);
}

bool Build::isGoldBuild() const {
    return m_buildType == "build_gold";
}

void Build::startInterval() {
    m_producing = true;
    // Times are kept on the building's own clock, the sum of the dt values given to update, so
    // training stands still while update is not called.
    m_produceStart = m_clock;
    m_bloodBar.showBuildProgress();
}

void Build::refreshPips() {
    m_bloodBar.setFarmerCount(static_cast<int>(m_producedUnits.size()));
}

void Build::setPopulation(int n) {
    // Limited from above only. Lowering the number removes no units; it just keeps new ones from
    // being trained.
    m_population = std::min(m_maxPopulation, n);
    if (isProduceBuild()) {
        // An interval that is already running goes on undisturbed; only an idle building starts a
        // new one for the place it may have gained.
        if (!m_producing) {
            startInterval();
        }
        m_bloodBar.setFarmerMax(m_population);
    }
}

void Build::setProduceLevel(int level) {
    m_produceLevel = level;
    m_bloodBar.setGroupId(level);
}

void Build::addProducedUnit(int id) {
    m_producedUnits.push_back(id);
    refreshPips();
}

void Build::setProducedUnits(const std::vector<int>& ids) {
    // Replaces the whole list, and neither starts nor stops the training interval.
    m_producedUnits = ids;
    refreshPips();
}

void Build::produceUnit() {
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return;
    }
    // Scatters the units by -15 to 14 around the put point on both axes, so they do not all stand
    // on one spot.
    const float x = m_putX + float(std::rand() % 30 - 15);
    const float y = m_putY + float(std::rand() % 30 - 15);
    const int unitId = field->spawnUnit(m_unitFile, m_unitCamp, x, y, getId(), m_produceLevel);
    if (unitId == -1) {
        // Nothing was made: the place stays free for the next interval.
        return;
    }
    m_producedUnits.push_back(unitId);
    refreshPips();
    // Sent after the id is in the list, so a message that comes back from the unit already finds
    // it there.
    sendMessage(unitId, GOMSG_GO_RALLY, 0, 0);
    if (m_doorObjectId != -1) {
        if (m_door != nullptr) {
            // Puts the door back to its origin, so each opening starts from the same place.
            m_door->setPosition(0.0f, 0.0f);
        }
        GK::Object::callTrigger(m_doorObjectId, "open_door");
    }
    refreshPips();
}

void Build::update(float dt) {
    LifeObj::update(dt);
    m_clock += dt;
    const int count = static_cast<int>(m_producedUnits.size());
    // Both conditions must hold. With an interval of 5 seconds and 2 of 3 places taken, the third
    // unit comes at 5 seconds; the building is then full, training stops and the bar stays at 1.
    if (m_clock - m_produceStart >= m_produceInterval && count < m_population) {
        produceUnit();
        // The size is read again because produceUnit may have made nothing. The interval then
        // starts anew, so a failed attempt is repeated after a full interval and not at the next
        // update.
        if (static_cast<int>(m_producedUnits.size()) < m_population) {
            startInterval();
        } else {
            m_producing = false;
            m_bloodBar.setBuildProgress(1.0f);
        }
    }
    if (m_producing) {
        m_bloodBar.setBuildProgress(m_produceInterval > 0.0f ? (m_clock - m_produceStart) / m_produceInterval : 1.0f);
    }
    payIncome();
}

void Build::payIncome() {
    EconomyStage* economy = EconomyStage::current();
    if (economy == nullptr) {
        return;
    }
    const LevelSettings& level = LevelStage::current()->getLevelSettings();
    // The level's factor stretches the waiting time: 10 seconds with a factor of 0.5 pays every 5.
    // The second factor scales the amount, with fractions dropped: 25 times 1.5 pays 37.
    if (m_goldAmount >= 1 && m_clock - m_lastGoldTime >= m_goldInterval * level.getGoldSpeedFactory) {
        // Set to the present time and not advanced by one interval, so a long update pays once and
        // the excess is lost.
        m_lastGoldTime = m_clock;
        const int amount = static_cast<int>(float(m_goldAmount) * level.getGoldCountFactory);
        economy->addMoney(amount);
        economy->showMoneyGenerate(ge::GEPoint(getPositionX(), getPositionY()), amount);
    }
    // Red stone is paid as the description says; neither of the level's gold factors is applied to
    // it.
    if (m_redStoneAmount >= 1 && m_clock - m_lastRedStoneTime >= m_redStoneInterval) {
        m_lastRedStoneTime = m_clock;
        economy->addRedStone(m_redStoneAmount);
    }
}

// Rally point -----------------------------------------------------------------------------------------

void Build::attachToBase(int siteId) {
    // Kept even when the site is not found, since onDead sends its message to this id. The put
    // point and the rally point then stay as they were.
    m_siteId = siteId;
    if (auto* site = dynamic_cast<BuildBase*>(GameObjManager::getInstance()->find(siteId))) {
        setPutPoint(site->getPutPointX(), site->getPutPointY());
        m_rallyPoint = site->getRallyPoint();
    }
}

void Build::previewWaypoint(const std::vector<ge::GEPoint>& points) {
    m_previewWaypoints = points;
    // A preview sets the ends of the path but neither shows it nor moves the rally point;
    // addWaypoint does that.
    if (points.size() >= 2 && m_marchPath) {
        m_marchPath->setPath(points.front(), points.back());
    }
}

void Build::addWaypoint(const std::vector<ge::GEPoint>& points) {
    m_waypoints = points;
    m_previewWaypoints = points;
    // The first and last points make the path, and the last becomes the rally point. With fewer
    // than two points, path and rally point stay as they were.
    if (points.size() >= 2) {
        if (m_marchPath) {
            m_marchPath->setPath(points.front(), points.back());
            m_marchPath->show();
        }
        m_rallyPoint = points.back();
    }
    orderRally();
}

void Build::clearWaypoints() {
    // The rally point and the preview points are kept; without waypoints orderRally sends nobody.
    m_waypoints.clear();
    if (m_marchPath) {
        m_marchPath->hide();
    }
}

void Build::updateMarchPath(float dt) {
    if (m_marchPath) {
        m_marchPath->update(dt);
    }
}

void Build::orderRally() {
    if (m_waypoints.empty()) {
        return;
    }
    // Works on a copy, because a unit's answer may reach onMessage and erase from the list during
    // the loop.
    const std::vector<int> units = m_producedUnits;
    for (int id : units) {
        auto* unit = GameObjManager::getInstance()->findLife(id);
        if (unit != nullptr && !unit->isDead() && unit->getCamp() == kCampPlayer) {
            sendMessage(id, GOMSG_MARCH_RALLY, 0, 0);
        }
    }
}

void Build::announceUpgrade() {
    std::vector<int> units;
    // Empties the building's list before the first message goes out, so the units no longer count
    // as its own while they react to the upgrade.
    units.swap(m_producedUnits);
    for (int id : units) {
        sendMessage(id, GOMSG_HOME_UPGRADED, getId(), 0);
    }
}

// Damage ----------------------------------------------------------------------------------------------

void Build::refreshDamageState(bool withEffects) {
    const float ratio = m_lifeMax > 0 ? float(m_life) / float(m_lifeMax) : 0.0f;
    int state = kUndamaged;
    if (ratio == 0.0f) {
        state = kDestroyed;
    } else {
        // Goes from the lowest limit upwards. A ratio of 0.1 stops at 0.15 and gives state 2, 0.5
        // gives state 0, and 0.7 passes all three and stays undamaged. The other way round, every
        // ratio up to 0.6 would give state 0.
        for (int i = 2; i >= 0; --i) {
            if (ratio <= kBrokenLimits[i]) {
                state = i;
                break;
            }
        }
    }
    setDamageState(state, withEffects);
}

void Build::setDamageState(int state, bool withEffects) {
    // Hits that leave the building in the same state change no picture and do not start the smoke
    // again.
    if (state == m_damageState) {
        return;
    }
    m_damageState = state;
    for (int i = 0; i < 3; ++i) {
        // Hides the pictures of the other states. For the undamaged and the destroyed state this
        // hides all three.
        if (i != state && m_broken[i] != nullptr) {
            m_broken[i]->setVisible(false);
        }
    }
    if (state == 2) {
        if (m_broken[2] != nullptr) {
            m_broken[2]->setVisible(true);
        }
        if (m_baseSmoke != nullptr) {
            m_baseSmoke->setVisible(true);
        }
    } else {
        if (m_baseSmoke != nullptr) {
            m_baseSmoke->setVisible(false);
        }
        if (state == kUndamaged) {
            return;
        }
        if (state == 0 || state == 1) {
            if (m_broken[state] != nullptr) {
                m_broken[state]->setVisible(true);
            }
        } else if (state == kDestroyed) {
            // The explosion is the only thing the destroyed state has to show, so without effects
            // there is nothing left to do.
            if (!withEffects) {
                return;
            }
            if (m_explodeSmoke != nullptr) {
                showAndAct(m_explodeSmoke);
            }
        }
    }
    // A wave that is still visible is left to run and is not started anew.
    if (withEffects && m_waveSmoke != nullptr && !m_waveSmoke->isVisible()) {
        showAndAct(m_waveSmoke);
    }
}

// Scales the raw damage by the restraint, takes off the defence and drops fractions after both
// steps: 50 times 1.5 is 75, less a defence of 10.5 is 64. The settings' minimum applies last, so
// a strong defence cannot turn a hit into healing as long as that minimum is not negative.
int Build::computeDamage(const LifeObj& attacker, int raw) const {
    const float restrain = Restrain::getRestrain(attacker.getTypeName(), m_typeName);
    const int a = static_cast<int>(float(raw) * restrain);
    const int d = static_cast<int>(float(a) - m_defence);
    return std::max(d, gameSettings().min_damage);
}

void Build::applyHit(LifeObj* attacker, int raw) {
    if (attacker == nullptr) {
        return;
    }
    const int damage = computeDamage(*attacker, raw);
    // The life must change before refreshDamageState, which works from the current life.
    setLife(m_life - damage);
    if (damage >= 1) {
        m_hit = true;
    }
    refreshDamageState(true);
    // The stronghold asks for its own tip.
    if (dynamic_cast<Stronghold*>(this) == nullptr) {
        GameTips::request(GameTips::kBuildAttacked);
    }
    // A shot may land after its shooter has died. It still does damage, but there is nobody left
    // to turn enmity on.
    if (attacker->isDead()) {
        return;
    }
    if (FieldStage* field = FieldStage::current()) {
        const float spread = getKind() == kKindStronghold ? float(damage) * kStrongholdSpread : float(damage);
        field->spreadEnmity(getId(), spread, attacker->getId());
    }
}

void Build::onHit(LifeObj* attacker, int damage) {
    applyHit(attacker, damage);
}

void Build::onDead() {
    Achievement::addCounter(kCounterBuildingsLost, 1, kCounterKeepNegative);
    sendMessage(m_siteId, GOMSG_SHOW_BASE, 0, 0);
    // Clocks are cancelled through the building's own messages, so the handlers in onMessage drop
    // them and no "done" result is applied.
    if (m_upgradeClock != nullptr) {
        sendMessage(getId(), GOMSG_UPGRADE_CANCEL, 0, 0);
    }
    if (m_repairClock != nullptr) {
        sendMessage(getId(), GOMSG_REPAIR_CANCEL, 0, 0);
    }
    if (m_populationClock != nullptr) {
        sendMessage(getId(), GOMSG_POPULATION_CANCEL, 0, 0);
    }
    // Copied for the same reason as in orderRally: the list may change while the units react.
    const std::vector<int> units = m_producedUnits;
    for (int id : units) {
        sendMessage(id, GOMSG_HOME_LOST, getId(), 0);
    }
    BuildMgr::getInstance()->removeBuild(this);
    if (FieldStage* field = FieldStage::current()) {
        // Comes last because the field may let go of the building here; no member may be touched
        // after it.
        field->removeObject(this, false, false);
    }
}

// Clocks ----------------------------------------------------------------------------------------------

bool Build::isIdle() const {
    return m_upgradeClock == nullptr && m_repairClock == nullptr && m_populationClock == nullptr;
}

namespace {

// Puts a started clock on top of the objects layer and keeps a reference in the building's slot; false
// (the clock is dropped) without a battlefield to show it on.
template <class Clock> bool placeClock(Clock* clock, Clock*& slot) {
    FieldStage* field = FieldStage::current();
    if (clock == nullptr || field == nullptr) {
        return false;
    }
    field->reorderObject(clock, true);
    // This reference is the slot's own and is paired with the release in dropClock, so the pointer
    // stays valid even if the layer lets the clock go.
    clock->retain();
    slot = clock;
    return true;
}

} // namespace

void Build::startUpgrade(const std::string& nextFile, int price) {
    // The clock carries the next file and the price until the upgrade ends; the handler of the
    // done message reads them from there.
    if (!placeClock(BuildUpgradeClock::create(this, m_upgradeTime, nextFile, price), m_upgradeClock)) {
        GK_LOG_ERROR("Start upgrade build failed!", "game.farmer");
    }
}

void Build::startRepair() {
    // The description's times are positive (checked when read); at least one tick all the same.
    const float ticks = std::max(1.0f, m_repairTickInterval > 0.0f ? m_repairTime / m_repairTickInterval : 1.0f);
    // The missing life divided evenly over the ticks and rounded down. With 400 of 1000 life, 8
    // seconds and a tick every 2 there are 4 ticks of 150. A tick interval of 0 makes one tick of
    // the whole 600.
    const float heal = std::floor(float(m_lifeMax - m_life) / ticks);
    if (!placeClock(RepairBuildClock::create(this, m_repairTime, m_repairTickInterval, heal), m_repairClock)) {
        GK_LOG_ERROR("Start repair build failed!", "game.farmer");
    }
}

void Build::startPopulation() {
    if (!placeClock(BuildUpgradePopulationClock::create(this, m_populationUpgradeTime), m_populationClock)) {
        GK_LOG_ERROR("Start upgrade population failed!", "game.farmer");
    }
}

void Build::showFinishEffect(const char* path, float x, float y) {
    FieldStage* field = FieldStage::current();
    // Without a battlefield or its layer the effect is skipped; the upgrade or repair it belongs
    // to is not affected.
    ge::GENode* hud = field != nullptr ? field->getLayer(FieldStage::kLayerHud) : nullptr;
    if (hud == nullptr) {
        return;
    }
    if (GK::Object* effect = GK::createObjectFromFile(path, 1)) {
        effect->setPosition(x, y);
        effect->applyAction();
        hud->addChild(effect);
    }
}

void Build::invest(int gold) {
    // A negative amount takes back an earlier investment; neither sum goes below 0.
    m_value = std::max(m_value + gold, 0);
    m_paid = std::max(m_paid + gold, 0);
}

void Build::succeed(const Build& old) {
    // The new level is worth half as much again while the sum paid is carried over as it is: 300
    // becomes 450, and 101 becomes 151 because the fraction is dropped. sellRefund uses both
    // numbers.
    m_value = static_cast<int>(double(old.m_value) * 1.5);
    m_paid = old.m_paid;
}

void Build::finishUpgrade(const std::string& nextFile, int price) {
    // The position is read now because a successful replacement takes this building away before
    // the effect is shown.
    const float x = getPositionX();
    const float y = getPositionY();
    // Takes this building off the field at once when the next level stands: nothing of it is touched
    // afterwards.
    if (BuildMgr::getInstance()->replaceWithUpgrade(this, nextFile)) {
        showFinishEffect(kUpgradeFinishedEffect, x, y);
        return;
    }
    // The building stays as it was: worth what it was worth before, the price back with the player.
    GK_LOG_ERROR(GK::stringFormat("Upgrade build failed! %s", nextFile.c_str()), "game.farmer");
    invest(-price);
    BuildMgr::giveBackUnbuilt(price);
}

void Build::finishRepair() {
    showFinishEffect(kRepairFinishedEffect, getPositionX(), getPositionY());
}

void Build::finishPopulation() {
    // Goes through setPopulation, so the limit holds and a full building that had stopped training
    // starts again.
    setPopulation(m_population + 1);
}

int Build::onMessage(const GameObjMessage* message) {
    // The base class sees the message first; what it reports as handled goes no further.
    if (LifeObj::onMessage(message) != 0) {
        return 0;
    }
    switch (message->msgId) {
    case GOMSG_UNIT_DIED: {
        auto found = std::find(m_producedUnits.begin(), m_producedUnits.end(), message->senderId);
        // The id may be missing, for instance after announceUpgrade has emptied the list.
        if (found != m_producedUnits.end()) {
            m_producedUnits.erase(found);
        }
        refreshPips();
        // A full building had stopped its interval, so the replacement takes a full training time
        // from the moment of the death. A running interval is not restarted.
        if (!m_producing) {
            startInterval();
        }
        break;
    }
    case GOMSG_UPGRADE_START:
        if (message->p2 == 0) {
            GK_LOG_ERROR("Start upgrade build failed! (no next level)", "game.farmer");
            break;
        }
        // p2 carries the address of a std::string as a number, so the sender must keep that string
        // alive until the message has been handled. p1 is the price.
        startUpgrade(*reinterpret_cast<const std::string*>(message->p2), message->p1);
        break;
    case GOMSG_UPGRADE_DONE:
        // A done message without a clock, for instance after a cancel, is ignored.
        if (m_upgradeClock != nullptr) {
            // The file and the price live in the clock, which goes now: copied first.
            const std::string nextFile = m_upgradeClock->getNextFile();
            const int price = m_upgradeClock->getPrice();
            dropClock(m_upgradeClock);
            finishUpgrade(nextFile, price);
        }
        // Returns at once: after a successful upgrade this building has been replaced, and nothing
        // of it may be used.
        return 0;
    case GOMSG_UPGRADE_CANCEL:
        dropClock(m_upgradeClock);
        break;
    case GOMSG_REPAIR_START:
        startRepair();
        break;
    case GOMSG_REPAIR_DONE:
        if (m_repairClock != nullptr) {
            dropClock(m_repairClock);
            finishRepair();
        }
        break;
    case GOMSG_REPAIR_CANCEL:
        dropClock(m_repairClock);
        break;
    case GOMSG_REPAIR_TICK:
        // A tick that arrives after the building has died must not bring life back.
        if (!m_dead) {
            // Widened so that a tick near the int limit cannot overflow before the clamp.
            setLife(static_cast<int>(std::min<long long>(static_cast<long long>(m_life) + message->p1, m_lifeMax)));
            // Without effects: healing changes the broken picture but raises no smoke.
            refreshDamageState(false);
        }
        break;
    case GOMSG_POPULATION_START:
        startPopulation();
        break;
    case GOMSG_POPULATION_DONE:
        if (m_populationClock != nullptr) {
            dropClock(m_populationClock);
            finishPopulation();
            // Published after the clock is dropped and the population raised, so listeners find
            // the new number and this clock's slot empty.
            populationFinished().publish(this);
        }
        break;
    case GOMSG_POPULATION_CANCEL:
        dropClock(m_populationClock);
        break;
    default:
        break;
    }
    return 0;
}

// Stronghold ------------------------------------------------------------------------------------------

void Stronghold::onHit(LifeObj* attacker, int damage) {
    // The shared part asks for no tip when the building is a stronghold; the stronghold's own tip
    // follows here.
    applyHit(attacker, damage);
    if (attacker != nullptr) {
        GameTips::request(GameTips::kProtectedAttacked);
    }
}

void Stronghold::onLifeChanged() {
    if (MissionStage* mission = MissionStage::current()) {
        // Passes the life on as a percentage, so the mission need not hold or ask the building.
        mission->setStrongholdLifePercent(getLifePercent());
    }
}

// Shorter than Build::onDead: no site is shown again, no units are told and no loss is counted,
// because the mission ends here.
void Stronghold::onDead() {
    BuildMgr::getInstance()->removeBuild(this);
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return;
    }
    field->removeObject(this, false, false);
    // Follows the removal, so the stronghold is already off the field and out of the manager when
    // the defeat is handled. No member is used after the removal.
    MissionStage::current()->missionFailed(DefeatCause::kKeepFell);
}
