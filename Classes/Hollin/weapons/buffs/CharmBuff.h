#pragma once
// CharmBuff: wins a target whose type name matches one of the buff's name patterns over to the
// caster's camp, for its duration or, with duration 0 or less, for good. The patterns are the names
// of the buff node's children, extended regular expressions.

#include "units/Buff.h"

#include <string>
#include <vector>

class CharmBuff : public Buff {
public:
    static Buff* create() { return new CharmBuff(); }

    // The base keys, "succ_effect" and "failed_effect" required, then the children's names.
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    void onStart() override;
    void onEnd() override;
    void tick(float) override {}

    // The first pattern that matches wins; a pattern that does not compile ends the search with no
    // match, and no pattern matches nothing.
    static bool matches(const std::vector<std::string>& patterns, const std::string& typeName);
    bool isPermanent() const { return m_permanent; }

private:
    std::vector<std::string> m_patterns;
    bool m_permanent = false;
    int m_formerCamp = -1;
    std::string m_succEffect;
    std::string m_failedEffect;
};
