#pragma once
// Achievement: the 64 statistics counters of the save record (PlayerInfo) that achievements watch,
// read and changed through free operations; no instance. Nothing here saves: callers save. The
// counters are named in AchievementCounters.h.

#include "data/AchievementCounters.h"

class Achievement {
public:
    // counter[index] + delta; a negative sum is kept, made absolute or raised to 0 by the mode
    // (AchievementCounterMode; any other value keeps it). An index outside 0..63 is logged and changes
    // nothing.
    static void addCounter(int index, int delta, int mode);
    // counter[index]; 0 (logged) for an index outside 0..63.
    static int getCounter(int index);
    // The grant pass over the achievement levels. The grants (reached flags, rewards, notices) arrive
    // with the achievement screens; until then the pass grants nothing.
    static void checkAndNotify();
};
