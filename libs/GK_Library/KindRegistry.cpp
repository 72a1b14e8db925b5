/*
 * Words the log lines for replaced and refused registrations, outside the template because they
 * need only the family and kind names.
 */
#include "KindRegistry.h"

#include "Log.h"

namespace GK {

void KindRegistryBase::reportReplaced(const std::string& name) const {
    GK_LOG_WARNING("a second " + m_family + " registered as [" + name + "] replaces the first", "kind.registry");
}

void KindRegistryBase::reportNullCreator(const std::string& name) const {
    GK_LOG_ERROR(m_family + " [" + name + "] registered without a creator: refused", "kind.registry");
}

} // namespace GK
