/*
 * Runs one tutorial step at a time. beginTeach stores the parameters and halts the level script,
 * check puts the step's condition to isDone, and finish lets the script go on before it fires the
 * owner's trigger. The parameters stay as text and are parsed again at each question. isDone
 * relies on its callers to ask at the right moment with the right context: a tower step is done
 * whenever it is asked, and a counted kill step takes each call with an enemy unit as one death.
 */
#include "script/Teach.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"
#include "world/FieldStage.h"
#include "world/HeroStage.h"
#include "world/LevelStage.h"
#include "buildings/Build.h"
#include "script/Gate.h"
#include "units/Farmer.h"
#include "units/Hero.h"

#include <cstdint>

namespace {

constexpr const char* kTag = "Debug.Teach";

// Stops or resumes the running battle's level script, when there is one.
void stopScript(bool stopped) {
    LevelStage* level = LevelStage::current();
    if (level != nullptr && level->getGate() != nullptr) {
        level->getGate()->setStopped(stopped);
    }
}

// A unit of the battle that is no hero: what the unit steps count.
Farmer* plainUnit(GameObj* object) {
    auto* unit = dynamic_cast<Farmer*>(object);
    // Both casts give null for null, so a null object is simply no unit.
    return unit != nullptr && dynamic_cast<Hero*>(unit) == nullptr ? unit : nullptr;
}

} // namespace

Teach* Teach::getInstance() {
    return &BattleWorld::current().part<Teach>();
}

bool Teach::beginTeach(int ownerId, const std::map<std::string, std::string>& params) {
    auto found = params.find("teach_type");
    const int type = found == params.end() ? 0 : GK::toInt(found->second);
    // kNone is 10, between the accepted 9 and 11, so kEnemyNear needs its own test; 10 is refused
    // like the 0 that a missing key reads as.
    if ((type < kHeroAt || type > kKills) && type != kEnemyNear) {
        GK_LOG_ERROR(GK::stringFormat("invalid begin teach pararm, teach type %d!", type), kTag);
        return false;
    }
    m_ownerId = ownerId;
    m_params = params;
    m_type = type;
    m_teaching = true;
    m_killCount = 0;
    stopScript(true);
    return true;
}

void Teach::reset() {
    m_params.clear();
    m_type = kNone;
    m_ownerId = -1;
    m_killCount = 0;
    m_teaching = false;
}

std::string Teach::getValueByKey(const std::string& key) const {
    auto found = m_params.find(key);
    if (found == m_params.end()) {
        GK_LOG_ERROR(GK::stringFormat("getValueByKey get key %s failed", key.c_str()), kTag);
        return "";
    }
    return found->second;
}

int Teach::intValue(const char* key) const {
    return GK::toInt(getValueByKey(key));
}

bool Teach::inCircle(float x, float y) const {
    // Widened: the parameters are any integers a description holds.
    const int64_t dx = GK::truncateToInt(x - static_cast<float>(intValue("x")));
    const int64_t dy = GK::truncateToInt(y - static_cast<float>(intValue("y")));
    const int64_t r = intValue("r");
    // The edge counts as inside, and truncation stretches it by less than a pixel: with r 10, an
    // offset of (10.9, 0) becomes (10, 0), and 100 <= 100 holds.
    return dx * dx + dy * dy <= r * r;
}

bool Teach::waitsForNoEnemy() const {
    if (!waits(kKills)) {
        return false;
    }
    // Read without getValueByKey: asked every frame, a missing key must not log every frame.
    const auto found = m_params.find("kill_enemy_cnt");
    return found != m_params.end() && GK::toInt(found->second) == -1;
}

void Teach::check(GameObj* context) {
    if (m_teaching && isDone(context)) {
        finish();
    }
}

