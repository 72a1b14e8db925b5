#pragma once
// GEIMEDispatcher: the process-wide switchboard of keyboard input. It knows every GEIMEDelegate (most
// recently registered first), which one has the keyboard, and forwards typed text and backspaces to
// that one and keyboard notifications to all. It does not own the delegates; they register and
// unregister themselves. The instance lives until the process ends.

#include <list>

namespace ge {

class GEIMEDelegate;
struct GEIMEKeyboardNotificationInfo;

class GEIMEDispatcher {
public:
    static GEIMEDispatcher* sharedDispatcher();

    GEIMEDispatcher(const GEIMEDispatcher&) = delete;
    GEIMEDispatcher& operator=(const GEIMEDispatcher&) = delete;

    // Null and a delegate already registered are ignored; a new one goes to the front.
    void addDelegate(GEIMEDelegate* delegate);
    // Forgets the delegate; when it has the keyboard, the attachment is cleared without a callback.
    void removeDelegate(GEIMEDelegate* delegate);

    // Gives the keyboard to a registered delegate when the current holder lets go and the new one
    // accepts (the old one gets didDetachWithIME, the new one didAttachWithIME).
    bool attachDelegateWithIME(GEIMEDelegate* delegate);
    // Takes the keyboard back from its holder when the holder lets go.
    bool detachDelegateWithIME(GEIMEDelegate* delegate);
    GEIMEDelegate* getAttachedDelegate() const { return m_attached; }

    // To the attached delegate only; text of length 0 or no delegate attached: dropped.
    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();

    // To every registered delegate, most recently registered first.
    void dispatchKeyboardWillShow(GEIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(GEIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(GEIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(GEIMEKeyboardNotificationInfo& info);

private:
    GEIMEDispatcher() = default;

    bool isRegistered(GEIMEDelegate* delegate) const;
    template <typename Call> void notifyAll(Call call);

    std::list<GEIMEDelegate*> m_delegates;
    GEIMEDelegate* m_attached = nullptr;
};

} // namespace ge
