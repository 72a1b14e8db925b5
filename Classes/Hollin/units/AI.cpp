/*
 * Runs a unit as a loop of thinking and doing: AI::update counts its timers down, then activates,
 * steps or removes the front job, and calls think when no job is left. Thinking looks for a
 * target, gives it threat and puts an AttackJob in front; that job walks into range, sends the
 * unit an attack message and waits until the unit is ready. The threat list is the state both
 * sides share: jobs read it to switch target or break off a walk, while searches and outside
 * callers fill it. Jobs call back into the AI during their own update, so the list can change
 * under a running job.
 */
#include "units/AI.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "app/RandomHelper.h"
#include "world/FieldStage.h"
#include "world/LevelStage.h"
#include "world/BlockGrid.h"
#include "world/GameObj.h"
#include "world/VisionMask.h"
#include "units/Farmer.h"
#include "units/Weapon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Smallest divisor for the time fractions below: a leg of length 0 gives 0 / kMinDuration = 0
// instead of 0 / 0.
constexpr float kMinDuration = 1.1920929e-7f;
// Less life gives more threat: a patient with 50 life gets 9999949, one with 200 gets 9999799.
constexpr int kHealThreatBase = 9999999;
// Compared with squared distances, so the nearest-target search reaches 10000 points.
constexpr int kSearchDistanceLimit = 100000000;
constexpr int kAnyKind = 99;
// Below this total range an attacker aims at a random point around the target instead of its
// centre.
constexpr float kMeleeRange = 50.0f;
constexpr int kWanderTries = 6;

bool isFlyingFarmer(LifeObj* life) {
    Farmer* farmer = life->asFarmer();
    return farmer != nullptr && farmer->isFlying();
}

// The ground a walker keeps to (rivers are crossed at their fords); null for a flyer or without a level.
const BlockGrid* walkGrid(AIDelegate* delegate) {
    if (delegate->isFlying()) {
        return nullptr;
    }
    LevelStage* levelStage = LevelStage::current();
    return levelStage != nullptr ? levelStage->getBlockGrid() : nullptr;
}

} // namespace

// Jobs ----------------------------------------------------------------------------------------------

MoveJobEx::MoveJobEx(bool forced, float x, float y, float offsetX, float offsetY)
    : Job(kMove), m_goalX(x + offsetX), m_goalY(y + offsetY), m_forced(forced) {}

// Runs each time the job becomes the current one, also when it returns to the front after another
// job. The start is therefore read here and not in the constructor: the unit may have been moved
// since. The speed read here holds for the whole walk; without speed the job ends at once, which
// also keeps startLeg from dividing by 0.
void MoveJobEx::activate() {
    AIDelegate* delegate = m_ai->getDelegate();
    const float speed = delegate->getMoveSpeed();
    if (speed <= 0.0f) {
        m_done = true;
        return;
    }
    m_speed = speed;
    delegate->getPosition(&m_startX, &m_startY);
    startLeg();
}

// Needs m_start and m_speed set. The time follows from the length: 240 points at speed 1 take 240
// / (1 * 120) = 2 seconds.
void MoveJobEx::startLeg() {
    ge::GEPoint leg(m_goalX, m_goalY);
    if (const BlockGrid* grid = walkGrid(m_ai->getDelegate())) {
        leg = grid->nextStepToward(ge::GEPoint(m_startX, m_startY), leg);
    }
    m_legX = leg.x;
    m_legY = leg.y;
    m_deltaX = m_legX - m_startX;
    m_deltaY = m_legY - m_startY;
    m_duration = ge::ptDistance(leg, ge::GEPoint(m_startX, m_startY)) / (m_speed * kPointsPerSecond);
    m_elapsed = 0.0f;
}

