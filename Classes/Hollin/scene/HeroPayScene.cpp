/*
 * Fills a page of ten cells with hero pictures and keeps a frame and a detail panel on the shown
 * hero, which the player can buy or send to fight. m_shownIndex is the hero in the panel and
 * m_previousShownIndex the one before it; selectHero compares its index with the latter to tell a
 * first touch from a second, so callers set both fields before calling it. Both are indexes into
 * the hero list, while the save record goes by hero id. onInit must make the frame, big picture,
 * cells and buttons before the first showPage, which uses them. A purchase rebuilds the page
 * before its effect is added.
 */
#include "scene/HeroPayScene.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/TextFormat.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/Notice.h"
#include "data/Rewards.h"
#include "nodes/GESprite.h"
#include "online/DataInterface.h"
#include "scene/ScreenReceiver.h"
#include "scene/SkillDescDialog.h"
#include "text/GEMenuItemImage.h"

namespace {

// The news bit the shop clears: "something new in the hero shop".
constexpr unsigned kHeroShopNewsBit = 1;
// Where the parts sit on a hero picture (the cell's base, its stand an oval across its foot): the
// portrait in the middle of the stand's width, its lower edge on the stand; the lock at the
// portrait's upper right corner and the fighting mark at its lower right one, so that the cell is as
// wide on either side of its frame's middle.
constexpr float kAvatarFootY = 14.0f;
const ge::GEPoint kLockFromAvatarCentre(20.0f, 20.0f);
const ge::GEPoint kFightMarkFromAvatarCentre(20.0f, -20.0f);
// Within a hero picture the portrait sits at order 0 and the lock at 2, so the fighting mark is
// drawn over both.
constexpr int kFightMarkZ = 1000;
constexpr int kLockZ = 2;
constexpr int kPictureZ = 1;

// Where a hero picture's portrait stands: its centre, or the middle of the picture without one.
ge::GEPoint avatarCentre(ge::GENode* picture) {
    if (const ge::GENode* avatar = picture->getChildByTag(HeroPayLayer::kAvatarTag)) {
        return avatar->getPosition();
    }
    const ge::GESize& size = picture->getContentSize();
    return ge::GEPoint(size.width / 2, size.height / 2);
}

const char* const kLogTag = "HERO_PAYSCENE";

// The six stat labels, in the order of the hero's six stat texts.
const char* const kStatLabelNames[6] = {"attr_life",        "attr_defense",     "attr_attack",
                                        "attr_attackrange", "attr_attackspeed", "attr_movespeed"};

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

// The record is indexed by the hero's id, not by its place in the hero list, so a list index has
// to go through getHeroAt first.
unsigned char heroState(const HeroInfo& hero) {
    return player()->record().heroState[hero.id];
}

// What unlocks the hero: the level after its unlock point, as the panel's tips and the Locked tap say it.
std::string unlockText(const HeroInfo& hero) {
    // Gates and sub gates count from 0 in the tables and from 1 on screen: an unlock point of gate
    // 2, sub gate 4 reads as level 3-5.
    return formatText(HeroPayLayer::kUnlockTipsText, {hero.unlockGate + 1, hero.unlockSubGate + 1});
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

} // namespace

HeroPayLayer::HeroPayLayer() : PagedShopLayer(kContentPath, "HeroScene", kLogTag, kHeroesPerPage) {
    HeroPayEvent::registerInstance();
}

// The live pointer goes first, so that no button event reaches a layer being torn down. The big
// picture is released on its own because onInit retained it; it is still null when onInit failed
// before making it.
HeroPayLayer::~HeroPayLayer() {
    forgetLive(this);
    removeAllChildrenWithCleanup(true);
    if (m_bigPicture != nullptr) {
        m_bigPicture->release();
    }
}

// Cells are numbered from 1 as in the description: number 10 gives m_cells[9], while 0 and 11 give
// null. A cell the description lacks is null as well.
GK::Object* HeroPayLayer::getCell(int number) const {
    return number >= 1 && number <= kHeroesPerPage ? m_cells[number - 1] : nullptr;
}

ge::GESprite* HeroPayLayer::getCellPicture(int number) const {
    GK::Object* cell = getCell(number);
    return cell != nullptr ? dynamic_cast<ge::GESprite*>(cell->getChildByTag(kPictureTag)) : nullptr;
}

int HeroPayLayer::getItemCount() const {
    return GameLib::getInstance()->getHeroCount();
}

// Parts used without a null check later (frame, buttons) make this fail when they are missing;
// labels, tips and cells may be absent and are skipped where they are used.
bool HeroPayLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();

