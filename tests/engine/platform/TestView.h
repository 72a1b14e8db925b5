#pragma once
// A view for tests: the generic view protocol over whatever GL context the test made current, with a
// frame of the given size. It counts presented frames and ended views, and keeps no GL objects.

#include "platform/GEEGLViewProtocol.h"

namespace testsupport {

class TestView : public ge::GEEGLViewProtocol {
public:
    TestView(float width, float height) { setFrameSize(width, height); }

    void end() override { ++ended; }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { ++swaps; }
    void setIMEKeyboardState(bool open) override { keyboardOpen = open; }

    int ended = 0;
    int swaps = 0;
    bool keyboardOpen = false;
};

} // namespace testsupport