void MoveJobEx::update(float dt) {
    if (m_done) {
        return;
    }
    // The position is worked out from the leg's start at every step, not added up, so rounding
    // doesn't build up. With a duration of 2 and 0.5 elapsed, t is 0.25. The time is added at the
    // end of the update, so the first step places the unit at the start.
    float t = m_elapsed / std::max(m_duration, kMinDuration);
    // The clamp below would let a NaN through, since comparisons with it are false.
    if (std::isnan(t)) {
        t = 0.0f;
    }
    t = std::min(std::max(t, 0.0f), 1.0f);
    m_ai->getDelegate()->setPosition(m_startX + t * m_deltaX, m_startY + t * m_deltaY);
    if (!m_forced) {
        // A threat ends the walk, so that the AI drops this job and thinks about the fight.
        if (m_ai->hasEnmity()) {
            m_done = true;
            return;
        }
        if (m_ai->isHealer()) {
            m_ai->thinkHeal();
        } else {
            // May put an AttackJob in front of this walk. It is added without clearing the list,
            // so this job still exists for the lines that follow; it is activated anew when the
            // attack is over.
            m_ai->thinkAttack(kAnyKind, false);
        }
    }
    // Tested after the unit was placed with t = 1, so the leg ends exactly on its end point.
    // Comparing floats for equality works for a straight leg, whose end is a copy of the goal.
    if (m_elapsed >= m_duration) {
        if (m_legX != m_goalX || m_legY != m_goalY) {
            // At a turn of the way round (a ford's end): the next leg starts here.
            m_startX = m_legX;
            m_startY = m_legY;
            // Sets the elapsed time back to 0; the return keeps dt from being added to the new
            // leg.
            startLeg();
            return;
        }
        m_done = true;
        if (m_forced) {
            m_ai->clearEnmity();
        }
    }
    m_elapsed += dt;
}

AttackJob::AttackJob(int targetId, bool maySwitch) : Job(kAttack), m_targetId(targetId), m_maySwitch(maySwitch) {}

// An offset of (0, 0) stands for "none chosen yet": update rolls one when the range is short.
void AttackJob::begin() {
    m_offsetX = 0.0f;
    m_offsetY = 0.0f;
}

// Called when another job goes in front. The wait is dropped and a new approach point will be
// rolled, but the chosen weapon is kept.
void AttackJob::pause() {
    m_waitingReady = false;
    m_offsetX = 0.0f;
    m_offsetY = 0.0f;
}

// Tries in turn the skill weapon set on the AI, a roll among the slot's weapons, and weapon 0 if
// it isn't cooling down. A result of -1 isn't an error: update returns and asks again at its next
// visit.
int AttackJob::chooseWeapon() {
    AIDelegate* delegate = m_ai != nullptr ? m_ai->getDelegate() : nullptr;
    if (delegate == nullptr) {
        return -1;
    }
    WeaponSlot* slot = delegate->getWeaponSlot();
    if (slot == nullptr || slot->getTotalWeight() <= 0) {
        return -1;
    }
    if (m_ai->getSkillWeapon() != -1) {
        return m_ai->getSkillWeapon();
    }
    const int index = slot->selectWeapon(1, delegate->isHero() ? 4 : 1);
    if (index != -1) {
        return index;
    }
    Weapon* first = slot->getWeapon(0);
    return first != nullptr && !first->isCoolingDown() ? 0 : -1;
}

// The unit sends the message to itself. It carries the target but not the weapon, so the weapon
// index is handed over first.
void AttackJob::fire(int index) {
    AIDelegate* delegate = m_ai->getDelegate();
    delegate->setWeaponIndex(index);
    const int id = delegate->getId();
    GameObj::sendMessageTo(id, id, GOMSG_ATTACK, m_targetId, 0);
    m_waitingReady = true;
}