    const GameLib* lib = GameLib::getInstance();
    // A saved hero id that the tables do not know is replaced by hero 0 before the index is looked
    // up.
    if (lib->findHero(player()->record().selectedHero) == nullptr) {
        player()->selectHero(0);
    }
    m_shownIndex = lib->getHeroIndex(player()->record().selectedHero);
    m_previousShownIndex = m_shownIndex;
    // The shop opens on the page of the fighting hero: index 23 gives page 2. An index of -1, for
    // a hero not in the list, gives page 0.
    setPage(m_shownIndex >= 0 ? m_shownIndex / kHeroesPerPage : 0);

    m_selectionFrame = makeEffect(kSelectionFramePath, false);
    if (m_selectionFrame == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The selection frame %s cannot be built", kSelectionFramePath), kLogTag);
        return false;
    }
    m_selectionFrame->setVisible(false);
    // The frame is a child of the layer, not of a cell, so its position has to come from
    // cellPosition. It stays hidden until showPage places it.
    addChild(m_selectionFrame);

    for (int i = 0; i < 6; ++i) {
        m_statLabels[i] = dynamic_cast<GK::UILabelBase*>(findInContent(kStatLabelNames[i]));
    }
    m_fightTips = findInContent("select_hero_to_fight_tips");
    if (m_fightTips != nullptr) {
        m_fightTips->setVisible(false);
    }
    m_bigPicture = ge::GESprite::create();
    // The layer holds its own reference, since the holder below may be missing and showHeroInfo
    // uses the sprite without a check.
    m_bigPicture->retain();
    m_bigPicture->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    m_bigPicture->setPosition(ge::GEPoint(0.0f, 0.0f));
    if (GK::Object* holder = findInContent("hero_avata_big")) {
        holder->addChild(m_bigPicture);
    }
    m_descriptionLabel = dynamic_cast<GK::UILabelBase*>(findInContent("hero_label"));
    setCrystalLabels(dynamic_cast<GK::UILabelBase*>(findInContent("crystal_cnt")),
                     dynamic_cast<GK::UILabelBase*>(findInContent("crystals_need")),
                     findInContent("crystals_need_icon"));
    showCrystals();
    m_nameLabel = dynamic_cast<GK::UILabelBase*>(findInContent("hero_title"));
    m_unlockTips = dynamic_cast<GK::UILabelBase*>(findInContent("unlock_tips"));
    for (int i = 0; i < kHeroesPerPage; ++i) {
        // The description names the cells s1 to s10, one more than the array index.
        m_cells[i] = findInContent(GK::stringFormat("s%d", i + 1).c_str());
    }
    // The buttons must be found before showPage, which reaches m_buyButtons through showHeroInfo
    // and updateBuyButtons.
    if (!findButtons()) {
        return false;
    }

    showPage();
    startCrystalRefresh();
    player()->clearNewsFlag(kHeroShopNewsBit);
    setTouchEnabled(true);
    return true;
}

bool HeroPayLayer::findButtons() {
    // The order of the names matters: updateBuyButtons selects 0 for an owned hero, 1 for one on
    // sale and 2 for a locked one.
    if (!findButtonGroup(m_buyButtons, {"already_buyed_button", "unlock_button", "waiting_to_unlock"})) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        m_skillButtons[k] = findPartAs<GK::UIButton>(GK::stringFormat("skill_%d", k + 1));
        if (m_skillButtons[k] == nullptr) {
            return false;
        }
    }
    // This fails just when m_shownIndex gives no hero, as with an empty hero list; icons that
    // cannot be made do not stop the shop from opening.
    if (!refreshSkillButtons()) {
        GK_LOG_ERROR("The shop has no hero to show", kLogTag);
        return false;
    }
    return findPageButtons(true);
}

void HeroPayLayer::onUpdate(float) {
    showCrystals();
}

void HeroPayLayer::refreshPrice() {
    if (const HeroInfo* hero = GameLib::getInstance()->getHeroAt(m_shownIndex)) {
        showHeroPrice(*hero);
    }
}

// A locked hero shows its price too; owning the hero is what hides it. The tips text is set in
// each state, but it is visible for a locked hero alone.
void HeroPayLayer::showHeroPrice(const HeroInfo& hero) {
    const unsigned char state = heroState(hero);
    showPrice(hero.starNeed);
    setPriceShown(state != kStateOwned);
    if (m_unlockTips != nullptr) {
        m_unlockTips->setVisible(state == kStateLocked);
        m_unlockTips->setText(unlockText(hero));
    }
}

