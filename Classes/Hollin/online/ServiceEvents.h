#pragma once
// ServiceEvents: the "system" events that reach the platform services: the share request and the
// first share, the share logins, the share dialog, the game centre's views, the fan page, the store's
// review page and the feedback mail. SystemEvent hands them over; what they keep for the process (the
// share type of the last request, the share retry timer) lives here.

#include "online/IntervalTimer.h"

namespace GK {
struct EventData;
} // namespace GK

class ServiceEvents {
public:
    // The share retry timer: a request while a post is in progress waits this long.
    static constexpr float kShareRetrySeconds = 5.0f;
    // The notice shown without network.
    static constexpr unsigned kNoNetworkText = 10336;
    // The first-share prompt and its text.
    static constexpr const char* kFirstShareTips = "logo/first_share_tips.TMD";
    static constexpr unsigned kFirstShareText = 10045;
    // The share dialog.
    static constexpr const char* kShareDialog = "logo/share.TMD";
    // The feedback mail's address, subject and body.
    static constexpr unsigned kMailToText = 10450;
    static constexpr unsigned kMailSubjectText = 10451;
    static constexpr unsigned kMailBodyText = 10452;

    // True for the ids handled here.
    static bool handles(int id);
    // Handles one of them; true (every row of these is accepted, whatever the services answer).
    static bool onEvent(const GK::EventData& event);

    // The share type of the last share request: 1 Sina Weibo, 10 Facebook, 11 Twitter; 0 before any.
    static int getShareType();
    // The clock of the share retry timer (seconds); null restores the steady clock.
    static void setClock(IntervalTimer::Clock clock);
    // Forgets the share type, the retry timer and its clock, for a test's next case.
    static void reset();
};