void AttackJob::update(float dt) {
    if (m_done) {
        return;
    }
    AIDelegate* delegate = m_ai->getDelegate();
    // Once the unit is ready again the weapon is forgotten, so each further blow chooses anew.
    if (m_waitingReady) {
        if (!delegate->isReady()) {
            return;
        }
        m_weaponIndex = -1;
        m_waitingReady = false;
    }
    if (m_weaponIndex == -1) {
        m_weaponIndex = chooseWeapon();
        if (m_weaponIndex == -1) {
            return;
        }
    }
    // Only a strictly greater threat takes over: 120 replaces a target at 100, another 100
    // doesn't. A target no longer in the list counts as -1, so any listed threat of 0 or more
    // replaces it.
    if (!delegate->prefersNearest() && m_maySwitch) {
        const int top = m_ai->getTopTarget();
        if (top != -1 && top != m_targetId && m_ai->getTopThreat() > m_ai->getThreat(m_targetId)) {
            m_targetId = top;
        }
    }
    // Looked up by id at every step, because the target may have died since the last one. An
    // untargetable target ends the job but keeps its threat.
    LifeObj* target = GameObjManager::getInstance()->findLiving(m_targetId);
    if (target == nullptr || target->isUntargetable()) {
        m_done = true;
        return;
    }
    // A healer is finished at full life. For the others a target that now shares their camp must
    // also leave the threat list, or think would choose it again.
    if (m_ai->isHealer()) {
        if (target->getLife() == target->getLifeMax()) {
            m_done = true;
            return;
        }
    } else if (target->getCamp() == delegate->getCamp()) {
        m_done = true;
        m_ai->removeEnmity(m_targetId);
        return;
    }
    Weapon* weapon = delegate->getWeaponSlot()->getWeapon(m_weaponIndex);
    const float range = (weapon != nullptr ? weapon->getAttackRadius() : 0.0f) + target->getBeAttackedRadius();
    const float tx = target->getPositionX();
    const float ty = target->getPositionY();
    // Attackers spread around the target instead of heading for one point. A weapon radius of 30
    // and a target radius of 15 give 45, which is below 50, so a point is rolled with radius 45.
    // If it lies on a blocked cell the offset returns to (0, 0): this step aims at the centre, and
    // the next one rolls again.
    if (m_offsetX == 0.0f && m_offsetY == 0.0f && range < kMeleeRange) {
        const RandomHelper::ArcPoint point = RandomHelper::getInstance()->randomPointOnArc(int(range), 0, 360);
        m_offsetX = float(point.x);
        m_offsetY = float(point.y);
        LevelStage* level = LevelStage::current();
        BlockGrid* grid = level != nullptr ? level->getBlockGrid() : nullptr;
        if (grid != nullptr && grid->cellAt(ge::GEPoint(tx + m_offsetX, ty + m_offsetY)) != 0) {
            m_offsetX = 0.0f;
            m_offsetY = 0.0f;
        }
    }
    const float goalX = tx + m_offsetX;
    const float goalY = ty + m_offsetY;
    float x = 0.0f;
    float y = 0.0f;
    delegate->getPosition(&x, &y);
    const ge::GEPoint here(x, y);
    const float toGoal = ge::ptDistance(ge::GEPoint(goalX, goalY), here);
    const float toTarget = ge::ptDistance(ge::GEPoint(tx, ty), here);
    // Walks only while both hold: the unit fires as soon as the target is in range, even if its
    // own approach point is still far off.
    if (toGoal > 1.0f && toTarget > range) {
        // Straight at the goal, or round blocked ground toward it.
        ge::GEPoint step(goalX, goalY);
        if (const BlockGrid* grid = walkGrid(delegate)) {
            // The route is a member, so it carries over from one step to the next.
            step = m_route.next(*grid, here, step);
        }
        const float speed = delegate->getMoveSpeed();
        m_timeToGoal = ge::ptDistance(step, here) / (speed * MoveJobEx::kPointsPerSecond);
        // The step covers the dt stored at the previous visit; -1 marks a fresh start, which moves
        // by 0.
        if (m_stepTime < 0.0f) {
            m_stepTime = 0.0f;
        }
        // The share of the way to cover now: 240 points at speed 1 take 2 seconds, so a stored 0.1
        // gives t = 0.05, or 12 points. The upper limit of 1 keeps the unit from overshooting, and
        // at speed 0 the time is infinite and t is 0.
        float t = m_stepTime / std::max(m_timeToGoal, kMinDuration);
        if (std::isnan(t)) {
            t = 0.0f;
        }
        t = std::min(std::max(t, 0.0f), 1.0f);
        m_stepTime = dt;
        delegate->setPosition(x + t * (step.x - x), y + t * (step.y - y));
        return;
    }
    // Forgets the stored step time, so that a later chase doesn't begin with a stale step.
    m_stepTime = -1.0f;
    fire(m_weaponIndex);
    // With this setting a healer gives one blow and ends the job, so the next think can pick
    // whoever needs it most.
    if (m_ai->isHealer() && delegate->switchTargetAttack != 0) {
        m_done = true;
        return;
    }
    m_ai->waitUntilReady(this);
}

// AI ------------------------------------------------------------------------------------------------

AI::~AI() {
    // The shared list was handed this object's address and can outlive it.
    leaveSpreadTakers();
}

