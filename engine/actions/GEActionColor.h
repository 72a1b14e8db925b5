#pragma once
// Interval actions that change what a node shows through its colour interface (GERGBAProtocol):
// fades of the opacity and tints of the colour. A node without that interface is left alone. Values
// are written as bytes, truncated toward zero. create functions return autoreleased actions.

#include "nodes/GEAction.h"
#include "render/GETypes.h"

namespace ge {

// Opacity from 0 to 255, whatever the node showed before. Classes deriving from it replace `update`;
// their copies are plain GEFadeIn objects and their reverses GEFadeOut objects.
class GEFadeIn : public GEActionInterval {
public:
    static GEFadeIn* create(float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;
};

// Opacity from 255 to 0. Classes deriving from it replace `update`; their copies are plain GEFadeOut
// objects and their reverses GEFadeIn objects.
class GEFadeOut : public GEActionInterval {
public:
    static GEFadeOut* create(float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;
};

// Opacity from the node's opacity at the start to a destination.
class GEFadeTo : public GEActionInterval {
public:
    static GEFadeTo* create(float duration, GLubyte opacity);
    bool initWithDuration(float duration, GLubyte opacity);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

protected:
    GLubyte m_toOpacity = 0;
    GLubyte m_fromOpacity = 0;
};

// Colour from the node's colour at the start to a destination, channel by channel.
class GETintTo : public GEActionInterval {
public:
    static GETintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

protected:
    geColor3B m_to = {0, 0, 0};
    geColor3B m_from = {0, 0, 0};
};

} // namespace ge
