#pragma once
// CardRewards: the rewards the card lottery deals behind its cards, read once per run from "cfg/card.cfg":
// crystal amounts, heroes and towers, each with the language text naming its card face and a rarity that
// weighs heroes and towers in a random draw. The one holder owns every reward; the lottery holds plain
// pointers to them for the rest of the run.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GK {
class ObjectCD;
}

// One reward: what it gives (type), the language text whose text is the card face image, and its weight.
class CardRewardBase {
public:
    enum Type { kCrystals = 0, kHero = 1, kTower = 2 };

    CardRewardBase(int type, int picId, int rarity) : type(type), pic_id(picId), rarity(rarity) {}
    virtual ~CardRewardBase() = default;

    int type;
    int pic_id;
    int rarity;
};

class CardRewardCrystals : public CardRewardBase {
public:
    CardRewardCrystals(int picId, int rarity, int cnt) : CardRewardBase(kCrystals, picId, rarity), cnt(cnt) {}
    int cnt;
};

class CardRewardHero : public CardRewardBase {
public:
    CardRewardHero(int picId, int rarity, int id) : CardRewardBase(kHero, picId, rarity), id(id) {}
    int id; // index of the hero's state in the player record
};

class CardRewardTower : public CardRewardBase {
public:
    CardRewardTower(int picId, int rarity, int id) : CardRewardBase(kTower, picId, rarity), id(id) {}
    int id; // index of the tower's state in the player record
};

class CardRewards {
public:
    // Rewards of one type keyed by cnt (crystals) or id (heroes, towers), in ascending key order.
    using Group = std::map<int, std::unique_ptr<CardRewardBase>>;
    // The generator of the draws: rand() unless a test sets its own.
    using RandomSource = int (*)();

    // The table the lottery deals from.
    static constexpr const char* kTablePath = "cfg/card.cfg";

    static CardRewards* getInstance();

    // Reads the table from `path` unless it is already loaded (then true at once). False (logged) when the
    // file cannot be read or holds an unknown group, an entry without one of its keys, a key twice in a
    // group, or rarities whose sum passes the int range; the table is then left empty, so the next call
    // reads the file again.
    bool initCardRewards(const std::string& path);

    // A hero or tower drawn at random with the rarities as weights (a value uniform over [0, total) picks the
    // entry whose range holds it); null when none has a rarity above 0.
    CardRewardHero* drawHero();
    CardRewardTower* drawTower();

    // Whether the draw can deal tower `id`: the table lists it with a rarity above 0.
    bool dealsTower(int id) const;

    // The group of a type; null when the table has none.
    const Group* findGroup(int type) const;
    bool isLoaded() const { return !m_groups.empty(); }

    // Empties the table (tests, and the next initCardRewards reads the file again).
    void clear();

    // The draws take rand() % total from `source`; null restores rand().
    static void setRandomSource(RandomSource source);

private:
    struct Weight {
        int lower;
        int upper;
        CardRewardBase* reward;
    };

    // Reads the entries of one group into this table; false (logged) at the first bad entry.
    bool readGroup(const GK::ObjectCD& group, int type);
    // A value uniform over [0, total) picks an entry; null for an empty list.
    static CardRewardBase* draw(const std::vector<Weight>& weights, int total);
    // The entry whose [lower, upper) holds `value`; null when none does.
    static CardRewardBase* pick(const std::vector<Weight>& weights, int value);

    std::map<int, Group> m_groups;
    int m_heroTotal = 0;
    std::vector<Weight> m_heroWeights;
    int m_towerTotal = 0;
    std::vector<Weight> m_towerWeights;
};
