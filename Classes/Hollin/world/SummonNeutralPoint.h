#pragma once
// SummonNeutralPoint: a spot of the level layout where neutral units (camp 2) appear now and then, each
// attempt with a chance, while fewer living neutrals than the level's "neutral_max" are on the field.
// A plain value the battlefield keeps in its summon-point list and ticks in its half-second block; the
// count of living summoned neutrals is the current level's: a level starts with none.

#include <string>

class SummonNeutralPoint {
public:
    SummonNeutralPoint() = default;
    virtual ~SummonNeutralPoint() = default;
    SummonNeutralPoint(const SummonNeutralPoint&) = default;
    SummonNeutralPoint& operator=(const SummonNeutralPoint&) = default;

    // Stores the settings: the chance as min(chance x 100, 100) percent, so 1 or more always summons
    // and 0 or less never does. A radius below 1 leaves no spread to draw from: false, logged.
    bool init(const std::string& unitFile, int x, int y, int radius, float period, int chance);
    // Counts time; each time a period has passed, one summon attempt.
    virtual void update(float elapsed);
    // One attempt: the chance roll, the "neutral_max" cap of the current battlefield, then a unit of the
    // file placed within radius of the spot (x - radius / 2 .. x - radius / 2 + radius - 1, y likewise)
    // and counted. A unit file that does not load leaves nothing placed and nothing counted.
    virtual void summon();

    // The current battlefield's count (nothing, or 0, without a battlefield).
    static void resetNeutralCount();
    // A neutral unit died; the count stays at 0 or above (deaths of neutrals no point summoned).
    static void decNeutralCount();
    static int getNeutralCount();

    const std::string& getUnitFile() const { return m_unitFile; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    int getRadius() const { return m_radius; }
    int getChance() const { return m_chance; }
    float getPeriod() const { return m_period; }

private:
    float m_period = 0.0f;
    float m_elapsed = 0.0f;
    std::string m_unitFile;
    int m_x = 0;
    int m_y = 0;
    int m_radius = 1;
    int m_chance = 0;
};
