#pragma once
// AchievementReporter: tells the game-centre service how far each achievement level is, from the
// save record: a level the record holds granted is complete (100); any other reports its watched
// counter as a percentage of its target, kept below 100, so that the service never shows complete a
// level the record has not granted. A level goes under its category's identifier prefix followed by
// its position in the category (GameLib's records, in file order) from 1. The counters report after
// counting, the grant pass after each grant, and a chosen save slot brings the service up to its
// record. A static object holding nothing.

struct AchievementInfo;

class AchievementReporter {
public:
    // The most a level the record has not granted reports.
    static constexpr float kUngrantedCeiling = 99.0f;

    static AchievementReporter* getInstance();

    // Reports every level of `category` (1..6); nothing for a category without levels. A level not
    // granted whose target is not above 0 has no percentage and is skipped (logged).
    void reportProgress(int category);
    // Reports every level, of any category, that watches achievement counter `counter`.
    void reportCounter(int counter);
    // Reports every level of every category.
    void reportAll();

private:
    AchievementReporter() = default;
};
