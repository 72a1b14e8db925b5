#pragma once
// Touches of the screen tests at design points (origin bottom left, the 800 x 480 design), scaled to the
// window as the game scales its design and sent through the director's touch dispatcher.

#include "app/Game.h"
#include "base/GESet.h"
#include "nodes/GEDirector.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"

#include <initializer_list>

namespace gametest {

// The phases in order, all with one finger (one touch object) at `at`.
inline void touchAtDesignPoint(std::initializer_list<unsigned int> phases, const ge::GEPoint& at) {
    float sx = 1.0f;
    float sy = 1.0f;
    Game::getDesignScale(&sx, &sy);
    auto* finger = new ge::GETouch();
    finger->setTouchInfo(0, at.x * sx, (Game::kDesignHeight - at.y) * sy);
    ge::GESet* set = new ge::GESet();
    set->addObject(finger);
    for (unsigned int phase : phases) {
        ge::GEDirector::sharedDirector()->getTouchDispatcher()->touches(set, nullptr, phase);
    }
    set->release();
    finger->release();
}

// A tap: the finger put down and lifted at `at`.
inline void tapAtDesignPoint(const ge::GEPoint& at) {
    touchAtDesignPoint({ge::GETOUCHBEGAN, ge::GETOUCHENDED}, at);
}

} // namespace gametest
