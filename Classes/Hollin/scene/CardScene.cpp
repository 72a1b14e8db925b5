/*
 * Runs the card game: a set of rewards is dealt face up, turned over, shuffled, and then opened
 * card by card for crystals. m_state drives it: a reset turns back the open cards, gathers them at
 * the reset button, draws new rewards and deals them; Start closes them one after another and
 * shuffles; a touch opens one, and its reward flies to the crystal counter. Each animation ends in
 * a callback that sets the next state, and most input is taken only in the states isIdle names.
 * The reward of a place is found through m_permutation, so cards, rewards and places must be
 * changed together. CardScene passes on news of the server date and the pay dialog, and CardEvent
 * turns the screen's button events into calls on the live layer.
 */
#include "scene/CardScene.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/RandomHelper.h"
#include "app/TextFormat.h"
#include "base/GELog.h"
#include "base/GESet.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "data/CardRewards.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/PayDialog.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "online/DataInterface.h"
#include "online/Network.h"
#include "platform/GETouch.h"
#include "scene/ScreenReceiver.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kLogTag = "CARD_LAYER_MODE";
constexpr float kDateRequestSeconds = 5.0f;
constexpr int kCardsPerRow = 5;
// A roll above the redraw ratio exchanges the reward; a ratio below 0 would keep exchanging a hero
// and a tower for each other for ever, so the rolls of one opening are bounded.
constexpr int kMostRedrawRolls = 100;
constexpr float kMessageLockSeconds = 0.5f;
constexpr float kFlightScale = 1.5f;
constexpr float kGatheredScale = 0.1f;

// The date request outlives the screens: at most one waits for its reply, for at most 5 s of the card
// screen's time.
struct DateRequest {
    bool pending = false;
    float clock = 0.0f;   // seconds the card screen has run, over all its visits
    float askedAt = 0.0f; // the clock when the pending request was sent
};
DateRequest& dateRequest() {
    static DateRequest request;
    return request;
}

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

std::string text(unsigned id) {
    return LanguageText::getInstance()->getText(id);
}

float distance(const ge::GEPoint& a, const ge::GEPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The analytics attribute value naming a reward: "crystals:<n>", "hero:id<n>:<name>",
// "tower:id<n>:<name>"; empty for a hero or tower the tables do not know.
std::string describeForAnalytics(const CardRewardBase* reward) {
    // The type field decides which class the reward is cast to, so a reward must carry the type of
    // its real class.
    GameLib* lib = GameLib::getInstance();
    switch (reward->type) {
    case CardRewardBase::kCrystals:
        return GK::stringFormat("%s:%d", "crystals", static_cast<const CardRewardCrystals*>(reward)->cnt);
    case CardRewardBase::kHero: {
        const int id = static_cast<const CardRewardHero*>(reward)->id;
        const HeroInfo* hero = lib->findHero(id);
        return hero != nullptr ? GK::stringFormat("%s:id%d:%s", "hero", id, hero->heroName.c_str()) : std::string();
    }
    case CardRewardBase::kTower: {
        const int id = static_cast<const CardRewardTower*>(reward)->id;
        const TrapInfo* tower = lib->findTrap(id);
        return tower != nullptr ? GK::stringFormat("%s:id%d:%s", "tower", id, tower->name.c_str()) : std::string();
    }
    default:
        return std::string();
    }
}

// One entry with a rarity above 0 is enough; a missing group and an empty one both count as having
// none.
bool hasDrawable(const CardRewards::Group* group) {
    if (group == nullptr) {
        return false;
    }
    for (const auto& entry : *group) {
        if (entry.second->rarity > 0) {
            return true;
        }
    }
    return false;
}

} // namespace

CardLayer::CardLayer() {
    CardEvent::registerInstance();
}

CardLayer::~CardLayer() {
    forgetLive(this);
}

bool CardLayer::isDateRequestPending() {
    return dateRequest().pending;
}

// Asking notes the present clock, from which onUpdate measures the wait. Clearing leaves askedAt
// alone, as it is read only while a request is pending.
void CardLayer::setDateRequestPending(bool pending) {
    DateRequest& request = dateRequest();
    request.pending = pending;
    if (pending) {
        request.askedAt = request.clock;
    }
}

// Checked before anything is built, so that a set can be filled however the draws fall. As many
// crystal rewards as cards are needed because drawRewards may add neither a hero nor a tower and
// then fills every slot with crystals.
bool CardLayer::rewardTableIsComplete() {
    const CardRewards* table = CardRewards::getInstance();
    const CardRewards::Group* crystals = table->findGroup(CardRewardBase::kCrystals);
    if (crystals == nullptr || crystals->size() < static_cast<size_t>(kCardCount)) {
        GK_LOG_ERROR(GK::stringFormat("%s holds fewer than %d crystal rewards", kRewardTablePath, kCardCount), kLogTag);
        return false;
    }
    if (!hasDrawable(table->findGroup(CardRewardBase::kHero)) ||
        !hasDrawable(table->findGroup(CardRewardBase::kTower))) {
        GK_LOG_ERROR(GK::stringFormat("%s needs a hero and a tower of rarity above 0", kRewardTablePath), kLogTag);
        return false;
    }
    return true;
}

