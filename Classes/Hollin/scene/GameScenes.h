#pragma once
// The scene classes of the game states, handed to Game::registerScene. The host registers them before
// the launch; tests may register their own instead.

// Registers the start screen (0), the main menu (1), the battle (4), the world map (5), the hero shop
// (6), the upgrades (7), the gallery (8) and its book choice (9), the save slots (11), the loading
// screen (12), the credits (13), the store (14), the achievements (15) and the end screen (16).
void registerGameScenes();
