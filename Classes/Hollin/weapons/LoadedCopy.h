#pragma once
// What a shot or a buff copies its values from: the bullet or buff its weapon loaded once. Copies are
// made every time a weapon fires, so the loaded one is told apart by a comparison of type identities
// first: it is normally of exactly the copy's class, and only another class (a subclass) needs the
// search of the class tree that a cast does.

#include <typeinfo>

// `loaded` as a `T`, or null when it is not one.
template <class T, class Base> const T* loadedAs(const Base& loaded) {
    if (typeid(loaded) == typeid(T)) {
        return static_cast<const T*>(&loaded);
    }
    return dynamic_cast<const T*>(&loaded);
}
