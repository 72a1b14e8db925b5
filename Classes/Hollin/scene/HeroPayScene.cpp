#include "scene/HeroPayScene.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/TextFormat.h"
#include "hud/Notice.h"
#include "base/GESet.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "hud/CrystalPrice.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "online/DataInterface.h"
#include "platform/GETouch.h"
#include "scene/ScreenReceiver.h"
#include "scene/SkillDescDialog.h"
#include "text/GEMenuItemImage.h"

#include <cstdio>

namespace {

// The news bit the shop clears: "something new in the hero shop".
constexpr unsigned kHeroShopNewsBit = 1;
// Where the fighting mark sits on a hero picture.
const ge::GEPoint kFightMarkPosition(60.0f, 16.0f);
constexpr int kFightMarkZ = 1000;
constexpr int kLockZ = 2;
constexpr int kPictureZ = 1;
constexpr float kFlashSeconds = 0.25f;
const char* const kLogTag = "HERO_PAYSCENE";
const char* const kEffectLogTag = "HeroPayScene";

// The six stat labels, in the order of the hero's six stat texts.
const char* const kStatLabelNames[6] = {"attr_life",        "attr_defense",     "attr_attack",
                                        "attr_attackrange", "attr_attackspeed", "attr_movespeed"};
const char* const kBuyButtonNames[3] = {"already_buyed_button", "unlock_button", "waiting_to_unlock"};

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

unsigned char heroState(const HeroInfo& hero) {
    return player()->record().heroState[hero.id];
}

// A description object built from `path` (cached) with its actions running; null when it does not load.
GK::Object* makeEffect(const char* path, bool collectTriggers) {
    GK::Object* effect = GK::createObjectFromFile(path, 1);
    if (effect != nullptr) {
        effect->applyAction();
        if (collectTriggers) {
            effect->collectTriggers();
        }
    }
    return effect;
}

std::string numberText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

HeroPayLayer::HeroPayLayer() {
    HeroPayEvent::registerInstance();
}

HeroPayLayer::~HeroPayLayer() {
    forgetLive(this);
    removeAllChildrenWithCleanup(true);
    if (m_bigPicture != nullptr) {
        m_bigPicture->release();
    }
}

GK::Object* HeroPayLayer::getCell(int number) const {
    return number >= 1 && number <= kHeroesPerPage ? m_cells[number - 1] : nullptr;
}

ge::GESprite* HeroPayLayer::getCellPicture(int number) const {
    GK::Object* cell = getCell(number);
    return cell != nullptr ? dynamic_cast<ge::GESprite*>(cell->getChildByTag(kPictureTag)) : nullptr;
}

bool HeroPayLayer::onInit() {
    m_root = GK::createObjectFromFile(kContentPath, 1);
    if (m_root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", kContentPath), kLogTag);
        return false;
    }
    addChild(m_root);
    m_root->applyAction();

    const GameLib* lib = GameLib::getInstance();
    if (lib->findHero(player()->record().selectedHero) == nullptr) {
        player()->selectHero(0);
    }
    m_shownIndex = lib->getHeroIndex(player()->record().selectedHero);
    m_previousShownIndex = m_shownIndex;
    m_page = m_shownIndex >= 0 ? m_shownIndex / kHeroesPerPage : 0;

    m_selectionFrame = makeEffect(kSelectionFramePath, false);
    if (m_selectionFrame == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The selection frame %s cannot be built", kSelectionFramePath), kLogTag);
        return false;
    }
    m_selectionFrame->setVisible(false);
    addChild(m_selectionFrame);

    for (int i = 0; i < 6; ++i) {
        m_statLabels[i] = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName(kStatLabelNames[i], 1));
    }
    m_fightTips = m_root->findObjectByName("select_hero_to_fight_tips", 1);
    if (m_fightTips != nullptr) {
        m_fightTips->setVisible(false);
    }
    m_bigPicture = ge::GESprite::create();
    m_bigPicture->retain();
    m_bigPicture->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    m_bigPicture->setPosition(ge::GEPoint(0.0f, 0.0f));
    if (GK::Object* holder = m_root->findObjectByName("hero_avata_big", 1)) {
        holder->addChild(m_bigPicture);
    }
    m_descriptionLabel = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("hero_label", 1));
    m_crystalLabel = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("crystal_cnt", 1));
    setCrystalsTotal(player()->getCrystals());
    m_priceLabel = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("crystals_need", 1));
    m_priceIcon = m_root->findObjectByName("crystals_need_icon", 1);
    m_nameLabel = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("hero_title", 1));
    m_unlockTips = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName("unlock_tips", 1));
    for (int i = 0; i < kHeroesPerPage; ++i) {
        m_cells[i] = m_root->findObjectByName(GK::stringFormat("s%d", i + 1), 1);
    }
    if (!findButtons()) {
        return false;
    }

    showPage();
    schedule(static_cast<ge::SEL_SCHEDULE>(&HeroPayLayer::refreshCrystals), gameSettings().duration_refresh_crystals);
    player()->clearNewsFlag(kHeroShopNewsBit);
    setTouchEnabled(true);
    return true;
}

