// The hero's revival: the countdown that starts at its death and brings it back for free at the level's
// hero start, the dialog that offers to bring it back at once for crystals, and the revival clock (the
// hero portrait button of the heads-up display) that sweeps over the countdown.
#include "battle/Battlefield.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "battle/GameObj.h"
#include "data/PlayerInfo.h"
#include "hud/CooldownButton.h"
#include "online/DataInterface.h"
#include "online/NetworkClients.h"
#include "units/Hero.h"

namespace {

// The analytics record of a revival: the hero description under the level's file name, and the hero
// and the level under the keys of the outcome.
void logRevival(const std::string& heroPath, const std::string& levelFile, const char* heroKey, const char* gateKey) {
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes("ReliveHero", "ReliveHero",
                                          {{heroPath, levelFile}, {heroKey, heroPath}, {gateKey, levelFile}});
    }
}

} // namespace

SkillButton* Battlefield::reliveClock() {
    return heroPortraitButton();
}

void Battlefield::showReliveDialog(float seconds) {
    m_reliveCountdown = seconds;
    if (SkillButton* clock = reliveClock()) {
        clock->setCooldown(seconds);
        clock->startCooldown();
    }
    // The body stays on the field until its corpse timer ends; the level has no hero meanwhile.
    m_graveId = m_heroId;
    m_heroId = -1;
    ge::GENode* hud = m_layers[kLayerHud];
    if (hud == nullptr) {
        return;
    }
    GK::Object* dialog = GK::createObjectFromFile(kReliveDialogFile, 1);
    if (dialog == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The revival dialog %s cannot be made", kReliveDialogFile), "game.battlefield");
        return;
    }
    if (auto* price = dynamic_cast<GK::UILabelBase*>(dialog->findObjectByName(kReliveDialogPriceLabel, 1))) {
        price->setText(GK::stringFormat("%d", gameSettings().hero_relive_cost_crystals));
    }
    dialog->applyAction();
    dialog->collectTriggers();
    hud->addChild(dialog, 0, kReliveDialogTag);
}

void Battlefield::updateRevival(float elapsed) {
    if (m_reliveCountdown > 0.0f) {
        m_reliveCountdown -= elapsed;
        if (m_reliveCountdown <= 0.0f) {
            reliveHeroFree(m_heroPath, m_keys.settings.heroPosX, m_keys.settings.heroPosY);
        }
    }
    refreshHeroPanel();
}

void Battlefield::reliveHeroFree(const std::string& path, float x, float y) {
    Hero* hero = placeHero(path, x, y);
    if (hero != nullptr) {
        hero->setExp(m_heroExp);
        hero->levelUp(m_heroLevel);
        addObject(hero);
    }
    m_graveId = -1;
    if (ge::GENode* hud = m_layers[kLayerHud]) {
        hud->removeChildByTag(kReliveDialogTag, true);
    }
    m_reliveCountdown = 0.0f;
    if (SkillButton* clock = reliveClock()) {
        clock->endCooldown();
    }
    enableHeroSkillButtons(true);
    if (hero != nullptr) {
        Network::sendHeroSpawned(Network::getGameClient());
    }
}

void Battlefield::reliveHero() {
    reliveHeroWithCrystals(m_heroPath, m_keys.settings.heroPosX, m_keys.settings.heroPosY);
}

void Battlefield::reliveHeroWithCrystals(const std::string& path, float x, float y) {
    // Crystals buy a revival: a living hero has nothing to buy.
    Hero* living = getHero();
    if (living != nullptr && !living->isDead()) {
        return;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    const int price = gameSettings().hero_relive_cost_crystals;
    if (player->getCrystals() < price) {
        showNoCrystalsDialog();
        logRevival(path, m_levelFileName, "relive_hero_no_crystals", "relive_hero_no_crystals_gate");
        return;
    }
    if (m_graveId >= 0) {
        if (auto* body = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(m_graveId))) {
            body->setCorpseTime(0.0f);
        }
    }
    reliveHeroFree(path, x, y);
    refreshHeroPanel();
    player->addCrystals(-price);
    player->save();
    logRevival(path, m_levelFileName, "relive_hero", "relive_gate");
}
