/*
 * Replaces the target's own sprite with an animal figure for as long as the buff runs. Loading
 * keeps just a description of the figure, either a resolved path or a cloned node; onStart builds
 * the figure from it, hides the unit's sprite and hangs the new one on the unit's view node. onEnd
 * clears the AI state, shows the unit's sprite again and takes the figure's sprite down.
 */
#include "weapons/buffs/AnimalBuff.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"
#include "Sprite.h"
#include "TMDNode.h"
#include "units/AVata.h"
#include "units/Farmer.h"
#include "weapons/LoadedCopy.h"

AnimalBuff::~AnimalBuff() {
    delete m_animal;
}

bool AnimalBuff::init(GK::ObjectCD* object) {
    if (!Buff::init(object)) {
        return false;
    }
    std::string path;
    if (!GK::DescriptionReader(*object, "init").requireString("animal_avata", path)) {
        return false;
    }
    GK::ObjectCD::resolvePath(m_animalPath, object, path);
    return true;
}

bool AnimalBuff::initTMD(GK::TMD::Node* node) {
    if (!Buff::initTMD(node)) {
        return false;
    }
    if (!node->getChildren().empty()) {
        // A clone, so that the buff does not depend on how long the caller keeps its node tree.
        // While it is null, onStart loads from m_animalPath instead.
        m_animalNode.reset(GK::TMD::Node::clone(node->getChildren().front().get()));
    }
    return true;
}

bool AnimalBuff::copyLoaded(const Buff& loaded) {
    const auto* same = loadedAs<AnimalBuff>(loaded);
    if (same == nullptr || !Buff::copyLoaded(loaded)) {
        return false;
    }
    m_animalPath = same->m_animalPath;
    m_animalNode = same->m_animalNode;
    return true;
}

void AnimalBuff::onStart() {
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr || target->getAI() == nullptr) {
        return;
    }
    // Set before the figure is built: a unit whose figure fails to load still idles in this state
    // until onEnd, which clears the flag without looking at m_animal.
    target->getAI()->setStateFlags(AI::kAnimalForm);
    auto* animal = new Avata(1);
    const bool loaded = m_animalNode != nullptr ? animal->loadTMD(m_animalNode.get()) : animal->load(m_animalPath);
    ge::GENode* view = target->getNode();
    // On failure m_animal stays null and the unit's own sprite stays visible, so onEnd has no view
    // to undo.
    if (!loaded || view == nullptr || animal->getSprite() == nullptr) {
        delete animal;
        return;
    }
    m_animal = animal;
    if (Avata* own = target->getAvata()) {
        if (own->getSprite() != nullptr) {
            own->getSprite()->setVisible(false);
        }
        m_animal->setDirection(own->getDirection());
    }
    view->addChild(m_animal->getSprite(), Farmer::kViewZ);
    m_animal->currentAction = 0;
    m_animal->playAnim(1);
}

void AnimalBuff::tick(float elapsed) {
    wanderEverySecond(elapsed);
}

void AnimalBuff::onEnd() {
    Farmer* target = findUnit(m_targetId);
    if (target == nullptr) {
        return;
    }
    if (target->getAI() != nullptr) {
        target->getAI()->clearStateFlags(AI::kAnimalForm);
    }
    if (m_animal != nullptr) {
        if (Avata* own = target->getAvata()) {
            if (own->getSprite() != nullptr) {
                own->getSprite()->setVisible(true);
            }
        }
        // Only the sprite leaves the scene here; the figure itself lives until the destructor.
        if (m_animal->getSprite() != nullptr) {
            m_animal->getSprite()->removeFromParentAndCleanup(true);
        }
    }
}
