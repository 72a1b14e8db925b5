#pragma once
// UnitHome: what a unit asks of the building that made it (its home, found by id in the object
// registry): where its units rally, the unit file, camp and level of the units it makes, and its list
// of the units it made. The building implements it, so the unit never needs the building itself.

#include "base/GEGeometry.h"

#include <string>

class UnitHome {
public:
    virtual ~UnitHome() = default;
    virtual const ge::GEPoint& getRallyPoint() const = 0;
    virtual const std::string& getUnitFile() const = 0;
    virtual int getUnitCamp() const = 0;
    virtual int getProduceLevel() const = 0;
    // The unit counts as one the home made (a new unit, or one that took a made unit's place).
    virtual void addProducedUnit(int id) = 0;
};
