/*
 * Parses, compares and counts calendar days without going through time stamps, except in today.
 * Parsing checks only the shape of the text, so a parsed date should pass isCalendarDay before
 * daysAfter is used on it. The day count comes from dayNumber, which turns each date into a
 * running number so that two dates can be subtracted.
 */
#include "data/GameDate.h"

#include "StringUtils.h"

#include <ctime>
#include <tuple>
#include <vector>

namespace {

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2099;
constexpr size_t kMaxDigits = 4;

// The length limit keeps the value at 9999 or less, well inside an int.
bool isNumber(const std::string& piece) {
    if (piece.empty() || piece.size() > kMaxDigits) {
        return false;
    }
    for (char c : piece) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    // The month indexes the table, so it must be 1..12; isCalendarDay tests the month before it
    // calls this.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-1-1 of a date of the proleptic Gregorian calendar.
long dayNumber(int year, int month, int day) {
    // The year is counted from March, which puts the leap day at its end: January and February
    // belong to the year before.
    const long y = month <= 2 ? year - 1 : year;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    // March becomes month 0 and February month 11. 1 March gives day 0 and 29 February gives (153
    // * 11 + 2) / 5 + 28 = 365.
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-1-1 the era is 4 and the day of the era 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

GameDate::GameDate(const std::string& text) {
    parse(text);
}

bool GameDate::parse(const std::string& text) {
    // The whole text is the date: a "-" before, after or doubled, a space or any other character makes
    // it no date at all, so that a date inside other text is never taken for one.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dash = text.find('-', start);
        // A doubled, leading or trailing dash yields an empty piece, which the check after the
        // loop refuses.
        pieces.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) {
            break;
        }
        start = dash + 1;
    }
    if (pieces.size() != 3 || !isNumber(pieces[0]) || !isNumber(pieces[1]) || !isNumber(pieces[2])) {
        return false;
    }
    year = GK::toInt(pieces[0]);
    month = GK::toInt(pieces[1]);
    day = GK::toInt(pieces[2]);
    return true;
}

bool GameDate::isLaterThan(const GameDate& other) const {
    // The first part that differs decides: 2013-10-1 is later than 2013-9-25.
    return std::tie(year, month, day) > std::tie(other.year, other.month, other.day);
}

bool GameDate::isCalendarDay() const {
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

long GameDate::daysAfter(const GameDate& reference) const {
    return dayNumber(year, month, day) - dayNumber(reference.year, reference.month, reference.day);
}

std::string GameDate::str() const {
    return GK::stringFormat("%d-%d-%d", year, month, day);
}

GameDate GameDate::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    GameDate date;
    // When the conversion fails the date stays 0-0-0, which isCalendarDay refuses.
    if (localtime_r(&now, &local) != nullptr) {
        date.year = local.tm_year + 1900;
        date.month = local.tm_mon + 1;
        date.day = local.tm_mday;
    }
    return date;
}