// Stores where each "group_n" of the description stands, in the layer's own coordinates, and lays
// a hidden card back there for the shuffle. Names count from 1 and the arrays from 0. A failure
// ends onInit, which lets createCards and shuffleBacks use the places and backs without checks.
bool CardLayer::findPlaces() {
    for (int n = 1; n <= kCardCount; ++n) {
        GK::Object* group = m_root->findObjectByName(GK::stringFormat("group_%d", n), 1);
        if (group == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("group_%d is not found", n), kLogTag);
            return false;
        }
        m_places[n - 1] = convertPositionOf(group);
        if (m_placeholders[n - 1] == nullptr) {
            ge::GESprite* placeholder = GK::createCoreSprite(kBackImage);
            if (placeholder == nullptr) {
                GK_LOG_ERROR(GK::stringFormat("The card back %s cannot be made", kBackImage), kLogTag);
                return false;
            }
            placeholder->setPosition(m_places[n - 1]);
            placeholder->setVisible(false);
            addChild(placeholder);
            m_placeholders[n - 1] = placeholder;
        }
    }
    return true;
}

// The three labels are required, unlike the buttons: setTips, onUpdate and onOpenEnd use them
// without testing for null.
bool CardLayer::findLabels() {
    struct Wanted {
        const char* name;
        GK::UILabelBase** label;
    } const wanted[] = {
        {"crystals_cnt", &m_crystalLabel},
        {"refresh_crystals_cnt", &m_resetPriceLabel},
        {"tips", &m_tipsLabel},
    };
    for (const Wanted& entry : wanted) {
        *entry.label = dynamic_cast<GK::UILabelBase*>(m_root->findObjectByName(entry.name, 1));
        if (*entry.label == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", entry.name), kLogTag);
            return false;
        }
    }
    return true;
}

// A button the description lacks stays null and is left out of the group, and later uses test for
// it. The paid reset is selected to begin with; onUpdate changes the choice once it has looked at
// the free resets. Start stays hidden until a deal has ended.
void CardLayer::findButtons() {
    m_resetButton = dynamic_cast<GK::UIButton*>(m_root->findObjectByName("ID_RESET", 1));
    m_freeResetButton = dynamic_cast<GK::UIButton*>(m_root->findObjectByName("ID_FREE_RESET", 1));
    m_startButton = dynamic_cast<GK::UIButton*>(m_root->findObjectByName("ID_START", 1));
    if (m_freeResetButton != nullptr) {
        m_freeResetButton->setVisible(false);
    }
    if (m_resetButton != nullptr) {
        m_resetButtons.addMutexButtonByID(kButtonReset, m_resetButton);
    }
    if (m_freeResetButton != nullptr) {
        m_resetButtons.addMutexButtonByID(kButtonFreeReset, m_freeResetButton);
    }
    m_resetButtons.select(kButtonReset);
    if (m_startButton != nullptr) {
        m_startButton->setVisible(false);
    }
}

bool CardLayer::onInit() {
    // A request left from an earlier visit must not block this one, since kEventAskDate is ignored
    // while a request is pending.
    dateRequest().pending = false;
    CardRewards::getInstance()->initCardRewards(kRewardTablePath);
    if (!rewardTableIsComplete()) {
        return false;
    }

    m_root = GK::createObjectFromFile(kContentPath, 1);
    if (m_root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", kContentPath), kLogTag);
        return false;
    }
    addChild(m_root);
    // Must follow the building of m_root, whose objects are searched, and come before the label
    // and card calls below, which rely on what it finds.
    if (!findPlaces() || !findLabels()) {
        return false;
    }
    const int crystals = player()->getCrystals();
    m_crystalLabel->setText(GK::stringFormat("%d", crystals));
    m_resetPriceLabel->setText(GK::stringFormat("%d", gameSettings().refresh_cards_cost_crystals));
    m_shownResetPrice = gameSettings().refresh_cards_cost_crystals;
    // Nothing is dealt yet: the first thing to do is a reset.
    setTips(text(kEntryTipText));
    findButtons();

    m_root->applyAction();
    m_root->collectTriggers();
    // Sets the counter outright, so that the screen opens on the present balance; onUpdate gives
    // it a target instead, which it rolls towards.
    m_crystalCounter.setValue(crystals);

    drawRewards();
    // The first set is made face up but hidden. The first reset shows these cards and turns them
    // over, which gives it the closing callback that starts the gather.
    createCards(0);
    for (CardSprite* card : m_cards) {
        if (card != nullptr) {
            card->setVisible(false);
        }
    }
    m_state = kStateShowing;
    setTouchEnabled(true);
    return true;
}