bool Teach::isDone(GameObj* context) {
    FieldStage* field = FieldStage::current();
    // Without a field the hero stays null, which leaves the hero steps waiting; with one,
    // HeroStage must exist too, as it is used unchecked.
    Hero* hero = field != nullptr ? HeroStage::current()->getHero() : nullptr;
    switch (m_type) {
    case kHeroAt:
        return hero != nullptr && inCircle(hero->getPositionX(), hero->getPositionY());
    case kFirstSkill:
        return hero != nullptr && hero->getCurrentSkill() == 1;
    case kSecondSkill:
        return hero != nullptr && hero->getCurrentSkill() == 2;
    case kGoldBuilding:
    case kProducingBuilding: {
        auto* building = dynamic_cast<Build*>(context);
        if (building == nullptr) {
            return false;
        }
        return m_type == kGoldBuilding ? building->isGoldBuild() : building->isProduceBuild();
    }
    case kUnitsAt: {
        if (field == nullptr) {
            return false;
        }
        const int wanted = intValue("farmer_cnt");
        int count = 0;
        for (GameObj* object : field->getObjects()) {
            Farmer* unit = plainUnit(object);
            // The counter goes up only for a unit that passed every earlier test: with 2 wanted,
            // the first gives 1 and the second ends the search. A count of 0 still needs one unit,
            // since the comparison is reached only through one.
            if (unit != nullptr && unit->getCamp() == kCampPlayer &&
                inCircle(unit->getPositionX(), unit->getPositionY()) && ++count >= wanted) {
                return true;
            }
        }
        return false;
    }
    case kPopulation: {
        auto* building = dynamic_cast<Build*>(context);
        return building != nullptr && intValue("population") <= building->getPopulation();
    }
    case kTowerPlaced:
        return true;
    case kKills: {
        const int wanted = intValue("kill_enemy_cnt");
        if (wanted == -1) {
            if (field == nullptr) {
                return false;
            }
            for (GameObj* object : field->getObjects()) {
                Farmer* unit = plainUnit(object);
                // The dead are skipped because a fallen unit may still be among the field's
                // objects.
                if (unit != nullptr && unit->getCamp() == kCampEnemy && !unit->isDead()) {
                    return false;
                }
            }
            return true;
        }
        // Unlike the scan above, this cast does not filter out heroes.
        auto* unit = dynamic_cast<Farmer*>(context);
        if (unit == nullptr || unit->getCamp() != kCampEnemy) {
            return false;
        }
        // With 3 wanted, two deaths leave the counter at 1 and 2, and the third makes 3 < 3 false
        // and ends the step. A wanted count of 0 ends at the first enemy death.
        if (++m_killCount < wanted) {
            return false;
        }
        m_killCount = 0;
        return true;
    }
    case kEnemyNear: {
        if (field == nullptr) {
            return false;
        }
        // The unit's type is its description's file name.
        const std::string file = getValueByKey("farmer_file");
        // The text after the last slash: "a/b" gives "b". Without a slash, npos + 1 wraps to 0 and
        // the whole text is kept.
        const std::string type = file.substr(file.find_last_of('/') + 1);
        // Both keys must be present, since a missing one would read 0 and move the circle to a
        // place nobody gave.
        const bool atPoint = m_params.count("x") != 0 && m_params.count("y") != 0;
        const bool heroStands = hero != nullptr && !hero->isDead();
        const float r = static_cast<float>(intValue("r"));
        bool anyLives = false;
        for (GameObj* object : field->getObjects()) {
            Farmer* unit = plainUnit(object);
            if (unit == nullptr || unit->getCamp() != kCampEnemy || unit->isDead() || unit->getTypeName() != type) {
                continue;
            }
            // Set before the distance tests, so a living unit that is still far away keeps the
            // step waiting.
            anyLives = true;
            if (atPoint && inCircle(unit->getPositionX(), unit->getPositionY())) {
                return true;
            }
            if (heroStands) {
                const float dx = unit->getPositionX() - hero->getPositionX();
                const float dy = unit->getPositionY() - hero->getPositionY();
                // These offsets are not truncated as in inCircle: with r 10, a unit 10.5 to the
                // hero's side is too far, 110.25 against 100, while the same offset from the point
                // counts.
                if (dx * dx + dy * dy <= r * r) {
                    return true;
                }
            }
        }
        // One that fell before it came near leaves nothing to wait for: the script would wait forever.
        return !anyLives;
    }
    default:
        return false;
    }
}

void Teach::constructionBegun(const std::string& buildType) {
    const bool ofItsKind = (waits(kGoldBuilding) && buildType == "build_gold") ||
                           (waits(kProducingBuilding) && Build::isProduceType(buildType));
    if (ofItsKind) {
        runOwnerTrigger(m_ownerId, "teach_ordered");
    }
}

void Teach::buildMenuShown(bool open) {
    // Also false once the step is done, so a menu that closes afterwards runs no trigger.
    if (isType4or5()) {
        runOwnerTrigger(m_ownerId, open ? "teach_menu_opened" : "teach_menu_closed");
    }
}

void Teach::runOwnerTrigger(int ownerId, const char* trigger) {
    // Looked up at the moment of use, because the owner may have gone while the step waited; its
    // trigger is then dropped.
    if (GK::Object* owner = GK::Object::getObjectById(ownerId)) {
        owner->runTrigger(trigger);
    }
}

void Teach::finish() {
    // Clearing the flag is what ends the step: m_type and m_params keep their old values, and
    // waits() answers false for them. The owner's id is copied before it is cleared, as the
    // trigger below still needs it.
    m_teaching = false;
    const int ownerId = m_ownerId;
    m_ownerId = -1;
    stopScript(false);
    // Last: the trigger may begin the next step at once, which then keeps its owner and its stop.
    runOwnerTrigger(ownerId, "teach_finished");
}