bool AI::loadConfig(const std::string& path) {
    GK::ObjectCD* cd = GK::loadCDFile(path.c_str(), 1);
    if (cd == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("AI config not readable: %s", path.c_str()), "game.units");
        return false;
    }
    AIDelegate* d = m_delegate;
    d->hasRunawayRatio = cd->getFloat("runaway_ratio", &d->runawayRatio);
    char byte = 0;
    // The "has" flags are set only when the key is read, and think and thinkAttack depend on them:
    // without this key an unforced thinkAttack never searches. The countdown starts full, so the
    // first such search waits.
    if (cd->getChar("find_target_think_time", &byte)) {
        d->findTargetThinkTime = byte;
        d->hasFindTargetThinkTime = true;
        m_findTargetCountdown = float(byte);
    }
    if (cd->getChar("idle_move_think_time", &byte)) {
        d->idleMoveThinkTime = byte;
        d->hasIdleMoveThinkTime = true;
    }
    cd->getInt("idle_move_pos_x", &d->idleMovePosX);
    cd->getInt("idle_move_pos_y", &d->idleMovePosY);
    if (cd->getChar("switch_target_attack", &byte)) {
        d->switchTargetAttack = byte;
    }
    bool healer = m_healer;
    cd->getBool("paster", &healer);
    setHealer(healer);
    // The camp must be set on the delegate before loading, since it decides here whether the AI is
    // passive.
    if (d->getCamp() == kCampNeutral) {
        m_passive = true;
    }
    return true;
}

// The order of the checks matters. A frozen, casting or transformed unit stops completely, timers
// included; following a target comes next and leaves the job list untouched. The timers run before
// the wait for readiness, so search time also passes during an attack.
void AI::update(float dt) {
    if (isFrozen() || m_skillInProgress || (m_stateFlags & kAnimalForm) != 0) {
        return;
    }
    if (m_followTarget != -1) {
        follow(dt);
        return;
    }
    if (m_delegate->getCamp() == kCampNeutral) {
        m_idleCountdown -= dt;
        if (m_idleCountdown <= 0.0f) {
            // One chance in ten each time the countdown ends: with a think time of 3 seconds a
            // neutral unit wanders about every 30 seconds.
            if (Farmer::roll() % 10 == 0) {
                idleMove();
            }
            m_idleCountdown = float(m_delegate->idleMoveThinkTime);
        }
    } else if ((m_stateFlags & kEscaping) == 0 && m_findTargetCountdown > 0.0f) {
        m_findTargetCountdown -= dt;
    }
    if (m_frontWaits) {
        if (!m_delegate->isReady()) {
            return;
        }
        m_frontWaits = false;
    }
    if (m_jobs.empty()) {
        think();
        return;
    }
    Job* front = m_jobs.front().get();
    // A job newly put in front, or an older one back in front, differs from m_current and is
    // activated before its first step.
    if (m_current != front) {
        m_current = front;
        front->activate();
    }
    if (!front->isDone()) {
        front->update(dt);
    } else {
        // Cleared before the job is deleted: a later job allocated at the same address would
        // otherwise pass for one already activated.
        m_current = nullptr;
        m_frontWaits = false;
        m_jobs.pop_front();
    }
}

void AI::waitUntilReady(const Job* job) {
    // Only the job the update visits, and only while it is still there after its own step.
    m_frontWaits = !m_jobs.empty() && m_jobs.front().get() == job && m_current == job;
}

// Once a second the walk is replaced by a new one to the target's present position. It isn't in
// m_jobs, so the steps that addJob and update do for a queued job are done here by hand. Being
// forced, it ignores enemies. When the target is gone, the job list takes over again at the next
// update.
void AI::follow(float dt) {
    m_followCountdown -= dt;
    if (m_followCountdown <= 0.0f) {
        m_followCountdown = 1.0f;
        LifeObj* target = GameObjManager::getInstance()->findLiving(m_followTarget);
        if (target == nullptr) {
            m_followTarget = -1;
            return;
        }
        m_followMove = std::make_unique<MoveJobEx>(true, target->getPositionX(), target->getPositionY(), 0.0f, 0.0f);
        m_followMove->setAI(this);
        m_followMove->begin();
        m_followMove->activate();
    }
    if (m_followMove != nullptr) {
        m_followMove->update(dt);
    }
}