void CardLayer::onUpdate(float dt) {
    // The counter rolls to what the record holds: the cards change it, and so does a pack bought or a
    // code redeemed over the screen.
    m_crystalCounter.setTarget(player()->getCrystals());
    // The label is written only in frames where the rounded number has moved, and not on every
    // update.
    const int shownBefore = m_crystalCounter.getShown();
    m_crystalCounter.step(dt);
    if (m_crystalCounter.getShown() != shownBefore) {
        m_crystalLabel->setText(GK::stringFormat("%d", m_crystalCounter.getShown()));
    }

    // Looked at in each frame, so a free reset granted or used while the screen is open changes
    // the button and the price at once. m_shownResetPrice spares the label when the price stays
    // the same.
    const bool free = player()->record().freeCardResetsLeft >= 1;
    m_resetButtons.select(free ? kButtonFreeReset : kButtonReset);
    const int price = free ? 0 : gameSettings().refresh_cards_cost_crystals;
    if (price != m_shownResetPrice) {
        m_shownResetPrice = price;
        m_resetPriceLabel->setText(GK::stringFormat("%d", price));
    }

    DateRequest& request = dateRequest();
    // The clock advances only while this layer is updated. A request sent at 12.0 lapses in the
    // first frame where the clock is past 17.0, and a new one may then be sent.
    request.clock += dt;
    if (request.pending && request.clock - request.askedAt > kDateRequestSeconds) {
        request.pending = false;
    }
}

// Gives the text used for the card's caption, the flying picture and the line of tips. It is empty
// for null, for an unknown type and for a hero or tower the tables lack; onRewardArrived then
// leaves out the sentence about the win.
std::string CardLayer::describeCard(const CardRewardBase* reward) {
    if (reward == nullptr) {
        return std::string();
    }
    GameLib* lib = GameLib::getInstance();
    switch (reward->type) {
    case CardRewardBase::kCrystals:
        return formatText(kCrystalsCaptionText, {static_cast<const CardRewardCrystals*>(reward)->cnt});
    case CardRewardBase::kHero: {
        const HeroInfo* hero = lib->findHero(static_cast<const CardRewardHero*>(reward)->id);
        return hero != nullptr ? hero->heroName : std::string();
    }
    case CardRewardBase::kTower: {
        const TrapInfo* tower = lib->findTrap(static_cast<const CardRewardTower*>(reward)->id);
        return tower != nullptr ? tower->name : std::string();
    }
    default:
        return std::string();
    }
}

// These are the states between animations. Opening, closing, gathering, dealing and starting are
// left out, because a second action there would replace cards that callbacks are still to arrive
// for.
bool CardLayer::isIdle() const {
    return m_state == kStateRunning || m_state == kStateShowing || m_state == kStateBuying;
}

CardSprite* CardLayer::getCard(int index) const {
    return index >= 0 && index < kCardCount ? m_cards[index] : nullptr;
}

// The cards show the reward slots in mixed order: if m_permutation[2] is 7, the card at place 2
// hides m_rewards[7]. The size test covers the time before createCards has made a permutation.
CardRewardBase* CardLayer::getRewardBehind(int index) const {
    if (index < 0 || index >= kCardCount || static_cast<int>(m_permutation.size()) != kCardCount) {
        return nullptr;
    }
    return m_rewards[m_permutation[index]];
}

ge::GESprite* CardLayer::getPlaceholder(int index) const {
    return index >= 0 && index < kCardCount ? m_placeholders[index] : nullptr;
}

ge::GEPoint CardLayer::getCardPlace(int index) const {
    return index >= 0 && index < kCardCount ? m_places[index] : ge::GEPoint();
}

// The key counts the opening about to be made. With all cards left it is 1 and the first price
// applies; with two taken it is 3. Beyond the end of the price list an opening costs nothing.
int CardLayer::nextCardPrice() const {
    const int key = kCardCount - m_cardsLeft + 1;
    const auto& prices = gameSettings().open_card_need_crystals;
    return key >= 1 && key <= static_cast<int>(prices.size()) ? prices[key - 1] : 0;
}

int CardLayer::indexOfCard(const CardSprite* card) const {
    for (int i = 0; i < kCardCount; ++i) {
        if (m_cards[i] == card) {
            return i;
        }
    }
    return -1;
}

void CardLayer::setTips(const std::string& tips) {
    m_tipsLabel->setText(tips);
}

// Keeps the node alive until the autorelease pool is drained. It is called from callbacks of the
// very node being removed, such as the flying picture or a card that has just turned, and removing
// it plainly could destroy the object whose action is still running.
void CardLayer::dropChild(ge::GENode* node) {
    node->retain();
    node->autorelease();
    removeChild(node, true);
}

void CardLayer::addEffect(ge::GENode* parent, const char* path) {
    GK::Object* effect = GK::createObjectFromFile(path, 1);
    if (effect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The card effect %s cannot be built", path), kLogTag);
        return;
    }
    parent->addChild(effect);
    effect->collectTriggers();
    effect->applyAction();
}

