#pragma once
// A GL test with the director attached to a test view of the fixture's size and driven by a clock the
// test sets: frameAt(s) runs one frame of the main loop at s seconds. TearDown purges the director
// unless the test did (purged = true) and deletes the view, which the test owns.

#include "../platform/TestView.h"
#include "GLTestFixture.h"
#include "nodes/GEDirector.h"

#include <cmath>

namespace testsupport {

class DirectorFixture : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        director = ge::GEDirector::sharedDirector();
        director->setClock([this] {
            ge::GETimeValue value;
            value.seconds = static_cast<long>(std::floor(now));
            value.microseconds = std::lround((now - std::floor(now)) * 1e6);
            return value;
        });
        view = new TestView(kWidth, kHeight);
        director->setOpenGLView(view);
    }
    void TearDown() override {
        if (!purged) {
            director->purgeDirector();
        }
        delete view;
    }

    // Runs one frame of the main loop with the clock at `seconds`.
    void frameAt(double seconds) {
        now = seconds;
        static_cast<ge::GEDisplayLinkDirector*>(director)->mainLoop();
    }

    ge::GEDirector* director = nullptr;
    TestView* view = nullptr;
    double now = 0.0;
    bool purged = false;
};

} // namespace testsupport
