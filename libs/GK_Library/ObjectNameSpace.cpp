/*
 * Keeps a map of names to objects for each creation and tracks which creation is current.
 * beginObjectNamespace and endObjectNamespace work as a pair: the first makes a fresh namespace
 * current, the second hands the id back to the enclosing creation. The state is fetched from a
 * process-wide table on each call; without it the functions do nothing or answer null or 0.
 */
#include "ObjectNameSpace.h"

#include "Log.h"
#include "Object.h"
#include "ProcessTable.h"
#include "StringUtils.h"

#include <climits>
#include <memory>
#include <vector>

namespace GK {

namespace {

// The namespace map and the ids of open creations.
struct NamespaceState {
    std::map<int, std::unique_ptr<ObjectNameSpace>> spaces;
    int currentId = 0;
    // The id the next creation takes; above every id handed out so far.
    int nextId = 0;
    // The current ids of the enclosing creations while creations are nested, innermost last.
    std::vector<int> outerIds;
    // Tells beginObjectNamespace whether currentId belongs to an open creation and so has to be
    // saved in outerIds.
    int openCount = 0;
};

NamespaceState* namespaceState() {
    return ProcessTable<NamespaceState>::get();
}

} // namespace

void ObjectNameSpace::addObjectName(Object* object) {
    const std::string& name = object->getName();
    if (!name.empty() && name[0] == '_') {
        GK_LOG_ERROR(stringFormat("%s object invalid namespace", name.c_str()), "object.namespace");
        return;
    }
    m_names[name] = object;
}

Object* ObjectNameSpace::findObject(const std::string& name) const {
    auto found = m_names.find(name);
    return found == m_names.end() ? nullptr : found->second;
}

void ObjectNameSpace::removeObjectName(const std::string& name) {
    // Only a removal that took the last name deletes the namespace, so a newly opened empty one
    // survives a miss. The deletion destroys this object, so nothing may touch members after it.
    if (m_names.erase(name) > 0 && m_names.empty()) {
        deleteObjectNamespace(m_id);
    }
}

void beginObjectNamespace() {
    NamespaceState* state = namespaceState();
    if (state == nullptr) {
        return;
    }
    if (state->openCount > 0) {
        state->outerIds.push_back(state->currentId);
    }
    ++state->openCount;
    state->currentId = state->nextId;
    // Starts again at 0 after INT_MAX, because signed overflow is undefined.
    state->nextId = state->nextId == INT_MAX ? 0 : state->nextId + 1;
    state->spaces[state->currentId] = std::make_unique<ObjectNameSpace>(state->currentId);
}

void endObjectNamespace() {
    NamespaceState* state = namespaceState();
    if (state == nullptr) {
        return;
    }
    if (state->openCount > 0) {
        --state->openCount;
    }
    if (!state->outerIds.empty()) {
        state->currentId = state->outerIds.back();
        state->outerIds.pop_back();
    } else {
        // Example: creation 0 opens creation 1; ending 1 restores 0, and ending 0 moves the
        // current id to 2.
        state->currentId = state->nextId;
    }
}

int getCurrentObjectNamespaceId() {
    NamespaceState* state = namespaceState();
    return state != nullptr ? state->currentId : 0;
}

ObjectNameSpace* getObjectNamespace(int id) {
    NamespaceState* state = namespaceState();
    if (state == nullptr) {
        return nullptr;
    }
    auto found = state->spaces.find(id);
    return found == state->spaces.end() ? nullptr : found->second.get();
}

void deleteObjectNamespace(int id) {
    NamespaceState* state = namespaceState();
    if (state != nullptr) {
        state->spaces.erase(id);
    }
}

} // namespace GK
