#pragma once
// RandomHelper: two operations on the process-wide generator (rand/srand): a random point on an arc
// (the unit AI spreads attackers around a target with it) and a random permutation (the card lottery
// shuffles with it). Stateless; one static instance. The clock that re-seeds the generator is a seam
// tests replace.

#include <ctime>
#include <vector>

class RandomHelper {
public:
    // A point at `radius` from the centre, at `angle` degrees measured from the y axis toward the x
    // axis; x and y truncated toward zero.
    struct ArcPoint {
        int radius;
        int angle;
        int x;
        int y;
    };
    using Clock = std::time_t (*)();

    static RandomHelper* getInstance();

    // angle = lowest + rand() % (highest - lowest + 1). A highest below lowest is logged and gives the
    // point at lowest (the range would divide by zero or a negative count).
    ArcPoint randomPointOnArc(int radius, int lowest, int highest) const;
    // Re-seeds the generator from the clock, then appends a random order of 0 .. count - 1 to `out`
    // (nothing for a count below 1; `out` is not cleared).
    void randomPermutation(int count, std::vector<int>& out) const;

    // Seeds the generator with the clock's current seconds (the permutation and the weather re-seed so).
    static void reseedFromClock();
    // The clock of the re-seeds, std::time by default; null restores the default.
    static void setClock(Clock clock);

private:
    RandomHelper() = default;
};
