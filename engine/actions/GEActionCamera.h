#pragma once
// Camera actions move the eye of the target node's own camera (GECamera), which makes the node appear
// to turn in three dimensions. GEOrbitCamera moves the eye over a sphere around the camera's origin;
// the flip transitions are made of it. create functions return autoreleased actions.

#include "nodes/GEAction.h"

namespace ge {

// The base of the camera actions: an interval action whose reverse is the same action run backwards.
class GEActionCamera : public GEActionInterval {
public:
    // A reverse-time action around a copy of this one.
    GEFiniteTimeAction* reverse() override;
};

// Moves the camera's eye over a sphere: radius, zenith angle (from the z axis) and azimuth angle (in
// the x-y plane) go from their start values by their deltas, in degrees. A start value that is not a
// number (NAN) is read from where the eye stands when the action starts.
class GEOrbitCamera : public GEActionCamera {
public:
    static GEOrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

    // The eye of the target's camera in spherical coordinates: the radius in units of the camera's
    // default eye distance, the zenith and the azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth);

protected:
    float m_radius = 0.0f;
    float m_deltaRadius = 0.0f;
    float m_angleZ = 0.0f;
    float m_deltaAngleZ = 0.0f;
    float m_angleX = 0.0f;
    float m_deltaAngleX = 0.0f;
    float m_radZ = 0.0f;
    float m_radDeltaZ = 0.0f;
    float m_radX = 0.0f;
    float m_radDeltaX = 0.0f;
};

} // namespace ge
