#pragma once
// Achievement: the 64 statistics counters of the save record (PlayerInfo) that achievements watch,
// read and changed through free operations, the grant pass that pays the achievements whose target a
// counter reached, and what the record holds granted; no instance. The save record's reached flags
// are the one record of what was earned: the achievement screen, the game centre's reports and its
// notice all read them through isGranted. The counters are written as the record writes them (a change
// of them alone waits, PlayerInfo's "Writing"); each grant is written at once. The counters are named in
// AchievementCounters.h.

#include "app/Broadcast.h"
#include "data/AchievementCounters.h"

struct AchievementInfo;
namespace ge {
class GENode;
} // namespace ge

namespace GK {
class Object;
} // namespace GK

class Achievement {
public:
    // counter[index] + delta; a negative sum is kept, made absolute or raised to 0 by the mode
    // (AchievementCounterMode; any other value keeps it). An index outside 0..63 is logged and changes
    // nothing. Every achievement level that watches the counter then reports its progress to the game
    // centre (AchievementReporter::reportCounter).
    static void addCounter(int index, int delta, int mode);
    // counter[index]; 0 (logged) for an index outside 0..63.
    static int getCounter(int index);
    // counters first .. first + count - 1 = value; indexes outside 0..63 are left out (logged).
    static void setCounters(int first, int count, int value);
    // The grant pass: every achievement record not yet granted whose counter reached its target is
    // granted in list order: reached flag and reward crystals (Rewards), the game centre told it is complete,
    // the news of the grant (granted: the analytics event, the battle's crystal label), then its notice
    // ("picture/achievement/info.TMD") with the achievement news bit, on `shownOn` when given (a screen
    // still being built, whose notices would otherwise go onto the screen it replaces), else on the
    // running scene. Without a notice or a node to show it on the pass stops after that grant (the rest
    // wait for the next pass). A notice granted while others wait or show on that node waits, hidden,
    // until they have had their time.
    static void checkAndNotify(ge::GENode* shownOn = nullptr);
    // Whether the save record holds `record` granted (its reached flag); false for a record whose index
    // the record has no flag for.
    static bool isGranted(const AchievementInfo& record);
    // The achievement levels of the table (GameLib) the save record holds granted, and all of them.
    static void countGranted(int& granted, int& total);
    // Told after each grant. Kept for the process.
    static Broadcast<const AchievementInfo&>& granted();

    // The notice of an achievement record: the description with its icon, name and text filled in,
    // and for a record with a reward its caption saying the crystals (kRewardCaptionText); actions
    // running and triggers collected; null when the description cannot be built. Autoreleased.
    static GK::Object* createNotice(const AchievementInfo& record);
    static constexpr const char* kNoticeFile = "picture/achievement/info.TMD";
    // The notice's name in its description, and how long it shows (its description's wait and fade).
    static constexpr const char* kNoticeName = "achievement_info";
    static constexpr float kNoticeSeconds = 3.0f;
    // The notice's depth on the node it is shown on: over every dialog, panel and message a screen adds
    // there, so that nothing opened after it covers it while it shows.
    static constexpr int kNoticeZ = 20000;
    // Whether `node` is the root of an achievement's notice (null: no).
    static bool isNotice(ge::GENode* node);
    // "Achievement! +%d crystals".
    static constexpr unsigned kRewardCaptionText = 22005;
    // The news bit of the achievement screen (news index 4).
    static constexpr unsigned kNewsBit = 16;
};
