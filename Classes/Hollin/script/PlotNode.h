#pragma once
// PlotNode: one entry of a level script (Gate) — a wait, an enemy wave, a dialog, an event or a jump
// label. The gate constructs each node from its plot-file entry, sets the owner, loads it and runs the
// head node once per frame until it reports done; the gate owns and deletes its nodes. The two simplest
// kinds, the wait and the jump label, live here too.

#include <string>

class Gate;

namespace GK {
class DescriptionReader;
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

// A reader of a plot node in a compiled plot file. Reading stores the result of a pending expression in
// its attribute; the tree is the loading gate's own copy of the file, so its nodes are read in place.
GK::DescriptionReader plotNodeReader(const GK::TMD::Node& node, const char* function);

// A plain wait of "duration" seconds.
class PlotEmpty : public PlotNode {
public:
    PlotEmpty() : PlotNode(kEmpty) {}
    // The wait goes down by dt; done when none is left.
    bool update(float dt) override;
    // "duration" is required.
    bool load(const GK::ObjectCD& node) override;
    // "duration", optional. Always true.
    bool loadTMD(const GK::TMD::Node& node) override;
    float getDuration() const override { return m_duration; }
    bool isFinished() const override { return m_duration <= 0.0f; }

private:
    float m_duration = 0.0f;
};

// A jump label: a raised condition equal to its text drops every node ahead of it. Reached in order it
// is done at once. A label with an empty text is never matched.
class ConditionNode : public PlotNode {
public:
    ConditionNode() : PlotNode(kCondition) {}
    bool update(float) override { return true; }
    // Labels exist only in compiled plot files: false.
    bool load(const GK::ObjectCD& node) override;
    // "condition", optional. Always true.
    bool loadTMD(const GK::TMD::Node& node) override;
    float getDuration() const override { return 0.0f; }
    bool isFinished() const override { return true; }
    const std::string& getCondition() const { return m_condition; }

private:
    std::string m_condition;
};
