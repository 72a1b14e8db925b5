/*
 * Carries the hero from its fall to its return. showReliveDialog turns the hero's id into the
 * grave id and starts the countdown, which update runs down to a free return.
 * reliveHeroWithCrystals can end the wait early for a price. Both ways meet in reliveHeroFree,
 * which makes the new hero and clears the pending state. That method does not look at the
 * mission's outcome itself, so its callers here test it first and call withdrawOffer instead once
 * it is decided.
 */
#include "battle/HeroRevival.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "hud/CrystalPrice.h"
#include "battle/HeroSkillButtons.h"
#include "world/GameObj.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "data/PlayerInfo.h"
#include "hud/SkillButton.h"
#include "online/DataInterface.h"
#include "online/Network.h"
#include "units/Hero.h"

namespace {

// The analytics record of a revival: the hero description under the level's file name, and the hero
// and the level under the keys of the outcome.
void logRevival(const std::string& heroPath, const std::string& levelFile, const char* heroKey, const char* gateKey) {
    // Without an analytics instance the record is dropped and the revival goes on as usual.
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes("ReliveHero", "ReliveHero",
                                          {{heroPath, levelFile}, {heroKey, heroPath}, {gateKey, levelFile}});
    }
}

} // namespace

void HeroRevival::startLevel() {
    m_reliveCountdown = 0.0f;
    m_graveId = -1;
}

bool HeroRevival::isOutcomeDecided() const {
    return m_field.getMissionEnd().isMissionFailed() || m_field.getMissionEnd().isMissionCompleted();
}

void HeroRevival::showReliveDialog(float seconds) {
    // The body stays on the field until its corpse timer ends; the level has no hero meanwhile.
    m_graveId = m_field.getHeroId();
    // The id has to be copied to the grave id before this line clears it. Both change ahead of the
    // outcome test, so a fall after the mission's end also leaves the field without a hero and
    // skips only the countdown, clock and dialog.
    m_field.setHeroId(-1);
    if (isOutcomeDecided()) {
        return;
    }
    // Set before the layer and dialog are looked up: when either is missing, the early returns
    // below leave the countdown running and the free return still comes.
    m_reliveCountdown = seconds;
    if (SkillButton* clock = m_hud.getWidgets().heroPortrait) {
        clock->setCooldown(seconds);
        clock->startCooldown();
    }
    ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud);
    if (hud == nullptr) {
        return;
    }
    GK::Object* dialog = GK::createObjectFromFile(HeroRevival::kReliveDialogFile, 1);
    if (dialog == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The revival dialog %s cannot be made", HeroRevival::kReliveDialogFile),
                     "game.battlefield");
        return;
    }
    // The price as the shops show theirs: red while the crystals fall short of it.
    CrystalPrice::show(
        dynamic_cast<GK::UILabelBase*>(dialog->findObjectByName(HeroRevival::kReliveDialogPriceLabel, 1)),
        gameSettings().hero_relive_cost_crystals);
    dialog->applyAction();
    dialog->collectTriggers();
    hud->addChild(dialog, 0, HeroRevival::kReliveDialogTag);
}

void HeroRevival::update(float elapsed) {
    if (isOutcomeDecided()) {
        withdrawOffer();
    } else if (m_reliveCountdown > 0.0f) {
        // The return happens on the step that reaches 0 or passes it: with 1.0 left and steps of
        // 0.5, on the second step. reliveHeroFree then sets the countdown to 0, which keeps the
        // branch from running again until the next fall.
        m_reliveCountdown -= elapsed;
        if (m_reliveCountdown <= 0.0f) {
            const LevelSettings& settings = m_field.getLevelLoader().getSettings();
            reliveHeroFree(m_field.getLevelLoader().getHeroDescriptionPath(), settings.heroPosX, settings.heroPosY);
        }
    }
    m_hud.refreshHeroPanel();
}

void HeroRevival::reliveHeroFree(const std::string& path, float x, float y) {
    Hero* hero = m_field.placeHero(path, x, y);
    if (hero != nullptr) {
        // The new hero gets the experience and level kept by the field before addObject, so it
        // enters the field already restored.
        hero->setExp(m_field.getHeroExp());
        hero->levelUp(m_field.getHeroLevel());
        m_field.addObject(hero);
    }
    // From here on the clearing runs even when no hero was made, so update does not try a failed
    // load again at every step.
    m_graveId = -1;
    if (ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud)) {
        hud->removeChildByTag(HeroRevival::kReliveDialogTag, true);
    }
    removeDeadTeach();
    m_reliveCountdown = 0.0f;
    if (SkillButton* clock = m_hud.getWidgets().heroPortrait) {
        clock->endCooldown();
    }
    m_skillButtons.enable(true);
    if (hero != nullptr) {
        Network::sendHeroSpawned(Network::getGameClient());
    }
}

// This message hangs on the objects layer, not on the heads-up layer that holds the dialog, so it
// needs a removal of its own.
void HeroRevival::removeDeadTeach() {
    if (ge::GENode* layer = m_field.getLayer(Battlefield::kLayerObjects)) {
        layer->removeChildByTag(Hero::kDeadTeachTag, true);
    }
}

void HeroRevival::withdrawOffer() {
    if (ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud)) {
        hud->removeChildByTag(HeroRevival::kReliveDialogTag, true);
    }
    // The first fall's message promises the countdown's return, which no longer comes.
    removeDeadTeach();
    // update comes through here at every step after the outcome is decided; the test ends the
    // clock only the first time, while a countdown is still pending.
    if (m_reliveCountdown > 0.0f) {
        m_reliveCountdown = 0.0f;
        if (SkillButton* clock = m_hud.getWidgets().heroPortrait) {
            clock->endCooldown();
        }
    }
}

void HeroRevival::reliveHero() {
    const LevelSettings& settings = m_field.getLevelLoader().getSettings();
    reliveHeroWithCrystals(m_field.getLevelLoader().getHeroDescriptionPath(), settings.heroPosX, settings.heroPosY);
}

void HeroRevival::reliveHeroWithCrystals(const std::string& path, float x, float y) {
    // The score is kept or sent: a revival would change nothing the player pays for.
    if (isOutcomeDecided()) {
        withdrawOffer();
        return;
    }
    // Crystals buy a revival: a living hero has nothing to buy.
    Hero* living = m_field.getHero();
    // No hero at all passes this test, which is the normal case after showReliveDialog has cleared
    // the id; a hero that is present but dead passes too.
    if (living != nullptr && !living->isDead()) {
        return;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    const int price = gameSettings().hero_relive_cost_crystals;
    // A balance equal to the price is enough: at a price of 10, 10 crystals buy the revival and 9
    // bring the dialog.
    if (player->getCrystals() < price) {
        m_purse.showNoCrystalsDialog();
        logRevival(path, m_field.getLevelLoader().getLevelFileName(), "relive_hero_no_crystals",
                   "relive_hero_no_crystals_gate");
        return;
    }
    // This must come before reliveHeroFree, which resets the grave id to -1. The cast covers an id
    // that no longer leads to a hero: the body is then left out and the revival goes on.
    if (m_graveId >= 0) {
        if (auto* body = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(m_graveId))) {
            body->setCorpseTime(0.0f);
        }
    }
    reliveHeroFree(path, x, y);
    m_hud.refreshHeroPanel();
    player->spendCrystals(price);
    logRevival(path, m_field.getLevelLoader().getLevelFileName(), "relive_hero", "relive_gate");
}
