/*
 * Draws on the C library's one generator, so rand calls elsewhere in the process move the same
 * sequence. An arc point takes the sequence as it stands, while a permutation first seeds it from
 * the replaceable clock. Two permutations of equal count within the same clock second therefore
 * come out alike.
 */
#include "app/RandomHelper.h"

#include "Log.h"
#include "StringUtils.h"

#include <cmath>
#include <cstdlib>

namespace {

std::time_t systemClock() {
    return std::time(nullptr);
}

RandomHelper::Clock s_clock = systemClock;

} // namespace

RandomHelper* RandomHelper::getInstance() {
    static RandomHelper instance;
    return &instance;
}

RandomHelper::ArcPoint RandomHelper::randomPointOnArc(int radius, int lowest, int highest) const {
    int angle = lowest;
    if (highest < lowest) {
        GK_LOG_ERROR(GK::stringFormat("randomPointOnArc: highest angle %d below lowest %d", highest, lowest),
                     "game.app");
    } else {
        // Widened before the subtraction, so far-apart bounds cannot overflow int. For 30 to 60
        // the span is 31, and a rand of 100 gives 30 + 7 = 37.
        const long long span = static_cast<long long>(highest) - lowest + 1;
        angle = static_cast<int>(lowest + std::rand() % span);
    }
    // The angle is scaled in single precision and the radians rounded to single precision: the
    // truncated products then match on every platform (90 degrees lies just beyond pi / 2).
    const float halfTurns = static_cast<float>(angle) / 180.0f;
    const float radians = static_cast<float>(static_cast<double>(halfTurns) * M_PI);
    const double length = static_cast<double>(static_cast<float>(radius));
    // Radius 100 at 90 degrees gives x 99, because the sine falls just short of 1, and y 0.
    return ArcPoint{radius, angle, static_cast<int>(length * std::sin(static_cast<double>(radians))),
                    static_cast<int>(length * std::cos(static_cast<double>(radians)))};
}

void RandomHelper::reseedFromClock() {
    std::srand(static_cast<unsigned>(s_clock()));
}

void RandomHelper::randomPermutation(int count, std::vector<int>& out) const {
    reseedFromClock();
    std::vector<int> work;
    for (int i = 0; i < count; ++i) {
        work.push_back(i);
    }
    while (!work.empty()) {
        // The list is not empty here, so the modulus is never zero. For count 3, draws of 5, 3 and
        // 0 append 2, 1 and 0.
        const size_t k = static_cast<size_t>(std::rand()) % work.size();
        out.push_back(work[k]);
        work.erase(work.begin() + static_cast<long>(k));
    }
}

void RandomHelper::setClock(Clock clock) {
    s_clock = clock ? clock : systemClock;
}
