/*
 * Builds the heads-up display of a battle and keeps its numbers, bars and tower buttons up to
 * date. load makes the interface from its description file, looks its widgets up by name, then
 * adds the tower cabinet, the hero bar and the stronghold bar; clear lets them go. The rolling
 * numbers live in the current battle world; updateCounters steps them and hands their values to
 * label setters that write only on a change. refreshHeroPanel fills the hero's bars and labels,
 * with the stats worded by statTexts. The helpers that write to bars and labels accept null, for
 * widgets that could not be made.
 */
#include "battle/BattleHud.h"

#include "Expression.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "battle/Battlefield.h"
#include "battle/Purse.h"
#include "battle/LevelLoader.h"
#include "data/Achievement.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/SkillButton.h"
#include "hud/BuildMenuState.h"
#include "hud/GameTips.h"
#include "hud/HeroPortrait.h"
#include "hud/TrapButton.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "script/Gate.h"
#include "text/GELabelBMFont.h"
#include "units/Hero.h"
#include "units/Weapon.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kTag = "game.battle";
// The tips show above every panel of the heads-up layer.
constexpr int kTipsZOrder = 1000;
// The label setters' slots in m_labelShown; a slot holding kNothingShown rewrites its label at once.
enum LabelSlot { kMoneySlot, kRedStoneSlot, kCrystalsSlot, kArenaScoreSlot };
// A setter skips a value equal to its slot, so a slot starting at 0 would hold back the first 0
// meant for a new label.
constexpr int kNothingShown = INT_MIN;
// The containers of the hero panel's number labels, in HeroLabel order.
const char* const kHeroLabelContainers[BattleHud::kHeroLabelCount] = {"hero_level", "hero_hp",      "hero_attack",
                                                                      "hero_cd",    "hero_defense", "hero_speed"};
// Attack speed shown as blows per 25 seconds; a cooldown below this counts as this.
constexpr float kAttackRateScale = 25.0f;
constexpr float kShortestCooldown = 0.01f;

// The battle's rolling numbers of the labels.
struct Counters {
    ShiftyNumber money;
    ShiftyNumber redStone;
    ShiftyNumber crystals;
    ShiftyNumber arenaScore;
};

GK::Object* findWidget(GK::Object* root, const char* name) {
    return root != nullptr ? root->findObjectByName(name, 1) : nullptr;
}

void setShown(ge::GENode* node, bool visible) {
    if (node != nullptr) {
        node->setVisible(visible);
    }
}

// A bar over the picture that fills from the left: midpoint (0, 0), change rate (1, 0).
ge::GEProgressTimer* makeBar(const std::string& picture) {
    ge::GESprite* sprite = GK::createCoreSprite(picture);
    ge::GEProgressTimer* bar = sprite != nullptr ? ge::GEProgressTimer::create(sprite) : nullptr;
    if (bar == nullptr) {
        GK_LOG_ERROR("heads-up bar picture cannot be made: " + picture, kTag);
        return nullptr;
    }
    bar->setType(ge::kGEProgressTimerTypeBar);
    bar->setMidpoint(ge::GEPoint(0.0f, 0.0f));
    bar->setBarChangeRate(ge::GEPoint(1.0f, 0.0f));
    return bar;
}

// A number label of the font at (0, 0) with the anchor; null (logged) when the font does not load.
ge::GELabelBMFont* makeNumberLabel(const char* font, const char* text, const ge::GEPoint& anchor) {
    ge::GELabelBMFont* label = ge::GELabelBMFont::create(text, font);
    if (label == nullptr) {
        GK_LOG_ERROR(std::string("heads-up number font cannot be loaded: ") + font, kTag);
        return nullptr;
    }
    label->setAnchorPoint(anchor);
    label->setPosition(0.0f, 0.0f);
    return label;
}

// The node added to the named container of `root`. Null when there is no node, or (logged) no such
// container: a node that no parent holds must not be kept.
template <class T> T* placeIn(GK::Object* root, const char* container, T* node) {
    GK::Object* parent = findWidget(root, container);
    // makeBar and makeNumberLabel log their own failures, so a null node is not logged again here.
    if (node == nullptr) {
        return nullptr;
    }
    if (parent == nullptr) {
        GK_LOG_ERROR(std::string("heads-up container missing: ") + container, kTag);
        return nullptr;
    }
    parent->addChild(node);
    return node;
}

void setLabelText(ge::GELabelBMFont* label, const std::string& text) {
    if (label != nullptr) {
        label->setString(text.c_str());
    }
}