bool HeroPayLayer::findButtons() {
    const auto findButton = [this](const std::string& name) -> GK::UIButton* {
        auto* button = dynamic_cast<GK::UIButton*>(m_root->findObjectByName(name, 1));
        if (button == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", name.c_str()), kLogTag);
        }
        return button;
    };
    for (int id = 0; id < 3; ++id) {
        m_buyButtonNodes[id] = findButton(kBuyButtonNames[id]);
        if (m_buyButtonNodes[id] == nullptr) {
            return false;
        }
        m_buyButtons.addMutexButtonByID(id, m_buyButtonNodes[id]);
    }
    for (int k = 0; k < 3; ++k) {
        m_skillButtons[k] = findButton(GK::stringFormat("skill_%d", k + 1));
        if (m_skillButtons[k] == nullptr) {
            return false;
        }
    }
    if (!refreshSkillButtons()) {
        GK_LOG_ERROR("The shop has no hero to show", kLogTag);
        return false;
    }
    m_previousPageButton = findButton("pre_page");
    m_nextPageButton = findButton("next_page");
    return m_previousPageButton != nullptr && m_nextPageButton != nullptr;
}

void HeroPayLayer::onUpdate(float) {
    setCrystalsTotal(player()->getCrystals());
}

void HeroPayLayer::refreshCrystals(float) {
    if (m_crystalLabel != nullptr) {
        setCrystalsTotal(player()->getCrystals());
    }
    // The price turns red or back as the crystals change.
    if (const HeroInfo* hero = GameLib::getInstance()->getHeroAt(m_shownIndex)) {
        showPrice(*hero);
    }
}

void HeroPayLayer::setCrystalsNeed(int crystals) {
    CrystalPrice::show(m_priceLabel, crystals);
}

void HeroPayLayer::showPrice(const HeroInfo& hero) {
    const unsigned char state = heroState(hero);
    setCrystalsNeed(hero.starNeed);
    CrystalPrice::setShown(m_priceLabel, m_priceIcon, state != kStateOwned);
    if (m_unlockTips != nullptr) {
        m_unlockTips->setVisible(state == kStateLocked);
        m_unlockTips->setText(formatText(kUnlockTipsText, {hero.unlockGate + 1, hero.unlockSubGate + 1}));
    }
}

void HeroPayLayer::setCrystalsTotal(int crystals) {
    if (m_crystalLabel != nullptr) {
        m_crystalLabel->setText(numberText(crystals));
    }
}

bool HeroPayLayer::isOnPage(int index) const {
    return index >= m_page * kHeroesPerPage && index < (m_page + 1) * kHeroesPerPage;
}

bool HeroPayLayer::hasNextPage() const {
    return m_page * kHeroesPerPage + kHeroesPerPage - 1 < GameLib::getInstance()->getHeroCount() - 1;
}

void HeroPayLayer::previousPage() {
    if (m_page != 0) {
        --m_page;
        showPage();
    }
}

void HeroPayLayer::nextPage() {
    if (hasNextPage()) {
        ++m_page;
        showPage();
    }
}

void HeroPayLayer::updatePageButtons() {
    if (m_previousPageButton != nullptr) {
        m_previousPageButton->setVisible(m_page != 0);
    }
    if (m_nextPageButton != nullptr) {
        m_nextPageButton->setVisible(hasNextPage());
    }
}

void HeroPayLayer::updateBuyButtons(int index) {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(index);
    if (hero == nullptr) {
        return;
    }
    switch (heroState(*hero)) {
    case kStateOwned:
        m_buyButtons.select(0);
        break;
    case kStateForSale:
        m_buyButtons.select(1);
        break;
    case kStateLocked:
        m_buyButtons.select(2);
        break;
    default:
        break;
    }
}