// Takes ownership of the job but doesn't activate it; update does that when it finds it in front.
// Don't pass clearOthers from inside a job's own update: it deletes the job that is still running.
void AI::addJob(std::unique_ptr<Job> job, bool clearOthers, bool storeGuardPoint) {
    if (clearOthers) {
        clearJobs();
    } else {
        for (const std::unique_ptr<Job>& queued : m_jobs) {
            queued->pause();
        }
    }
    m_frontWaits = false;
    job->setAI(this);
    job->begin();
    // True also makes think fetch the guard point again once the unit is idle; false keeps the
    // return point already stored.
    m_fetchGuardPoint = storeGuardPoint;
    if (storeGuardPoint) {
        m_delegate->getGuardPoint(&m_returnX, &m_returnY);
    }
    m_jobs.push_front(std::move(job));
}

void AI::clearJobs() {
    m_jobs.clear();
    m_current = nullptr;
    m_frontWaits = false;
}

void AI::removeJobs(int kind) {
    m_frontWaits = false;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->getKind() == kind) {
            // The pointer must be dropped before erase deletes the job it points to.
            if (it->get() == m_current) {
                m_current = nullptr;
            }
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void AI::joinSpreadTakers(std::shared_ptr<SpreadTakers> takers) {
    // The old list is left first, so the AI is never filed in two; passing null just leaves.
    leaveSpreadTakers();
    m_spreadTakers = std::move(takers);
    if (m_spreadTakers != nullptr) {
        m_spreadTakers->add(this);
    }
}

void AI::leaveSpreadTakers() {
    if (m_spreadTakers != nullptr) {
        m_spreadTakers->remove(this);
        m_spreadTakers.reset();
    }
}

void AI::addEnmity(int id, int threat) {
    addEnmity(GameObjManager::getInstance()->findLife(id), threat);
}

void AI::addEnmity(LifeObj* life, int threat) {
    if (life == nullptr) {
        return;
    }
    const bool sameCamp = life->getCamp() == m_delegate->getCamp();
    // Accepted when both values agree: a healer with its own camp, or a fighter with another camp.
    // A fighter hit by its own side, for example, adds nothing.
    if (m_healer != sameCamp) {
        return;
    }
    m_threats.add(life->getId(), threat);
}

int AI::getThreat(int id) const {
    int threat = -1;
    return m_threats.find(id, &threat) ? threat : -1;
}

void AI::removeEnmity(int id) {
    m_threats.remove(id);
}

void AI::clearEnmity() {
    m_threats.clear();
}

void AI::addAttack(int targetId) {
    addJob(std::make_unique<AttackJob>(targetId, true), false, true);
}

// The search may already have added an attack; the one for the greatest threat then goes in front
// of it. A unit left without jobs stands idle and, in the player's camp, walks back to its guard
// point. That walk is unforced, so a new threat breaks it off.
void AI::think() {
    if (m_healer) {
        thinkHeal();
    } else {
        thinkAttack(kAnyKind, false);
    }
    if (!m_passive && m_threats.topId() != -1) {
        const int id = strikableThreat();
        if (id != -1) {
            addAttack(id);
            // The job already holds its target. With the list empty it won't switch, and the next
            // choice depends on the life of that moment.
            if (m_healer) {
                clearEnmity();
            }
        }
    }
    if (!m_jobs.empty()) {
        return;
    }
    m_delegate->standIdle();
    if (!m_delegate->hasIdleMoveThinkTime) {
        return;
    }
    if (m_fetchGuardPoint) {
        m_delegate->getGuardPoint(&m_returnX, &m_returnY);
        m_fetchGuardPoint = false;
    }
    if (m_delegate->getCamp() == kCampPlayer) {
        addJob(std::make_unique<MoveJobEx>(false, float(int(m_returnX)), float(int(m_returnY)), 0.0f, 0.0f), false,
               false);
    }
    // A time of 0 would end the wander countdown at every update.
    if (m_delegate->idleMoveThinkTime == 0) {
        m_delegate->idleMoveThinkTime = 1;
    }
}

// Call it only with a non-empty list. At most one dead entry is removed per call, so two dead at
// the head take two thinks before the third is fought.
int AI::strikableThreat() {
    GameObjManager* objects = GameObjManager::getInstance();
    const int top = m_threats.topId();
    LifeObj* target = objects->findLiving(top);
    if (target == nullptr) {
        // The dead and gone leave the list as they come to its head.
        removeEnmity(top);
        return -1;
    }
    if (!target->isUntargetable()) {
        return top;
    }
    // A foe that cannot be struck for a while (warded by its own spell) keeps its threat, so that it is
    // fought once the ward ends: dropped, a caster that wards itself with every blow it strikes would
    // never be answered. Meanwhile the next threat that can be struck is fought.
    for (const Enmity& entry : m_threats.sorted()) {
        // The list runs from the highest threat down, so the first match is the greatest. Dead
        // entries met here stay until they reach the head.
        LifeObj* life = objects->findLiving(entry.id);
        if (life != nullptr && !life->isUntargetable()) {
            return entry.id;
        }
    }
    return -1;
}

// Doesn't wait for the search countdown, only restarts it. The lowest share of life wins, not the
// lowest life: 50 of 200 (0.25) goes before 30 of 100 (0.3), and on a tie the first found stays.
void AI::thinkHeal() {
    if (m_delegate->getCamp() == kCampNeutral) {
        return;
    }
    m_findTargetCountdown = float(m_delegate->findTargetThinkTime);
    const std::shared_ptr<const std::vector<int>> found =
        FieldStage::idsInSight(m_delegate->getGridCell(), m_delegate->getVision(), m_delegate->getId());
    Farmer* best = nullptr;
    float bestRatio = 1.0f;
    for (int id : *found) {
        Farmer* farmer = GameObjManager::getInstance()->findFarmer(id);
        if (farmer == nullptr || farmer->isDead() || farmer->getCamp() != m_delegate->getCamp() ||
            farmer->getLife() >= farmer->getLifeMax()) {
            continue;
        }
        const float ratio = float(farmer->getLife()) / float(farmer->getLifeMax());
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = farmer;
        }
    }
    if (best != nullptr) {
        addEnmity(best->getId(), kHealThreatBase - best->getLife());
        addAttack(best->getId());
    }
}

