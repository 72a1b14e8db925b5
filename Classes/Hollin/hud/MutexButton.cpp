/*
 * Keeps one widget per id and switches the group by visibility alone; a null widget may be
 * entered, and select passes over it.
 */
#include "hud/MutexButton.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"

void MutexButton::addMutexButtonByID(int id, GK::Object* widget) {
    if (!m_buttons.emplace(id, widget).second) {
        GK_LOG_ERROR(GK::stringFormat("addMutexButtonByID id %d already exist!", id), "debug.MutexButton");
    }
}

void MutexButton::select(int id) {
    for (const auto& [buttonId, widget] : m_buttons) {
        if (widget != nullptr) {
            widget->setVisible(buttonId == id);
        }
    }
}
