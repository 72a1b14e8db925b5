/*
 * Keeps scheduled notifications in a list and journals the calls that schedule, cancel or clear
 * the badge. Reaching its fire time does not remove a notification; cancelAll does.
 */
#include "LocalNotification.h"

namespace {

std::time_t systemClock() {
    return std::time(nullptr);
}

} // namespace

LocalNotification::LocalNotification() : m_clock(systemClock) {}

LocalNotification* LocalNotification::getInstance() {
    static LocalNotification instance;
    return &instance;
}

void LocalNotification::clearBadge() {
    m_journal.push_back("clearBadge");
}

void LocalNotification::cancelAll() {
    m_pending.clear();
    m_journal.push_back("cancelAll");
}

void LocalNotification::schedule(long delaySeconds, const std::string& alertBody, RepeatInterval repeatInterval,
                                 const std::string& alertAction, int badgeNumber) {
    // The fire time is fixed here: a clock at 1000 and a delay of 60 give 1060, whatever clock is
    // set later.
    m_pending.push_back(Pending{m_clock() + delaySeconds, alertBody, repeatInterval, alertAction, badgeNumber});
    m_journal.push_back("schedule " + std::to_string(delaySeconds));
}

void LocalNotification::setClock(Clock clock) {
    m_clock = clock ? clock : systemClock;
}
