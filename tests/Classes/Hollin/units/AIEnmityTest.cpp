// Threat lists on small fields, step by step, against a plain model: every unit's list is a vector to
// which an addition appends a new id with threat 0, adds the threat and then sorts stably by threat,
// highest first; a spread adds the amount to every living unit of the victim's camp, but the hero, that
// can attack the attacker. Each case is a script of hits, spreads, births, charms and deaths; after every
// step every unit's whole list, top target and threats must match the model.
#include "units/AI.h"

#include "BattlefieldTestSupport.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "nodes/GEDirector.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// The field of one case: units of camps 0 and 1 with an AI, attackers that are plain life objects,
// and the model's list of every unit.
class EnmityWorld {
public:
    explicit EnmityWorld(Battlefield* field) : m_field(field) {}

    int addUnit(int camp) {
        auto* unit = new Farmer(camp);
        unit->setAI(std::make_unique<AI>(unit->getAIDelegate()));
        m_field->addObject(unit);
        m_units.push_back(unit);
        m_model.emplace_back();
        return static_cast<int>(m_units.size()) - 1;
    }
    int addAttacker(int camp) {
        auto* attacker = new FakeLife();
        attacker->setCamp(camp);
        m_field->addObject(attacker);
        m_attackers.push_back(attacker);
        return static_cast<int>(m_attackers.size()) - 1;
    }
    LifeObj* attacker(int index) const { return m_attackers[static_cast<size_t>(index)]; }
    Farmer* unit(int index) const { return m_units[static_cast<size_t>(index)]; }

    // A unit's own threat: the real one and the model's.
    void hit(int unitIndex, LifeObj* from, int threat) {
        unit(unitIndex)->getAI()->addEnmity(from->getId(), threat);
        if (takesFrom(unitIndex, from)) {
            modelAdd(unitIndex, from->getId(), threat);
        }
    }
    // A hit on the victim spread to its camp.
    void spread(LifeObj* victim, float damage, LifeObj* from) {
        m_field->spreadEnmity(victim->getId(), damage, from->getId());
        const int amount = std::max(1, static_cast<int>(damage * gameSettings().extend_enmity));
        for (size_t i = 0; i < m_units.size(); ++i) {
            Farmer* u = m_units[i];
            if (u->getCamp() == victim->getCamp() && !u->isDead() && u->getId() != m_field->getHeroId() &&
                !from->isDead() && takesFrom(static_cast<int>(i), from)) {
                modelAdd(static_cast<int>(i), from->getId(), amount);
            }
        }
    }
    void forget(int unitIndex, int id) {
        unit(unitIndex)->getAI()->removeEnmity(id);
        auto& list = m_model[static_cast<size_t>(unitIndex)];
        list.erase(std::remove_if(list.begin(), list.end(), [id](const AI::Enmity& e) { return e.id == id; }),
                   list.end());
    }
    // What the charm buff does: the list emptied, then the camp changed.
    void charm(int unitIndex, int camp) {
        unit(unitIndex)->getAI()->clearEnmity();
        unit(unitIndex)->setCamp(camp);
        m_model[static_cast<size_t>(unitIndex)].clear();
    }

    // The unit's AI turns healer: from then on it takes threat from its own camp only.
    void turnHealer(int unitIndex) {
        unit(unitIndex)->getAI()->setHealer(true);
        m_healers.push_back(unitIndex);
    }

    void clear(int unitIndex) {
        unit(unitIndex)->getAI()->clearEnmity();
        m_model[static_cast<size_t>(unitIndex)].clear();
    }
    int unitCount() const { return static_cast<int>(m_units.size()); }
    int attackerCount() const { return static_cast<int>(m_attackers.size()); }

