#include "battle/GlobalEffect.h"

#include "battle/Battlefield.h"

#include <cstdlib>
#include <list>
#include <memory>

namespace {

struct Effects {
    std::list<std::unique_ptr<GlobalEffect>> list;
};

// The current battle's effects.
std::list<std::unique_ptr<GlobalEffect>>& effectList() {
    return BattleWorld::current().part<Effects>().list;
}

// Moves the battlefield node, and with it the map and everything on the field, to (x, y). The layers
// that belong to the screen rather than to the field (the heads-up display, the lessons' marks and the
// dialogs) take the opposite offset: the buttons and counters stand still while the field shakes.
void placeField(Battlefield& field, float x, float y) {
    field.setPosition(x, y);
    for (int index : {Battlefield::kLayerHud, Battlefield::kLayerEffects, Battlefield::kLayerDialogs}) {
        if (ge::GENode* layer = field.getLayer(index)) {
            layer->setPosition(-x, -y);
        }
    }
}

void recentreBattlefield() {
    if (Battlefield* field = Battlefield::current()) {
        placeField(*field, 0.0f, 0.0f);
    }
}

} // namespace

void GlobalEffect::add(GlobalEffect* effect) {
    if (effect != nullptr) {
        effectList().emplace_back(effect);
    }
}

void GlobalEffect::updateAll(float dt) {
    auto& effects = effectList();
    for (auto it = effects.begin(); it != effects.end();) {
        if ((*it)->update(dt)) {
            it = effects.erase(it);
        } else {
            ++it;
        }
    }
}

void GlobalEffect::clearAll() {
    // Moved out first: a destructor that reaches the list finds it empty.
    auto effects = std::move(effectList());
    effectList().clear();
    effects.clear();
}

int GlobalEffect::count() {
    return static_cast<int>(effectList().size());
}

QuakeEffect::~QuakeEffect() {
    recentreBattlefield();
}

void QuakeEffect::init(float duration, float level) {
    m_remaining = duration;
    m_level = level;
}

bool QuakeEffect::update(float dt) {
    Battlefield* field = Battlefield::current();
    if (field == nullptr) {
        return true;
    }
    m_remaining -= dt;
    if (m_remaining <= 0.0f) {
        placeField(*field, 0.0f, 0.0f);
        return true;
    }
    const float a = static_cast<float>(std::rand() % 201 - 100) * 0.01f;
    const float b = static_cast<float>(std::rand() % 201 - 100) * 0.01f;
    placeField(*field, m_level * a, b * m_level);
    return false;
}