void setPercent(ge::GEProgressTimer* bar, float percent) {
    if (bar != nullptr) {
        bar->setPercentage(percent);
    }
}

// The description object of a heads-up file with its actions started and its triggers collected;
// null (logged) when it does not load.
GK::Object* loadPanel(const char* file) {
    GK::Object* panel = GK::createObjectFromFile(file, 1);
    if (panel == nullptr) {
        GK_LOG_ERROR(std::string("heads-up panel cannot be made: ") + file, kTag);
        return nullptr;
    }
    panel->applyAction();
    panel->collectTriggers();
    return panel;
}

} // namespace

// Neither the field nor the purse is owned; both must outlive this object.
BattleHud::BattleHud(Battlefield& field, Purse& purse) : m_field(field), m_purse(purse) {}

BattleHud::~BattleHud() {
    for (GK::Object** root :
         {&m_widgets.interface, &m_widgets.heroBarPanel, &m_widgets.strongholdBarPanel, &m_widgets.cabinetPanel}) {
        ge::releaseSlot(*root);
    }
}

// The number belongs to the current battle world, not to the display, so it is looked up at each
// use. A reference kept while the current world changes would still name the earlier world's
// number.
ShiftyNumber& BattleHud::moneyCounter() {
    return BattleWorld::current().part<Counters>().money;
}

ShiftyNumber& BattleHud::redStoneCounter() {
    return BattleWorld::current().part<Counters>().redStone;
}

ShiftyNumber& BattleHud::crystalsCounter() {
    return BattleWorld::current().part<Counters>().crystals;
}

ShiftyNumber& BattleHud::arenaScoreCounter() {
    return BattleWorld::current().part<Counters>().arenaScore;
}

// The button list is emptied first because it holds plain pointers to children of the cabinet
// panel. Only that panel is taken off its parent here; the interface, the hero bar and the
// stronghold bar are just released.
void BattleHud::clear() {
    m_trapButtons.clear();
    if (m_widgets.cabinetPanel != nullptr) {
        m_widgets.cabinetPanel->removeFromParentAndCleanup(true);
    }
    for (GK::Object** root :
         {&m_widgets.interface, &m_widgets.heroBarPanel, &m_widgets.strongholdBarPanel, &m_widgets.cabinetPanel}) {
        ge::releaseSlot(*root);
    }
    ge::releaseSlot(m_widgets.incomeNumbers);
    // The remaining widget pointers led into the panels released above, so they are reset
    // together. m_strongholdLifePercent lies outside Widgets and keeps its value.
    m_widgets = Widgets{};
}

