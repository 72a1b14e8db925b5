#pragma once
// Weather: the clouds that drift over a battle and its occasional thunder, read from the level's
// weather file (CD text). A member of the battlefield, ticked by its half-second block; the clouds and
// thunder effects it makes belong to the current battlefield's nodes (sky layer, battlefield node).

#include "nodes/GENode.h"

#include <string>
#include <vector>

class Weather {
public:
    // The target of the action that ends a cloud's drift: takes the finished cloud off its parent. Held
    // by reference count (the drift actions retain it), so it outlives a weather whose clouds still run.
    class CloudOverCallBack : public ge::GENode {
    public:
        void draw() override {}
        void onCloudOver(ge::GENode* cloud);
    };

    struct Thunder {
        int chance = 0;        // percent; 100 or more strikes at every interval
        float interval = 0.0f; // seconds between chances
        float timer = 0.0f;
        std::string file; // the effect's description
    };

    static constexpr const char* kThunderType = "Thunder";

    Weather();
    virtual ~Weather();
    Weather(const Weather&) = delete;
    Weather& operator=(const Weather&) = delete;

    // Re-seeds the process-wide generator from the clock seam (RandomHelper), empties both lists, then
    // reads the file; false (logged) when it cannot be read or lacks a key, with what was read before
    // the missing key kept.
    bool init(const std::string& path);
    // Empties both lists: a level without weather shows none of the last level's.
    void clear();
    // Advances the cloud timer and the thunder timers by dt; a cloud may start once the cloud timer
    // passes the spew rate, a thunder may strike each time its timer reaches its interval.
    virtual void update(float dt);
    // Starts one cloud of a random file on the current battlefield's sky layer, drifting from the source
    // to the destination (both shifted by one random jitter) and removing itself on arrival.
    void spawnCloud();

    const std::vector<std::string>& getCloudFiles() const { return m_cloudFiles; }
    const std::vector<Thunder>& getThunders() const { return m_thunders; }
    float getCloudTimer() const { return m_cloudTimer; }
    float getSpewRate() const { return m_spewRate; }

private:
    // Drift seconds: duration_min plus a draw over the range (duration_max - duration_min, or
    // duration_min when that is below 1); without any range no draw. Never below 0.
    float drawDriftTime() const;
    static void strike(const Thunder& thunder);

    CloudOverCallBack* m_callback;
    float m_cloudTimer = 0.0f;
    float m_spewRate = 0.0f;
    int m_durationMin = 0;
    int m_durationMax = 0;
    int m_randomRandX = 0;
    int m_randomRandY = 0;
    int m_dstX = 0;
    int m_dstY = 0;
    int m_srcX = 0;
    int m_srcY = 0;
    std::vector<std::string> m_cloudFiles;
    std::vector<Thunder> m_thunders;
};
