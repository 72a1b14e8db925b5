#pragma once
// Gate: the level script, a binary description whose root lists the script's nodes (waves, dialogs,
// events). This form reads the file and accepts a script without nodes; the node kinds arrive with the
// script runner, and until then a script that has nodes is refused with a logged error. Owned by the
// battlefield for the level's duration.

#include <string>

class Gate {
public:
    // False (logged) for an unreadable file and for a script with nodes.
    bool load(const std::string& path);
    // A stopped script runs no more nodes. A tutorial step or a layer mask stops it and resumes it;
    // a completed mission stops it for good, and no later resume starts it again.
    void setStopped(bool stopped) { m_stopped = stopped || m_stoppedForGood; }
    void stopForGood() { m_stopped = m_stoppedForGood = true; }
    bool isStopped() const { return m_stopped; }
    // Counted waves of the script, and those still to come.
    int getWaveCount() const { return 0; }
    const std::string& getPath() const { return m_path; }

private:
    std::string m_path;
    bool m_stopped = false;
    bool m_stoppedForGood = false;
};
