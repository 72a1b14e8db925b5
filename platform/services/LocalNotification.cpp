#include "LocalNotification.h"

LocalNotification* LocalNotification::getInstance() {
    static LocalNotification instance;
    return &instance;
}

void LocalNotification::clearBadge() {
    m_journal.push_back("clearBadge");
}
