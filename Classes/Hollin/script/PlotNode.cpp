/*
 * Counts down the level script's plain waits and reads the keys of waits and jump labels; a
 * missing key fails a wait's text form but not the compiled forms.
 */
#include "script/PlotNode.h"

#include "DescriptionReader.h"
#include "TMDNode.h"

GK::DescriptionReader plotNodeReader(const GK::TMD::Node& node, const char* function) {
    return GK::DescriptionReader(const_cast<GK::TMD::Node&>(node), function);
}

// PlotEmpty -----------------------------------------------------------------------------------------

bool PlotEmpty::update(float dt) {
    m_duration -= dt;
    // Tested after the subtraction: a wait of 0.5 stepped by 0.25 ends on its second frame, one of
    // 0 on its first.
    return m_duration <= 0.0f;
}

bool PlotEmpty::load(const GK::ObjectCD& node) {
    return GK::DescriptionReader(node, "load").requireFloat("duration", &m_duration);
}

bool PlotEmpty::loadTMD(const GK::TMD::Node& node) {
    plotNodeReader(node, "loadTMD").getFloat("duration", &m_duration);
    return true;
}

// ConditionNode -------------------------------------------------------------------------------------

bool ConditionNode::load(const GK::ObjectCD&) {
    return false;
}

bool ConditionNode::loadTMD(const GK::TMD::Node& node) {
    plotNodeReader(node, "loadTMD").getString("condition", m_condition);
    return true;
}