// Fills the slots in a fixed order, hero, tower, then crystals; createCards is what mixes them. A
// hero and a tower are each tried on half of the rolls, so a set holds none, one or two of them.
// Must run before createCards when a set is to have new rewards.
void CardLayer::drawRewards() {
    CardRewards* table = CardRewards::getInstance();
    int filled = 0;
    int setAside = 0;
    // A hero or a tower takes a slot only when the draw gives one, so that the crystals fill the rest.
    if (std::rand() % 2 == 0) {
        if (CardRewardHero* hero = table->findGroup(CardRewardBase::kHero) != nullptr ? table->drawHero() : nullptr) {
            setAside = 1;
            m_rewards[filled++] = hero;
        }
    }
    if (std::rand() % 2 == 0) {
        if (CardRewardTower* tower =
                table->findGroup(CardRewardBase::kTower) != nullptr ? table->drawTower() : nullptr) {
            setAside += 1;
            m_rewards[filled++] = tower;
        }
    }
    if (const CardRewards::Group* crystals = table->findGroup(CardRewardBase::kCrystals)) {
        int taken = 0;
        for (const auto& entry : *crystals) {
            // Each slot taken above leaves one crystal reward fewer: with a hero and a tower set
            // aside, the crystals stop two short of the card count. They are taken in the group's
            // own order.
            if (taken >= kCardCount - setAside || filled >= kCardCount) {
                break;
            }
            m_rewards[filled++] = entry.second.get();
            ++taken;
        }
    }
}

// Replaces all cards and mixes the places anew, but leaves m_rewards as they are. So the gather
// gets new rewards by calling drawRewards first, while the shuffle calls this alone and only moves
// the rewards the player has seen. `closed` is 1 for cards lying back up and 0 for face up.
void CardLayer::createCards(int closed) {
    m_permutation.clear();
    RandomHelper::getInstance()->randomPermutation(kCardCount, m_permutation);
    for (int i = 0; i < kCardCount; ++i) {
        m_placeholders[i]->setVisible(false);
        if (m_cards[i] != nullptr) {
            // The old card may be the one whose closing callback led here, which is why it is
            // dropped and not simply removed.
            dropChild(m_cards[i]);
            m_cards[i] = nullptr;
        }
        const CardRewardBase* reward = m_rewards[m_permutation[i]];
        // A place without a reward or a picture keeps a null card, and the loops over m_cards have
        // to allow for it.
        if (reward == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("Card %d has no reward", i), kLogTag);
            continue;
        }
        CardSprite* card = CardSprite::create(text(reward->pic_id), kBackImage, kFlipSeconds, closed, "", "");
        if (card == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("Card %d cannot show the face of text %d", i, reward->pic_id), kLogTag);
            continue;
        }
        card->setCaption(describeCard(reward));
        card->setPosition(m_places[i]);
        card->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
        card->setDelegate(this);
        // The tag tells the place: onDealt recognises the last column by it, and swapReward keeps
        // it in step when cards change places.
        addChild(card, 0, kFirstCardTag + i);
        m_cards[i] = card;
    }
}

void CardLayer::touchCard(int index) {
    if (m_cardsLeft >= 1) {
        openCard(index);
    } else {
        showInfo(kNoCardLeftText);
    }
}

void CardLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    // Touches that fall in an animation are dropped and not kept for later.
    if (!isIdle()) {
        return;
    }
    auto* touch = touches != nullptr ? dynamic_cast<ge::GETouch*>(touches->anyObject()) : nullptr;
    if (touch == nullptr) {
        return;
    }
    for (int i = 0; i < kCardCount; ++i) {
        if (m_cards[i] == nullptr || !m_cards[i]->hitTest(touch)) {
            continue;
        }
        if (m_cardsLeft >= 1) {
            openCard(i);
            return;
        }
        showInfo(kNoCardLeftText);
    }
}

// Does nothing unless the layer is idle and the card is there and lies back up, so a second touch
// on an open card costs nothing. The face-up cards after a deal are refused by the same test,
// until Start has turned them.
void CardLayer::openCard(int index) {
    if (!isIdle() || index < 0 || index >= kCardCount || m_cards[index] == nullptr || !m_cards[index]->isClosed() ||
        m_cardsLeft < 1) {
        return;
    }
    const int price = nextCardPrice();
    PlayerInfo* record = player();
    // Tested before the reward may be exchanged or the card turned, so a player who cannot pay
    // leaves the set untouched.
    if (record->getCrystals() < price) {
        showNotEnoughCrystals();
        return;
    }
    // Kept as a place and not as a card, since an exchange below puts another card there.
    // onOpenEnd and onRewardArrived find both card and reward by it.
    m_cardInHand = index;

    // The first openings of a set may exchange a hero or tower for another reward.
    for (int rolls = 0; m_cardsOpened < gameSettings().rascally_count && rolls < kMostRedrawRolls; ++rolls) {
        // Read again on each round, because an exchange changes what lies here. Crystals end the
        // loop at once; a hero exchanged for a tower goes on to another roll.
        const CardRewardBase* behind = getRewardBehind(index);
        if (behind == nullptr || behind->type == CardRewardBase::kCrystals) {
            break;
        }
        // The roll runs from 0 to 99 and the reward stays when it is at or below the ratio. With a
        // ratio of 30, rolls of 0 to 30 keep it and 31 to 99 exchange it. An exchange without a
        // partner ends the loop too.
        if (std::rand() % 100 <= gameSettings().rascally_ratio || !swapReward(index)) {
            break;
        }
    }

    // Fetched only after the exchanges, since the card now at this place may not be the one that
    // was touched.
    CardSprite* card = m_cards[index];
    card->setVisible(true);
    card->open();
    // Raised after the loop above, which compares the count of earlier openings: with
    // rascally_count at 2, the first and second openings of a set may exchange.
    m_cardsOpened += 1;

    CardRewardBase* reward = getRewardBehind(index);
    if (reward != nullptr) {
        if (DataInterface* analytics = DataInterface::getInstance()) {
            analytics->logEventWithAttributes(
                "OpenCard", "OpenCard",
                {{GK::stringFormat("Open_card_times:%d", m_cardsOpened), describeForAnalytics(reward)}});
        }
    }

    // The price and the reward are kept together in one write: quitting while the card turns or the
    // reward flies loses neither.
    m_state = kStateOpening;
    {
        // The batch ends with this block, so both the payment and the grant have to stay inside
        // the braces to be written together.
        PlayerInfo::Batch purchase;
        // The balance was compared with this price above, and nothing between the two spends
        // crystals.
        record->spendCrystals(price);
        if (reward != nullptr) {
            switch (reward->type) {
            case CardRewardBase::kCrystals:
                Rewards::grantCrystals(static_cast<CardRewardCrystals*>(reward)->cnt, Rewards::Source::kCard);
                break;
            case CardRewardBase::kHero:
                // A card without a hero (-1) grants nothing.
                if (static_cast<CardRewardHero*>(reward)->id >= 0) {
                    Rewards::grantHero(static_cast<CardRewardHero*>(reward)->id, Rewards::Source::kCard);
                }
                break;
            case CardRewardBase::kTower:
                if (static_cast<CardRewardTower*>(reward)->id >= 0) {
                    Rewards::grantTower(static_cast<CardRewardTower*>(reward)->id, Rewards::Source::kCard);
                }
                break;
            default:
                break;
            }
        }
    }
}

