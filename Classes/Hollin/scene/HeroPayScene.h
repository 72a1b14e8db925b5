#pragma once
// The hero shop (game state 6): every hero of the game tables, ten to a page, with the shown hero's big
// picture, stats, skills and price; heroes are bought with crystals once the campaign has passed their
// unlock point, and an owned hero is chosen to fight by touching it twice. HeroPayScene builds the
// engine scene around a HeroPayLayer, which the engine scene's tree owns; HeroPayEvent is the receiver
// "hero_pay_event" of the screen's buttons, one for the process, acting on the live layer.

#include "hud/MutexButton.h"
#include "scene/LiveLayer.h"
#include "scene/PagedShopLayer.h"

struct HeroInfo;

class HeroPayLayer : public PagedShopLayer, public LiveLayer<HeroPayLayer> {
public:
    static constexpr int kHeroesPerPage = 10;
    // Tags of the nodes the shop puts on a cell and on the hero picture in it.
    static constexpr int kPictureTag = 1;
    static constexpr int kLockTag = 2;
    static constexpr int kFightMarkTag = 3;
    static constexpr int kAvatarTag = 4;
    // Hero state bytes of the save record.
    static constexpr unsigned char kStateLocked = 0xFF;
    static constexpr unsigned char kStateForSale = 0;
    static constexpr unsigned char kStateOwned = 1;

    // What unlocks a locked hero: "Win level %d-%d" of the campaign point it follows.
    static constexpr unsigned kUnlockTipsText = 21608;

    static constexpr const char* kContentPath = "logo/hero_pay.gk";
    static constexpr const char* kSelectionFramePath = "picture/hero_selected_effect.gk";
    static constexpr const char* kRecommendPath = "logo/hero_pay_recommend.TMD";
    static constexpr const char* kFightMarkPath = "logo/hero_pay_select_to_fight.TMD";
    static constexpr const char* kFightEffectPath = "picture/hero_pay_select_to_fight.gk";
    static constexpr const char* kShowEffectPath = "logo/hero_pay_select_hero.TMD";
    static constexpr const char* kPurchaseEffectPath = "picture/hero_purchase_effect.gk";
    static constexpr const char* kSkillDialogPath = "logo/hero_skill_desc.TMD";

    HeroPayLayer();
    ~HeroPayLayer() override;

    // Buys the shown hero when it is for sale: with too few crystals the crystal-shop prompt opens and
    // nothing is taken; otherwise the price is paid, the hero owned, chosen to fight and saved.
    void purchaseHero();
    // Shows the current page (0-based, ten heroes); the list does not wrap.
    void showPage() override;
    int getItemCount() const override;
    // Shows list index `index` (framed, fight tips) or, when it was already shown and is owned, makes it
    // the fighting hero. Nothing for an index outside the list.
    void selectHero(int index);
    // The select-to-fight button: the shown hero is treated as touched a second time; for the hero who
    // fights already a notice says so.
    void selectShownToFight();
    // "%s already fights for you." (the hero's name).
    static constexpr unsigned kFightsAlreadyText = 21949;
    // The detail panel of the hero at list index `index`: big picture with a flash, description,
    // stats, buy state and price.
    void showHeroInfo(int index);
    // Opens the description of skill 0..2 of the shown hero.
    void showSkillDesc(int skill);
    // The skill buttons show the shown hero's skill icons; false when no hero is shown.
    bool refreshSkillButtons();
    // An owned hero other than the fighting one.
    bool canSelectToFight(const HeroInfo* hero) const;

    int getShownIndex() const { return m_shownIndex; }
    int getPreviousShownIndex() const { return m_previousShownIndex; }
    int getSkillIndex() const { return m_skillIndex; }
    int getFightingIndex() const { return m_fightingIndex; }
    GK::Object* getSelectionFrame() const { return m_selectionFrame; }
    GK::Object* getFightTips() const { return m_fightTips; }
    ge::GESprite* getBigPicture() const { return m_bigPicture; }
    // Cell 1..10 of the page; null outside.
    GK::Object* getCell(int number) const;
    // The hero picture in cell 1..10; null when the cell is empty.
    ge::GESprite* getCellPicture(int number) const;

protected:
    bool onInit() override;
    void onUpdate(float dt) override;
    void onTouchesEnded(ge::GESet* touches, ge::GEEvent* event) override;
    void refreshPrice() override;

private:
    void updateBuyButtons(int index);
    // The shown hero's price, unless the player owns the hero; what unlocks a locked hero.
    void showHeroPrice(const HeroInfo& hero);
    void markFightingHero(ge::GENode* picture);
    void clearFightingMark();
    // The cell's position in the layer's space.
    ge::GEPoint cellPosition(int cellIndex);
    ge::GESprite* makeHeroPicture(int index, const HeroInfo& hero);
    bool findButtons();

    GK::Object* m_selectionFrame = nullptr;
    GK::Object* m_cells[kHeroesPerPage] = {};
    MutexButton m_buyButtons;
    GK::UIButton* m_skillButtons[3] = {};
    GK::UILabelBase* m_statLabels[6] = {};
    GK::Object* m_fightTips = nullptr;
    int m_previousShownIndex = -1;
    int m_shownIndex = -1;
    int m_skillIndex = -1;
    ge::GESprite* m_bigPicture = nullptr; // retained
    GK::UILabelBase* m_descriptionLabel = nullptr;
    // Optional parts of the description: the shown hero's name, what unlocks a locked hero.
    GK::UILabelBase* m_nameLabel = nullptr;
    GK::UILabelBase* m_unlockTips = nullptr;
    int m_fightingIndex = -1;
};

class HeroPayScene : public ScreenScene<HeroPayLayer> {
public:
    HeroPayScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
};

class HeroPayEvent : public PagedShopEvent<HeroPayLayer> {
public:
    static constexpr const char* kReceiverName = "hero_pay_event";
    enum : int {
        kEventPurchase = 1,
        kEventPreviousPage = 2,
        kEventNextPage = 3,
        kEventSkill1 = 4,
        kEventSkill3 = 6,
        kEventSelectToFight = 7,
    };

    // Ids 1..7 act on the live shop and are handled (nothing happens without a shop); others: false.
    HeroPayEvent();
    // Registers the one receiver the first time; later calls do nothing.
    static void registerInstance();
};