void BattleHud::load() {
    GK_LOG_INFO("...........................Load loadBattleFieldUI .........................", "A");
    // Must come before the label setters: the labels made below are new, and a value remembered
    // from earlier ones would make a setter skip an equal amount.
    m_labelShown.fill(kNothingShown);
    ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud);
    GK::Object* ui = hud != nullptr ? GK::createObjectFromFile(BattleHud::kInterfaceFile, 1) : nullptr;
    if (ui == nullptr) {
        return;
    }
    if (GameTips* tips = GameTips::create()) {
        hud->addChild(tips, kTipsZOrder);
    }
    hud->addChild(ui);
    ui->applyAction();
    ge::retainInto(m_widgets.interface, ui);

    // The widgets found from here on are kept without a reference of their own; they rely on the
    // interface root retained above.
    m_widgets.killAllButton = findWidget(ui, "btn_kill_all_enemy");
    m_widgets.winButton = findWidget(ui, "btn_win");
    m_widgets.failedButton = findWidget(ui, "btn_failed");
    for (GK::Object* hidden : {m_widgets.killAllButton, m_widgets.winButton, m_widgets.failedButton}) {
        setShown(hidden, false);
    }
    const GameLib* lib = GameLib::getInstance();
    if (auto* title = dynamic_cast<GK::UILabelTTF*>(findWidget(ui, "GateTitle"))) {
        title->setText(m_field.getLevelLoader().getLevelLabel());
    }
    GK::Object* skill = findWidget(ui, "skill");
    m_widgets.moneyButton = findWidget(ui, BattleHud::kMoneyButton);
    m_widgets.redStoneButton = findWidget(ui, "redstone_button");
    GK::Object* chinaShare = findWidget(ui, "china_share_button");
    GK::Object* worldShare = findWidget(ui, "world_share_button");
    // Both variants are hidden before one is picked by language, so the other stays hidden. The
    // picked one shows only when currentGate is above 0.
    setShown(chinaShare, false);
    setShown(worldShare, false);
    m_widgets.shareButton = LanguageText::getInstance()->getLanguage() == "Chinese" ? chinaShare : worldShare;
    setShown(m_widgets.shareButton, lib->currentGate > 0);
    m_widgets.crystalsLabel = dynamic_cast<GK::UILabelBase*>(findWidget(ui, BattleHud::kCrystalsLabel));
    if (m_widgets.crystalsLabel != nullptr) {
        m_widgets.crystalsLabel->setText("0");
        setCrystalsLabel(0);
        crystalsCounter().setValue(PlayerInfo::getInstance()->getCrystals());
        setCrystalsLabel(PlayerInfo::getInstance()->getCrystals());
    }
    m_widgets.arenaScoreLabel = dynamic_cast<GK::UILabelBase*>(findWidget(ui, "score"));
    if (m_widgets.arenaScoreLabel != nullptr) {
        m_widgets.arenaScoreLabel->setText("0");
        arenaScoreCounter().setValue(0);
        setArenaScoreLabel(0);
    }
    m_widgets.moneyConvertButton = findWidget(ui, BattleHud::kMoneyConvertButton);
    m_widgets.redStoneConvertButton = findWidget(ui, BattleHud::kRedStoneConvertButton);
    m_widgets.screenshotButton = findWidget(ui, "btn_screenshot");
    setShown(m_widgets.screenshotButton, false);

    m_field.createHeroSkillButtons(skill);
    loadCabinet();

    m_widgets.moneyLabel = placeIn(ui, "money", makeNumberLabel(BattleHud::kNumberFont, "0", ge::GEPoint(0.0f, 1.0f)));
    setMoneyLabel(0);
    m_widgets.redStoneLabel =
        placeIn(ui, "red_stone", makeNumberLabel(BattleHud::kNumberFont, "0", ge::GEPoint(0.0f, 1.0f)));
    setRedStoneLabel(0);

    ge::GEProgressTimer* waveBar = makeBar(BattleHud::kWaveBarPicture);
    if (waveBar != nullptr) {
        waveBar->setPosition(0.0f, 0.0f);
        waveBar->setAnchorPoint(ge::GEPoint(0.0f, 1.0f));
        waveBar->setPercentage(0.0f);
    }
    m_widgets.waveBar = placeIn(ui, "enemy_count", waveBar);
    setWaveProgress(0);

    // Arena battles show a score and the others show waves, so each kind hides the other's
    // widgets. updateCounters makes the same test before it touches the score.
    if (m_field.getLevelLoader().getSettings().arenaModel) {
        setShown(m_widgets.waveBar, false);
        setShown(findWidget(ui, "enemy_count"), false);
        setShown(findWidget(ui, "enemy_group"), false);
    } else {
        setShown(findWidget(ui, "arena_group"), false);
        setShown(m_widgets.arenaScoreLabel, false);
    }

    loadHeroBar();
    loadStrongholdBar();
    ge::GENode* incomeNumbers = ge::GENode::create();
    hud->addChild(incomeNumbers);
    ge::retainInto(m_widgets.incomeNumbers, incomeNumbers);

    // The purse's amounts as they stand: the counters' targets and the tower buttons' look.
    m_purse.addMoney(0);
    m_purse.addRedStone(0);
    GK_LOG_INFO("...........................Load loadBattleFieldUI OK .........................", "A");
}

