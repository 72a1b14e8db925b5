/*
 * Ties each delegate to the shared dispatcher: construction registers it and destruction removes
 * it, while attaching and detaching return the dispatcher's verdict, which rests on the delegates'
 * own can-methods.
 */
#include "text/GEIMEDelegate.h"

#include "text/GEIMEDispatcher.h"

namespace ge {

GEIMEDelegate::GEIMEDelegate() {
    GEIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

GEIMEDelegate::~GEIMEDelegate() {
    GEIMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool GEIMEDelegate::attachWithIME() {
    return GEIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool GEIMEDelegate::detachWithIME() {
    return GEIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

} // namespace ge
