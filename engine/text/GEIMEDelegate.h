#pragma once
// GEIMEDelegate: an object that can take keyboard input (a text field, a name-entry dialog). It is
// registered with the input-method dispatcher for exactly its lifetime; while attached it receives
// the typed text and backspaces the view forwards. A secondary base: it owns nothing.

#include "base/GEGeometry.h"

namespace ge {

// The keyboard's frame before and after it moves, with the duration of the move.
struct GEIMEKeyboardNotificationInfo {
    GERect begin;
    GERect end;
    float duration = 0.0f;
};

class GEIMEDelegate {
public:
    virtual ~GEIMEDelegate();

    // Asks the dispatcher to give this delegate the keyboard / take it back.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class GEIMEDispatcher;

    GEIMEDelegate();

    // By default a delegate can neither take nor give up the keyboard.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // `text` is UTF-8 of `length` bytes, not necessarily zero-terminated.
    virtual void insertText(const char* text, int length) {
        (void)text;
        (void)length;
    }
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(GEIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(GEIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(GEIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(GEIMEKeyboardNotificationInfo& info) { (void)info; }
};

} // namespace ge
