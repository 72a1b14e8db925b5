#pragma once
// The ids of the events the "system" receiver (SystemEvent) handles, and what each does. Buttons,
// actions and level scripts in the descriptions raise them by number, so a number never changes.
// Properties an event reads are given in quotes. Ids not listed here are refused (false).

enum SystemEventId : int {
    SETID_GOTO_MAIN = 1,
    SETID_START_GATE = 2,    // the battle of the map's selection (logged, and no battle, when it names no level)
    SETID_EXIT_GAME = 4,     // shuts the audio engine down and exits with status 0
    SETID_GOTO_MAP = 5,      // resumes a paused battle before leaving it
    SETID_GOTO_HERO_PAY = 6, // the hero shop
    SETID_GOTO_LOADING = 9,
    SETID_GOTO_UPGRADE = 10,
    SETID_GOTO_GALLERY = 11,
    SETID_GOTO_SELECT_GALLERY = 12,
    SETID_GOTO_GUARD_TOWER = 13, // the tower shop
    SETID_GOTO_STORE = 14,
    SETID_CLOSE_DIALOG = 15, // closes the open CommonDialog
    // Closes the open CommonDialog, then pushes the store screen over the running one (logged while
    // the game has no store screen).
    SETID_PUSH_STORE = 16,
    // Closes the open CommonDialog and shows the pay dialog on the running scene, one at a time.
    SETID_SHOW_PAY_DIALOG = 17,
    SETID_RESUME_BATTLE = 20, // resumes a paused battle
    SETID_QUIT_BATTLE = 21,   // resumes a paused battle, then the main screen
    SETID_RESTART_GATE = 22,  // a paused battle resumes and loads its level again
    SETID_ACCEPTED_23 = 23,   // accepted without effect
    SETID_SHOW_STARS = 24,
    // After SETID_SET_GAME_END: counts the game's end and shows the end screen; otherwise the map.
    SETID_GATE_END = 25,
    SETID_MISSION_COMPLETED = 26,
    SETID_MISSION_FAILED = 27,
    SETID_GOTO_CREDITS = 30,
    SETID_GOTO_LOGIN = 31, // the save slots
    SETID_GOTO_ACHIEVEMENT = 32,
    SETID_GOTO_START = 33,
    // Save slot 1, 2 or 3: its record is loaded (a slot that cannot be loaded starts a new game).
    SETID_SELECT_SLOT = 41,
    SETID_SELECT_SLOT_2 = 42,
    SETID_SELECT_SLOT_3 = 43,
    // Rewards written to the save record; "effect" shows on the running scene. Heroes and towers:
    // "unlock_type" 1 owned, 0 available.
    SETID_REWARD_CRYSTALS = 44,     // "reward_crystals"
    SETID_REWARD_UNLOCK_HERO = 45,  // "reward_unlock_hero_id"
    SETID_REWARD_UNLOCK_TOWER = 46, // "reward_unlock_tower_id"
    // The running battle's conversion of crystals: armed for money or red stone, made, closed.
    SETID_OPEN_CONVERT = 47,
    SETID_OPEN_CONVERT_REDSTONE = 48,
    SETID_CONVERT_TO_MONEY = 49,
    SETID_CONVERT_TO_REDSTONE = 50,
    SETID_CLOSE_CONVERT = 51,
    // "free_tower_id" 1..126: the tutorial's free tower, owned, in the last guard-tower slot; a running
    // battle's cabinet is rebuilt.
    SETID_TEACH_GIVE_A_TOWER = 52,
    SETID_SET_NEWS_FLAG = 53, // "ui_news_event" 0..5: that news bit
    // The notice of the achievement record whose index is the tag of the sender's top description
    // object, on the running scene; that object leaves the pop-up stack.
    SETID_SHOW_ACHIEVEMENT_INFO = 60,
    SETID_SHOW_REWARD_DIALOG = 61, // "dialog", "name", "descript", with the last completion's crystals
    SETID_CALL_WAVE_NOW = 70,
    // "filename", "pause_game", "pause_hide_ui", "pause_gate": the tutorial's touch mask in the running
    // scene, the battle paused or resumed, the level script stopped.
    SETID_SHOW_LAYER_MASK = 80,
    SETID_REMOVE_LAYER_MASK = 81,
    // "teach_type" and its values: a tutorial step owned by the object whose action raised it.
    SETID_START_TEACH = 82,
    // The game centre's views, once the local player is authenticated; before, the authentication,
    // whose answer brings the view or a notice of the refusal.
    SETID_SHOW_GAME_CENTER = 83,
    SETID_SHOW_LEADERBOARD = 84,
    SETID_SHOW_ACHIEVEMENTS = 85,
    SETID_SNAPSHOT_SHARE = 90, // the share dialog with its login buttons (the no-network notice without one)
    SETID_ACCEPTED_91 = 91,    // accepted without effect
    SETID_TAKE_SCREENSHOT = 92,
    SETID_ACCEPTED_93 = 93,   // accepted without effect
    SETID_OPEN_FAN_PAGE = 94, // the game's page on the social network (the no-network notice without one)
    // "type" ("sina", "facebook", "twitter"): the screenshot posted there once the player confirms the
    // post (its question tells what sharing earns before the first share; its cancel posts nothing).
    SETID_SHARE = 95,
    SETID_FIRST_SHARE = 96, // the share's question goes and the confirmed post starts
    // The share logins: Facebook, Twitter, Sina Weibo, and Renren (which has no service).
    SETID_SHARE_LOGIN = 103,
    SETID_SHARE_LOGIN_TWITTER = 104,
    SETID_SHARE_LOGIN_SINA = 105,
    SETID_SHARE_LOGIN_RENREN = 106,
    // The store's review page of the game ("appstore_appid"), each of the five; a notice when the
    // device has no network or cannot open it.
    SETID_VOTE = 107,
    SETID_VOTE_LAST = 111,
    SETID_LOAD_PLOT = 100,        // "gate_file": its nodes follow the level script's head node
    SETID_PAUSE_FOR_UI = 101,     // pauses with the pause panel, not while a plot dialog shows
    SETID_ADD_COUNTER = 102,      // "count" added to kCounterScripted
    SETID_ACCEPTED_112 = 112,     // accepted without effect
    SETID_TELL_FRIEND = 113,      // hands the video service the share texts
    SETID_SHARE_VIDEO = 114,      // the video service's share view
    SETID_WATCH_VIDEO = 115,      // the video service's watch view, or a notice that it has none
    SETID_SELECT_LEVEL = 200,     // "level": loaded on the battle layer's next frame
    SETID_GOTO_CARD = 201,        // the card lottery
    SETID_FEEDBACK_MAIL = 202,    // the feedback mail, texts 10450 (to), 10451 (subject), 10452 (body)
    SETID_KILL_ENEMIES = 210,     // every enemy unit of the running battle dies
    SETID_COMPLETE_MISSION = 211, // completes the mission as SETID_MISSION_COMPLETED does
    SETID_EMPTY_HANDLER = 212,    // accepted; the running battle does nothing with it
    SETID_SHOW_REDEEM_CODE = 221, // the redeem-code dialog on the running scene
    SETID_ADD_MONEY = 300,        // "money"
    SETID_ADD_REDSTONE = 301,     // "redstone"
    // "blood" and "damage" added to the arena's life and damage factors (not below 0), "money" added.
    SETID_ADD_BLOOD_DAMAGE = 303,
    SETID_SET_GAME_END = 999, // marks the game's end for the next SETID_GATE_END
    // Closes the CommonTMDDlg that holds the sending button; false when the sender is gone.
    SETID_CLOSE_TMD_DIALOG = 44944,
    SETID_SHOW_LANGUAGE_SELECT = 999998,
    SETID_SET_LANGUAGE = 999999, // "language" ("auto" when empty), then back to the start
};