    // Empty when every unit's list matches the model; else what differs.
    std::string compare() const {
        std::string out;
        for (size_t i = 0; i < m_units.size(); ++i) {
            AI* ai = m_units[i]->getAI();
            const std::vector<AI::Enmity>& real = ai->getEnmity();
            const std::vector<AI::Enmity>& model = m_model[i];
            bool same = real.size() == model.size();
            for (size_t k = 0; same && k < model.size(); ++k) {
                same = real[k].id == model[k].id && real[k].threat == model[k].threat;
            }
            same = same && ai->getTopTarget() == (model.empty() ? -1 : model.front().id);
            for (LifeObj* a : m_attackers) {
                auto it =
                    std::find_if(model.begin(), model.end(), [a](const AI::Enmity& e) { return e.id == a->getId(); });
                same = same && ai->getThreat(a->getId()) == (it == model.end() ? -1 : it->threat);
            }
            if (!same) {
                out += "unit " + std::to_string(i) + ": real " + listed(real) + " model " + listed(model) + " top " +
                       std::to_string(ai->getTopTarget()) + "\n";
            }
        }
        return out;
    }

private:
    // The AI's camp rule: a healer takes threat from its own camp, any other AI from other camps.
    bool takesFrom(int unitIndex, const LifeObj* from) const {
        const bool healer = std::find(m_healers.begin(), m_healers.end(), unitIndex) != m_healers.end();
        return (from->getCamp() == unit(unitIndex)->getCamp()) == healer;
    }
    void modelAdd(int unitIndex, int id, int threat) {
        auto& list = m_model[static_cast<size_t>(unitIndex)];
        auto it = std::find_if(list.begin(), list.end(), [id](const AI::Enmity& e) { return e.id == id; });
        if (it == list.end()) {
            list.push_back({id, 0});
            it = list.end() - 1;
        }
        it->threat += threat;
        std::stable_sort(list.begin(), list.end(),
                         [](const AI::Enmity& a, const AI::Enmity& b) { return a.threat > b.threat; });
    }
    std::string listed(const std::vector<AI::Enmity>& list) const {
        std::string out = "[";
        for (const AI::Enmity& e : list) {
            out += std::to_string(e.id - m_attackers.front()->getId()) + ":" + std::to_string(e.threat) + " ";
        }
        return out + "]";
    }

    Battlefield* m_field;
    std::vector<Farmer*> m_units;
    std::vector<LifeObj*> m_attackers;
    std::vector<std::vector<AI::Enmity>> m_model;
    std::vector<int> m_healers;
};

struct EnmityCase {
    const char* name;
    // Builds the field's units and attackers; attacker 0 is made before any unit.
    std::function<void(EnmityWorld&)> setUp;
    std::vector<std::function<void(EnmityWorld&)>> steps;
};

class AIEnmityTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = gameSettings();
        gameSettings().extend_enmity = 1.0f;
    }
    void TearDown() override {
        gameSettings() = m_saved;
        FieldIndex::setIndexedSearches(true);
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
    GameSettings m_saved;
};

// Two player units, two enemy units, three enemy attackers and one of the player's side.
void enmityStandardField(EnmityWorld& w) {
    for (int camp : {kCampEnemy, kCampEnemy, kCampEnemy, kCampPlayer}) {
        w.addAttacker(camp);
    }
    for (int camp : {kCampPlayer, kCampPlayer, kCampEnemy, kCampEnemy}) {
        w.addUnit(camp);
    }
}

