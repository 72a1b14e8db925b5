#pragma once
// The card lottery (game state 17): ten rewards of the card table are dealt face up onto ten card
// places, turned face down, shuffled, and bought back one card at a time at rising prices; a reset
// (paid, or one of the day's free resets) starts a new set. CardScene builds the engine scene around a
// CardLayer, which the engine scene's tree owns; the layer owns its cards and placeholders (children)
// and holds plain pointers to the rewards, which the card table owns for the run. CardEvent is the
// receiver "card_event" of the screen's widgets, one for the process, acting on the current layer.

#include "EventReceiver.h"
#include "app/IGameLayer.h"
#include "data/CardRewards.h"
#include "base/GEGeometry.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/CardSprite.h"
#include "hud/MutexButton.h"
#include "hud/ShiftyNumber.h"
#include "scene/LiveLayer.h"
#include "scene/ScreenLayer.h"

#include <array>
#include <string>
#include <vector>

namespace GK {
class Object;
class UIButton;
class UILabelBase;
} // namespace GK

namespace ge {
class GESprite;
} // namespace ge

class CardLayer : public IGameLayer, public LiveLayer<CardLayer>, public ICardSpriteDelegate {
public:
    static constexpr const char* kContentPath = "logo/card.TMD";
    static constexpr const char* kRewardTablePath = CardRewards::kTablePath;
    static constexpr const char* kBackImage = "picture/card/card_wenhao.png";
    static constexpr const char* kOpenEffectPath = "logo/card_open_succeed_effect.TMD";
    static constexpr const char* kFlightEffectPath = "logo/card_scale_effect.TMD";
    static constexpr const char* kMessageBoxPath = CommonTMDDlg::kDescriptionFile;
    static constexpr const char* kPageName = "CardScene";

    static constexpr int kCardCount = 10;
    static constexpr int kFirstCardTag = 1000;
    // The picture flying from an opened card into the crystal counter.
    static constexpr int kFlightTag = 99;
    // A child that someone else may put on the layer while the pay dialog is open; it goes with it.
    static constexpr int kPayDialogChildTag = 5000;
    static constexpr float kFlipSeconds = 0.1f;
    // The reset buttons' ids in their group.
    enum : int { kButtonReset = 0, kButtonFreeReset = 1 };

    enum State : int {
        kStateRunning = 0,   // no card of the set taken yet, or every card taken
        kStateClosing = 1,   // a reset: the open cards turn face down
        kStateGathering = 2, // the new cards fly into the reset button
        kStateDealing = 3,   // the cards fly out face up
        kStateShowing = 4,   // at entry (cards hidden) and after a deal (faces up, start shown)
        kStateStarting = 5,  // the cards turn face down one after another, then shuffle
        kStateOpening = 6,   // a card is being opened
        kStateBuying = 7,    // the set runs and at least one card was taken
    };

    // Language texts of the screen.
    enum : unsigned {
        // The date could not be asked: today's free reset cannot be checked, the rest of the screen works.
        kNoDateText = 22006,
        kNoCardLeftText = 10351,
        kAllTakenText = 10354,
        kNextPriceText = 10355,
        kTipsText = 10356,
        kFreeResetText = 10357,
        kFreeResetsUsedUpText = 10358,
        // At entry, before any card is dealt: how a set starts.
        kEntryTipText = 21774,
        // A crystal card's caption ("%d crystals"), and what an opened card gave ("You won: %s!").
        kCrystalsCaptionText = 21775,
        kWonText = 21776,
        // After a reset, while the dealt cards lie face up: the shuffle comes before any touch.
        kShuffleTipText = 22004,
    };

    CardLayer();
    ~CardLayer() override;

    // Whether a date request is waiting for its reply: set by a request (event 24), cleared by the
    // reply, by a new screen and 5 s after the request.
    static bool isDateRequestPending();
    static void setDateRequestPending(bool pending);

    // A touch on card `index` (the events 1 to 10 too): opens it while a card of the set is left,
    // else tells that none is.
    void touchCard(int index);
    // In the states 0, 4 and 7, for a closed card: charges the price of the next card of the set, may
    // exchange a hero or tower behind one of the first cards of a set for another reward, grants and
    // saves the reward behind the card and turns it over. Too few crystals: the crystal-shop prompt.
    void openCard(int index);
    // In the states 0, 4 and 7: a free reset while one is left today, else a paid one; turns the shown
    // cards over and gathers a new draw. Too few crystals: the crystal-shop prompt.
    void resetCards();
    // In state 4 (after a deal): turns the cards face down one after another, then shuffles them. With
    // no card left in the set it tells so.
    void startSet();
    // Exchanges the card at `index` with a random other closed card whose reward is of another type,
    // rewards and sprites together (each reward stays with the sprite showing it); false when there is
    // no such card.
    bool swapReward(int index);
    // A message box with the language text `textId` over the layer.
    void showInfo(unsigned textId);
    // The pay dialog's companion child (tag 5000) goes, when there is one.
    void removePayDialogChild();

