#pragma once
// DialogTapGuard: keeps a modal dialog that comes on show under the player's fingers from taking the
// taps that were meant for what stood there before (a build menu's two taps closing a lesson unread).
// A dialog that opens on its own (not while a tap of the player is being handled, which would have
// asked for it) while the player is tapping (a finger down, or lifted less than kBusySeconds ago) is
// guarded: it takes no tap until it has been on show kSeenSeconds, and when a tap then shows its whole
// content at once (a plot dialog's typed text) it waits kSeenSeconds again, so that the content is seen
// before the next tap can close it. A dialog the player is not tapping over takes every tap at once.
// The player's touches are seen by one watcher ahead of every other touch handler, which claims no touch
// for itself; watchTouches() registers it with the director's dispatcher (the game does at start-up).
// Times are read from the director's clock, which runs on while the director is paused.

namespace CM {

class DialogTapGuard {
public:
    // How long a guarded dialog, or its content shown at once, stands before it takes a tap.
    static constexpr double kSeenSeconds = 0.8;
    // How long after the player's last touch a dialog that opens counts as opening under his taps.
    static constexpr double kBusySeconds = 2.0;

    // Registers the touch watcher with the director's touch dispatcher, unless it is registered there.
    static void watchTouches();
    // Whether the player is tapping now: a finger down, or lifted less than kBusySeconds ago. False while
    // the watcher is not registered.
    static bool playerIsTapping();
    // Whether a tap of the player is being handled now (a dialog opening then answers it).
    static bool answeringTap();

    // The dialog came on show now: it is guarded when it opened on its own under the player's taps.
    void opened();
    // The dialog showed its whole content at once now: a guarded dialog waits kSeenSeconds again.
    void contentShown();
    // False while the guard holds the dialog's taps back.
    bool takesTaps() const;
    bool isGuarded() const { return m_guarded; }

private:
    bool m_guarded = false;
    double m_shownAt = 0.0;
};

} // namespace CM
