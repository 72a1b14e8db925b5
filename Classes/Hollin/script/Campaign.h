#pragma once
// Waves of the level script. FarmerGroup is one group of identical units (a plain record copied into
// waves, clocks and the spawn queue); Campaign is the script node that counts down, hands its groups to
// the gate's spawn queue and may wait until no enemy is left; CampaignClock is the countdown clock a
// group shows at its assembly point, a button of the ground layer that removes itself when its time
// is up (the layer owns it).

#include "hud/SkillButton.h"
#include "script/PlotNode.h"

#include <string>
#include <vector>

namespace GK {
class CSV;
class DescriptionReader;
} // namespace GK

struct FarmerGroup {
    int farmer_count = 0;
    int attack_type = 0;
    int pos_x = 0;
    int pos_y = 0;
    int assemble_x = 0;
    int assemble_y = 0;
    int offset_x = 0;
    int offset_y = 0;
    int camp = 1;
    int attack_enmity = 1;
    std::string clock_stencil;
    std::string clock_normal;
    std::string clock_click;
    std::string farmer_file;
    std::string attack_specify;

    // The keys of a group in a compiled plot file; missing keys keep their values. Nothing after
    // "farmer_count" is read when it is below 1. Always true.
    bool loadTMD(const GK::TMD::Node& node);
    // The same keys in CD text, most of them required (the first missing one is logged); a count below
    // 1 ends the reading with success.
    bool load(const GK::ObjectCD& node);
    // Columns 4 to 18 of a group row of a campaign table: every cell is read, so an empty one gives 0
    // or an empty text. The unit name of column 4 becomes "farmer/<name>".
    void loadCSVRow(const GK::CSV& table, size_t row);

private:
    void readKeys(const GK::DescriptionReader& reader, bool required, bool* ok);
};

class Campaign : public PlotNode {
public:
    Campaign() : PlotNode(kCampaign) {}

    // Counts down; the frame the countdown ends queues the units, and from the next frame on the wave is
    // done unless it waits for every enemy to die. The first frame puts up the groups' clocks.
    bool update(float dt) override;
    // "duration" (required) and "wait_all_kill"; every child is a group, appended even when it does not
    // read cleanly.
    bool load(const GK::ObjectCD& node) override;
    // "duration", "wait_all_kill", "camp_node"; every child is a group, preloaded. Always true.
    bool loadTMD(const GK::TMD::Node& node) override;
    float getDuration() const override { return m_duration; }
    // Done waiting: without "wait_all_kill", or when no enemy unit exists.
    bool isFinished() const override;
    void skipWait() override { m_duration = 0.0f; }

    // A counted wave (the script's wave counters, the next-wave call).
    bool isCampNode() const { return m_campNode; }
    bool isQueued() const { return m_queued; }
    bool isWaitAllKill() const { return m_waitAllKill; }
    const std::vector<FarmerGroup>& getGroups() const { return m_groups; }
    // The form a campaign table builds a wave in.
    void setUp(float duration, bool waitAllKill, bool campNode) {
        m_duration = duration;
        m_waitAllKill = waitAllKill;
        m_campNode = campNode;
    }
    void addGroup(const FarmerGroup& group) { m_groups.push_back(group); }

private:
    void showClocks();

    bool m_campNode = true;
    bool m_queued = false;
    bool m_firstRun = true;
    float m_duration = 0.0f;
    bool m_waitAllKill = false;
    std::vector<FarmerGroup> m_groups;
};

class CampaignClock : public SkillButton {
public:
    // An autoreleased clock counting `seconds` at the group's assembly point; null when it cannot be
    // made.
    static CampaignClock* create(const FarmerGroup& group, float seconds);
    // The group's three pictures, the cooldown of `seconds`, placed at the un-jittered assembly point,
    // countdown started. True.
    bool setup(const FarmerGroup& group, float seconds);
    void onCooldownStart() override {}
    // Touching a clock does nothing.
    void onClick() override {}
    // The clock takes itself off its layer; the button keeps itself alive until this call returned.
    void onCooldownEnd() override;
    const FarmerGroup& getGroup() const { return m_group; }

private:
    FarmerGroup m_group;
};
