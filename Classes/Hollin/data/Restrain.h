#pragma once
// Restrain: the type-against-type damage table ("farmer/restrain/restrain.cfg"), attacker type name to
// target type name to a multiplier; a pair not in the table multiplies by 1.0. One process-wide table,
// loaded by the first battlefield of the run.

#include <string>

namespace GK {
class ObjectCD;
} // namespace GK

class Restrain {
public:
    // Empties the table and reads the file: each child of the root names an attacker
    // ("restrain_type"), each of its children a target ("restrain_target") and the multiplier
    // ("restrain_value"). False for an unreadable file and at the first missing key; pairs read before
    // it stay.
    static bool init(const std::string& path);
    static bool init_restrain(const std::string& attacker, const GK::ObjectCD& node);
    static float getRestrain(const std::string& attacker, const std::string& target);
    static size_t size();
};