    int getState() const { return m_state; }
    CardSprite* getCard(int index) const;
    // The reward behind card `index`; null for an index out of range or an empty slot.
    CardRewardBase* getRewardBehind(int index) const;
    // What a reward gives, as its card's caption says it: the amount of crystals, the hero's or the
    // tower's name; empty for a hero or tower the tables do not know.
    static std::string describeCard(const CardRewardBase* reward);
    ge::GESprite* getPlaceholder(int index) const;
    ge::GEPoint getCardPlace(int index) const;
    int getCardsLeft() const { return m_cardsLeft; }
    int getCardsOpened() const { return m_cardsOpened; }
    int getCardInHand() const { return m_cardInHand; }
    // The price of the next card of the set: the key of the cards taken so far plus one.
    int nextCardPrice() const;
    GK::Object* getContent() const { return m_root; }
    GK::UILabelBase* getCrystalLabel() const { return m_crystalLabel; }
    GK::UILabelBase* getResetPriceLabel() const { return m_resetPriceLabel; }
    GK::UILabelBase* getTipsLabel() const { return m_tipsLabel; }
    GK::UIButton* getStartButton() const { return m_startButton; }
    const ShiftyNumber& getCrystalCounter() const { return m_crystalCounter; }

    // ICardSpriteDelegate
    void onOpenBegin(CardSprite*) override {}
    void onOpenEnd(CardSprite* card) override;
    void onCloseBegin(CardSprite*) override {}
    void onCloseEnd(CardSprite* card) override;

protected:
    bool onInit() override;
    void onUpdate(float dt) override;
    void onTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;
    const char* getPageName() const override { return kPageName; }

private:
    bool isIdle() const;
    bool findPlaces();
    bool findLabels();
    void findButtons();
    // Fills the reward slots: perhaps a hero, perhaps a tower, then crystals in ascending amounts.
    void drawRewards();
    // New cards (closed 1: backs up) for a new order of the rewards at the card places.
    void createCards(int closed);
    void closeCard(int index);
    // Mode 1 gathers a new draw into the reset button, mode 0 deals it out face up.
    void gatherOrDeal(int mode);
    void onGathered(ge::GENode* node);
    void onDealt(ge::GENode* node);
    void shuffleBacks();
    void onShuffled(ge::GENode* node);
    void onRewardArrived(ge::GENode* node);
    void showNotEnoughCrystals();
    void setTips(const std::string& text);
    int indexOfCard(const CardSprite* card) const;
    // A node leaving the layer is kept until the end of the frame: it may be the one whose action is
    // calling back right now.
    void dropChild(ge::GENode* node);
    // Builds the description `path`, runs its actions, collects its triggers and adds it to `parent`.
    static void addEffect(ge::GENode* parent, const char* path);
    // The table holds ten crystal amounts and a hero and a tower that can be drawn.
    static bool rewardTableIsComplete();

    std::array<CardSprite*, kCardCount> m_cards{};
    std::array<ge::GEPoint, kCardCount> m_places{};
    std::array<ge::GESprite*, kCardCount> m_placeholders{};
    GK::UIButton* m_resetButton = nullptr;
    GK::UIButton* m_freeResetButton = nullptr;
    GK::UIButton* m_startButton = nullptr;
    int m_cardsLeft = kCardCount;
    int m_cardInHand = -1;
    std::array<CardRewardBase*, kCardCount> m_rewards{};
    // Entry i is the reward slot behind card i.
    std::vector<int> m_permutation;
    bool m_shuffling = false;
    GK::Object* m_root = nullptr;
    GK::UILabelBase* m_crystalLabel = nullptr;
    GK::UILabelBase* m_resetPriceLabel = nullptr;
    GK::UILabelBase* m_tipsLabel = nullptr;
    int m_state = kStateRunning;
    int m_arrivalsPending = kCardCount;
    ShiftyNumber m_crystalCounter;
    MutexButton m_resetButtons;
    int m_cardsOpened = 0;
    // What the reset-price label shows, so that it is written only when it changes.
    int m_shownResetPrice = -1;
};

// While it is the game's current scene, the card lottery hears the service server's date
// (Network::serverDateTaken, serverDateUnavailable) and the close of the last pay dialog
// (PayDialog::lastClosed): it subscribes when made and unsubscribes when it goes.
class CardScene : public ScreenScene<CardLayer> {
public:
    CardScene();
    ~CardScene() override;
    CardScene(const CardScene&) = delete;
    CardScene& operator=(const CardScene&) = delete;

    // The service server's date reply while this screen shows: a free reset is there, or today's are
    // used up. The current layer says so and the date request is no longer pending.
    static void onFreeResetAvailable();
    static void onFreeResetUsedUp();
    // The date request found no server (at once or in a later frame): the notice that the network is
    // not there (one at a time), and the request is no longer pending.
    static void onServerDateUnavailable();
    // The last pay dialog closed while this screen shows.
    static void onPayDialogClosed();

private:
    // Whether this one is the game's current scene.
    bool isShowing() const;
};

class CardEvent : public GK::IEventReceiver {
public:
    static constexpr const char* kReceiverName = "card_event";
    enum : int {
        kEventFirstCard = 1,
        kEventLastCard = 10,
        kEventReset = 20,
        kEventStart = 21,
        kEventBack = 22,
        kEventFreeReset = 23,
        kEventAskDate = 24,
    };

    // Registers the one receiver the first time; later calls do nothing.
    static void registerInstance();

    // Every event is taken (true); what it does needs a current layer, except asking the date.
    bool onEvent(int sender, const GK::EventData& event) override;
};
