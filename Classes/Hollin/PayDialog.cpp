/*
 * create gives null whatever the file, and releaseInstance does nothing.
 */
#include "PayDialog.h"

PayDialog* PayDialog::create(const std::string&) {
    return nullptr;
}

void PayDialog::releaseInstance() {}