ge::GEPoint HeroPayLayer::cellPosition(int cellIndex) {
    GK::Object* cell = m_cells[cellIndex];
    if (cell == nullptr) {
        return ge::GEPoint(0.0f, 0.0f);
    }
    ge::GENode* parent = cell->getParent();
    const ge::GEPoint world =
        parent != nullptr ? parent->convertToWorldSpace(cell->getPosition()) : cell->getPosition();
    return convertToNodeSpace(world);
}

ge::GESprite* HeroPayLayer::makeHeroPicture(int index, const HeroInfo& hero) {
    ge::GESprite* picture = GK::createCoreSprite(gameSettings().getImagePath(HEROPAY_HERONORMAL_BASE));
    if (picture == nullptr) {
        GK_LOG_ERROR("The hero picture's base cannot be made", kLogTag);
        return nullptr;
    }
    const unsigned char state = heroState(hero);
    if (ge::GESprite* avatar = GK::createCoreSprite(state == kStateOwned ? hero.avataNormal : hero.avataGray)) {
        const ge::GESize& size = avatar->getContentSize();
        avatar->setPosition(ge::GEPoint(size.width / 2, size.height / 2));
        picture->addChild(avatar);
    }
    // The badge draws the eye to a hero the player can buy; an owned or locked one has none.
    if (hero.recommend && state == kStateForSale) {
        if (GK::Object* badge = makeEffect(kRecommendPath, true)) {
            picture->addChild(badge);
        }
    }
    if (state == kStateLocked) {
        if (ge::GESprite* lock = GK::createCoreSprite(gameSettings().getImagePath(COMMON_LOCK))) {
            const ge::GESize& size = picture->getContentSize();
            lock->setPosition(ge::GEPoint(size.width / 2, size.height / 2));
            picture->addChild(lock, kLockZ, kLockTag);
        }
    }
    if (hero.id == player()->record().selectedHero) {
        markFightingHero(picture);
        m_fightingIndex = index;
    }
    return picture;
}

void HeroPayLayer::showPage() {
    for (GK::Object* cell : m_cells) {
        if (cell != nullptr) {
            cell->removeChildByTag(kPictureTag, true);
        }
    }
    const GameLib* lib = GameLib::getInstance();
    PlayerInfo* record = player();
    for (int i = m_page * kHeroesPerPage; i < (m_page + 1) * kHeroesPerPage && i < lib->getHeroCount(); ++i) {
        const HeroInfo& hero = *lib->getHeroAt(i);
        const bool passed =
            record->record().progressGate > hero.unlockGate ||
            (record->record().progressGate == hero.unlockGate && record->record().progressSubGate > hero.unlockSubGate);
        if (passed && heroState(hero) != kStateOwned) {
            Rewards::offerHero(hero.id, Rewards::Source::kProgress);
        }
        GK::Object* cell = m_cells[i % kHeroesPerPage];
        ge::GESprite* picture = makeHeroPicture(i, hero);
        if (cell != nullptr && picture != nullptr) {
            cell->addChild(picture, kPictureZ, kPictureTag);
        }
    }
    if (!isOnPage(m_shownIndex)) {
        m_selectionFrame->setVisible(false);
        if (m_fightTips != nullptr) {
            m_fightTips->setVisible(false);
        }
    } else {
        m_selectionFrame->setVisible(true);
        m_selectionFrame->setPosition(cellPosition(m_shownIndex % kHeroesPerPage));
        if (m_fightTips != nullptr) {
            m_fightTips->setVisible(canSelectToFight(lib->getHeroAt(m_shownIndex)));
        }
        showHeroInfo(m_shownIndex);
    }
    updatePageButtons();
}

