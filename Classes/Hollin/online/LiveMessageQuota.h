#pragma once
// LiveMessageQuota: how many messages of one kind the live game server may have acted on in a battle:
// at most `perSecond` in any one second of the clock given, and `perBattle` in all. The live client
// keeps one per message kind for the running battle, so that a server that floods spawns or texts
// cannot swamp the field or the frame. A plain value; the caller supplies the time.

class LiveMessageQuota {
public:
    LiveMessageQuota(int perSecond, int perBattle) : m_perSecond(perSecond), m_perBattle(perBattle) {}

    // True, and one message counted, while the second of `seconds` and the battle have room; false
    // (nothing counted) otherwise.
    bool take(double seconds);
    int getTaken() const { return m_taken; }
    int getPerSecond() const { return m_perSecond; }
    int getPerBattle() const { return m_perBattle; }

private:
    int m_perSecond;
    int m_perBattle;
    int m_taken = 0;
    long long m_second = -1;
    int m_takenThisSecond = 0;
};
