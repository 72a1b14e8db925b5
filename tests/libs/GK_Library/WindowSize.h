#pragma once
// Gives the director a view with the design size the game sets at launch, so that the expression
// constants "CONST_SW" and "CONST_SH" take it; the shared parser is rebuilt to read it. The view is a
// process-wide object that only reports its size (no drawing surface).

#include "Expression.h"
#include "nodes/GEDirector.h"
#include "platform/GEEGLViewProtocol.h"

namespace gktest {

class SizeOnlyView : public ge::GEEGLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

inline void useWindowSize(float width, float height) {
    static SizeOnlyView view;
    view.setFrameSize(width, height);
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    if (director->getOpenGLView() != &view) {
        director->setOpenGLView(&view);
    }
    view.setDesignResolutionSize(width, height, ge::kResolutionShowAll);
    GK::resetExpressionParser();
}

} // namespace gktest
