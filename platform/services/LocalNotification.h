#pragma once
// LocalNotification: the device's local notifications and the application's icon badge. This host
// shows neither: the service keeps a journal of the calls it received, which tests read. One static
// instance.

#include <string>
#include <vector>

class LocalNotification {
public:
    static LocalNotification* getInstance();

    // Sets the application's badge number to 0 (no badge is shown on this host).
    void clearBadge();

    // Every call received, oldest first ("clearBadge").
    const std::vector<std::string>& getJournal() const { return m_journal; }
    void clearJournal() { m_journal.clear(); }

private:
    LocalNotification() = default;

    std::vector<std::string> m_journal;
};
