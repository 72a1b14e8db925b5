#pragma once
// AnimalBuff: shows the held unit as another animated figure that wanders about once a second, its AI
// idling in the animal state. The buff owns the animal view; the copy of the view's description is shared
// with the buffs copied from it. The view's sprite hangs on the unit's view node while the buff runs.

#include "TMDNode.h"
#include "units/Buff.h"

#include <memory>
#include <string>

class Avata;

class AnimalBuff : public Buff {
public:
    static Buff* create() { return new AnimalBuff(); }
    ~AnimalBuff() override;

    // The base keys, then "animal_avata" required (resolved against the description's folder).
    bool init(GK::ObjectCD* object) override;
    // The base keys; the view's description is the buff node's first child.
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    void tick(float elapsed) override;
    void onEnd() override;

    Avata* getAnimalView() const { return m_animal; }

private:
    Avata* m_animal = nullptr;
    std::string m_animalPath;
    // Shared with the buffs copied from this one; only read.
    std::shared_ptr<GK::TMD::Node> m_animalNode;
};
