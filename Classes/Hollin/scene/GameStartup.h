#pragma once
// The game wired together at start, from the top: the slot weapons' maker the units need, the steps Game::onInit runs for the folders above
// app (the "ArcMenu" maker, analytics, the network clients, the tables, the live server's connect, the
// notice of a failed save, sharing), what Game's news sets off (the notices of a screen that cannot be
// shown, the tables read again in a new language), the share screenshot, the network clients polled
// every frame, the screens' page views reported to analytics, and the dialogs the servers' news brings
// (a request's waiting and retry dialogs, the arena registration's answer), and the running battle the
// live server acts in. The host registers it
// before the launch, as it registers the scenes and the system events.

// Registers it all with Game and IGameLayer; the first call does, later ones find it there.
void registerGameStartup();