TEST_F(AIEnmityTest, ListsMatchTheModelThroughEveryStep) {
    using W = EnmityWorld;
    const EnmityCase cases[] = {
        {"ties keep the order in which the entries reached their threat",
         enmityStandardField,
         {
             [](W& w) { w.spread(w.unit(0), 5.0f, w.attacker(0)); },
             [](W& w) { w.spread(w.unit(1), 5.0f, w.attacker(1)); },
             [](W& w) { w.hit(0, w.attacker(2), 5); },
             [](W& w) { w.spread(w.unit(0), 0.4f, w.attacker(0)); }, // at least 1
             [](W& w) { w.hit(1, w.attacker(1), 1); },
             [](W& w) { w.hit(0, w.attacker(2), 1); },
             [](W& w) { w.spread(w.unit(1), 6.9f, w.attacker(2)); },
             [](W& w) { w.hit(1, w.attacker(0), 0); },
             [](W& w) { w.spread(w.unit(0), 2.0f, w.attacker(1)); },
         }},
        {"negative threats fall in front of their equals",
         enmityStandardField,
         {
             [](W& w) { w.hit(0, w.attacker(0), 4); },
             [](W& w) { w.hit(0, w.attacker(1), 2); },
             [](W& w) { w.hit(0, w.attacker(2), -3); },
             [](W& w) { w.hit(0, w.attacker(0), -2); },
             [](W& w) { w.spread(w.unit(1), 1.0f, w.attacker(2)); },
             [](W& w) { w.hit(0, w.attacker(1), -5); },
             [](W& w) { w.spread(w.unit(0), 3.0f, w.attacker(1)); },
             [](W& w) { w.hit(1, w.attacker(2), -1); },
             [](W& w) { w.hit(1, w.attacker(0), 0); },
             [](W& w) { w.hit(0, w.attacker(2), 3); },
         }},
        {"a unit born after spreads gains only the later ones",
         enmityStandardField,
         {
             [](W& w) { w.spread(w.unit(0), 9.0f, w.attacker(0)); },
             [](W& w) { w.spread(w.unit(1), 4.0f, w.attacker(1)); },
             [](W& w) { w.addUnit(kCampPlayer); },
             [](W& w) { w.spread(w.unit(0), 2.0f, w.attacker(1)); },
             [](W& w) { w.spread(w.unit(4), 3.0f, w.attacker(2)); },
             [](W& w) { w.hit(4, w.attacker(0), 1); },
             [](W& w) { w.spread(w.unit(1), 1.0f, w.attacker(0)); },
         }},
        {"a charmed unit leaves its camp's spreads and takes its new camp's",
         enmityStandardField,
         {
             [](W& w) { w.spread(w.unit(0), 6.0f, w.attacker(0)); },
             [](W& w) { w.charm(1, kCampEnemy); },
             [](W& w) { w.spread(w.unit(0), 2.0f, w.attacker(1)); },
             [](W& w) { w.spread(w.unit(2), 3.0f, w.attacker(3)); },
             [](W& w) { w.charm(1, kCampPlayer); },
             [](W& w) { w.spread(w.unit(0), 1.0f, w.attacker(0)); },
             [](W& w) { w.spread(w.unit(3), 2.0f, w.attacker(3)); },
         }},
        {"a dead attacker spreads nothing and stays in the lists",
         enmityStandardField,
         {
             [](W& w) { w.spread(w.unit(0), 5.0f, w.attacker(0)); },
             [](W& w) { w.spread(w.unit(0), 3.0f, w.attacker(1)); },
             [](W& w) { w.attacker(0)->markDead(); },
             [](W& w) { w.spread(w.unit(1), 4.0f, w.attacker(0)); },
             [](W& w) { w.spread(w.unit(1), 4.0f, w.attacker(1)); },
             [](W& w) { w.forget(0, w.attacker(0)->getId()); },
             [](W& w) { w.spread(w.unit(0), 1.0f, w.attacker(2)); },
         }},
        {"dead units and the hero gain nothing",
         enmityStandardField,
         {
             [](W& w) { w.unit(1)->markDead(); },
             [](W& w) { w.spread(w.unit(0), 5.0f, w.attacker(0)); },
             [](W& w) { Battlefield::current()->setHeroId(w.unit(0)->getId()); },
             [](W& w) { w.spread(w.unit(0), 2.0f, w.attacker(1)); },
             [](W&) { Battlefield::current()->setHeroId(-1); },
             [](W& w) { w.spread(w.unit(0), 2.0f, w.attacker(1)); },
         }},
        {"a unit that turns healer takes spreads from its own camp only",
         enmityStandardField,
         {
             [](W& w) { w.spread(w.unit(0), 4.0f, w.attacker(0)); },
             [](W& w) { w.turnHealer(1); },
             [](W& w) { w.spread(w.unit(0), 3.0f, w.attacker(1)); },
             [](W& w) { w.spread(w.unit(0), 2.0f, w.attacker(3)); }, // an attacker of the victim's camp
             [](W& w) { w.hit(1, w.attacker(0), 5); },
             [](W& w) { w.hit(1, w.attacker(3), 1); },
             [](W& w) { w.spread(w.unit(1), 2.0f, w.attacker(2)); },
         }},
        {"removed entries come back behind their equals",
         enmityStandardField,
         {
             [](W& w) { w.spread(w.unit(0), 3.0f, w.attacker(0)); },
             [](W& w) { w.spread(w.unit(0), 3.0f, w.attacker(1)); },
             [](W& w) { w.forget(0, w.attacker(0)->getId()); },
             [](W& w) { w.spread(w.unit(1), 3.0f, w.attacker(0)); },
             [](W& w) { w.forget(1, w.attacker(2)->getId()); }, // not in the list
             [](W& w) { w.forget(1, w.attacker(1)->getId()); },
             [](W& w) { w.hit(1, w.attacker(1), 3); },
         }},
    };
    for (bool indexed : {true, false}) {
        FieldIndex::setIndexedSearches(indexed);
        for (const EnmityCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (indexed ? ", indexed" : ", plain"));
            HeldBattlefield field;
            EnmityWorld world(field.get());
            c.setUp(world);
            for (size_t step = 0; step < c.steps.size(); ++step) {
                c.steps[step](world);
                const std::string differences = world.compare();
                ASSERT_TRUE(differences.empty()) << "after step " << step << ":\n" << differences;
            }
        }
    }
}

// Long seeded runs of every kind of step at once, on fields with enough attackers that the tables grow
// and their deletions shift probe runs, and enough units that a spread gains many lists.
struct EnmityRun {
    const char* name;
    uint32_t seed;
    int units;     // at the start, alternately of the player's and the enemy's camp
    int attackers; // made before the units, a third of them of the player's camp
    int steps;
    int threatSpan; // own threats from -2 to threatSpan - 3
};

