// Linked as an object into every target over the game's readers: before the first input, the units
// get their slot weapons' maker, as the game's start-up gives it them.
#include "weapons/WeaponLauncher.h"

namespace {

const bool kSlotWeaponsRegistered = (registerSlotWeapons(), true);

} // namespace
