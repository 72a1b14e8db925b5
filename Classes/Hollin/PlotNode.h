#pragma once
// PlotNode: one entry of a level script (Gate) — a wait, an enemy wave, a dialog, an event or a jump
// label. The gate constructs each node from its plot-file entry, sets the owner, loads it and runs the
// head node once per frame until it reports done; the gate owns and deletes its nodes.

class Gate;

namespace GK {
class ObjectCD;
namespace TMD {
class Node;
}
} // namespace GK

class PlotNode {
public:
    // The kinds stored in every node, as plot files and the runner know them.
    enum Kind { kEmpty = 0, kCampaign = 1, kDialog = 2, kEvent = 3, kCondition = 4 };

    virtual ~PlotNode() = default;

    // One frame of the node; true when the node is done.
    virtual bool update(float dt) = 0;
    // Reads the node's keys from a description written as text; false on an error (logged).
    virtual bool load(const GK::ObjectCD& node) = 0;
    // Reads the node's keys from a compiled description (the form the gate loads); false on an error.
    virtual bool loadTMD(const GK::TMD::Node& node) = 0;
    // Seconds the node still waits.
    virtual float getDuration() const = 0;
    virtual bool isFinished() const = 0;
    // Ends the node's waiting at once (only a wave's countdown can be cut short).
    virtual void skipWait() {}

    Gate* getOwner() const { return m_owner; }
    void setOwner(Gate* owner) { m_owner = owner; }
    int getKind() const { return m_kind; }

protected:
    explicit PlotNode(int kind) : m_kind(kind) {}

private:
    Gate* m_owner = nullptr;
    const int m_kind;
};