// load has checked the heads-up layer before it calls this, so the layer is used here without a
// check. When the panel does not load, its bars, portrait and labels are not made.
void BattleHud::loadHeroBar() {
    const GameSettings& settings = gameSettings();
    const HeroInfo* info = GameLib::getInstance()->findSelectedHero();
    const std::string icon = info != nullptr ? info->avataIcon : std::string();
    // Defined before the panel is made, so that an expression evaluated while the file loads finds
    // this hero's icon and not an earlier one. It is empty when no hero is selected.
    GK::defineExpressionConstant("HERO_ICON", icon);
    GK::Object* panel = GK::createObjectFromFile(BattleHud::kHeroBarFile, 1);
    if (panel == nullptr) {
        GK_LOG_ERROR(std::string("heads-up panel cannot be made: ") + BattleHud::kHeroBarFile, kTag);
        return;
    }
    ge::retainInto(m_widgets.heroBarPanel, panel);
    m_widgets.heroExpBar = placeIn(panel, "exp_bar", makeBar(settings.getImagePath(BATTLEFIELD_HERO_UI_EXPERIENCE)));
    m_widgets.heroLifeBar = placeIn(panel, "hp_bar", makeBar(settings.getImagePath(BATTLEFIELD_HERO_UI_LIFE)));
    SkillButton* portrait = HeroPortrait::create(settings.getImagePath(BATTLEFIELD_HERO_HEAD_CD), icon, icon);
    if (portrait != nullptr) {
        portrait->setTouchArmed(true); // a tap on the portrait never reaches the field under it
    }
    m_widgets.heroPortrait = placeIn(panel, "hero_icon_mask", portrait);
    if (auto* name = dynamic_cast<GK::UILabelTTF*>(findWidget(panel, "hero_name"))) {
        // An arena battle names the player's account instead of the hero. Outside the arena, with
        // no hero selected, the text from the panel's file stays.
        if (m_field.getLevelLoader().getSettings().arenaModel) {
            name->setText(PlayerInfo::getArenaAccount());
        } else if (info != nullptr) {
            name->setText(info->heroName);
        }
    }
    for (int i = 0; i < kHeroLabelCount; ++i) {
        // The level stands apart from the other labels: it has the larger font, starts at "1" and
        // is centred on its container's origin. The others start at "0" and grow to the right from
        // theirs.
        const bool level = i == kHeroLevel;
        ge::GELabelBMFont* label = makeNumberLabel(level ? BattleHud::kNumberFont : BattleHud::kSmallNumberFont,
                                                   level ? "1" : "0", ge::GEPoint(level ? 0.5f : 0.0f, 1.0f));
        if (label != nullptr && level) {
            label->setAlignment(ge::kGETextAlignmentCenter);
        }
        m_widgets.heroLabels[i] = placeIn(panel, kHeroLabelContainers[i], label);
    }
    // Actions start and triggers are collected only after the bars, the portrait and the labels
    // are in place, whereas loadPanel does both before its caller adds anything.
    panel->applyAction();
    panel->collectTriggers();
    m_field.getLayer(Battlefield::kLayerHud)->addChild(panel);
}

void BattleHud::loadStrongholdBar() {
    GK::Object* panel = GK::createObjectFromFile(BattleHud::kStrongholdBarFile, 1);
    if (panel == nullptr) {
        GK_LOG_ERROR(std::string("heads-up panel cannot be made: ") + BattleHud::kStrongholdBarFile, kTag);
        return;
    }
    ge::retainInto(m_widgets.strongholdBarPanel, panel);
    m_widgets.strongholdBar =
        placeIn(panel, "hp_bar", makeBar(gameSettings().getImagePath(BATTLEFIELD_STRONGHOLD_UI_LIFE)));
    // The stronghold of the layout, loaded before the display, has told its life already.
    setStrongholdLifePercent(m_strongholdLifePercent);
    panel->applyAction();
    panel->collectTriggers();
    m_field.getLayer(Battlefield::kLayerHud)->addChild(panel);
}

