#pragma once
// The ids of the events the "sound_event" receiver (SoundEventSystem) handles. Descriptions and level
// scripts raise them by number, so a number never changes. Ids not listed here are refused.

enum SoundEventId : int {
    // "sound_file", "loop": one effect, unless the raising object is hidden.
    SOUNDEVENT_PLAY_EFFECT = 1,
    SOUNDEVENT_PAUSE_EFFECTS = 2,
    SOUNDEVENT_STOP_EFFECTS = 3,
    // Second numbers of the two effects commands above, which descriptions may raise as well.
    SOUNDEVENT_STOP_EFFECTS_2 = 4,
    SOUNDEVENT_PAUSE_EFFECTS_2 = 5,
    // "sound_file", "loop", "replay": the background music; the same file again only with "replay".
    SOUNDEVENT_PLAY_MUSIC = 10,
    SOUNDEVENT_PAUSE_MUSIC = 11,
    SOUNDEVENT_STOP_MUSIC = 12,
    // Flips both mute switches, and is reported as unhandled.
    SOUNDEVENT_FLIP_MUTE = 13,
};
