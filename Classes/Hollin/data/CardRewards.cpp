/*
 * Loads the lottery's reward table and draws heroes and towers from it by weight. Loading fills
 * two structures side by side: the groups, which own the rewards, and for heroes and towers a list
 * of adjacent number ranges that point into those groups. A draw reduces a random number to the
 * list's total and returns the reward whose range holds it. initCardRewards must have succeeded
 * before a draw; on an empty table the draws return null.
 */
#include "data/CardRewards.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"

#include <climits>
#include <cstdlib>

namespace {

const char* const kTag = "CardRewardMode";

CardRewards::RandomSource s_random = nullptr;

int roll() {
    return s_random != nullptr ? s_random() : std::rand();
}

} // namespace

CardRewards* CardRewards::getInstance() {
    static CardRewards instance;
    return &instance;
}

void CardRewards::setRandomSource(RandomSource source) {
    s_random = source;
}

bool CardRewards::initCardRewards(const std::string& path) {
    if (isLoaded()) {
        return true;
    }
    GK::OwnedCD root(GK::loadCDFile(path.c_str(), 0));
    if (root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Card rewards cannot be read: %s", path.c_str()), kTag);
        return false;
    }
    // Everything is read into this table first, so a file that fails half-way leaves nothing behind and
    // the next opening of the lottery reads it again.
    CardRewards read;
    for (const auto& group : root->children) {
        // The group's name alone decides the type of its entries; an unknown name ends the load,
        // even when earlier groups were read well.
        int type = -1;
        if (group->isType("crystals")) {
            type = CardRewardBase::kCrystals;
        } else if (group->isType("heros")) {
            type = CardRewardBase::kHero;
        } else if (group->isType("towers")) {
            type = CardRewardBase::kTower;
        } else {
            GK_LOG_ERROR("Card reward unknown type!", kTag);
            return false;
        }
        if (!read.readGroup(*group, type)) {
            return false;
        }
    }
    *this = std::move(read);
    return true;
}

bool CardRewards::readGroup(const GK::ObjectCD& group, int type) {
    // Creates the group when it is new, so a group without entries already makes isLoaded true. A
    // second group of the same type adds to the first, and the duplicate check covers both.
    Group& rewards = m_groups[type];
    for (const auto& entry : group.children) {
        GK::RequiredValues values(*entry, "initCardRewards");
        int key = 0;
        int picId = 0;
        int rarity = 0;
        // Crystals have no id: the amount itself is their key, so two entries with the same amount
        // count as duplicates.
        values.get(type == CardRewardBase::kCrystals ? "cnt" : "id", key);
        values.get("pic_id", picId);
        values.get("rarity", rarity);
        if (!values.ok()) {
            return false;
        }
        if (rewards.count(key) != 0) {
            GK_LOG_ERROR(GK::stringFormat("Card reward type:%d id:%d already exist!", type, key), kTag);
            return false;
        }
        std::unique_ptr<CardRewardBase> reward;
        if (type == CardRewardBase::kCrystals) {
            reward = std::make_unique<CardRewardCrystals>(picId, rarity, key);
        } else if (type == CardRewardBase::kHero) {
            reward = std::make_unique<CardRewardHero>(picId, rarity, key);
        } else {
            reward = std::make_unique<CardRewardTower>(picId, rarity, key);
        }
        // Rarities 10, 0 and 30 give the ranges [0, 10) and [10, 40) and a total of 40. The entry
        // with rarity 0 stays in its group but has no range, so no draw returns it.
        if (type != CardRewardBase::kCrystals && rarity > 0) {
            int& total = type == CardRewardBase::kHero ? m_heroTotal : m_towerTotal;
            if (total > INT_MAX - rarity) {
                // The ranges are ints: a sum past their limit would wrap and break the draw.
                GK_LOG_ERROR(GK::stringFormat("Card reward type:%d id:%d rarity %d makes the total too large!", type,
                                              key, rarity),
                             kTag);
                return false;
            }
            std::vector<Weight>& weights = type == CardRewardBase::kHero ? m_heroWeights : m_towerWeights;
            // The plain pointer has to be taken before the emplace below moves the ownership into
            // the group.
            weights.push_back({total, total + rarity, reward.get()});
            total += rarity;
        }
        rewards.emplace(key, std::move(reward));
    }
    return true;
}

CardRewardHero* CardRewards::drawHero() {
    // The cast holds because readGroup puts only CardRewardHero objects into the hero list; a null
    // stays null.
    return static_cast<CardRewardHero*>(draw(m_heroWeights, m_heroTotal));
}

CardRewardTower* CardRewards::drawTower() {
    return static_cast<CardRewardTower*>(draw(m_towerWeights, m_towerTotal));
}

CardRewardBase* CardRewards::draw(const std::vector<Weight>& weights, int total) {
    if (total <= 0) {
        return nullptr;
    }
    // A test's source may give negative numbers; the value stays in [0, total) all the same.
    const long long span = total;
    // With a span of 40, a roll of 45 gives 5 and a roll of -7 gives 33. The 64-bit span keeps the
    // addition from overflowing when the total is near the int limit.
    const int value = static_cast<int>(((roll() % span) + span) % span);
    return pick(weights, value);
}

CardRewardBase* CardRewards::pick(const std::vector<Weight>& weights, int value) {
    for (const Weight& weight : weights) {
        if (weight.lower <= value && value < weight.upper) {
            return weight.reward;
        }
    }
    return nullptr;
}

bool CardRewards::dealsTower(int id) const {
    const Group* towers = findGroup(CardRewardBase::kTower);
    if (towers == nullptr) {
        return false;
    }
    const auto found = towers->find(id);
    return found != towers->end() && found->second->rarity > 0;
}

const CardRewards::Group* CardRewards::findGroup(int type) const {
    auto found = m_groups.find(type);
    return found != m_groups.end() ? &found->second : nullptr;
}

// Destroys the rewards, so pointers got earlier from a draw or a group are invalid afterwards. The
// weight lists point at the same objects and must be emptied in the same call.
void CardRewards::clear() {
    m_groups.clear();
    m_heroTotal = 0;
    m_heroWeights.clear();
    m_towerTotal = 0;
    m_towerWeights.clear();
}