// Exchanges the reward at `index` with that of a random closed card of another type. Returns false
// and changes nothing when there is no such card. Open cards are no partners, as their rewards
// have been given.
bool CardLayer::swapReward(int index) {
    const CardRewardBase* touched = getRewardBehind(index);
    if (touched == nullptr) {
        return false;
    }
    std::vector<int> candidates;
    for (int j = 0; j < kCardCount; ++j) {
        const CardRewardBase* other = getRewardBehind(j);
        if (j != index && m_cards[j] != nullptr && m_cards[j]->isClosed() && other != nullptr &&
            other->type != touched->type) {
            candidates.push_back(j);
        }
    }
    if (candidates.empty() || m_cards[index] == nullptr) {
        return false;
    }
    const int other = candidates[std::rand() % static_cast<int>(candidates.size())];
    // Rewards and cards are both exchanged, so each picture still matches its reward. With
    // m_permutation[2] at 7 and m_permutation[5] at 1, places 2 and 5 exchange m_rewards[7] and
    // m_rewards[1], and the permutation itself stays. The cards then trade positions, tags and
    // array places.
    std::swap(m_rewards[m_permutation[index]], m_rewards[m_permutation[other]]);
    CardSprite* moving = m_cards[index];
    CardSprite* coming = m_cards[other];
    const ge::GEPoint movingAt = moving->getPosition();
    moving->setPosition(coming->getPosition());
    coming->setPosition(movingAt);
    moving->setTag(kFirstCardTag + other);
    coming->setTag(kFirstCardTag + index);
    m_cards[index] = coming;
    m_cards[other] = moving;
    return true;
}

// The reward is already in the record by now; what follows is only for show. The card is found by
// the place in hand and not by the argument, and a callback outside the opening state is ignored.
void CardLayer::onOpenEnd(CardSprite*) {
    if (m_state != kStateOpening || m_cardInHand < 0 || m_cardInHand >= kCardCount) {
        return;
    }
    CardSprite* card = m_cards[m_cardInHand];
    if (card != nullptr) {
        addEffect(card, kOpenEffectPath);
    }
    const CardRewardBase* reward = getRewardBehind(m_cardInHand);
    ge::GESprite* picture = reward != nullptr ? GK::createCoreSprite(text(reward->pic_id)) : nullptr;
    if (picture == nullptr) {
        // Nothing to fly: the card is taken at once.
        onRewardArrived(nullptr);
        return;
    }
    CardSprite::writeCaption(picture, describeCard(reward));
    addEffect(picture, kFlightEffectPath);
    picture->setPosition(m_places[m_cardInHand]);
    picture->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
    addChild(picture, 0, kFlightTag);
    const ge::GEPoint middle(Game::kDesignWidth / 2, Game::kDesignHeight / 2);
    // This path and the scaling below run side by side with the same timing, 0.2 + 0.5 + 0.5 + 0.5
    // = 1.7 seconds. The arrival callback hangs on the scaling alone, so a change to one
    // sequence's times needs the same change in the other.
    picture->runAction(ge::GESequence::create(ge::GEDelayTime::create(0.2f), ge::GEMoveTo::create(0.5f, middle),
                                              ge::GEDelayTime::create(0.5f),
                                              ge::GEMoveTo::create(0.5f, convertPositionOf(m_crystalLabel))));
    picture->runAction(
        ge::GESequence::create(ge::GEDelayTime::create(0.2f), ge::GEScaleTo::create(0.5f, kFlightScale),
                               ge::GEDelayTime::create(0.5f), ge::GEScaleTo::create(0.5f, kGatheredScale),
                               ge::GECallFuncN::create(this, callfuncN_selector(CardLayer::onRewardArrived))));
}