void HeroPayLayer::showHeroInfo(int index) {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(index);
    if (hero == nullptr) {
        return;
    }
    if (ge::GESpriteFrame* frame = GK::getSpriteFrame(hero->avataBig, ge::GERect())) {
        m_bigPicture->initWithSpriteFrame(frame);
        m_bigPicture->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        m_bigPicture->setPosition(ge::GEPoint(0.0f, 0.0f));
        if (ge::GESprite* flash = GK::createCoreSprite(hero->avataBig)) {
            flash->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
            flash->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
            flash->setPosition(ge::GEPoint(0.0f, 0.0f));
            m_bigPicture->addChild(flash);
            flash->runAction(ge::GESequence::createWithTwoActions(
                GK::Action::FadeOut::create(kFlashSeconds, 0.0f, 1.0f), GK::Action::Remove::createWithNode(flash)));
        }
    } else {
        GK_LOG_ERROR(GK::stringFormat("The big picture %s cannot be shown", hero->avataBig.c_str()), kLogTag);
    }
    if (m_descriptionLabel != nullptr) {
        m_descriptionLabel->setText(hero->description);
    }
    if (m_nameLabel != nullptr) {
        m_nameLabel->setText(hero->heroName);
    }
    const std::string* stats[6] = {&hero->life,        &hero->defense,     &hero->attack,
                                   &hero->attackRange, &hero->attackSpeed, &hero->speed};
    for (int i = 0; i < 6; ++i) {
        if (m_statLabels[i] != nullptr) {
            m_statLabels[i]->setText(*stats[i]);
        }
    }
    updateBuyButtons(index);
    showPrice(*hero);
}

bool HeroPayLayer::canSelectToFight(const HeroInfo* hero) const {
    return hero != nullptr && hero->id != player()->record().selectedHero && heroState(*hero) == kStateOwned;
}

void HeroPayLayer::clearFightingMark() {
    if (!isOnPage(m_fightingIndex)) {
        return;
    }
    if (ge::GESprite* picture = getCellPicture(m_fightingIndex % kHeroesPerPage + 1)) {
        picture->removeChildByTag(kFightMarkTag, true);
    }
}

void HeroPayLayer::markFightingHero(ge::GENode* picture) {
    clearFightingMark();
    if (GK::Object* mark = makeEffect(kFightMarkPath, true)) {
        mark->setPosition(kFightMarkPosition);
        picture->addChild(mark, kFightMarkZ, kFightMarkTag);
    }
}

GK::Object* HeroPayLayer::addCentredEffect(ge::GENode* node, const char* path, const char* message) {
    GK::Object* effect = makeEffect(path, false);
    if (effect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat(message, path), kEffectLogTag);
        return nullptr;
    }
    const ge::GESize& size = node->getContentSize();
    effect->setPosition(ge::GEPoint(size.width / 2, size.height / 2));
    node->addChild(effect);
    return effect;
}

void HeroPayLayer::selectHero(int index) {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(index);
    if (hero == nullptr) {
        return;
    }
    if (!isOnPage(index)) {
        m_previousShownIndex = index;
        m_selectionFrame->setVisible(false);
        return;
    }
    const int cellIndex = index % kHeroesPerPage;
    ge::GESprite* picture = getCellPicture(cellIndex + 1);
    if (picture == nullptr) {
        return;
    }
    if (index == m_previousShownIndex) {
        if (heroState(*hero) == kStateOwned) {
            markFightingHero(picture);
            m_fightingIndex = index;
            if (hero->id != player()->record().selectedHero) {
                addCentredEffect(picture, kFightEffectPath, "HeroPayScene load select effect file [%s] failed!");
            }
            player()->selectHero(hero->id);
            if (m_fightTips != nullptr) {
                m_fightTips->setVisible(false);
            }
        }
    } else {
        if (m_fightTips != nullptr) {
            m_fightTips->setVisible(canSelectToFight(hero));
        }
        if (GK::Object* effect = makeEffect(kShowEffectPath, false)) {
            picture->addChild(effect);
        }
    }
    m_selectionFrame->setVisible(true);
    m_selectionFrame->setPosition(cellPosition(cellIndex));
    refreshSkillButtons();
}

void HeroPayLayer::selectShownToFight() {
    // The hero who fights already stays so; the notice says it, since nothing on the page changes.
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(m_shownIndex);
    if (hero != nullptr && hero->id == player()->record().selectedHero) {
        Notice::show(formatText(kFightsAlreadyText, {hero->heroName}));
    }
    m_previousShownIndex = m_shownIndex;
    selectHero(m_shownIndex);
}