// Works in two stages: the nearest foe in sight, then, for the enemy camp alone, a random pick
// from the player's whole camp. Forcing skips the first stage and its countdown; the kind filter
// applies to the second stage only.
void AI::thinkAttack(int kindFilter, bool force) {
    const int camp = m_delegate->getCamp();
    if (m_passive || camp == kCampNeutral) {
        return;
    }
    if (force) {
        m_findTargetCountdown = float(m_delegate->findTargetThinkTime);
    } else {
        if (!m_delegate->hasFindTargetThinkTime || m_findTargetCountdown > 0.0f) {
            return;
        }
        m_findTargetCountdown = float(m_delegate->findTargetThinkTime);
        const std::shared_ptr<const std::vector<int>> found =
            FieldStage::idsInSight(m_delegate->getGridCell(), m_delegate->getVision(), m_delegate->getId());
        if (!found->empty()) {
            float x = 0.0f;
            float y = 0.0f;
            m_delegate->getPosition(&x, &y);
            LifeObj* choice = nullptr;
            float best = float(kSearchDistanceLimit);
            for (int id : *found) {
                LifeObj* life = GameObjManager::getInstance()->findLiving(id);
                if (life == nullptr || life->getCamp() == camp || life->getCamp() == kCampNeutral ||
                    life->isUntargetable()) {
                    continue;
                }
                // A flyer that can be hit is taken at once, even when a ground unit is nearer; a
                // unit that can't hit flyers passes over it.
                if (isFlyingFarmer(life)) {
                    if (m_delegate->canHitFlyers()) {
                        choice = life;
                        break;
                    }
                    continue;
                }
                const float dx = life->getPositionX() - x;
                const float dy = life->getPositionY() - y;
                const float d2 = dx * dx + dy * dy;
                if (d2 < best) {
                    best = d2;
                    choice = life;
                }
            }
            if (choice != nullptr) {
                addEnmity(choice->getId(), 1);
                addAttack(choice->getId());
                return;
            }
        }
    }
    if (camp != kCampEnemy) {
        return;
    }
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return;
    }
    const bool flying = m_delegate->isFlying();
    const std::vector<LifeObj*>* all = nullptr;
    const std::vector<Farmer*>* livingWarriors = nullptr;
    // A shortcut with the same outcome as the walk below. It can't serve a kind filter, nor a
    // flyer, whose walk also alerts the defenders.
    if (kindFilter == kAnyKind && !flying && field->getCampPicks(kCampPlayer, &all, &livingWarriors)) {
        // The field keeps the camp's objects and its living warriors in the order a walk finds them.
        LifeObj* pick = nullptr;
        if (!livingWarriors->empty()) {
            pick = (*livingWarriors)[static_cast<size_t>(Farmer::roll() % int(livingWarriors->size()))];
            addEnmity(pick->getId(), 100);
        } else if (!all->empty()) {
            pick = (*all)[static_cast<size_t>(Farmer::roll() % int(all->size()))];
            addEnmity(pick->getId(), 1);
        }
        if (pick != nullptr) {
            addAttack(pick->getId());
        }
        return;
    }
    std::vector<LifeObj*> candidates;
    std::vector<LifeObj*> warriors;
    const int selfId = m_delegate->getId();
    field->forEachOfCamp(kCampPlayer, [&](LifeObj* life) {
        if (kindFilter != kAnyKind && life->getKind() != kindFilter) {
            return;
        }
        candidates.push_back(life);
        Farmer* farmer = life->asFarmer();
        if (farmer == nullptr || farmer->isDead()) {
            return;
        }
        if (farmer->isWarrior()) {
            // A side effect on others: a flyer looking for a target gives every such non-warrior
            // with an anti-air weapon 10000 threat against itself, so they turn on it.
            warriors.push_back(farmer);
        } else if (flying && farmer->getCurrentWeapon() != nullptr && farmer->getCurrentWeapon()->getAttackFly() &&
                   farmer->getAI() != nullptr) {
            farmer->getAI()->addEnmity(selfId, 10000);
        }
    });
    LifeObj* pick = nullptr;
    // Living warriors go first and get threat 100; anything else gets 1 and so ranks below them.
    // The empty checks also keep the remainder from dividing by 0.
    if (!warriors.empty()) {
        pick = warriors[Farmer::roll() % int(warriors.size())];
        addEnmity(pick->getId(), 100);
    } else if (!candidates.empty()) {
        pick = candidates[Farmer::roll() % int(candidates.size())];
        addEnmity(pick->getId(), 1);
    }
    if (pick != nullptr) {
        addAttack(pick->getId());
    }
}

