// The buff kinds' registry, built with every kind the game has. The accessor lives here, so a program
// that looks kinds up links this file and with it every kind's creator.

#include "units/Buff.h"
#include "weapons/buffs/AnimalBuff.h"
#include "weapons/buffs/AttributeBuff.h"
#include "weapons/buffs/CharmBuff.h"
#include "weapons/buffs/CycloneBuff.h"
#include "weapons/buffs/EscapeBuff.h"
#include "weapons/buffs/FreezeBuff.h"
#include "weapons/buffs/FuseBuff.h"
#include "weapons/buffs/GodBuff.h"
#include "weapons/buffs/HarmBuff.h"
#include "weapons/buffs/RepelBuff.h"
#include "weapons/buffs/StorageBuff.h"

GK::KindRegistry<BuffCreator>& buffKinds() {
    static GK::KindRegistry<BuffCreator> kinds("buff kind", {{"HarmBuff", &HarmBuff::create},
                                                             {"AttributeBuff", &AttributeBuff::create},
                                                             {"StorageBuff", &StorageBuff::create},
                                                             {"FuseBuff", &FuseBuff::create},
                                                             {"FreezeBuff", &FreezeBuff::create},
                                                             {"GodBuff", &GodBuff::create},
                                                             {"CycloneBuff", &CycloneBuff::create},
                                                             {"CharmBuff", &CharmBuff::create},
                                                             {"RepelBuff", &RepelBuff::create},
                                                             {"AnimalBuff", &AnimalBuff::create},
                                                             {"EscapeBuff", &EscapeBuff::create}});
    return kinds;
}
