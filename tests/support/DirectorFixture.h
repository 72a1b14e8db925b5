#pragma once
// A GL test with the director attached to a test view of the fixture's size and driven by a clock the
// test sets: frameAt(s) runs one frame of the main loop at s seconds. The text layer is connected, as
// the host does, so the director has its statistics labels. TearDown purges the director
// unless the test did (purged = true) and deletes the view, which the test owns.

#include "../engine/platform/TestView.h"
#include "GLTestFixture.h"
#include "nodes/GEDirector.h"
#include "render/GEMatrixStack.h"
#include "text/GEDirectorText.h"

#include <cmath>
#include <cstring>

namespace testsupport {

class DirectorFixture : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        ge::geConnectTextToDirector();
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

    // The top of a matrix stack (ge::KM_GL_PROJECTION, ...), and whether two matrices are bit-equal.
    static ge::kmMat4 topMatrix(unsigned int mode) {
        ge::kmMat4 matrix;
        ge::kmGLGetMatrix(mode, &matrix);
        return matrix;
    }
    static bool sameMatrix(const ge::kmMat4& a, const ge::kmMat4& b) {
        return std::memcmp(a.mat, b.mat, sizeof(a.mat)) == 0;
    }

    ge::GEDirector* director = nullptr;
    TestView* view = nullptr;
    double now = 0.0;
    bool purged = false;
};

} // namespace testsupport