// Builds the tower cabinet from the player's tower slots and can be called again to rebuild it.
// The old panel is gone before the new one is made, so a failed load leaves no cabinet and an
// empty button list. The result is true in either case and tells nothing about success.
bool BattleHud::loadCabinet() {
    // The buttons go first: they are children of the old panel.
    for (TrapButton* button : m_trapButtons) {
        button->removeFromParentAndCleanup(true);
    }
    m_trapButtons.clear();
    if (m_widgets.cabinetPanel != nullptr) {
        // The panel leaves its parent while the slot still holds a reference, so it is not
        // destroyed in the middle of its own removal.
        m_widgets.cabinetPanel->removeFromParentAndCleanup(true);
        ge::releaseSlot(m_widgets.cabinetPanel);
    }
    ge::GENode* hud = m_field.getLayer(Battlefield::kLayerHud);
    GK::Object* panel = hud != nullptr ? loadPanel(BattleHud::kCabinetFile) : nullptr;
    if (panel == nullptr) {
        return true;
    }
    GK::Object* cabinet = findWidget(panel, "cabinet");
    // The null also stops the slot loop below at once, so the panel is still added, but without
    // buttons and with its board hidden.
    if (cabinet == nullptr) {
        GK_LOG_ERROR(std::string("the tower cabinet has no \"cabinet\": ") + BattleHud::kCabinetFile, kTag);
    }
    const GameSettings& settings = gameSettings();
    float x = settings.cabinet_icon_offset_x;
    const float y = settings.cabinet_icon_offset_y;
    const PlayerInfo* player = PlayerInfo::getInstance();
    // The bound is a size in bytes, so it equals the number of slots only while each slot takes
    // one byte.
    for (int slot = 0; slot < static_cast<int>(sizeof(player->record().towerSlots)) && cabinet != nullptr; ++slot) {
        const int towerId = player->record().towerSlots[slot];
        if (!PlayerInfo::isTowerSlotFilled(towerId)) {
            continue;
        }
        const TrapInfo* tower = GameLib::getInstance()->findTrap(towerId);
        if (tower == nullptr) {
            GK_LOG_ERROR(
                GK::stringFormat("guard-tower slot %d holds tower %d, which the tower table lacks", slot, towerId),
                kTag);
            continue;
        }
        TrapButton* button = TrapButton::create(tower->icon, tower->useCd, tower->redStoneCost);
        if (button == nullptr) {
            continue;
        }
        button->setPosition(x, y);
        button->setTowerFile(tower->trap);
        button->setTowerName(tower->name);
        // The list takes no reference; the cabinet holds the button as its child. That is why the
        // list has to be emptied whenever the panel goes.
        m_trapButtons.push_back(button);
        cabinet->addChild(button, BattleHud::kTrapButtonZ);
        if (tower->afterCd) {
            button->startCooldown();
        }
        // Only a button that was made moves the position on, so empty or unknown slots leave no
        // gap. With an offset of 10 and a width of 60, towers in slots 0 and 2 stand at 10 and 70.
        x += settings.cabinet_icon_width;
    }
    // One width is taken back because x already points past the last button: in the example above
    // x is 130 and the constant 70, the last button's position. Without buttons it is the offset
    // less one width.
    GK::defineExpressionConstant("CABINET_SW", static_cast<double>(x - settings.cabinet_icon_width));
    // A player who took no tower into battle sees no empty board in the corner.
    if (m_trapButtons.empty()) {
        if (GK::Object* board = findWidget(panel, "cabinet_board")) {
            board->setVisible(false);
        }
    }
    ge::retainInto(m_widgets.cabinetPanel, panel);
    hud->addChild(panel);
    return true;
}

// updateCounters calls this at every step, so the text is made and set only when the number
// differs from the one shown. While there is no label the slot is left alone, and a label made
// later still gets its first value. The other three setters work the same way.
void BattleHud::setMoneyLabel(int value) {
    if (m_widgets.moneyLabel != nullptr && value != m_labelShown[kMoneySlot]) {
        setLabelText(m_widgets.moneyLabel, GK::stringFormat("%d", value));
        m_labelShown[kMoneySlot] = value;
    }
}

void BattleHud::setRedStoneLabel(int value) {
    if (m_widgets.redStoneLabel != nullptr && value != m_labelShown[kRedStoneSlot]) {
        setLabelText(m_widgets.redStoneLabel, GK::stringFormat("%d", value));
        m_labelShown[kRedStoneSlot] = value;
    }
}

void BattleHud::setCrystalsLabel(int value) {
    if (m_widgets.crystalsLabel != nullptr && value != m_labelShown[kCrystalsSlot]) {
        m_widgets.crystalsLabel->setText(GK::stringFormat("%d", value));
        m_labelShown[kCrystalsSlot] = value;
    }
}

void BattleHud::setArenaScoreLabel(int value) {
    if (m_widgets.arenaScoreLabel != nullptr && value != m_labelShown[kArenaScoreSlot]) {
        m_widgets.arenaScoreLabel->setText(GK::stringFormat("%d", value));
        m_labelShown[kArenaScoreSlot] = value;
    }
}

// With 3 of 12 waves started the bar stands at 25 percent. Without a gate, or with one that has no
// waves, it stays empty and nothing is divided by zero.
void BattleHud::setWaveProgress(int started) {
    const Gate* gate = m_field.getLevelLoader().getGate();
    const int total = gate != nullptr ? gate->getWaveCount() : 0;
    setPercent(m_widgets.waveBar, total > 0 ? static_cast<float>(started) / static_cast<float>(total) * 100.0f : 0.0f);
}

// The value is kept even while there is no bar, so that loadStrongholdBar can apply it once the
// bar exists.
void BattleHud::setStrongholdLifePercent(float percent) {
    m_strongholdLifePercent = percent;
    setPercent(m_widgets.strongholdBar, percent);
}

