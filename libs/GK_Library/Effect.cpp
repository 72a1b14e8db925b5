/*
 * Loads a group that also carries a play mode: running for a duration or for a number of repeats.
 * Both loaders let Group read its part first, then call the shared readPlayMode with two lambdas
 * that supply the logging and wording of their form. The result lands in m_effectMode and in
 * either m_duration or m_repeatCount.
 */
#include "Effect.h"

#include "Log.h"
#include "ObjectCD.h"
#include "ObjectLog.h"
#include "StringUtils.h"
#include "TMDNode.h"

#include <string>

namespace GK {

namespace {

// The play mode from either description form. `missingText(mode, key)` is the form's detail for a
// missing key (mode empty for "effect_mode" itself); `report` logs a detail.
template <typename Source, typename Report, typename MissingText>
bool readPlayMode(Source& source, const Report& report, const MissingText& missingText, int* mode, float* duration,
                  int* repeat) {
    std::string text;
    if (!source.getString("effect_mode", text)) {
        report(missingText("", "effect_mode"));
        return false;
    }
    if (text == "time") {
        // The value is read before the mode is set, so a missing duration leaves mode as it was.
        if (!source.getFloat("duration", duration)) {
            report(missingText("time", "duration"));
            return false;
        }
        *mode = kEffectModeTime;
        return true;
    }
    if (text == "repeat") {
        if (!source.getInt("repeat", repeat)) {
            report(missingText("repeat", "repeat"));
            return false;
        }
        *mode = kEffectModeRepeat;
        return true;
    }
    // Any other text, including one that differs only in case, is rejected with no output written.
    report(stringFormat(" Error Value : [%s] ", text.c_str()));
    return false;
}

} // namespace

Effect::Effect() {
    // Requested at construction rather than in a loader, so it applies whichever form is loaded.
    scheduleUpdate();
}

bool Effect::loadFromTMD(TMD::Node* node) {
    if (!Group::loadFromTMD(node)) {
        return false;
    }
    // Taken outside the lambda, where __func__ would name the lambda's own call operator instead
    // of this loader.
    const char* function = __func__;
    auto report = [node, function](const std::string& detail) {
        GK_LOG_ERROR_FOR(function, nodeLogMessage(node, detail), "object.maker");
    };
    auto missingText = [](const char*, const char* key) { return stringFormat("Can't found the value:[%s]", key); };
    return readPlayMode(*node, report, missingText, &m_effectMode, &m_duration, &m_repeatCount);
}

bool Effect::loadFromCD(const ObjectCD* object) {
    if (!Group::loadFromCD(object)) {
        return false;
    }
    const char* function = __func__;
    auto report = [object, function](const std::string& detail) {
        GK_LOG_ERROR_FOR(function, cdLogMessage(object, detail), "object.maker");
    };
    auto missingText = [](const char* mode, const char* key) {
        // An empty mode means effect_mode itself is missing. For mode time without its value the
        // text is " [time] Mode Must Include Value [duration] ".
        return mode[0] == '\0' ? stringFormat("Cannot Find The Value:[%s]", key)
                               : stringFormat(" [%s] Mode Must Include Value [%s] ", mode, key);
    };
    return readPlayMode(*object, report, missingText, &m_effectMode, &m_duration, &m_repeatCount);
}

} // namespace GK
