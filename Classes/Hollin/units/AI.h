#pragma once
// The unit's brain: AI keeps a threat list (enmity), a queue of jobs (MoveJobEx walks, AttackJob
// fights) and the search and wander timers. It never touches its unit directly but asks and commands
// it through an AIDelegate, which also holds the configuration read by AI::loadConfig. The unit owns
// its AI; the AI owns its jobs and its follow move (each through a std::unique_ptr).

#include "world/BlockGrid.h"
#include "units/SpreadTakers.h"
#include "units/ThreatTable.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class AI;
class LifeObj;
class VisionMask;
class WeaponSlot;

// What the AI sees of its unit, and the configuration of its AI file.
class AIDelegate {
public:
    virtual ~AIDelegate() = default;
    virtual void setPosition(float x, float y) = 0;
    virtual void getPosition(float* x, float* y) = 0;
    virtual void getGuardPoint(float* x, float* y) = 0;
    virtual float getMoveSpeed() = 0;
    virtual int getCamp() = 0;
    virtual int getLife() = 0;
    virtual int getLifeMax() = 0;
    virtual VisionMask* getVision() = 0;
    virtual int getGridCell() = 0;
    virtual int getId() = 0;
    virtual float getAttackRadius() = 0;
    virtual float getAttackCooldown() = 0;
    virtual void standIdle() = 0;
    virtual void getCenterOffset(float* x, float* y) = 0;
    virtual void clearWaypoints() = 0;
    virtual bool canHitFlyers() = 0;
    virtual bool isFlying() = 0;
    virtual WeaponSlot* getWeaponSlot() = 0;
    virtual void setWeaponIndex(int index) = 0;
    virtual bool isReady() = 0;
    virtual bool prefersNearest() = 0;
    // True for the hero, whose weapon roll skips its skills.
    virtual bool isHero() { return false; }

    // The AI file's keys; zero before loading.
    float runawayRatio = 0.0f;
    bool hasRunawayRatio = false;
    int findTargetThinkTime = 0;
    bool hasFindTargetThinkTime = false;
    int idleMoveThinkTime = 0;
    bool hasIdleMoveThinkTime = false;
    int idleMovePosX = 0;
    int idleMovePosY = 0;
    int switchTargetAttack = 0;
};

class Job {
public:
    enum Kind { kMove = 0, kAttack = 1 };
    explicit Job(int kind) : m_kind(kind) {}
    virtual ~Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    virtual void begin() {}
    virtual void activate() {}
    virtual void update(float dt) = 0;
    virtual void pause() {}

    bool isDone() const { return m_done; }
    int getKind() const { return m_kind; }
    void setAI(AI* ai) { m_ai = ai; }

protected:
    bool m_done = false;
    int m_kind;
    AI* m_ai = nullptr;
};

// A walk to goal = point + offset at the delegate's speed (120 points per second at speed 1). An
// unforced walk stops to fight; a forced one ignores enemies and forgets the threat list on arrival.
// A walker keeps to open ground: where the straight way crosses blocked cells of the level's block grid
// (a river), it walks in straight legs round them (over a ford); a flyer goes straight.
class MoveJobEx : public Job {
public:
    static constexpr float kPointsPerSecond = 120.0f;
    MoveJobEx(bool forced, float x, float y, float offsetX, float offsetY);
    void activate() override;
    void update(float dt) override;
    float getGoalX() const { return m_goalX; }
    float getGoalY() const { return m_goalY; }
    bool isForced() const { return m_forced; }

private:
    // The leg from the start point to the goal, or to the next turn of the way round blocked ground.
    void startLeg();

    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_goalX;
    float m_goalY;
    float m_legX = 0.0f;
    float m_legY = 0.0f;
    float m_speed = 0.0f;
    float m_deltaX = 0.0f;
    float m_deltaY = 0.0f;
    bool m_forced;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
};

// Walks into range of a target (round blocked ground, as a MoveJobEx) and fires the chosen weapon through
// the unit's attack message.
class AttackJob : public Job {
public:
    AttackJob(int targetId, bool maySwitch);
    void begin() override;
    void pause() override;
    void update(float dt) override;
    int chooseWeapon();
    void fire(int index);
    int getTargetId() const { return m_targetId; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }

private:
    int m_targetId;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    int m_weaponIndex = -1;
    bool m_waitingReady = false;
    bool m_maySwitch;
    float m_timeToGoal = 0.0f;
    float m_stepTime = -1.0f;
    BlockGrid::Route m_route;
};

class AI {
public:
    enum StateFlag { kAnimalForm = 4, kEscaping = 8 };
    using Enmity = ThreatTable::Enmity;

    explicit AI(AIDelegate* delegate) : m_delegate(delegate) {}
    ~AI();
    AI(const AI&) = delete;
    AI& operator=(const AI&) = delete;

    // Reads the CD file (through the cache); false, logged, when it cannot be read.
    bool loadConfig(const std::string& path);
    void update(float dt);

