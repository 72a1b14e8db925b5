#pragma once
// GEInteger: an int held as an engine object, so it can live in the engine's containers (the touch
// registry keeps slot numbers this way). create() returns an autoreleased object.

#include "base/GEObject.h"

namespace ge {

class GEInteger : public GEObject {
public:
    explicit GEInteger(int value) : m_nValue(value) {}

    static GEInteger* create(int value) { return createAutoreleased<GEInteger>(value); }

    int getValue() const { return m_nValue; }

    // A new integer with the same value, owned by the caller.
    GEObject* copyWithZone(GEZone*) override { return new GEInteger(m_nValue); }

private:
    int m_nValue;
};

} // namespace ge
