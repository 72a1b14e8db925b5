#pragma once
// A view's touch receiver for tests: each touch set the view hands on becomes one line,
// "<phase> slot@x,y ...", with the points rounded to whole design points and the touches in slot order
// (a set has no order to rely on).

#include "base/GESet.h"
#include "platform/GEEGLViewProtocol.h"
#include "platform/GETouch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class RecordingTouchDelegate : public ge::EGLTouchDelegate {
public:
    std::vector<std::string> calls;

    void touchesBegan(ge::GESet* touches, ge::GEEvent*) override { record("began", touches); }
    void touchesMoved(ge::GESet* touches, ge::GEEvent*) override { record("moved", touches); }
    void touchesEnded(ge::GESet* touches, ge::GEEvent*) override { record("ended", touches); }
    void touchesCancelled(ge::GESet* touches, ge::GEEvent*) override { record("cancelled", touches); }

private:
    void record(const char* phase, ge::GESet* touches) {
        std::vector<std::pair<int, std::string>> entries;
        for (auto it = touches->begin(); it != touches->end(); ++it) {
            auto* touch = static_cast<ge::GETouch*>(*it);
            ge::GEPoint p = touch->getLocationInView();
            entries.emplace_back(touch->getID(), std::to_string(touch->getID()) + "@" +
                                                     std::to_string(std::lround(p.x)) + "," +
                                                     std::to_string(std::lround(p.y)));
        }
        std::sort(entries.begin(), entries.end());
        std::string line = phase;
        for (const auto& entry : entries) {
            line += " " + entry.second;
        }
        calls.push_back(line);
    }
};

} // namespace testsupport
