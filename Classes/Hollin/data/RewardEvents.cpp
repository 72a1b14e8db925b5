/*
 * Carries out system events that give the player something: crystals, a hero or tower, a news bit,
 * or a step of the scripted counter. registerRewardEvents ties each event id to its handler, which
 * reads its values as text from the event's properties and converts them. Gains go through Rewards
 * with the source kEvent, while the news bit is set on PlayerInfo directly. The handlers that
 * change crystals, ownership or the counter call Achievement::checkAndNotify afterwards, so the
 * check sees the new state.
 */
#include "data/RewardEvents.h"

#include "Log.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/SystemEvent.h"
#include "data/Achievement.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"

namespace {

// An amount of zero or less grants nothing and skips the achievement check, yet the result is
// still true.
bool rewardCrystals(int, const GK::EventData& event) {
    Game::showEventEffect(event);
    const int crystals = GK::toInt(eventProperty(event, "reward_crystals"));
    if (crystals > 0) {
        Rewards::grantCrystals(crystals, Rewards::Source::kEvent);
        Achievement::checkAndNotify();
    }
    return true;
}

// The hero (SETID_REWARD_UNLOCK_HERO) or tower (SETID_REWARD_UNLOCK_TOWER) reward: what it unlocks,
// how it becomes owned and how available to buy.
struct UnlockReward {
    const char* name;
    const char* what;
    const char* idKey;
    // One past the highest id accepted: 100 lets 0..99 through.
    int idCount;
    bool (*own)(int id);
    bool (*offer)(int id, Rewards::Source source);
};

// Reduces the pointer result to a bool, so that hero and tower grants fit the same function
// pointer in UnlockReward.
bool ownHero(int id) {
    return Rewards::grantHero(id, Rewards::Source::kEvent) != nullptr;
}

bool ownTower(int id) {
    return Rewards::grantTower(id, Rewards::Source::kEvent) != nullptr;
}

bool unlockReward(const GK::EventData& event, const UnlockReward& reward) {
    Game::showEventEffect(event);
    // Looked up directly, so that a missing key gets its own error and never reaches the number
    // conversion.
    auto found = event.properties.find(reward.idKey);
    if (found == event.properties.end()) {
        GK_LOG_ERROR(GK::stringFormat("Game SystemEvent %s has invalid unlock %s attribute %s", reward.name,
                                      reward.what, reward.idKey),
                     "System.Debug");
        return false;
    }
    const int id = GK::toInt(found->second);
    // Compared unsigned, so negative ids are refused too.
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(reward.idCount)) {
        // For heroes idCount is 100: 99 passes, 100 ends here, and so does -1, which converts to
        // 4294967295.
        GK_LOG_ERROR(GK::stringFormat("Game SystemEvent %s has invalid unlock %s id %d", reward.name, reward.what, id),
                     "System.Debug");
        return false;
    }
    const int type = GK::toInt(eventProperty(event, "unlock_type"));
    if (type == 1) {
        // The result is dropped: a grant that returns false still goes on to the achievement check
        // and returns true.
        reward.own(id);
    } else if (type == 0) {
        reward.offer(id, Rewards::Source::kEvent);
    } else {
        GK_LOG_ERROR(GK::stringFormat("Game systemEvent %s has invalid reward type %d", reward.name, type),
                     "System.Debug");
        return false;
    }
    Achievement::checkAndNotify();
    return true;
}

bool unlockHero(int, const GK::EventData& event) {
    return unlockReward(event, {"SETID_REWARD_UNLOCK_HERO", "hero", "reward_unlock_hero_id", PlayerInfo::kHeroIdCount,
                                ownHero, Rewards::offerHero});
}

bool unlockTower(int, const GK::EventData& event) {
    return unlockReward(event, {"SETID_REWARD_UNLOCK_TOWER", "tower", "reward_unlock_tower_id",
                                PlayerInfo::kTowerIdCount, ownTower, Rewards::offerTower});
}

// "ui_news_event" 0..5 sets that news bit; nothing when it is empty.
bool setNewsFlag(int, const GK::EventData& event) {
    const std::string value = eventProperty(event, "ui_news_event");
    if (value.empty()) {
        return true;
    }
    // Bit 3, for example, gives the mask 8, which is ORed in, so news bits set earlier stay.
    const int bit = GK::toInt(value);
    if (bit >= 0 && bit <= 5) {
        PlayerInfo::getInstance()->setNewsFlag(1u << bit);
    } else {
        // A number outside 0..5 is logged and changes no flag, but the handler still returns true.
        GK_LOG_ERROR(GK::stringFormat("systemevnet %d has invalid param %s", SETID_SET_NEWS_FLAG, "ui_news_event"),
                     "SystemEvent.Debug");
    }
    return true;
}

bool addCounter(int, const GK::EventData& event) {
    Achievement::addCounter(kCounterScripted, GK::toInt(eventProperty(event, "count")), kCounterKeepNegative);
    Achievement::checkAndNotify();
    return true;
}

} // namespace

// The handlers are local to this file, so this registration is what makes them reachable from
// outside.
void registerRewardEvents() {
    SystemEvent::registerHandler(SETID_REWARD_CRYSTALS, rewardCrystals);
    SystemEvent::registerHandler(SETID_REWARD_UNLOCK_HERO, unlockHero);
    SystemEvent::registerHandler(SETID_REWARD_UNLOCK_TOWER, unlockTower);
    SystemEvent::registerHandler(SETID_SET_NEWS_FLAG, setNewsFlag);
    SystemEvent::registerHandler(SETID_ADD_COUNTER, addCounter);
}