TEST_F(AIEnmityTest, SeededRunsOfHitsSpreadsAndChangesMatchTheModel) {
    const EnmityRun runs[] = {
        {"few attackers, many ties", 3u, 6, 4, 400, 5},
        {"many attackers, wide threats", 17u, 10, 60, 600, 400},
        {"many units, small threats", 29u, 24, 30, 500, 9},
    };
    for (bool indexed : {true, false}) {
        FieldIndex::setIndexedSearches(indexed);
        for (const EnmityRun& run : runs) {
            SCOPED_TRACE(std::string(run.name) + (indexed ? ", indexed" : ", plain"));
            HeldBattlefield field;
            EnmityWorld w(field.get());
            for (int a = 0; a < run.attackers; ++a) {
                w.addAttacker(a % 3 == 2 ? kCampPlayer : kCampEnemy);
            }
            for (int u = 0; u < run.units; ++u) {
                w.addUnit(u % 2 == 0 ? kCampPlayer : kCampEnemy);
            }
            uint32_t state = run.seed;
            auto next = [&state](int below) {
                state = state * 1664525u + 1013904223u;
                return static_cast<int>((state >> 8) % static_cast<uint32_t>(below));
            };
            for (int step = 0; step < run.steps; ++step) {
                const int unitIndex = next(w.unitCount());
                LifeObj* from = w.attacker(next(w.attackerCount()));
                std::string done;
                const int kind = next(100);
                if (kind < 35) {
                    done = "spread";
                    w.spread(w.unit(unitIndex), static_cast<float>(next(40)) / 4.0f, from);
                } else if (kind < 65) {
                    done = "hit";
                    w.hit(unitIndex, from, next(run.threatSpan) - 2);
                } else if (kind < 80) {
                    done = "forget";
                    w.forget(unitIndex, from->getId());
                } else if (kind < 84) {
                    done = "clear";
                    w.clear(unitIndex);
                } else if (kind < 88) {
                    done = "birth";
                    w.addUnit(next(2) == 0 ? kCampPlayer : kCampEnemy);
                } else if (kind < 91) {
                    done = "charm";
                    w.charm(unitIndex, w.unit(unitIndex)->getCamp() == kCampPlayer ? kCampEnemy : kCampPlayer);
                } else if (kind < 93) {
                    done = "unit death";
                    w.unit(unitIndex)->markDead();
                } else if (kind < 94) {
                    done = "attacker death";
                    from->markDead();
                } else if (kind < 97) {
                    done = "new attacker";
                    w.addAttacker(next(3) == 2 ? kCampPlayer : kCampEnemy);
                } else {
                    done = "hero";
                    Battlefield::current()->setHeroId(next(2) == 0 ? w.unit(unitIndex)->getId() : -1);
                }
                const std::string differences = w.compare();
                ASSERT_TRUE(differences.empty()) << "after step " << step << " (" << done << "):\n" << differences;
            }
        }
    }
}

// A foe that strikes and wards itself at once (an orc shaman's spirit ward) cannot be struck when its
// blow lands: the struck unit keeps its threat, fights what it can strike meanwhile, and fights the warded
// foe once the ward ends; only the dead leave the list.
TEST_F(AIEnmityTest, AWardedFoeKeepsItsThreatAndIsFoughtOnceTheWardEnds) {
    HeldBattlefield field;
    EnmityWorld world(field.get());
    LifeObj* warded = world.attacker(world.addAttacker(kCampEnemy));
    LifeObj* other = world.attacker(world.addAttacker(kCampEnemy));
    Farmer* unit = world.unit(world.addUnit(kCampPlayer));
    AI* ai = unit->getAI();
    const auto attacked = [ai]() {
        const auto* job = ai->getJobs().empty() ? nullptr : dynamic_cast<const AttackJob*>(ai->getJobs().front().get());
        return job != nullptr ? job->getTargetId() : -1;
    };

    warded->holdUntargetable();
    ai->addEnmity(warded->getId(), 50);
    ai->think();
    EXPECT_EQ(attacked(), -1) << "no blow at a warded foe";
    EXPECT_EQ(ai->getThreat(warded->getId()), 50) << "its threat is kept";

    ai->addEnmity(other->getId(), 5);
    ai->think();
    EXPECT_EQ(attacked(), other->getId()) << "the greatest threat that can be struck";
    ai->clearJobs();

    other->markDead();
    ai->think();
    EXPECT_EQ(attacked(), -1);
    EXPECT_EQ(ai->getThreat(warded->getId()), 50);
    ai->addEnmity(other->getId(), 100);
    ai->think();
    EXPECT_EQ(ai->getThreat(other->getId()), -1) << "the dead leave the list as they come to its head";

    warded->releaseUntargetable();
    ai->think();
    EXPECT_EQ(attacked(), warded->getId()) << "fought once the ward ends";
}

} // namespace
