#pragma once
// Trigger: a named reaction written into a description, a "Trigger" node naming itself
// ("trigger_name") and holding action groups. Its parent object files it in its trigger table when
// collectTriggers runs; firing the name on that object builds each group and runs it on the object,
// all in the same frame. A trigger draws nothing and lives as a child of its owner. Objects come out
// autoreleased (see Object).

#include "Object.h"
#include "ObjectMaker.h"

#include <string>

namespace GK {

class Trigger : public Object {
public:
    // "trigger_name", required.
    bool loadFromCD(const ObjectCD* object) override;
    bool loadFromTMD(TMD::Node* node) override;
    // The owner's applyAction never runs a trigger's groups; firing does.
    void applyAction() override {}
    const char* getTypeName() const override { return "Trigger"; }

    // Fires the trigger on `owner`: every action group child is built and run on the owner (a group
    // that fails to build runs nothing); any other child is reported and skipped. Groups that the
    // build left without children are removed afterwards, so an action marked remove-after-build
    // plays on the first firing only.
    void callTrigger(Object* owner);

    const std::string& getTriggerName() const { return m_triggerName; }

private:
    std::string m_triggerName;
};

class TriggerObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Trigger"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
