#pragma once
// A GEObject for tests that writes its name into a shared journal when it is destroyed, so a test
// sees exactly what was freed and in which order. Copyable on request (the copy's name ends in "'").

#include "base/GEObject.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class TrackedObject : public ge::GEObject {
public:
    TrackedObject(std::vector<std::string>* journal, std::string name, bool copyable = false)
        : m_journal(journal), m_name(std::move(name)), m_copyable(copyable) {}
    ~TrackedObject() override {
        if (onDestroy) {
            onDestroy();
        }
        if (m_journal) {
            m_journal->push_back(m_name);
        }
    }

    ge::GEObject* copyWithZone(ge::GEZone*) override {
        return m_copyable ? new TrackedObject(m_journal, m_name + "'", true) : nullptr;
    }

    const std::string& name() const { return m_name; }

    // Runs inside the destructor, before the journal entry is written.
    std::function<void()> onDestroy;

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
    bool m_copyable;
};

} // namespace testsupport
