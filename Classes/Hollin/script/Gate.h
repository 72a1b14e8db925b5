#pragma once
// Gate: the level script of a running battle. It holds the plot nodes (waits, waves, dialogs, events,
// jump labels) in script order and runs the head node every frame, and it owns the spawn queue through
// which waves put their units on the field, one unit per frame. The gate owns its nodes and its queue;
// the battlefield owns the gate for the level's duration.

#include "KindRegistry.h"
#include "script/Campaign.h"
#include "weapons/LoadedBulletCache.h"

#include <deque>
#include <list>
#include <string>
#include <vector>

class PlotNode;

namespace GK {
namespace TMD {
class Node;
}
} // namespace GK

class Gate {
public:
    using NodeList = std::list<PlotNode*>;
    // Makes an empty node of one plot-file child type.
    using NodeCreator = PlotNode* (*)();
    // Plot files loaded inside a load (an event raising the plot-load event at load time) nest at most
    // this deep.
    static constexpr int kMaxLoadDepth = 4;

    // The empty script; every level preloads each unit kind anew, and its weapons read their bullets
    // once for the level.
    Gate();
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Reads a plot file and inserts its nodes right after the head node, in file order. False (logged)
    // for an unreadable file, an unknown child type, a node that does not load, a failing "CampCSV", a
    // file that is being loaded already (a plot never loads itself) and loads nested deeper than
    // kMaxLoadDepth; the nodes inserted before a failure stay.
    bool load(const std::string& path);
    // Inserts the waves of the campaign table a "CampCSV" child names, in table order, before `where`.
    // False (logged) for a missing "CSVFile", an unreadable table and a group row without a unit; the
    // waves inserted before such a row stay.
    bool loadCampaignCSV(GK::TMD::Node& node, NodeList::iterator where);

    // One frame of the script: conditions, the head node (a finished dialog hands over at once), then
    // one queued unit. With the script used up and no enemy left, the mission completes.
    void update(float dt);
    // The pending condition, taking effect at the next update; it replaces an earlier one.
    void setCondition(const std::string& condition) { m_condition = condition; }
    const std::string& getCondition() const { return m_condition; }
    // Stops (true) or resumes (false) the runner; the tutorial and the layer-mask event use it.
    void setStopped(bool stopped) { m_stopped = stopped; }
    // Stops the runner for good (the mission has ended): no later resume starts it again.
    void stopForGood() { m_ended = true; }
    bool isStopped() const { return m_stopped || m_ended; }
    bool isStoppedForGood() const { return m_ended; }

    // The head node, or null when the script is used up.
    PlotNode* currentNode() const;
    // Counted waves inserted since the gate was made, and those not yet finished or dropped.
    int getWaveCount() const { return m_waveTotal; }
    int getWavesRemaining() const { return m_wavesRemaining; }
    // Nodes inserted and not yet finished or dropped.
    int getNodeCount() const { return m_nodeCount; }
    const NodeList& getNodes() const { return m_nodes; }

    // Appends each group's units (farmer_count of the group's kind) to the spawn queue, in order.
    void queueWave(const Campaign& wave);
    // Spawns the unit at the head of the spawn queue on the current battlefield.
    void spawnNext();
    // Units waiting in the spawn queue, and whether one of them is an enemy.
    int getQueuedUnits() const;
    bool isEnemyQueued() const;

    // Loads a unit kind's description, weapons and blood effects once per level, so that spawning reads
    // cached descriptions.
    static void preloadFarmer(const FarmerGroup& group);
    static bool isPreloaded(const std::string& farmerFile);

    // The plot-file child types and the node each makes, built with the game's node types. "CampCSV"
    // is no node type: the gate reads it as a table of waves.
    static GK::KindRegistry<NodeCreator>& nodeKinds();

private:
    // A group's units still to come. The queue holds one entry per group with its count rather than a
    // record per unit: the count comes from a file, and a large one must not make a large allocation.
    struct QueuedGroup {
        FarmerGroup group;
        int remaining;
    };

    // Counts a node that entered the script.
    void countInserted(const PlotNode* node);
    // Counts a node that left the script (finished or dropped), deletes it and nulls its entry.
    void retire(NodeList::iterator entry);
    // Drops the nodes ahead of the label that matches the pending condition; clears the condition.
    void applyCondition();
    bool loadNodes(GK::TMD::Node& root, const std::string& path);

    int m_nodeCount = 0;
    int m_wavesRemaining = 0;
    int m_waveTotal = 0;
    NodeList m_nodes;
    NodeList::iterator m_current;
    std::deque<QueuedGroup> m_spawnQueue;
    std::string m_condition;
    // Stopped by the tutorial or the layer mask, and resumed by them.
    bool m_stopped = false;
    // Stopped by the mission's end; final.
    bool m_ended = false;
    // The plot files being loaded, outermost first.
    std::vector<std::string> m_loading;
    // The bullets the level's weapons loaded: the units preloaded here read them, later ones share them.
    LoadedBulletCache m_loadedBullets;
};
