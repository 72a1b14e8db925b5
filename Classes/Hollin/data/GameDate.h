#pragma once
// GameDate: a calendar day (year, month, day) for the once-a-day reset of the daily allowances; a
// plain value, 0-0-0 by default.

#include <string>

class GameDate {
public:
    GameDate() = default;
    // The date of "year-month-day" (see parse); 0-0-0 for any other text.
    explicit GameDate(const std::string& text);

    // The whole text must be the date: three numbers of 1 to 4 decimal digits joined by single "-",
    // nothing before, between or after them ("2013-9-25"). Takes them as the date and returns true,
    // otherwise leaves the date alone and returns false. The day itself is not checked here
    // (isCalendarDay).
    bool parse(const std::string& text);
    // Compares (year, month, day) in that order.
    bool isLaterThan(const GameDate& other) const;
    // A day of the calendar in this game's time: year 2000..2099, month 1..12, a day the month has
    // (29 February in leap years only).
    bool isCalendarDay() const;
    // Days from `reference` to this date (negative when this one is earlier); both must be calendar
    // days.
    long daysAfter(const GameDate& reference) const;
    // "%d-%d-%d".
    std::string str() const;

    // This machine's calendar day, by its clock and time zone.
    static GameDate today();

    int year = 0;
    int month = 0;
    int day = 0;
};