// Money and red stone are stepped by dt before their shown values are read, so the labels follow
// the rolling numbers. Crystals do not roll here: their label takes the player's amount directly.
// The income numbers are hidden while the build menu is open.
void BattleHud::updateCounters(float dt) {
    if (m_widgets.incomeNumbers != nullptr) {
        m_widgets.incomeNumbers->setVisible(!BuildMenuState::instance().isMenuOpen());
    }
    moneyCounter().step(dt);
    setMoneyLabel(moneyCounter().getShown());
    redStoneCounter().step(dt);
    setRedStoneLabel(redStoneCounter().getShown());
    setCrystalsLabel(PlayerInfo::getInstance()->getCrystals());
    if (m_field.getLevelLoader().getSettings().arenaModel) {
        // The counter is shown in tenths as a whole number, and the cast drops the rest: 12.34
        // becomes a target of 123.
        arenaScoreCounter().setTarget(static_cast<int>(Achievement::getCounter(kCounterArenaScore) * 10.0));
        arenaScoreCounter().step(dt);
        setArenaScoreLabel(arenaScoreCounter().getShown());
    }
}

void BattleHud::refreshHeroPanel() {
    Hero* hero = m_field.getHero();
    const auto& labels = m_widgets.heroLabels;
    // Without a living hero only the life bar and the life label change; the level, the experience
    // and the other stats keep what they showed last.
    if (hero == nullptr || hero->isDead()) {
        setPercent(m_widgets.heroLifeBar, 0.0f);
        setLabelText(labels[kHeroHp], "-/-");
        return;
    }
    const int life = hero->getLife();
    const int lifeMax = hero->getLifeMax();
    setPercent(m_widgets.heroLifeBar,
               lifeMax > 0 ? static_cast<float>(life) / static_cast<float>(lifeMax) * 100.0f : 0.0f);
    const int nextExp = hero->getNextLevelExp();
    setPercent(m_widgets.heroExpBar,
               nextExp > 0 ? static_cast<float>(hero->getExp()) / static_cast<float>(nextExp) * 100.0f : 0.0f);
    setLabelText(labels[kHeroLevel], GK::stringFormat("%d", hero->getLevel()));
    setLabelText(labels[kHeroHp], GK::stringFormat("%d/%d", life, lifeMax));
    const Weapon* weapon = hero->getWeaponSlot().getWeapon(0);
    const StatTexts texts = statTexts(*hero, weapon, hero->getMoveSpeed());
    // Without a weapon statTexts leaves both of these texts empty, so the labels keep their former
    // content and are not blanked.
    if (weapon != nullptr) {
        setLabelText(labels[kHeroAttack], texts.attack);
        setLabelText(labels[kHeroCd], texts.attackSpeed);
    }
    setLabelText(labels[kHeroDefense], texts.defense);
    setLabelText(labels[kHeroSpeed], texts.moveSpeed);
}

// Words the stats of any body with life, not just the hero's. A field that does not apply stays
// empty: the attack fields without a weapon, and the move speed when a negative one is passed.
StatTexts BattleHud::statTexts(const LifeObj& body, const Weapon* weapon, float moveSpeed) {
    StatTexts texts;
    texts.life = GK::stringFormat("%d", body.getLifeMax());
    texts.defense = GK::stringFormat("%0.0f", body.getDefence());
    if (weapon != nullptr) {
        texts.attack = GK::stringFormat("%d-%d", weapon->getDamageMin(), weapon->getDamageMax());
        texts.attackRange = GK::stringFormat("%0.0f", weapon->getAttackRadius());
        // The lower bound keeps the division finite. A cooldown of 1.25 shows as 20, and a
        // cooldown of 0 counts as 0.01 and shows as 2500.
        const float cooldown = std::max(weapon->getAttackCooldown(), kShortestCooldown);
        texts.attackSpeed = GK::stringFormat("%0.0f", kAttackRateScale / cooldown);
    }
    if (moveSpeed >= 0.0f) {
        // Shown in tenths with the fraction dropped, so 4.58 reads 45.
        texts.moveSpeed = GK::stringFormat("%d", static_cast<int>(moveSpeed * 10.0f));
    }
    return texts;
}

// Only the share button load picked for the language is touched. Showing it here does not repeat
// load's test of currentGate, so it can appear where load had hidden it.
void BattleHud::setShareButtonsVisible(bool visible) {
    setShown(m_widgets.screenshotButton, visible);
    setShown(m_widgets.shareButton, visible);
}
