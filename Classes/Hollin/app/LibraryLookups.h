#pragma once
// registerLibraryHooks: hands the scene-description library the game's look-ups, so that language
// references "@N" in descriptions read the texts of LanguageText and logical font names the entries
// of FontRegistry. The game calls it at start-up, before it reads any description; a test that reads
// descriptions the way the game does calls it too.

void registerLibraryHooks();
