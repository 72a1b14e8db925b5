#pragma once
// AchievementReporter: hands the game-centre service the progress of one achievement category: for
// each level of the category (GameLib's records, in file order) the watched counter as a percentage
// of the level's target, under the category's identifier prefix followed by the level's number from
// 1. The achievement counters call it after counting. A static object holding nothing.

class AchievementReporter {
public:
    static AchievementReporter* getInstance();

    // Reports every level of `category` (1..6); nothing for a category without levels. A level whose
    // target is not above 0 has no percentage and is skipped (logged).
    void reportProgress(int category);

private:
    AchievementReporter() = default;
};