// Ends an opening, with or without a picture in flight. Once the place in hand is cleared a second
// call goes no further, so one opening takes one card off the count.
void CardLayer::onRewardArrived(ge::GENode*) {
    if (ge::GENode* picture = getChildByTag(kFlightTag)) {
        dropChild(picture);
    }
    if (m_cardInHand < 0 || m_cardInHand >= kCardCount) {
        return;
    }
    // The line of tips says what the card gave before what comes next.
    const std::string given = describeCard(getRewardBehind(m_cardInHand));
    const std::string won = given.empty() ? std::string() : formatText(kWonText, {given}) + " ";
    // Cleared only after the reward's name has been read through it. The count must fall before
    // nextCardPrice is asked, which would otherwise give the price just paid.
    m_cardInHand = -1;
    m_cardsLeft -= 1;
    if (m_cardsLeft < 1) {
        m_state = kStateRunning;
        setTips(won + text(kAllTakenText));
        return;
    }
    m_state = kStateBuying;
    const int price = nextCardPrice();
    setTips(won + (price < 1 ? text(kTipsText) : formatText(kNextPriceText, {price})));
}

void CardLayer::showNotEnoughCrystals() {
    CommonDialog::openCrystalShopPrompt(this);
}

void CardLayer::showInfo(unsigned textId) {
    CommonTMDDlg::showInformation(this, 0, kMessageBoxPath, text(textId), kMessageLockSeconds,
                                  CommonTMDDlg::kEffectNone);
}

void CardLayer::removePayDialogChild() {
    if (ge::GENode* child = getChildByTag(kPayDialogChildTag)) {
        removeChild(child, true);
    }
}

// Takes payment first and touches the cards only when it succeeds, so a refused reset leaves the
// set as it was. A free reset is tried before the price and turns it into 0, which still goes
// through the same spendCrystals call.
void CardLayer::resetCards() {
    if (!isIdle()) {
        return;
    }
    PlayerInfo* record = player();
    int price = gameSettings().refresh_cards_cost_crystals;
    if (record->useFreeCardReset()) {
        price = 0;
    }
    if (!record->spendCrystals(price)) {
        DataInterface::logLabelledEvent("ResetCard", "Failed");
        showNotEnoughCrystals();
        return;
    }
    // The cards come back face up: Start shuffles them, and only then does a touch turn one.
    setTips(text(kShuffleTipText));
    for (CardSprite* card : m_cards) {
        if (card != nullptr) {
            card->setVisible(true);
        }
    }
    // Before the first opening of a running set the cards all lie back up. closeCard would turn
    // none of them and onCloseEnd would not come, so the gather is started directly. Cards that
    // have just been dealt are face up, which is why the showing state goes the other way.
    if (m_state != kStateShowing && m_cardsLeft == kCardCount) {
        // No card of the set was taken: nothing to turn back.
        gatherOrDeal(1);
    } else {
        // Set before the cards turn, because onCloseEnd chooses its action by the state.
        m_state = kStateClosing;
        for (int i = 0; i < kCardCount; ++i) {
            closeCard(i);
        }
    }
    m_cardsOpened = 0;
    m_cardsLeft = kCardCount;
    DataInterface::logLabelledEvent("ResetCard", "Successed");
}

void CardLayer::closeCard(int index) {
    CardSprite* card = getCard(index);
    if (card != nullptr && card->isOpen()) {
        card->close();
    }
}

// Serves two uses of turning a card back. When a set starts, each card that has closed turns the
// next, and the last one begins the shuffle. After a reset the open cards turn together and the
// first to finish begins the gather; as that changes the state, the others' callbacks do nothing.
void CardLayer::onCloseEnd(CardSprite* card) {
    if (m_state == kStateStarting) {
        const int index = indexOfCard(card);
        if (index >= 0 && index < kCardCount - 1) {
            closeCard(index + 1);
        } else if (index == kCardCount - 1) {
            shuffleBacks();
        }
    } else if (m_state == kStateClosing) {
        // The first card that has turned starts the gather; the state then changes.
        gatherOrDeal(1);
    }
}

