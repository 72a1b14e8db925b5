#pragma once
// StorageBuff: charges the caster's next attack with a chosen weapon of its slot and, when the caster
// is the hero, marks the skill button of the weapon that attached the buff. The marker belongs to the
// HUD layer; the buff keeps its object id and removes it through its "remove" trigger.

#include "units/Buff.h"

class StorageBuff : public Buff {
public:
    static constexpr const char* kMarkerPath = "picture/hero_storage_skillbutton.TMD";

    static Buff* create() { return new StorageBuff(); }
    ~StorageBuff() override;

    // The base keys, then "storage" required.
    bool init(GK::ObjectCD* object) override;
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    void onEnd() override;
    void onChargeSpent() override { setDuration(0.0f); }
    void tick(float) override {}

    int getStorage() const { return m_storage; }
    int getMarkerObjectId() const { return m_markerObjectId; }

private:
    void removeMarker();

    int m_storage = -1;
    int m_markerObjectId = -1;
};
