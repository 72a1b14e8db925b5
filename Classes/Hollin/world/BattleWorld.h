#pragma once
// BattleWorld: everything that lives for one battle, so that a second battle in the same process starts
// with nothing of the first. The battlefield owns its world; the newest battlefield's world is the
// current one, and outside every battle a loose world (kept for the process) stands in, for code that
// makes objects without a battlefield. The world keeps the object registry and the camps' unit counts
// itself; every other piece of battle state is a part of the world, made empty on first use by the code
// that owns its type (`part<T>()`), so no lower folder needs to know the higher ones' state.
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

    // Takes the next generation and becomes the current world.
    BattleWorld();
    // Stops being current (the loose world stands in), then lets its parts go, newest first.
    ~BattleWorld();
    BattleWorld(const BattleWorld&) = delete;
    BattleWorld& operator=(const BattleWorld&) = delete;

    // Inline: the registry is asked for through here millions of times a minute.
    static BattleWorld& current() { return s_current != nullptr ? *s_current : loose(); }
    // The live world that handed out the id, or null once that world has gone.
    static BattleWorld* ofId(int id);

    int getGeneration() const { return m_generation; }
    GameObjManager& objects() { return *m_objects; }

    // The existing units of camp 0 and camp 1 of this battle (dead ones count until deleted).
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

    explicit BattleWorld(int generation);
    static BattleWorld& loose();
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