// Mode 1 draws the cards together at the reset button, and any other mode deals them out again.
// The gather calls the deal through onGathered when the last card has arrived.
void CardLayer::gatherOrDeal(int mode) {
    const ge::GEPoint button = m_resetButton != nullptr ? convertPositionOf(m_resetButton)
                                                        : ge::GEPoint(Game::kDesignWidth / 2, Game::kDesignHeight / 2);
    const float reach = distance(m_places[kCardCount - 1], button);
    const char* phase = mode == 1 ? "start" : "end";
    float angles[kCardCount];
    for (int i = 0; i < kCardCount; ++i) {
        // The turn grows with the distance from the button: the last card makes 180 degrees and a
        // card half as far makes 90. A last place lying on the button itself would divide by zero,
        // so all turns are then 0.
        angles[i] = reach > 0.0f ? distance(m_places[i], button) / reach * 180.0f : 0.0f;
        ge::GELog("%s:angel_%d: %.2f", phase, i, angles[i]);
    }

    if (mode == 1) {
        m_state = kStateGathering;
        drawRewards();
        createCards(1);
        // Set before the loop, since a card that cannot be shown reports its arrival from inside
        // it. A count that is too high would leave the screen waiting in the gathering state.
        m_arrivalsPending = kCardCount;
        for (int i = 0; i < kCardCount; ++i) {
            CardSprite* card = m_cards[i];
            if (card == nullptr) {
                // A card that cannot be shown arrives at once.
                onGathered(nullptr);
                continue;
            }
            // The column from 0 to 4. Cards of one column move together, and the rightmost leaves
            // first: column 4 waits 0.1 seconds and column 0 waits 0.5.
            const int pair = i % kCardsPerRow;
            card->runAction(ge::GESequence::create(
                ge::GEDelayTime::create((kCardsPerRow - pair) * 0.1f),
                ge::GESpawn::create(
                    ge::GEMoveTo::create(0.4f, button), ge::GERotateBy::create(0.4f, angles[i]),
                    ge::GESequence::create(ge::GEScaleTo::create(0.4f, kGatheredScale),
                                           ge::GECallFuncN::create(this, callfuncN_selector(CardLayer::onGathered)),
                                           ge::GEHide::create()))));
        }
        return;
    }

    m_state = kStateDealing;
    for (int i = 0; i < kCardCount; ++i) {
        CardSprite* card = m_cards[i];
        if (card == nullptr) {
            continue;
        }
        const int pair = i % kCardsPerRow;
        // Made with the same angles as the gather and then reversed, so each card turns back to
        // upright while it travels to its place.
        ge::GEFiniteTimeAction* turn = ge::GERotateBy::create(0.4f, angles[i]);
        // The delays now rise from 0.5 seconds in column 0 to 0.9 in column 4, so the leftmost
        // lands first. The show action is needed because the gather ended by hiding the card.
        card->runAction(ge::GESequence::create(
            ge::GEDelayTime::create(pair * 0.1f + 0.5f),
            ge::GESpawn::create(
                ge::GEMoveTo::create(0.4f, m_places[i]), turn->reverse(),
                ge::GESequence::create(ge::GEShow::create(), ge::GEScaleTo::create(0.4f, 1.0f),
                                       ge::GECallFuncN::create(this, callfuncN_selector(CardLayer::onDealt)),
                                       ge::GEShow::create()))));
    }
}

// Counts the arrivals and acts on the last one. The cards are turned face up here, while they are
// small and in a heap, so that the deal lets the player see what the set holds.
void CardLayer::onGathered(ge::GENode*) {
    if (m_state != kStateGathering || m_arrivalsPending <= 0) {
        return;
    }
    m_arrivalsPending -= 1;
    if (m_arrivalsPending > 0) {
        return;
    }
    for (CardSprite* card : m_cards) {
        if (card != nullptr) {
            card->setSide(0);
        }
    }
    gatherOrDeal(0);
}

void CardLayer::onDealt(ge::GENode* node) {
    // The last pair to land ends the deal.
    if (node == nullptr || (node->getTag() != kFirstCardTag + 4 && node->getTag() != kFirstCardTag + 9)) {
        return;
    }
    // Sets the exact pose, so that small remainders of the turning and scaling do not add up over
    // many resets.
    for (CardSprite* card : m_cards) {
        if (card != nullptr) {
            card->setRotation(0.0f);
            card->setScale(1.0f);
        }
    }
    if (m_startButton != nullptr) {
        m_startButton->setVisible(true);
    }
    m_state = kStateShowing;
}

// Only the first card is closed here; onCloseEnd carries the turning on to the others. Since the
// state has left showing, a second press of Start has no effect.
void CardLayer::startSet() {
    if (m_cardsLeft < 1) {
        showInfo(kNoCardLeftText);
        return;
    }
    if (m_state == kStateShowing) {
        m_state = kStateStarting;
        closeCard(0);
    }
}

// Hides the real cards and moves the plain backs in their stead. Each back slides to the first
// column of its row and returns, 0.3 seconds each way. The true mixing is done afterwards by
// onShuffled.
void CardLayer::shuffleBacks() {
    for (CardSprite* card : m_cards) {
        if (card != nullptr) {
            card->setVisible(false);
        }
    }
    // Each back of the first row reports its end, but the work must be done once: onShuffled
    // clears this flag at the first report and ignores the rest.
    m_shuffling = true;
    for (int row = 0; row < kCardCount / kCardsPerRow; ++row) {
        const int first = row * kCardsPerRow;
        for (int i = first; i < first + kCardsPerRow; ++i) {
            ge::GESprite* placeholder = m_placeholders[i];
            placeholder->setVisible(true);
            ge::GEFiniteTimeAction* gather =
                ge::GEMoveBy::create(0.3f, ge::GEPoint(m_places[first].x - m_places[i].x, 0.0f));
            ge::GEFiniteTimeAction* there = ge::GESequence::create(gather, gather->reverse());
            if (row == 0) {
                placeholder->runAction(ge::GESequence::create(
                    there, ge::GECallFuncN::create(this, callfuncN_selector(CardLayer::onShuffled))));
            } else {
                placeholder->runAction(there);
            }
        }
    }
}

