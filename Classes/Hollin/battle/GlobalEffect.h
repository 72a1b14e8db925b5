#pragma once
// Screen-wide effects of the battle, kept in a list of the current battle that owns them (they go with
// it) and stepped once per frame by the battle layer. The only kind is the quake, which shakes the
// battlefield node (while its heads-up, effects and dialog layers stand still on the screen) and puts it
// back at (0, 0) when it ends or is cleared.

class GlobalEffect {
public:
    GlobalEffect() = default;
    virtual ~GlobalEffect() = default;
    GlobalEffect(const GlobalEffect&) = delete;
    GlobalEffect& operator=(const GlobalEffect&) = delete;

    // True when the effect has finished.
    virtual bool update(float dt) = 0;

    // Appends the effect; the list owns it from now on.
    static void add(GlobalEffect* effect);
    // Steps every effect in order and deletes the finished ones.
    static void updateAll(float dt);
    // Deletes every effect.
    static void clearAll();
    static int count();
};

class QuakeEffect : public GlobalEffect {
public:
    // A quake cleared before its end still leaves the battlefield at (0, 0).
    ~QuakeEffect() override;

    void init(float duration, float level);
    // Moves the battlefield node to a random offset within +-level on each axis, in hundredths of the
    // level, and its heads-up, effects and dialog layers by the opposite offset; finished (everything
    // back at (0, 0)) when the time runs out or no battlefield exists.
    bool update(float dt) override;

private:
    float m_level = 0.0f;
    float m_remaining = 0.0f;
};
