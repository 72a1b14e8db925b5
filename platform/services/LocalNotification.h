#pragma once
// LocalNotification: the device's local notifications and the application's icon badge. This host
// shows neither: the service keeps the pending notifications for the process, and a journal of the calls it received,
// which tests read. Its clock is a seam tests replace. One static instance.

#include <ctime>
#include <string>
#include <vector>

class LocalNotification {
public:
    // Calendar units of a repeat interval.
    enum RepeatInterval { kRepeatNone = 0, kRepeatMinute, kRepeatHour, kRepeatDay, kRepeatWeek };

    // One scheduled notification, with the platform's default sound and time zone.
    struct Pending {
        std::time_t fireTime;
        std::string alertBody;
        RepeatInterval repeatInterval;
        std::string alertAction;
        int badgeNumber;
    };
    using Clock = std::time_t (*)();

    static LocalNotification* getInstance();

    // Sets the application's badge number to 0 (no badge is shown on this host).
    void clearBadge();
    // Cancels every pending notification.
    void cancelAll();
    // Schedules one notification `delaySeconds` from now.
    void schedule(long delaySeconds, const std::string& alertBody, RepeatInterval repeatInterval,
                  const std::string& alertAction, int badgeNumber);

    const std::vector<Pending>& getPending() const { return m_pending; }
    // Every call received, oldest first: "clearBadge", "cancelAll", "schedule <delay>".
    const std::vector<std::string>& getJournal() const { return m_journal; }
    void clearJournal() { m_journal.clear(); }

    // The clock of schedule, std::time by default; null restores the default.
    void setClock(Clock clock);

private:
    LocalNotification();

    Clock m_clock;
    std::vector<Pending> m_pending;
    std::vector<std::string> m_journal;
};