void CardLayer::onShuffled(ge::GENode*) {
    if (!m_shuffling) {
        return;
    }
    for (ge::GESprite* placeholder : m_placeholders) {
        placeholder->setVisible(false);
    }
    for (CardSprite* card : m_cards) {
        if (card != nullptr) {
            card->setVisible(true);
        }
    }
    // Gives the same rewards new places under closed cards, so what the player saw in the deal no
    // longer tells where a reward lies.
    createCards(1);
    if (m_startButton != nullptr) {
        m_startButton->setVisible(false);
    }
    m_state = kStateRunning;
    m_shuffling = false;
    setTips(text(kTipsText));
}

// The subscriptions are kept under this scene as their key and their functions capture it, so the
// destructor has to remove all three or a later signal would call into a destroyed scene.
CardScene::CardScene() : ScreenScene(kScreenFadeTransition, 1.0f) {
    Network::serverDateTaken().subscribe(this, [this](bool freeResetToday) {
        if (isShowing()) {
            freeResetToday ? onFreeResetAvailable() : onFreeResetUsedUp();
        }
    });
    Network::serverDateUnavailable().subscribe(this, [this] {
        if (isShowing()) {
            onServerDateUnavailable();
        }
    });
    PayDialog::lastClosed().subscribe(this, [this] {
        if (isShowing()) {
            onPayDialogClosed();
        }
    });
}

CardScene::~CardScene() {
    Network::serverDateTaken().unsubscribe(this);
    Network::serverDateUnavailable().unsubscribe(this);
    PayDialog::lastClosed().unsubscribe(this);
}

void CardScene::onFreeResetAvailable() {
    if (CardLayer* layer = CardLayer::getLive()) {
        layer->showInfo(CardLayer::kFreeResetText);
        CardLayer::setDateRequestPending(false);
    }
}

void CardScene::onFreeResetUsedUp() {
    if (CardLayer* layer = CardLayer::getLive()) {
        layer->showInfo(CardLayer::kFreeResetsUsedUpText);
        CardLayer::setDateRequestPending(false);
    }
}

// Shown on the running scene and not on the card layer, so it needs no live layer; being static,
// it also serves CardEvent when a request cannot even be sent.
void CardScene::onServerDateUnavailable() {
    CardLayer::setDateRequestPending(false);
    CommonTMDDlg::showInformation(ge::GEDirector::sharedDirector()->getRunningScene(), 0, CardLayer::kMessageBoxPath,
                                  LanguageText::getInstance()->getText(CardLayer::kNoDateText), kMessageLockSeconds,
                                  CommonTMDDlg::kEffectNone);
}

void CardScene::onPayDialogClosed() {
    if (CardLayer* layer = CardLayer::getLive()) {
        layer->removePayDialogChild();
    }
}

bool CardScene::isShowing() const {
    // Another card scene may still be fading out: the news is for the one the player sees.
    Game* game = Game::getInstance();
    return game != nullptr && game->getCurrentScene() == this;
}

void CardEvent::registerInstance() {
    registerScreenReceiver<CardEvent>(kReceiverName);
}

// Returns true for each event, known or not. The receiver looks up the live layer every time, and
// without one the card, reset and start events do nothing.
bool CardEvent::onEvent(int, const GK::EventData& event) {
    CardLayer* layer = CardLayer::getLive();
    const int id = event.eventId;
    if (id >= kEventFirstCard && id <= kEventLastCard) {
        if (layer != nullptr) {
            layer->touchCard(id - kEventFirstCard);
        }
    } else if (id == kEventReset || id == kEventFreeReset) {
        if (layer != nullptr) {
            layer->resetCards();
        }
    } else if (id == kEventStart) {
        if (layer != nullptr) {
            layer->startSet();
        }
    } else if (id == kEventBack) {
        // With no layer the state becomes -1, which matches none of the three below, so going back
        // is ignored then as it is during an animation.
        const int state = layer != nullptr ? layer->getState() : -1;
        if (state == CardLayer::kStateRunning || state == CardLayer::kStateShowing ||
            state == CardLayer::kStateBuying) {
            Battlefield* field = Battlefield::current();
            // A battle that was paused beneath this screen is resumed before the game changes to
            // the map.
            if (field != nullptr && field->getMissionEnd().isPaused()) {
                field->setPaused(false, true, true);
            }
            if (Game* game = Game::getInstance()) {
                game->changeState(Game::kStateMap);
            }
        }
    } else if (id == kEventAskDate && !CardLayer::isDateRequestPending()) {
        // Marked before sending, because a request that fails at once clears the mark through
        // onServerDateUnavailable. Marking it afterwards would leave it pending until the timeout.
        CardLayer::setDateRequestPending(true);
        // A connect that fails later reaches the same notice through the service client.
        if (!Network::requestServerDate(Network::getServiceClient(), gameSettings().vivuru_ip)) {
            CardScene::onServerDateUnavailable();
        }
    }
    return true;
}