    // Puts `job` first in the list, pausing the others or deleting them (`clearOthers`).
    void addJob(std::unique_ptr<Job> job, bool clearOthers, bool storeGuardPoint);
    void clearJobs();
    // Called by the job at the front as it starts waiting for its unit to be ready: until the unit is
    // (or the list changes) its update would return at once, and the AI does not visit it.
    void waitUntilReady(const Job* job);
    // Takes every job of that kind off the list and deletes it; the current job is forgotten with it.
    void removeJobs(int kind);

    void addEnmity(int id, int threat);
    // The same for an object already looked up (nothing for null).
    void addEnmity(LifeObj* life, int threat);
    // Adds to the id's threat without asking the camp rule of addEnmity (a healer takes threat only
    // from its own camp, any other AI only from other camps): for a caller that has checked it.
    void addAcceptedEnmity(int id, int threat) { m_threats.add(id, threat); }
    // Fetches the cache line of the id's entry ahead of an addEnmity (a spread over a camp does this
    // for every unit before adding).
    void prefetchEnmity(int id) const { m_threats.prefetch(id); }
    // The id's threat, -1 when it is not in the list.
    int getThreat(int id) const;
    void removeEnmity(int id);
    void clearEnmity();
    bool hasEnmity() const { return !m_threats.empty(); }
    // The greatest threat's id (-1 for none) and threat (0 for none).
    int getTopTarget() const { return m_threats.topId(); }
    int getTopThreat() const { return m_threats.topThreat(); }
    // The whole list, highest threat first.
    const std::vector<Enmity>& getEnmity() const { return m_threats.sorted(); }
    // The camp's list of AIs that take every shared spread (see SpreadTakers): the field index files the
    // AI there; the AI leaves it when its unit no longer takes them, and when it is deleted.
    void joinSpreadTakers(std::shared_ptr<SpreadTakers> takers);
    void leaveSpreadTakers();
    bool takesSpreads() const { return m_spreadTakers != nullptr; }

    void thinkHeal();
    void thinkAttack(int kindFilter, bool force);
    void attackRandomOfType(const std::string& typeName, int threat);
    // Wanders to a free point of the wander box; nothing for a box of width or height below 1.
    void idleMove();
    void think();

    void setPassive(bool passive) { m_passive = passive; }
    bool isPassive() const { return m_passive; }
    // Frozen while any buff holds it: each freeze or knock-back takes a hold and returns it.
    void holdFrozen() { ++m_frozenHolds; }
    void releaseFrozen() {
        if (m_frozenHolds > 0) {
            --m_frozenHolds;
        }
    }
    bool isFrozen() const { return m_frozenHolds > 0; }
    void setStateFlags(int bits) { m_stateFlags |= bits; }
    void clearStateFlags(int bits) { m_stateFlags &= ~bits; }
    int getStateFlags() const { return m_stateFlags; }
    void setSkillWeapon(int index) { m_skillWeapon = index; }
    int getSkillWeapon() const { return m_skillWeapon; }
    void setSkillInProgress(bool on) { m_skillInProgress = on; }
    bool isSkillInProgress() const { return m_skillInProgress; }
    bool isHealer() const { return m_healer; }
    // A healer takes threat from its own camp only: it leaves the camp's spread takers.
    void setHealer(bool healer) {
        m_healer = healer;
        if (healer) {
            leaveSpreadTakers();
        }
    }
    void setFollowTarget(int id) { m_followTarget = id; }
    int getFollowTarget() const { return m_followTarget; }
    AIDelegate* getDelegate() const { return m_delegate; }
    const std::list<std::unique_ptr<Job>>& getJobs() const { return m_jobs; }
    float getFindTargetCountdown() const { return m_findTargetCountdown; }
    void setFindTargetCountdown(float seconds) { m_findTargetCountdown = seconds; }
    void getReturnPoint(float* x, float* y) const {
        *x = m_returnX;
        *y = m_returnY;
    }

private:
    void follow(float dt);
    // The greatest threat that can be struck now (-1 for none); a dead or gone head of the list leaves it.
    int strikableThreat();
    void addAttack(int targetId);

    AIDelegate* m_delegate;
    ThreatTable m_threats;
    std::shared_ptr<SpreadTakers> m_spreadTakers;
    Job* m_current = nullptr; // the job last activated, one of m_jobs
    // Whether the first job waits for its unit to be ready (an attack fired, its animation running),
    // forgotten as the list changes: until the unit is ready, the update asks only the unit, not the
    // list and the job, which would return at once.
    bool m_frontWaits = false;
    std::list<std::unique_ptr<Job>> m_jobs;
    float m_findTargetCountdown = 0.0f;
    float m_idleCountdown = 0.0f;
    bool m_fetchGuardPoint = true;
    float m_returnX = 0.0f;
    float m_returnY = 0.0f;
    int m_stateFlags = 0;
    int m_frozenHolds = 0;
    bool m_healer = false;
    bool m_skillInProgress = false;
    bool m_passive = false;
    int m_skillWeapon = -1;
    int m_followTarget = -1;
    float m_followCountdown = 0.0f;
    std::unique_ptr<MoveJobEx> m_followMove;
};
