#pragma once
// SpreadTakers: the AIs of one camp's units that take every spread of a hit over their camp from a
// living attacker of another camp that does not fly: units alive, with an AI that is no healer's and
// not spared, for which Farmer::canAttack answers yes. A spread walks this array instead of the camp's
// units, so it reads one pointer per unit and its threat table, not the unit, its list node and its
// AI's camp rule. The field index files a unit's AI as the unit enters the field or a camp; the AI
// leaves when it no longer takes such spreads (its unit dies, leaves the field or the camp, is spared,
// turns healer) and when it is deleted. The order of the AIs is not the order of the units: a spread
// adds to each table once, and the tables do not depend on one another.

#include <vector>

class AI;

class SpreadTakers {
public:
    // Files the AI (not yet filed).
    void add(AI* ai) { m_ais.push_back(ai); }
    // Takes the AI out (the last one takes its place).
    void remove(AI* ai);
    const std::vector<AI*>& ais() const { return m_ais; }

private:
    std::vector<AI*> m_ais;
};
