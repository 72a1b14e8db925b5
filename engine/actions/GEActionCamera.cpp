/*
 * Moves the eye of a node's camera along a sphere by turning a radius and two angles into x, y and
 * z on each update. The start values come from initWithDuration, or from the eye's present place
 * where they are NAN, which startWithTarget settles through sphericalRadius before it turns the
 * angles into radians. update reads those radians, so it needs a start first. Degrees are kept for
 * copies, radians for the sines and cosines.
 */
#include "actions/GEActionCamera.h"

#include "actions/GEActionComposition.h"
#include "nodes/GENode.h"
#include "render/GECamera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ge {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

float clampUnit(float value) {
    return std::min(1.0f, std::max(-1.0f, value));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GEActionCamera

GEFiniteTimeAction* GEActionCamera::reverse() {
    // A copy, so that the reverse can run while this action runs too.
    return GEReverseTime::create(autoreleasedCopy(static_cast<GEFiniteTimeAction*>(this)));
}

// ---------------------------------------------------------------------------------------------
// GEOrbitCamera

GEOrbitCamera* GEOrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
    return createWithDuration<GEOrbitCamera>(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

bool GEOrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
    GEActionInterval::initWithDuration(duration);
    m_radius = radius;
    m_deltaRadius = deltaRadius;
    m_angleZ = angleZ;
    m_deltaAngleZ = deltaAngleZ;
    m_angleX = angleX;
    m_deltaAngleX = deltaAngleX;
    // The deltas can be converted now, but the start angles may still be NAN, so startWithTarget
    // converts those.
    m_radDeltaZ = deltaAngleZ * kDegreesToRadians;
    m_radDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

GEObject* GEOrbitCamera::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone, [this](GEOrbitCamera* copy) {
        copy->initWithDuration(m_duration, m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX);
    });
}

void GEOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) {
    float ex = 0.0f, ey = 0.0f, ez = 0.0f;
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    GECamera* camera = m_target->getCamera();
    camera->getEyeXYZ(&ex, &ey, &ez);
    camera->getCenterXYZ(&cx, &cy, &cz);

    const float x = ex - cx;
    const float y = ey - cy;
    const float z = ez - cz;
    float r = sqrtf(x * x + y * y + z * z);
    float s = sqrtf(x * x + y * y);
    // An eye on the z axis has x = y = 0; the tiny divisor makes y / s zero, so the azimuth is 0
    // instead of NAN.
    if (s == 0.0f) {
        s = FLT_EPSILON;
    }
    if (r == 0.0f) {
        r = FLT_EPSILON;
    }
    // Rounding in the square roots can put a ratio a hair beyond 1, where acos and asin give NAN.
    *zenith = acosf(clampUnit(z / r));
    // asin covers just -90 to 90 degrees, so an eye with x < 0 is mirrored: x = -1, y = 1 gives 45
    // degrees here and an azimuth of 180 - 45 = 135.
    const float asin = asinf(clampUnit(y / s));
    *azimuth = x < 0.0f ? kPi - asin : asin;
    *radius = r / GECamera::getZEye();
}

void GEOrbitCamera::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    float radius = 0.0f, zenith = 0.0f, azimuth = 0.0f;
    sphericalRadius(&radius, &zenith, &azimuth);
    // A measured value replaces the NAN in the field, so a second start or a later copy keeps it
    // and does not measure again.
    if (std::isnan(m_radius)) {
        m_radius = radius;
    }
    if (std::isnan(m_angleZ)) {
        m_angleZ = zenith * kRadiansToDegrees;
    }
    if (std::isnan(m_angleX)) {
        m_angleX = azimuth * kRadiansToDegrees;
    }
    m_radZ = m_angleZ * kDegreesToRadians;
    m_radX = m_angleX * kDegreesToRadians;
}

void GEOrbitCamera::update(float t) {
    if (!m_target) {
        return;
    }
    // The radius counts in default eye distances: 1 with a zenith of 90 degrees and an azimuth of
    // 0 puts the eye at about (getZEye(), 0, 0).
    const float r = (m_radius + m_deltaRadius * t) * GECamera::getZEye();
    const float za = m_radZ + m_radDeltaZ * t;
    const float xa = m_radX + m_radDeltaX * t;
    m_target->getCamera()->setEyeXYZ(sinf(za) * cosf(xa) * r, sinf(za) * sinf(xa) * r, cosf(za) * r);
}

} // namespace ge
