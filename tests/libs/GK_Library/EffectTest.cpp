// Effects read how they play (a number of repeats or a time) from either description form, and
// refuse a missing value or an unknown mode with the form's own message.
#include "Effect.h"

#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Attributes = std::map<std::string, std::string>;

struct Case {
    const char* name;
    Attributes attributes;
    bool loads;
    int mode;
    float duration;
    int repeat;
    // The detail of the error, in the TMD form and in the CD form; empty when the load succeeds.
    const char* nodeDetail;
    const char* cdDetail;
};

const std::vector<Case> kCases = {
    {"time with duration", {{"effect_mode", "time"}, {"duration", "2.5"}}, true, GK::kEffectModeTime, 2.5f, 0, "", ""},
    {"repeat 3", {{"effect_mode", "repeat"}, {"repeat", "3"}}, true, GK::kEffectModeRepeat, 0.0f, 3, "", ""},
    {"repeat 0 loads", {{"effect_mode", "repeat"}, {"repeat", "0"}}, true, GK::kEffectModeRepeat, 0.0f, 0, "", ""},
    {"repeat -1", {{"effect_mode", "repeat"}, {"repeat", "-1"}}, true, GK::kEffectModeRepeat, 0.0f, -1, "", ""},
    {"no mode",
     {{"duration", "1"}},
     false,
     0,
     0.0f,
     0,
     "Can't found the value:[effect_mode]",
     "Cannot Find The Value:[effect_mode]"},
    {"time without duration",
     {{"effect_mode", "time"}, {"repeat", "2"}},
     false,
     0,
     0.0f,
     0,
     "Can't found the value:[duration]",
     " [time] Mode Must Include Value [duration] "},
    {"repeat without count",
     {{"effect_mode", "repeat"}, {"duration", "2"}},
     false,
     0,
     0.0f,
     0,
     "Can't found the value:[repeat]",
     " [repeat] Mode Must Include Value [repeat] "},
    {"capital mode",
     {{"effect_mode", "Time"}, {"duration", "2"}},
     false,
     0,
     0.0f,
     0,
     " Error Value : [Time] ",
     " Error Value : [Time] "},
};

class EffectTest : public testing::Test {
protected:
    void TearDown() override {
        // Effects schedule their update on construction; the purge lets them go.
        ge::GEDirector::sharedDirector()->purgeDirector();
        ge::GEPoolManager::sharedPoolManager()->pop();
    }

    // Loads a new effect with `load`, then checks the result, the settings or the one error line:
    // its detail in the form's frame `message`, the function and the tag.
    static void check(const Case& c, const std::function<bool(GK::Effect*)>& load, const std::string& message,
                      const char* function) {
        GK::Effect* effect = new GK::Effect();
        gktest::LogCapture log;
        EXPECT_EQ(load(effect), c.loads);
        if (c.loads) {
            EXPECT_EQ(effect->getEffectMode(), c.mode);
            EXPECT_FLOAT_EQ(effect->getDuration(), c.duration);
            EXPECT_EQ(effect->getRepeatCount(), c.repeat);
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
            return;
        }
        ASSERT_EQ(log.count("ERR"), 1u) << log.all();
        const std::string& line = log.entries()[0].line;
        EXPECT_NE(line.find(message), std::string::npos) << log.all();
        EXPECT_NE(line.find(function), std::string::npos) << log.all();
        EXPECT_NE(line.find("[object.maker]"), std::string::npos) << log.all();
    }
};

TEST_F(EffectTest, PlayModeFromADescriptionNodeAndFromACDObject) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        GK::TMD::Node node;
        node.setName("blast");
        for (const auto& attribute : c.attributes) {
            node.setValue(attribute.first, attribute.second);
        }
        check(
            c, [&](GK::Effect* effect) { return effect->loadFromTMD(&node); },
            std::string("\nTMD Name:blast - ") + c.nodeDetail + "\n", "<loadFromTMD>");

        GK::ObjectCD object;
        object.type = "Particle";
        object.attributes = c.attributes;
        object.file = "fx/blast.gk";
        object.line = 12;
        check(
            c, [&](GK::Effect* effect) { return effect->loadFromCD(&object); },
            std::string("\nFile:[fx/blast.gk]\nLine:[12]\nMsg:\"") + c.cdDetail + "\"\n\n\n", "<loadFromCD>");
    }
}

} // namespace
