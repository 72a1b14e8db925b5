#pragma once
// The buff factory: its registry maps a kind name to the function that makes a buff of that kind, and
// the three ways a buff is made, from a CD description, from a description node or as a copy of one
// loaded before. A buff belongs to the factory's caller until it is handed to a unit.

#include <string>

#include "KindRegistry.h"

class Buff;

namespace GK {
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

using BuffCreator = Buff* (*)();

// The buff kinds by name, built with every kind the game has (BuffKinds.cpp).
GK::KindRegistry<BuffCreator>& buffKinds();

// A buff from a CD description naming its kind in "name"; null for an unreadable description, a
// missing name (logged), an unknown kind or a description the kind refuses.
Buff* createBuff(const std::string& path);
// A buff from a description node typed by its kind; null for an unknown kind or a node the kind
// refuses.
Buff* createBuffByName(GK::TMD::Node* node);
// A new buff of the kind and described values of `loaded` (a buff made by one of the two above), made
// without reading a description; null when its kind is unknown now.
Buff* createBuffLike(const Buff& loaded);
