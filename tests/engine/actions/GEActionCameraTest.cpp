/*
 * Checks where an orbit action puts a node's camera. Each table case sets the eye on a fresh node,
 * starts the action, applies a single time straight through update, with no manager involved, and
 * reads the eye back. The eye has to be set before the start, because an action created with NAN
 * start values takes its radius and angles from it. Positions are compared in multiples of
 * FLT_EPSILON, the camera's unit of distance here.
 */
#include "actions/GEActionCamera.h"

#include "actions/GEActionComposition.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "render/GECamera.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

using namespace ge;

namespace {

constexpr float kEps = FLT_EPSILON;

struct Eye {
    float x, y, z;
};

Eye eyeOf(GENode* node) {
    Eye eye{};
    node->getCamera()->getEyeXYZ(&eye.x, &eye.y, &eye.z);
    return eye;
}

class CameraTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }
};

TEST_F(CameraTest, SphericalPositionOfARestoredCamera) {
    GENode* node = GENode::create();
    GEOrbitCamera* orbit = GEOrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    orbit->startWithTarget(node);
    // Beginning at -1 makes an output that was never written fail the checks below.
    float radius = -1.0f, zenith = -1.0f, azimuth = -1.0f;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_FLOAT_EQ(zenith, 0.0f);
    EXPECT_FLOAT_EQ(azimuth, 0.0f);
}

TEST_F(CameraTest, EyePositionsTable) {
    struct Case {
        const char* name;
        std::function<GEFiniteTimeAction*()> make;
        Eye startEye;
        float t;
        Eye expected; // in units of the camera's eye distance
    };
    // One epsilon up the z axis counts as radius 1 with both angles 0.
    const Eye restored = {0.0f, 0.0f, kEps};
    // Halfway from 0 to 90 degrees the zenith is 45, where sine and cosine are both sqrt(0.5),
    // about 0.7071, so x and z come out equal.
    const float half = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {"zenith 0 to 90 ends on the x axis: the node is seen edge-on",
         [] { return GEOrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f); },
         restored,
         1.0f,
         {1, 0, 0}},
        {"halfway",
         [] { return GEOrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f); },
         restored,
         0.5f,
         {half, 0, half}},
        {"azimuth turns in the x-y plane",
         [] { return GEOrbitCamera::create(1.0f, 2.0f, 0.0f, 90.0f, 0.0f, 0.0f, 90.0f); },
         restored,
         1.0f,
         {0, 2, 0}},
        {"radius grows",
         [] { return GEOrbitCamera::create(1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f); },
         restored,
         0.5f,
         {0, 0, 2}},
        {"start values that are not numbers come from the eye",
         [] { return GEOrbitCamera::create(1.0f, NAN, 0.0f, NAN, 0.0f, NAN, 0.0f); },
         {0.0f, 2 * kEps, 0.0f},
         0.0f,
         {0, 2, 0}},
        {"the eye behind the centre keeps its azimuth",
         [] { return GEOrbitCamera::create(1.0f, NAN, 0.0f, NAN, 0.0f, NAN, 0.0f); },
         {-3 * kEps, 0.0f, 0.0f},
         0.0f,
         {-3, 0, 0}},
        {"reverse runs from the end",
         [] { return GEOrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f)->reverse(); },
         restored,
         0.0f,
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GEFiniteTimeAction* action = c.make();
        // The copy is made while this list is built, before either action has started, so it is a
        // copy of an unstarted action.
        for (GEFiniteTimeAction* run : {action, static_cast<GEFiniteTimeAction*>(action->copy()->autorelease())}) {
            GENode* node = GENode::create();
            node->getCamera()->setEyeXYZ(c.startEye.x, c.startEye.y, c.startEye.z);
            run->startWithTarget(node);
            run->update(c.t);
            const Eye eye = eyeOf(node);
            // Eye coordinates are around 1e-7, far below the 1e-4 tolerance, so without the
            // division by kEps wrong positions of that size would pass too.
            EXPECT_NEAR(eye.x / kEps, c.expected.x, 1e-4f);
            EXPECT_NEAR(eye.y / kEps, c.expected.y, 1e-4f);
            EXPECT_NEAR(eye.z / kEps, c.expected.z, 1e-4f);
            EXPECT_TRUE(node->getCamera()->isDirty()) << "applied at the node's next visit";
        }
    }
    GEFiniteTimeAction* reverse = GEOrbitCamera::create(2.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f)->reverse();
    // The reference is to a polymorphic object, so typeid gives its run-time type: the reverse is
    // the generic time-reversing wrapper, not a second orbit.
    EXPECT_EQ(typeid(*reverse), typeid(GEReverseTime));
    EXPECT_FLOAT_EQ(reverse->getDuration(), 2.0f);
}

} // namespace
