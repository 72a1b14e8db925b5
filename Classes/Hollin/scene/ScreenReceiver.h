#pragma once
// The event receiver of a screen: one per kind, made on the screen's first opening and registered under
// its name for the rest of the process (the event registry keeps a pointer to it), so opening the screen
// again registers nothing twice.

template <class Receiver> void registerScreenReceiver(const char* name) {
    static Receiver* s_instance = nullptr;
    if (s_instance == nullptr) {
        s_instance = new Receiver();
        s_instance->registerReceiver(name);
    }
}