bool HeroPayLayer::refreshSkillButtons() {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(m_shownIndex);
    if (hero == nullptr) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        auto* item = m_skillButtons[k] != nullptr ? dynamic_cast<ge::GEMenuItemImage*>(m_skillButtons[k]->getMenuItem())
                                                  : nullptr;
        if (item == nullptr) {
            continue;
        }
        ge::GESprite* normal = GK::createCoreSprite(hero->skills[k].icon);
        ge::GESprite* selected = GK::createCoreSprite(hero->skills[k].selectIcon);
        if (normal == nullptr || selected == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("The icons of skill %d of hero %d cannot be made", k + 1, hero->id), kLogTag);
            continue;
        }
        item->setNormalImage(normal);
        item->setSelectedImage(selected);
        // The disabled state shows the normal icon: one node cannot be a child twice, so a second sprite
        // of the same picture stands in for it.
        item->setDisabledImage(GK::createCoreSprite(hero->skills[k].icon));
    }
    return true;
}

void HeroPayLayer::showSkillDesc(int skill) {
    m_skillIndex = skill;
    if (SkillDescDialog* dialog = SkillDescDialog::create(kSkillDialogPath)) {
        addChild(dialog);
    }
}

void HeroPayLayer::onTouchesEnded(ge::GESet* touches, ge::GEEvent*) {
    auto* touch = touches != nullptr ? static_cast<ge::GETouch*>(touches->anyObject()) : nullptr;
    if (touch == nullptr) {
        return;
    }
    const ge::GEPoint point = Game::toGLPoint(touch->getLocationInView());
    if (m_fightTips != nullptr) {
        m_fightTips->setVisible(false);
    }
    for (int number = 1; number <= kHeroesPerPage; ++number) {
        ge::GESprite* picture = getCellPicture(number);
        if (picture == nullptr) {
            continue;
        }
        const ge::GEPoint centre = cellPosition(number - 1);
        const ge::GESize& size = picture->getContentSize();
        if (point.x < centre.x - size.width / 2 || point.x > centre.x + size.width / 2 ||
            point.y < centre.y - size.height / 2 || point.y > centre.y + size.height / 2) {
            continue;
        }
        const int index = m_page * kHeroesPerPage + number - 1;
        if (GameLib::getInstance()->getHeroAt(index) != nullptr) {
            m_previousShownIndex = m_shownIndex;
            m_shownIndex = index;
            selectHero(index);
            showHeroInfo(index);
        }
        return;
    }
}

void HeroPayLayer::purchaseHero() {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(m_shownIndex);
    if (hero == nullptr || heroState(*hero) != kStateForSale) {
        return;
    }
    PlayerInfo* record = player();
    {
        // Paid and owned in one write.
        PlayerInfo::Batch purchase;
        if (!record->spendCrystals(hero->starNeed)) {
            if (CommonDialog* prompt = CommonDialog::create(kCrystalShopPromptPath, false, false)) {
                addChild(prompt);
            }
            return;
        }
        Rewards::grantHero(hero->id, Rewards::Source::kShop);
    }
    setCrystalsTotal(record->getCrystals());
    showPage();

    if (isOnPage(m_shownIndex)) {
        if (ge::GESprite* picture = getCellPicture(m_shownIndex % kHeroesPerPage + 1)) {
            addCentredEffect(picture, kPurchaseEffectPath, "HeroPayScene load purchase effect file [%s] failed!");
        }
    }
    m_previousShownIndex = m_shownIndex;
    selectHero(m_shownIndex);
    showHeroInfo(m_shownIndex);

    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEventWithAttributes("PurchaseHero", "PurchaseHero",
                                          {{"hero", GK::stringFormat("%d_%s", hero->id, hero->farmer.c_str())},
                                           {"gate", GK::stringFormat("%d_%d", record->record().progressGate + 1,
                                                                     record->record().progressSubGate + 1)},
                                           {"player_crystals_level", record->crystalRangeText()}});
    }
}

void HeroPayEvent::registerInstance() {
    registerScreenReceiver<HeroPayEvent>(kReceiverName);
}

bool HeroPayEvent::onEvent(int, const GK::EventData& event) {
    if (event.eventId < kEventPurchase || event.eventId > kEventSelectToFight) {
        return false;
    }
    HeroPayLayer* layer = HeroPayLayer::getLive();
    if (layer == nullptr) {
        return true;
    }
    switch (event.eventId) {
    case kEventPurchase:
        layer->purchaseHero();
        break;
    case kEventPreviousPage:
        layer->previousPage();
        break;
    case kEventNextPage:
        layer->nextPage();
        break;
    case kEventSelectToFight:
        layer->selectShownToFight();
        break;
    default:
        layer->showSkillDesc(event.eventId - kEventSkill1);
        break;
    }
    return true;
}