// Chooses by type name, not by camp, and from the whole field instead of the units in sight.
// Restarting the countdown delays the unit's own next search.
void AI::attackRandomOfType(const std::string& typeName, int threat) {
    if (m_delegate->getCamp() == kCampNeutral) {
        return;
    }
    m_findTargetCountdown = float(m_delegate->findTargetThinkTime);
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return;
    }
    std::vector<LifeObj*> candidates;
    for (GameObj* object : field->getObjects()) {
        LifeObj* life = object->asLife();
        if (life == nullptr || life->isDead() || life->getTypeName() != typeName) {
            continue;
        }
        if (isFlyingFarmer(life) && !m_delegate->canHitFlyers()) {
            continue;
        }
        candidates.push_back(life);
    }
    if (candidates.empty()) {
        return;
    }
    LifeObj* pick = candidates[Farmer::roll() % int(candidates.size())];
    addEnmity(pick->getId(), threat);
    addAttack(pick->getId());
}

void AI::idleMove() {
    const int w = m_delegate->idleMovePosX;
    const int h = m_delegate->idleMovePosY;
    if (w < 1 || h < 1) {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    m_delegate->getPosition(&x, &y);
    LevelStage* level = LevelStage::current();
    BlockGrid* grid = level != nullptr ? level->getBlockGrid() : nullptr;
    float cx = x;
    float cy = y;
    // Keeps the first point on an open cell; without a grid the first roll serves. With a width of
    // 100 a roll of 130 gives 30 - 50 = -20, and the offsets run from -50 to 49.
    for (int i = 0; i < kWanderTries; ++i) {
        // Signed offsets around the unit, so that it wanders in every direction.
        cx = x + float(Farmer::roll() % w - w / 2);
        cy = y + float(Farmer::roll() % h - h / 2);
        if (grid == nullptr || grid->cellAt(ge::GEPoint(cx, cy)) == 0) {
            break;
        }
    }
    // Clearing the list is possible here because update calls this before it visits the front job.
    // The new walk is activated in that same update.
    addJob(std::make_unique<MoveJobEx>(true, cx, cy, 0.0f, 0.0f), true, true);
}
