#pragma once
// The "system" events of the screens and their dialogs: the game state each screen event goes to, the
// battle's start and end, the save slots, the store pushed over a screen, the pay, redeem-code,
// achievement and reward dialogs and the closing of the open dialogs.

// Registers their handlers with SystemEvent.
void registerScreenEvents();
