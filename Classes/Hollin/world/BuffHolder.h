#pragma once
// BuffHolder: what a battle unit offers the bullets that hit it: whether it flies (only weapons that
// may hit flying units reach it) and its buff list, which takes ownership of the buffs it is given.

class Buff;

class BuffHolder {
public:
    virtual ~BuffHolder() = default;
    virtual bool isFlying() const = 0;
    // Takes the buff: refreshes a running buff of its kind when the new one replaces, else starts it.
    virtual void addBuff(Buff* buff) = 0;
};