// A state byte other than the three known ones leaves the button group as it was.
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

// A missing cell gives the layer's origin, so callers can place the frame without a check.
ge::GEPoint HeroPayLayer::cellPosition(int cellIndex) {
    GK::Object* cell = m_cells[cellIndex];
    return cell != nullptr ? convertPositionOf(cell) : ge::GEPoint(0.0f, 0.0f);
}

// Builds the picture from the hero's current state, so a state change shows after the next
// showPage. The caller puts the result into a cell. As a side effect it records m_fightingIndex
// when it meets the fighting hero.
ge::GESprite* HeroPayLayer::makeHeroPicture(int index, const HeroInfo& hero) {
    ge::GESprite* picture = GK::createCoreSprite(gameSettings().getImagePath(HEROPAY_HERONORMAL_BASE));
    if (picture == nullptr) {
        GK_LOG_ERROR("The hero picture's base cannot be made", kLogTag);
        return nullptr;
    }
    const unsigned char state = heroState(hero);
    if (ge::GESprite* avatar = GK::createCoreSprite(state == kStateOwned ? hero.avataNormal : hero.avataGray)) {
        // The portrait's centre is its foot plus half its height: one 60 high stands at 14 + 30 =
        // 44, so its lower edge stays at 14 whatever its size.
        avatar->setPosition(picture->getContentSize().width / 2, kAvatarFootY + avatar->getContentSize().height / 2);
        picture->addChild(avatar, 0, kAvatarTag);
    }
    // The badge draws the eye to a hero the player can buy; an owned or locked one has none.
    if (hero.recommend && state == kStateForSale) {
        if (GK::Object* badge = makeEffect(kRecommendPath, true)) {
            picture->addChild(badge);
        }
    }
    if (state == kStateLocked) {
        if (ge::GESprite* lock = GK::createCoreSprite(gameSettings().getImagePath(COMMON_LOCK))) {
            // The portrait must already be a child here, or the lock would be placed from the
            // middle of the whole picture instead.
            const ge::GEPoint centre = avatarCentre(picture);
            lock->setPosition(centre.x + kLockFromAvatarCentre.x, centre.y + kLockFromAvatarCentre.y);
            picture->addChild(lock, kLockZ, kLockTag);
        }
    }
    if (hero.id == player()->record().selectedHero) {
        // The mark is set before m_fightingIndex changes, because markFightingHero uses the old
        // index to find the mark it takes away.
        markFightingHero(picture);
        m_fightingIndex = index;
    }
    return picture;
}

