#pragma once
// GameDate: a calendar day (year, month, day) for the once-a-day reset of the daily allowances; a
// plain value, 0-0-0 by default.

#include <string>

class GameDate {
public:
    GameDate() = default;
    // The date of "year-month-day" (see parse); 0-0-0 for any other text.
    explicit GameDate(const std::string& text);

    // Splits at "-" (empty pieces skipped); with exactly three pieces takes them as decimal numbers
    // and returns true, otherwise leaves the date alone and returns false.
    bool parse(const std::string& text);
    // Compares (year, month, day) in that order.
    bool isLaterThan(const GameDate& other) const;
    // A day that exists on a calendar of this game's time: year 2000..2099, month 1..12, day 1..31.
    bool isPlausible() const;
    // "%d-%d-%d".
    std::string str() const;

    int year = 0;
    int month = 0;
    int day = 0;
};
