#pragma once
// ServiceEvents: the "system" events that reach the platform services: the share request and its
// confirmation, the share logins, the share dialog, the game centre's views, the video view, the fan
// page, the store's review page, the feedback mail and the share screenshot. Every one of them gives
// the player an answer: a share asks before it posts (the post's text, the network, a cancel), and a
// service that cannot do what its button says on this device, or has no network, shows a notice that
// says so. Their handlers are registered with SystemEvent. The network and the post a share's
// confirmation asks about go with that confirmation, on the screen that shows it; what the services keep
// for the process (the share retry timer of a post in progress, the game-centre view awaited) lives here.

#include "online/IntervalTimer.h"

#include <string>

namespace GK {
struct EventData;
} // namespace GK

class ServiceEvents {
public:
    // The share retry timer: a request while a post is in progress waits this long.
    static constexpr float kShareRetrySeconds = 5.0f;
    // The notice shown without network.
    static constexpr unsigned kNoNetworkText = 10336;
    // The share's confirmation ("logo/first_share_tips.TMD": its OK raises SETID_FIRST_SHARE, its cancel
    // closes it), the first share's explanation of the reward, the question ("%s" the network), and the
    // networks' names (Facebook, Twitter, Sina Weibo).
    static constexpr const char* kFirstShareTips = "logo/first_share_tips.TMD";
    static constexpr unsigned kFirstShareText = 10045;
    // Under the first share's explanation, what this share earns: "%d" the crystals it earns, or nothing
    // when today's rewarded shares are used up (or sharing pays nothing), or nothing before the game has
    // reached its server today.
    static constexpr unsigned kShareEarnsText = 22183;
    static constexpr unsigned kShareEarnsNothingText = 22184;
    static constexpr unsigned kShareEarnsNoServerText = 22185;
    static constexpr unsigned kConfirmShareText = 21801;
    static constexpr unsigned kFacebookNameText = 21802;
    static constexpr unsigned kTwitterNameText = 21803;
    static constexpr unsigned kSinaNameText = 21804;
    // The game centre's view on this device ("%s" the player, "%d of %d" achievements the save record
    // holds granted), the same before a save slot is chosen ("%s" the player), and a refused sign-in;
    // the name of a player the service gives no alias.
    static constexpr unsigned kGameCenterText = 21806;
    static constexpr unsigned kUnnamedPlayerText = 22002;
    static constexpr unsigned kGameCenterNoSlotText = 21960;
    static constexpr unsigned kGameCenterRefusedText = 21807;
    // No recorded video to watch; no review page to open.
    static constexpr unsigned kNoVideoText = 21808;
    static constexpr unsigned kNoReviewPageText = 21809;
    // The camera button's answer: the screenshot saved, or not.
    static constexpr unsigned kScreenshotSavedText = 21941;
    static constexpr unsigned kScreenshotFailedText = 21942;
    // The share dialog.
    static constexpr const char* kShareDialog = "logo/share.TMD";
    // The feedback mail's address, subject and body.
    static constexpr unsigned kMailToText = 10450;
    static constexpr unsigned kMailSubjectText = 10451;
    static constexpr unsigned kMailBodyText = 10452;

    // Registers the handlers of these events, and of the share screenshot's, with SystemEvent; each is
    // accepted whatever the services answer.
    static void registerEvents();

    // The network the share's confirmation on show asks about (1 Sina Weibo, 10 Facebook, 11 Twitter);
    // 0 while none shows.
    static int getAskedShareType();
    // A notice on the running scene: `text` alone, closed by a touch after half a second.
    static void showNotice(const std::string& text);
    // The clock of the share retry timer (seconds); null restores the steady clock.
    static void setClock(IntervalTimer::Clock clock);
    // Forgets the retry timer and its clock and the awaited game-centre view, for a test's next case.
    static void reset();
};
