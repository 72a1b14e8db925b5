#include "data/GameDate.h"

#include "StringUtils.h"

#include <tuple>
#include <vector>

GameDate::GameDate(const std::string& text) {
    parse(text);
}

bool GameDate::parse(const std::string& text) {
    std::vector<std::string> pieces;
    GK::split(pieces, text, "-", 0);
    if (pieces.size() != 3) {
        return false;
    }
    year = GK::toInt(pieces[0]);
    month = GK::toInt(pieces[1]);
    day = GK::toInt(pieces[2]);
    return true;
}

bool GameDate::isLaterThan(const GameDate& other) const {
    return std::tie(year, month, day) > std::tie(other.year, other.month, other.day);
}

bool GameDate::isPlausible() const {
    return year >= 2000 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string GameDate::str() const {
    return GK::stringFormat("%d-%d-%d", year, month, day);
}
