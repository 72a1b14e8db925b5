#pragma once
// Interval actions that change where a node is and how it is turned or scaled: rotate, move, jump,
// follow a Bezier curve, scale. Each reads its start value when it is started (when it is added to the
// action manager) and writes the property in every update from that value and the normalised time.
// "To" actions end at their destination; "by" actions move relative to the start. create functions
// return autoreleased actions.

#include "base/GEGeometry.h"
#include "nodes/GEAction.h"

namespace ge {

// Turns the node to an angle the short way (never more than 180 degrees).
class GERotateTo : public GEActionInterval {
public:
    static GERotateTo* create(float duration, float angle);
    bool initWithDuration(float duration, float angle);

    GEObject* copyWithZone(GEZone* zone) override;
    // Reduces the node's rotation into (-360, 360) and picks the shorter way to the destination.
    void startWithTarget(GENode* target) override;
    void update(float t) override;

protected:
    float m_dstAngle = 0.0f;
    float m_startAngle = 0.0f;
    float m_diffAngle = 0.0f;
};

// Turns the node by an angle from wherever it stands.
class GERotateBy : public GEActionInterval {
public:
    static GERotateBy* create(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngle);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;

protected:
    float m_angle = 0.0f;
    float m_startAngle = 0.0f;
};

// Moves the node in a straight line to a position.
class GEMoveTo : public GEActionInterval {
public:
    static GEMoveTo* create(float duration, const GEPoint& position);
    bool initWithDuration(float duration, const GEPoint& position);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

protected:
    GEPoint m_endPosition;
    GEPoint m_startPosition;
    GEPoint m_delta;
};

// Moves the node in a straight line by a distance from wherever it stands.
class GEMoveBy : public GEMoveTo {
public:
    static GEMoveBy* create(float duration, const GEPoint& delta);
    bool initWithDuration(float duration, const GEPoint& delta);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    GEFiniteTimeAction* reverse() override;
};

// Moves the node by a distance in a number of parabolic hops of a height.
class GEJumpBy : public GEActionInterval {
public:
    static GEJumpBy* create(float duration, const GEPoint& delta, float height, unsigned int jumps);
    bool initWithDuration(float duration, const GEPoint& delta, float height, unsigned int jumps);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;

protected:
    GEPoint m_startPosition;
    GEPoint m_delta;
    float m_height = 0.0f;
    unsigned int m_jumps = 0;
};

// A cubic Bezier curve relative to the start: it begins at (0, 0) and ends at the end position.
struct geBezierConfig {
    GEPoint endPosition;
    GEPoint controlPoint_1;
    GEPoint controlPoint_2;
};

// Moves the node along a cubic Bezier curve relative to where it stands.
class GEBezierBy : public GEActionInterval {
public:
    static GEBezierBy* create(float duration, const geBezierConfig& config);
    bool initWithDuration(float duration, const geBezierConfig& config);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;
    // The same curve run backwards from its end point.
    GEFiniteTimeAction* reverse() override;

protected:
    geBezierConfig m_config;
    GEPoint m_startPosition;
};

// Scales the node to a scale on each axis.
class GEScaleTo : public GEActionInterval {
public:
    static GEScaleTo* create(float duration, float scale);
    static GEScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    // Scale x first, then scale y.
    void update(float t) override;

protected:
    float m_startScaleX = 1.0f;
    float m_startScaleY = 1.0f;
    float m_endScaleX = 1.0f;
    float m_endScaleY = 1.0f;
    float m_deltaX = 0.0f;
    float m_deltaY = 0.0f;
};

// Multiplies the node's scale on each axis by a factor.
class GEScaleBy : public GEScaleTo {
public:
    static GEScaleBy* create(float duration, float scale);
    static GEScaleBy* create(float duration, float scaleX, float scaleY);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    // A scale-by of the inverse factors.
    GEFiniteTimeAction* reverse() override;
};

} // namespace ge
