#pragma once
// Who hears the service server's answer to a redeem code. Set once for the process by the code that
// grants the rewards, not by a dialog: a reply that arrives after the dialog gave up is still
// granted (the server has used the code by then).

namespace GK {
class ObjectCD;
}

class IRedeemReplyListener {
public:
    virtual ~IRedeemReplyListener() = default;
    // The reward description the server sent; the listener owns it from now on (GK::freeCD).
    virtual void onRedeemSucceeded(GK::ObjectCD* rewards) = 0;
    // 2: the server refused the code (status 201); 1: any other refusal or an unreadable reply; 4:
    // the connection failed or went before the reply (told in the frame it is known).
    virtual void onRedeemFailed(int kind) = 0;
};
