// The buff factory. The registry's accessor lives here, so a program that makes buffs links this file
// and with it every kind's creator.

#include "weapons/BuffKinds.h"

#include "Log.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "TMDNode.h"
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

// The registry is a function-local static, built on the first call, so code that runs during
// static initialisation can use it too. The keys are the strings descriptions use to name their
// kind, so renaming one stops existing descriptions from finding it.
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

namespace {

// Makes a bare buff with nothing loaded yet; null for a name the registry lacks, which each caller
// passes on as its own failure.
Buff* makeKind(const std::string& kind) {
    const BuffCreator create = buffKinds().find(kind);
    return create != nullptr ? create() : nullptr;
}

} // namespace

Buff* createBuff(const std::string& path) {
    GK::ObjectCD* object = GK::loadCDFile(path.c_str(), 1);
    if (object == nullptr) {
        return nullptr;
    }
    std::string kind;
    if (!object->getString("name", kind)) {
        GK_LOG_ERROR(GK::stringFormat("Cannot Find The Value : [%s]\n File : [%s]\n", "name", object->file.c_str()),
                     "buff.data");
        return nullptr;
    }
    Buff* buff = makeKind(kind);
    if (buff == nullptr) {
        return nullptr;
    }
    // The new buff has no other owner yet, so a refused description must delete it here.
    if (!buff->init(object)) {
        delete buff;
        return nullptr;
    }
    // The name has to be the registry key, because createBuffLike finds the creator through it. A
    // description naming "FreezeBuff" gives a buff called "FreezeBuff", and its copies are made by
    // FreezeBuff::create again.
    buff->setName(kind);
    return buff;
}

// Works as createBuff does, but the node's type serves as the kind name, so no "name" key is read.
Buff* createBuffByName(GK::TMD::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    Buff* buff = makeKind(node->getType());
    if (buff == nullptr) {
        return nullptr;
    }
    if (!buff->initTMD(node)) {
        delete buff;
        return nullptr;
    }
    buff->setName(node->getType());
    return buff;
}

// Runs for each buff that is handed out, so it takes its values from `loaded` and touches no file
// or node. The result is a separate object for the caller, and `loaded` stays as it was.
Buff* createBuffLike(const Buff& loaded) {
    Buff* buff = makeKind(loaded.getName());
    if (buff == nullptr) {
        return nullptr;
    }
    if (!buff->copyLoaded(loaded)) {
        delete buff;
        return nullptr;
    }
    // Naming the copy as well lets it serve as the source of further copies.
    buff->setName(loaded.getName());
    return buff;
}
