#pragma once
// EventNode: the level-script node that raises an event at a named receiver and shows a description
// on the battlefield, then waits its duration. A once-only node (an index into the player's once-event
// flags) fires in the first play of its level and is silent in every later one once the record has
// been saved. The shown object belongs to the battlefield layer it is put on, or, for a node that names
// a unit kind to mark ("attach_to"), to that unit's view: it moves with the unit and leaves with it.

#include "EventReceiver.h"
#include "script/PlotNode.h"

#include <string>

class EventNode : public PlotNode {
public:
    // The once-event flags of the player's record hold the ids 0 to kMaxOnceEventId.
    static constexpr int kMaxOnceEventId = 1018;
    // The tag of a description shown on a unit's view ("attach_to"): a lesson's mark, which the end of
    // the fight takes off with the lesson (MissionEnd).
    static constexpr int kMarkTag = 0x4d61726b;

    EventNode() : PlotNode(kEvent) {}

    // Fires on its first frame (the event, the description, the once flag); done on the first frame
    // whose remaining duration, before the frame's step is taken off, is 0 or less.
    bool update(float dt) override;
    // "gk_filename" and "gk_zorder" required, "duration" and "once_event_id" optional; no event.
    bool load(const GK::ObjectCD& node) override;
    // Every key optional: "gk_filename", "gk_zorder", "duration", "target_name", "event_id", one
    // property per child ("key" and "value", both required) and "once_event_id". A duration of exactly
    // -1 fires the node while it loads. False (logged) for a child without its key or value and for a
    // once id above kMaxOnceEventId. "attach_to" (a unit's type name, "goblin_ram.tmd") puts the
    // description on the view of the first living unit of that type; without one nothing is shown.
    bool loadTMD(const GK::TMD::Node& node) override;
    float getDuration() const override { return m_duration; }
    bool isFinished() const override { return m_finished; }

    bool isFired() const { return m_fired; }
    bool isGkZorder() const { return m_gkZorder; }
    int getOnceEventId() const { return m_onceEventId; }
    const GK::EventData& getEvent() const { return m_event; }
    const std::string& getGkFilename() const { return m_gkFilename; }
    const std::string& getAttachTo() const { return m_attachTo; }

private:
    // The once id checked and, when its flag is already set, the node finished unfired; false (logged)
    // for an id outside the flag area.
    bool applyOnceFlag(const char* function);

    bool m_finished = false;
    bool m_gkZorder = false;
    bool m_fired = false;
    int m_onceEventId = -1;
    float m_duration = 0.0f;
    GK::EventData m_event;
    std::string m_gkFilename;
    std::string m_attachTo;
};
