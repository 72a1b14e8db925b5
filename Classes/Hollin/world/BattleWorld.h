#pragma once
// BattleWorld: everything that lives for one level of a battle, so that the next level, a restart of
// the same level or a second battle in the same process starts with nothing of the last. The
// battlefield makes a world when it is made and a new one at every level load; the newest world is the
// current one. The world keeps the object registry and the camps' unit counts itself; every other piece
// of battle state is a part of the world, made empty on first use by the code that owns its type
// (`part<T>()`), so no lower folder needs to know the higher ones' state. A world that goes lets its
// parts go while it is the current one again, so that what a part does as it goes reaches its own
// battle.
// Outside every battle a loose world stands in, and it keeps nothing of a battle: it hands out no ids
// (an object made outside a battle gets none, -1, logged), and the parts asked of it are let go
// whenever a battle's world is made or goes, so nothing written between battles reaches one.
// Each world has a generation, carried in the high bits of the ids its registry hands out: an id of
// another battle never resolves in this one.

#include <cstddef>
#include <memory>
#include <vector>

class GameObjManager;

class BattleWorld {
public:
    // The bits of an object id below its world's generation: a battle holds up to 2^22 objects.
    static constexpr int kIndexBits = 22;
    static constexpr int kGenerationCount = 1 << (31 - kIndexBits);

    // Takes the next generation and becomes the current world; the loose world's parts go.
    BattleWorld();
    // Lets its parts go, newest first, as the current world (a part made again while the others go
    // goes too), then hands back to the world that was current before (the loose world when it was
    // this one); the loose world's parts go.
    ~BattleWorld();
    BattleWorld(const BattleWorld&) = delete;
    BattleWorld& operator=(const BattleWorld&) = delete;

    // Inline: the registry is asked for through here millions of times a minute.
    static BattleWorld& current() { return s_current != nullptr ? *s_current : loose(); }
    // The live world that handed out the id, or null once that world has gone.
    static BattleWorld* ofId(int id);

    int getGeneration() const { return m_generation; }
    // Whether this is the loose world that stands in outside every battle.
    bool isLoose() const { return m_generation == 0; }
    GameObjManager& objects() { return *m_objects; }

    // The existing units of camp 0 and camp 1 of this battle (dead ones count until deleted); always 0
    // in the loose world.
    int getCampCount(int camp) const;
    void setCampCount(int camp, int count);

    // The world's part of type T, made (value-initialised) on first use and kept until the world goes.
    template <class T> T& part() {
        const size_t slot = slotOf<T>();
        if (slot >= m_parts.size()) {
            m_parts.resize(slot + 1);
        }
        if (!m_parts[slot]) {
            m_parts[slot] = Part(new T(), PartDeleter{[](void* object) { delete static_cast<T*>(object); }});
            m_madeOrder.push_back(slot);
        }
        return *static_cast<T*>(m_parts[slot].get());
    }

private:
    struct PartDeleter {
        void (*destroy)(void*) = nullptr;
        void operator()(void* object) const { destroy(object); }
    };
    using Part = std::unique_ptr<void, PartDeleter>;

    // The loose world: generation 0, no ids.
    struct Loose {};
    explicit BattleWorld(Loose);
    static BattleWorld& loose();
    // Lets every part go, newest first.
    void dropParts();
    static void dropLooseParts();
    static size_t nextSlot();
    template <class T> static size_t slotOf() {
        static const size_t slot = nextSlot();
        return slot;
    }

    static BattleWorld* s_current;

    int m_generation;
    std::unique_ptr<GameObjManager> m_objects;
    int m_campCounts[2] = {0, 0};
    std::vector<Part> m_parts;
    std::vector<size_t> m_madeOrder;
};
