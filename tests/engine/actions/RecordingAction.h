#pragma once
// Test actions that write what is done with them into a shared log: "name.start", "name.update 0.50"
// (the normalised time, two decimals) and "name.stop". Their copies log under the same name; their
// reverses under the name with "~" appended. make() returns an autoreleased action, like the engine's
// create functions.

#include "actions/GEActionInstant.h"
#include "nodes/GEAction.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

using ActionLog = std::vector<std::string>;

// Writes the calls of the action manager and of the composites into the log; Base is an interval or
// an instant action.
template <class Base> class RecordingAction : public Base {
public:
    RecordingAction() = default;
    RecordingAction(std::string name, ActionLog* log) : m_name(std::move(name)), m_log(log) {}

    static RecordingAction* make(const std::string& name, ActionLog* log, float duration = 0.0f) {
        RecordingAction* action = new RecordingAction(name, log);
        action->initDuration(duration);
        action->autorelease();
        return action;
    }

    void startWithTarget(ge::GENode* target) override {
        write("start");
        Base::startWithTarget(target);
    }
    void update(float t) override {
        updates.push_back(t);
        char text[32];
        std::snprintf(text, sizeof(text), "update %.2f", t);
        write(text);
    }
    void stop() override {
        write("stop");
        Base::stop();
    }
    ge::GEObject* copyWithZone(ge::GEZone* zone) override {
        return ge::copyWithBase<Base>(this, zone, [this](RecordingAction* copy) {
            copy->m_name = m_name;
            copy->m_log = m_log;
        });
    }
    ge::GEFiniteTimeAction* reverse() override { return make(m_name + "~", m_log, this->getDuration()); }

    std::vector<float> updates;

private:
    void initDuration(float duration);
    void write(const std::string& what) {
        if (m_log) {
            m_log->push_back(m_name + "." + what);
        }
    }

    std::string m_name;
    ActionLog* m_log = nullptr;
};

template <> inline void RecordingAction<ge::GEActionInterval>::initDuration(float duration) {
    initWithDuration(duration);
}
template <> inline void RecordingAction<ge::GEActionInstant>::initDuration(float) {}

using RecordingInterval = RecordingAction<ge::GEActionInterval>;
using RecordingInstant = RecordingAction<ge::GEActionInstant>;

// How many entries of `log` equal `entry`.
inline size_t countEntries(const ActionLog& log, const std::string& entry) {
    size_t count = 0;
    for (const std::string& e : log) {
        count += e == entry ? 1 : 0;
    }
    return count;
}

} // namespace testsupport
