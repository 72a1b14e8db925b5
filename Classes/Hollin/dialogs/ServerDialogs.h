#pragma once
// The dialogs of a server request on the running engine scene: the waiting dialog (z 999999, tag 55321)
// and the retry dialog (z 9999999, tag 55322). While a transition runs they go on the scene it brings
// in, which stays; without a running scene there is none. The game shows them on the news of
// IServerBase (scene/GameStartup subscribes them).
//
// The wait's time-out (ConnectServerWaitingDlg::kTimeout) runs on the director's scheduler, not on the
// dialog or any scene: it fires by the director's clock whatever becomes of the dialog (its screen
// changed, no layer of the running scene ticks, the dialog could not be built), so a request never
// waits for good. It stops when the wait ends.

#include <functional>
#include <string>

// A new waiting dialog, in place of one already showing, and the time-out started anew.
void showWaitingDialog();
// Takes the waiting dialog away and stops the time-out.
void hideWaitingDialog();
// The retry dialog, whose resend button sends the last request again. A retry dialog already on
// screen is not stacked by another.
void showRetryDialog();
// The retry dialog for another request: `text` in place of the description's, and its resend button
// runs `resend`. False when it is not shown (no running scene, one already on screen, no description).
bool showRetryDialog(const std::string& text, std::function<void()> resend);