// Rebuilds the cells of the current page, and on the way puts up for sale those of its heroes
// whose unlock point has been passed.
void HeroPayLayer::showPage() {
    // All cells are emptied first, since a short last page fills just some of them and the rest
    // would keep the pictures of the page before.
    for (GK::Object* cell : m_cells) {
        if (cell != nullptr) {
            cell->removeChildByTag(kPictureTag, true);
        }
    }
    const GameLib* lib = GameLib::getInstance();
    PlayerInfo* record = player();
    // Page 2 covers indexes 20 to 29; with 23 heroes the loop ends after 22.
    for (int i = getPage() * kHeroesPerPage; i < (getPage() + 1) * kHeroesPerPage && i < lib->getHeroCount(); ++i) {
        const HeroInfo& hero = *lib->getHeroAt(i);
        // The progress must lie beyond the unlock point, not on it. For gate 2, sub gate 4,
        // progress 2/4 is not enough, while 2/5 or 3/0 passes.
        const bool passed =
            record->record().progressGate > hero.unlockGate ||
            (record->record().progressGate == hero.unlockGate && record->record().progressSubGate > hero.unlockSubGate);
        // Put up for sale once: a hero already for sale or owned stays as it is.
        const unsigned char state = heroState(hero);
        if (passed && state != kStateOwned && state != kStateForSale) {
            // The offer comes before makeHeroPicture, which reads the state again and so draws the
            // hero with what the offer left in the record.
            Rewards::offerHero(hero.id, Rewards::Source::kProgress);
        }
        GK::Object* cell = m_cells[i % kHeroesPerPage];
        ge::GESprite* picture = makeHeroPicture(i, hero);
        if (cell != nullptr && picture != nullptr) {
            cell->addChild(picture, kPictureZ, kPictureTag);
        }
    }
    // Turning pages does not change m_shownIndex. When the shown hero is on another page its frame
    // and tips are hidden, but the panel still describes it and the buy button still acts on it.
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

// Fills the panel for the given index without touching the selection fields or the frame; those
// belong to selectHero and its callers.
void HeroPayLayer::showHeroInfo(int index) {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(index);
    if (hero == nullptr) {
        return;
    }
    if (ge::GESpriteFrame* frame = GK::getSpriteFrame(hero->avataBig, ge::GERect())) {
        // The one sprite is initialised anew for each hero, so the anchor and position from onInit
        // are set again afterwards. Without a frame the old picture stays and the texts below
        // still change.
        m_bigPicture->initWithSpriteFrame(frame);
        m_bigPicture->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        m_bigPicture->setPosition(ge::GEPoint(0.0f, 0.0f));
        addFlash(m_bigPicture, hero->avataBig);
    } else {
        GK_LOG_ERROR(GK::stringFormat("The big picture %s cannot be shown", hero->avataBig.c_str()), kLogTag);
    }
    if (m_descriptionLabel != nullptr) {
        m_descriptionLabel->setText(hero->description);
    }
    if (m_nameLabel != nullptr) {
        m_nameLabel->setText(hero->heroName);
    }
    // The order must match kStatLabelNames, since a text and its label are paired by position
    // alone.
    const std::string* stats[6] = {&hero->life,        &hero->defense,     &hero->attack,
                                   &hero->attackRange, &hero->attackSpeed, &hero->speed};
    for (int i = 0; i < 6; ++i) {
        if (m_statLabels[i] != nullptr) {
            m_statLabels[i]->setText(*stats[i]);
        }
    }
    updateBuyButtons(index);
    showHeroPrice(*hero);
}

bool HeroPayLayer::canSelectToFight(const HeroInfo* hero) const {
    return hero != nullptr && hero->id != player()->record().selectedHero && heroState(*hero) == kStateOwned;
}

// A fighting hero on another page has no picture in a cell, so there is no mark to remove. On page
// 1, index 13 is found in cell 13 % 10 + 1 = 4.
void HeroPayLayer::clearFightingMark() {
    if (!isOnPage(m_fightingIndex)) {
        return;
    }
    if (ge::GESprite* picture = getCellPicture(m_fightingIndex % kHeroesPerPage + 1)) {
        picture->removeChildByTag(kFightMarkTag, true);
    }
}

// Takes the mark from the old hero first, so that at most one picture on the page carries it.
// m_fightingIndex is left to the caller, who sets it afterwards.
void HeroPayLayer::markFightingHero(ge::GENode* picture) {
    clearFightingMark();
    if (GK::Object* mark = makeEffect(kFightMarkPath, true)) {
        const ge::GEPoint centre = avatarCentre(picture);
        mark->setPosition(centre.x + kFightMarkFromAvatarCentre.x, centre.y + kFightMarkFromAvatarCentre.y);
        picture->addChild(mark, kFightMarkZ, kFightMarkTag);
    }
}

// Expects m_shownIndex to equal the index already, because refreshSkillButtons at the end reads
// that field and not the argument.
void HeroPayLayer::selectHero(int index) {
    const HeroInfo* hero = GameLib::getInstance()->getHeroAt(index);
    if (hero == nullptr) {
        return;
    }
    // Without a cell on this page there is nothing to frame or mark: the index is remembered, the
    // frame hidden and the fighting hero left as it is.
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
    // A second touch: after hero 3 is shown, touching 3 again arrives with 3 as the previous index
    // and, if owned, sends it to fight. Touching 5 instead arrives with previous 3 and takes the
    // other branch, which just shows it.
    if (index == m_previousShownIndex) {
        if (heroState(*hero) == kStateOwned) {
            markFightingHero(picture);
            m_fightingIndex = index;
            // Compared before the player's selectHero call below changes the record; afterwards
            // the ids would be equal and the effect would not play.
            if (hero->id != player()->record().selectedHero) {
                addCentredEffect(picture, kFightEffectPath);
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
    // Makes both indexes equal, so that selectHero takes its second-touch branch.
    m_previousShownIndex = m_shownIndex;
    selectHero(m_shownIndex);
}

// Returns false when there is no shown hero, and true even if some icons fail, because a failed
// button simply keeps its old pictures.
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
        // Both icons are needed before either is set, so a button does not end up with the normal
        // icon of one hero and the selected icon of another.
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
    // Stored before the dialog is created, so that getSkillIndex already gives the new skill while
    // the dialog is being built.
    m_skillIndex = skill;
    if (SkillDescDialog* dialog = SkillDescDialog::create(kSkillDialogPath)) {
        addChild(dialog);
    }
}

void HeroPayLayer::onTouchesEnded(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (!touchPoint(touches, &point)) {
        return;
    }
    // A touch anywhere hides the tips, even outside the cells; selectHero shows them again if the
    // touched hero can be sent to fight.
    if (m_fightTips != nullptr) {
        m_fightTips->setVisible(false);
    }
    for (int number = 1; number <= kHeroesPerPage; ++number) {
        ge::GESprite* picture = getCellPicture(number);
        if (picture == nullptr) {
            continue;
        }
        if (!isInBox(point, cellPosition(number - 1), picture->getContentSize())) {
            continue;
        }
        // Cell 4 on page 2 is index 2 * 10 + 4 - 1 = 23.
        const int index = getPage() * kHeroesPerPage + number - 1;
        if (GameLib::getInstance()->getHeroAt(index) != nullptr) {
            // The old shown index must be saved before it is overwritten. If the same hero is
            // touched again the two become equal, which selectHero reads as the second touch.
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
    if (hero == nullptr) {
        return;
    }
    const unsigned char state = heroState(*hero);
    if (state == kStateLocked) {
        // The "Locked" button raises this event too: its tap says which level unlocks the hero.
        Notice::show(unlockText(*hero));
        return;
    }
    if (state != kStateForSale) {
        return;
    }
    PlayerInfo* record = player();
    {
        // Paid and owned in one write.
        PlayerInfo::Batch purchase;
        // The price is taken before the hero is granted. When the crystals do not suffice, the
        // method leaves here with the hero still for sale.
        if (!record->spendCrystals(hero->starNeed)) {
            openCrystalShopPrompt();
            return;
        }
        Rewards::grantHero(hero->id, Rewards::Source::kShop);
    }
    showCrystals();
    // The page is rebuilt now that the hero is owned. The purchase effect has to follow, since a
    // child added to the old picture would be removed with it.
    showPage();

    if (isOnPage(m_shownIndex)) {
        if (ge::GESprite* picture = getCellPicture(m_shownIndex % kHeroesPerPage + 1)) {
            addCentredEffect(picture, kPurchaseEffectPath);
        }
    }
    // With equal indexes selectHero takes the second-touch branch, so a hero just bought on the
    // visible page also becomes the fighting one.
    m_previousShownIndex = m_shownIndex;
    selectHero(m_shownIndex);
    // showPage fills the panel just when the shown hero is on the page; this call updates its buy
    // button and price for a hero on another page too.
    showHeroInfo(m_shownIndex);

    // Reporting is optional: without an existing instance the purchase stands and nothing is
    // logged. Progress is sent counted from 1, like the levels on screen.
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEventWithAttributes("PurchaseHero", "PurchaseHero",
                                          {{"hero", GK::stringFormat("%d_%s", hero->id, hero->farmer.c_str())},
                                           {"gate", GK::stringFormat("%d_%d", record->record().progressGate + 1,
                                                                     record->record().progressSubGate + 1)},
                                           {"player_crystals_level", record->crystalRangeText()}});
    }
}

// Entries that need no argument name the method directly; the skill events wrap showSkillDesc to
// pass skill 0 to 2. Skill 2 has the id kEventSkill1 + 1, as the enum names just the first and
// last.
HeroPayEvent::HeroPayEvent()
    : PagedShopEvent({{kEventPurchase, &HeroPayLayer::purchaseHero},
                      {kEventPreviousPage, &HeroPayLayer::previousPage},
                      {kEventNextPage, &HeroPayLayer::nextPage},
                      {kEventSkill1, [](HeroPayLayer& layer) { layer.showSkillDesc(0); }},
                      {kEventSkill1 + 1, [](HeroPayLayer& layer) { layer.showSkillDesc(1); }},
                      {kEventSkill3, [](HeroPayLayer& layer) { layer.showSkillDesc(2); }},
                      {kEventSelectToFight, &HeroPayLayer::selectShownToFight}},
                     false) {}

void HeroPayEvent::registerInstance() {
    registerScreenReceiver<HeroPayEvent>(kReceiverName);
}
