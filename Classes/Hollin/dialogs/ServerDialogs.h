#pragma once
// The dialogs of a server request on the running engine scene: the waiting dialog (z 999999, tag 55321)
// and the retry dialog (z 9999999, tag 55322); each does nothing without a running scene. The game
// shows them on the news of IServerBase (scene/GameStartup subscribes them).

#include <functional>
#include <string>

// A new waiting dialog, in place of one already showing.
void showWaitingDialog();
// Takes the waiting dialog away.
void hideWaitingDialog();
// The retry dialog, whose resend button sends the last request again. A retry dialog already on
// screen is not stacked by another.
void showRetryDialog();
// The retry dialog for another request: `text` in place of the description's, and its resend button
// runs `resend`. False when it is not shown (no running scene, one already on screen, no description).
bool showRetryDialog(const std::string& text, std::function<void()> resend);
