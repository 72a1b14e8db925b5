#pragma once
// ProcessTable<T>: one process-wide value of type T (a registry or a map of the library), built on
// first use. Objects can outlive it: static objects are destroyed, and the last autorelease pool is
// purged, after it at process exit. Both accessors then give null instead of a destroyed value, so
// that those objects' destructors skip leaving a table that is gone.

namespace GK {

template <typename T> class ProcessTable {
public:
    // The value, built on the first call; null once it has been destroyed at process exit.
    static T* get() {
        static Holder holder;
        return s_value;
    }
    // The value when it has been built and not yet destroyed; never builds it.
    static T* find() { return s_value; }

private:
    struct Holder {
        T value;
        Holder() { s_value = &value; }
        ~Holder() { s_value = nullptr; }
    };
    // Constant-initialised and trivially destructible, so it stays readable to the very end.
    static inline T* s_value = nullptr;
};

} // namespace GK
