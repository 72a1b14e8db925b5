#pragma once
// Helpers of the battlefield tests: a life object with a plain view node that counts its deaths,
// updates and destructions and can act on the field from its update, a resource root for the
// descriptions a test writes, and a level won with a given score.

#include "BattleHarness.h"
#include "TestSupport.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "world/GameObj.h"
#include "world/LevelSettings.h"
#include "nodes/GENode.h"

#include <functional>
#include <string>

namespace battletest {

// A life object; BuildObj's answers stand for its offsets and hit radius.
class FakeLife : public BuildObj {
public:
    explicit FakeLife(float x = 10.0f, float y = 10.0f, int* destroyed = nullptr) : m_destroyed(destroyed) {
        m_view = ge::GENode::create();
        m_view->retain();
        m_view->setPosition(x, y);
    }
    ~FakeLife() override {
        if (m_view != nullptr) {
            m_view->release();
        }
        if (m_destroyed != nullptr) {
            ++*m_destroyed;
        }
    }
    void setPosition(float x, float y) override {
        m_x = x;
        m_y = y;
        if (m_view != nullptr) {
            m_view->setPosition(x, y);
        }
    }
    float getPositionX() override { return m_view != nullptr ? m_view->getPositionX() : m_x; }
    float getPositionY() override { return m_view != nullptr ? m_view->getPositionY() : m_y; }
    ge::GENode* getNode() override { return m_view; }
    void detachNode() override {
        if (m_view != nullptr) {
            m_x = m_view->getPositionX();
            m_y = m_view->getPositionY();
            m_view->release();
            m_view = nullptr;
        }
    }
    void update(float dt) override {
        LifeObj::update(dt);
        ++updates;
        // A copy: the callback may take this object off the field, deleting the stored one.
        if (std::function<void(FakeLife*)> callback = onUpdate) {
            callback(this);
        }
    }
    void onDead() override { ++deaths; }
    void onHit(LifeObj* attacker, int damage) override {
        lastAttacker = attacker;
        lastDamage = damage;
        ++hits;
    }
    void attack(LifeObj* target) override { lastTarget = target; }

    int updates = 0;
    int deaths = 0;
    int hits = 0;
    int lastDamage = 0;
    LifeObj* lastAttacker = nullptr;
    LifeObj* lastTarget = nullptr;
    std::function<void(FakeLife*)> onUpdate;

private:
    ge::GENode* m_view = nullptr;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int* m_destroyed;
};

// A game object without life and without a view (a build site, for the messages).
class PlainObj : public GameObj {
public:
    void setPosition(float x, float y) override {
        m_x = x;
        m_y = y;
    }
    float getPositionX() override { return m_x; }
    float getPositionY() override { return m_y; }
    ge::GENode* getNode() override { return nullptr; }
    void detachNode() override {}

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
};

// A temporary resource root, set for the test's lifetime.
class ResourceRoot {
public:
    ResourceRoot() {
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_dir.path());
        ge::GEFileUtils::setPopupNotify(false);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        m_dir.write(name, bytes);
        return name;
    }
    const std::string& path() const { return m_dir.path(); }

private:
    testsupport::TempDir m_dir;
};

// A battlefield that the test holds, laid out and entered, and destroys at its end.
using HeldBattlefield = harness::HeldBattle;

// What a level load does to the statistics: the level's counters cleared, its kills and deaths copies of
// the all-time ones.
inline void startLevelStatistics() {
    for (int i = kCounterLevelFirst; i <= kCounterLevelLast; ++i) {
        Achievement::addCounter(i, -Achievement::getCounter(i), kCounterKeepNegative);
    }
    for (int i = kCounterHeroKills; i <= kCounterUnitDeaths; ++i) {
        const int level = kCounterLevelFirst + i;
        Achievement::addCounter(level, Achievement::getCounter(i) - Achievement::getCounter(level),
                                kCounterKeepNegative);
    }
}

// Scores of the test levels: thresholds 5000/4000/3000/2000, every other number 0 unless a test sets it.
inline LevelSettings scoring() {
    LevelSettings s;
    s.starLevel5 = 5000;
    s.starLevel4 = 4000;
    s.starLevel3 = 3000;
    s.starLevel2 = 2000;
    return s;
}

// A fresh level of the test scoring whose whole score, `score`, is the hero's survival score, won: the
// crystals its end gave.
inline int winLevel(int score) {
    HeldBattlefield field;
    LevelSettings s = scoring();
    s.levelTotalHeroScore = score;
    field->getLevelLoader().setSettings(s);
    startLevelStatistics();
    field->missionCompleted();
    return field->getMissionEnd().getCompletionReward();
}

} // namespace battletest
