/*
 * Sets a chosen skill weapon on the caster's AI while the buff lasts and, when the caster is the
 * current hero, puts a marker over a skill button. The weapon number comes from a description or
 * from a loaded buff. The marker is remembered by object id, which the end and the destructor both
 * use to remove it.
 */
#include "weapons/buffs/StorageBuff.h"

#include "DescriptionReader.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "world/FieldStage.h"
#include "world/HeroStage.h"
#include "units/HeroSkillButton.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

StorageBuff::~StorageBuff() {
    // Covers a buff destroyed without onEnd; after onEnd the id is already -1 and nothing happens.
    removeMarker();
}

bool StorageBuff::init(GK::ObjectCD* object) {
    if (!Buff::init(object)) {
        return false;
    }
    return GK::DescriptionReader(*object, "init").requireInt("storage", &m_storage);
}

bool StorageBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    return GK::DescriptionReader(*node, "initTMD").requireInt("storage", &m_storage);
}

bool StorageBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<StorageBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    m_storage = same->m_storage;
    return true;
}

void StorageBuff::onStart() {
    Farmer* caster = findUnit(m_casterId);
    if (caster != nullptr && caster->getAI() != nullptr) {
        caster->getAI()->setSkillWeapon(m_storage);
    }
    HeroStage* heroes = HeroStage::current();
    // The weapon is set for any caster with an AI; the marker is for the hero alone.
    if (heroes == nullptr || caster == nullptr || heroes->getHeroId() != m_casterId) {
        return;
    }
    GK::Object* marker = GK::createObjectFromFile(kMarkerPath, 1);
    if (marker == nullptr) {
        return;
    }
    marker->applyAction();
    marker->collectTriggers();
    // Skill buttons count from the hero's second weapon; a marker without a button is never shown and
    // goes with the frame's pool.
    HeroSkillButton* button = heroes->getHeroSkillButton(m_weaponSlotIndex - 1);
    ge::GENode* hud = FieldStage::current()->getLayer(FieldStage::kLayerHud);
    if (button != nullptr && hud != nullptr) {
        // Slot index 1 gives button 0, whose place is converted because the marker hangs on the
        // HUD layer.
        marker->setPosition(hud->convertPositionOf(button));
        hud->addChild(marker, 10000);
    }
    m_markerObjectId = marker->getObjectId();
}

void StorageBuff::onEnd() {
    Farmer* caster = findUnit(m_casterId);
    if (caster != nullptr && caster->getAI() != nullptr) {
        caster->getAI()->setSkillWeapon(-1);
    }
    removeMarker();
}

void StorageBuff::removeMarker() {
    if (m_markerObjectId != -1) {
        GK::Object::callTrigger(m_markerObjectId, "remove");
        // Forgetting the id keeps a second call from firing the trigger again.
        m_markerObjectId = -1;
    }
}
