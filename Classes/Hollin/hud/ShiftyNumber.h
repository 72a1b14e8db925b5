#pragma once
// ShiftyNumber: a number that rolls towards its target a step per frame instead of jumping, with an
// optional tick sound it owns. All rolling numbers share one tick counter, so numbers ticking in the
// same frames share the alternation of the sound.

#include <string>

class Sound;

class ShiftyNumber {
public:
    ShiftyNumber() = default;
    virtual ~ShiftyNumber();
    ShiftyNumber(const ShiftyNumber&) = delete;
    ShiftyNumber& operator=(const ShiftyNumber&) = delete;

    // Replaces the tick sound.
    void setSound(const std::string& file);
    // Shown and target both become v.
    void setValue(int value);
    void setTarget(int value) { m_target = value; }
    // A tenth of the gap while it exceeds 10, single steps from 10 down to 3, then the target; the
    // tick sound plays on every second changing step of all numbers.
    void step(float dt);

    int getShown() const { return m_shown; }
    int getTarget() const { return m_target; }
    Sound* getSound() const { return m_sound; }
    // The shared tick counter.
    static int tickCount();

private:
    int m_shown = 0;
    int m_target = 0;
    Sound* m_sound = nullptr;
};
