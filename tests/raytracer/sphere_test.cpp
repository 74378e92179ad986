#include "raytracer/sphere.h"

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

class SphereTest : public ExampleViewTest {
  protected:
    Sphere sphereOf(const Vec3& position, float radius) {
        return Sphere(position, {0, 1, 0}, &world, kPlainWhite, radius);
    }

    // Prepares the frame, the row and the pixel at (pixelX, rowY), as the renderer would.
    void preparePixel(Sphere& sphere, float pixelX, float rowY) {
        sphere.prepareFrame();
        setRow(rowY);
        sphere.prepareRow();
        setPixel(pixelX);
        sphere.intersectPixel();
    }
};

// Ends are exclusive: on the 80 by 50 screen a full span is 0 to 80 and 0 to 50. Distances count
// in lengths of the pixel's ray, which at the centre runs 2 units from the eye at z = -2, so a
// sphere of radius 0.25 is hit after 1.75 / 2 = 0.875.
struct SpanCase {
    const char* name;
    float radius;
    std::int32_t rowStart;
    std::int32_t rowEnd;
    std::int32_t columnStart;  // on row 24
    std::int32_t columnEnd;
    float depthKey;
    float hitDistance;  // of pixel (39, 24), at the screen centre
};

class SphereSpanTest : public SphereTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(SphereSpanTest, CentredSphereSpansItsConic) {
    const SpanCase& c = GetParam();
    Sphere sphere = sphereOf({0, 0, 0}, c.radius);
    preparePixel(sphere, 0.0f, 0.0f);
    EXPECT_EQ(sphere.frameState, kFrameVisible);
    EXPECT_EQ(sphere.rowStart, c.rowStart);
    EXPECT_EQ(sphere.rowEnd, c.rowEnd);
    EXPECT_NEAR(sphere.depthKey, c.depthKey, 1e-4f);
    EXPECT_EQ(sphere.rowState, kRowActive);
    EXPECT_EQ(sphere.columnStart, c.columnStart);
    EXPECT_EQ(sphere.columnEnd, c.columnEnd);
    EXPECT_FLOAT_EQ(sphere.hitDistance, c.hitDistance);
}

// Bounds round to the nearest row: 16.6008 gives 17 and 33.3992 gives 33, so the small sphere is
// scanned on rows 17 to 32.
INSTANTIATE_TEST_SUITE_P(Cases, SphereSpanTest,
                         ::testing::Values(
                             // Rows from about -13.49 to 63.49, clamped to the screen.
                             SpanCase{"CoveringTheScreen", 1.0f, 0, 50, 0, 80, 0.5f, 0.5f},
                             // Rows from about 16.6008 to 33.3992.
                             SpanCase{"Small", 0.25f, 17, 33, 30, 50, 0.875f, 0.875f}),
                         CaseName());

struct RowEdgeCase {
    const char* name;
    Vec3 position;
    float radius;
    std::int32_t rowStart;
    std::int32_t rowEnd;
};

class SphereRowEdgeTest : public SphereTest, public ::testing::WithParamInterface<RowEdgeCase> {};

// Spheres one of whose row bounds lies within single-precision rounding of a half row: the bound
// comes out as the single-precision product upDot * viewDepth, reciprocal 1 / Q and root of the
// discriminant make it, each case decided by one of them.
TEST_P(SphereRowEdgeTest, RowBoundNearAHalfRowFollowsTheSinglePrecisionTerms) {
    // prepareFrame alone sets the row bounds, so no row or pixel is prepared. Evaluating its terms
    // in double precision or in another order can move a bound by one row and fail a case here.
    const RowEdgeCase& c = GetParam();
    Sphere sphere = sphereOf(c.position, c.radius);
    sphere.prepareFrame();
    EXPECT_EQ(sphere.frameState, kFrameVisible);
    EXPECT_EQ(sphere.rowStart, c.rowStart);
    EXPECT_EQ(sphere.rowEnd, c.rowEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SphereRowEdgeTest,
    ::testing::Values(RowEdgeCase{"Product", {-0.51f, -0.27f, -0.39f}, 0.09f, 33, 40},
                      RowEdgeCase{"Reciprocal", {0.32f, -0.74f, -0.26f}, 0.34f, 41, 50},
                      // Resting on the eye's level: in exact arithmetic its top lies on row 25.
                      RowEdgeCase{"Root", {0.41f, -0.52f, -0.68f}, 0.52f, 26, 50}),
    CaseName());

// Rounding the bounds to whole rows and columns drops some pixels at the rim. The test pins this
// down: row 16 is hit though the span starts at 17, and column 29 is hit though it starts at 30.
TEST_F(SphereTest, SpansLeaveOutSomePixelsWhoseRaysMeetTheSphere) {
    Sphere sphere = sphereOf({0, 0, 0}, 0.25f);
    // Row 16 lies above rowStart, column 29 before columnStart on row 24.
    preparePixel(sphere, 0.0f, rowYOf(16));
    EXPECT_LT(sphere.hitDistance, kMiss);
    EXPECT_LT(16, sphere.rowStart);
    preparePixel(sphere, pixelXOf(29), rowYOf(24));
    EXPECT_LT(sphere.hitDistance, kMiss);
    EXPECT_LT(29, sphere.columnStart);
}

// From inside, the conic gives no useful bounds, so the spans cover the whole screen and the depth
// key is 0. The near root lies behind the eye; the far one is 5 units ahead, 5 / 2 = 2.5 ray
// lengths.
TEST_F(SphereTest, EyeInsideScansEverythingAndSeesTheFarSide) {
    Sphere sphere = sphereOf({0, 0, 0}, 3.0f);
    preparePixel(sphere, 0.0f, 0.0f);
    EXPECT_EQ(sphere.frameState, kFrameVisible | kFrameEyeInside);
    EXPECT_EQ(sphere.rowStart, 0);
    EXPECT_EQ(sphere.rowEnd, 50);
    EXPECT_EQ(sphere.depthKey, 0.0f);
    EXPECT_EQ(sphere.columnStart, 0);
    EXPECT_EQ(sphere.columnEnd, 80);
    EXPECT_FLOAT_EQ(sphere.hitDistance, 2.5f);  // the point (0, 0, 3)
    // The normal is turned inward to face the eye. normalAt receives just the point, so the side
    // comes from state stored in the sphere earlier.
    EXPECT_EQ(sphere.normalAt({0, 0, 3}), (Vec3{0, 0, -1}));
}

TEST_F(SphereTest, CentreBehindTheEyeIsNotScannedAndKeepsItsState) {
    Sphere sphere = sphereOf({0, 0, -4}, 1.0f);
    // Arbitrary values that prepareFrame must leave alone when it marks the sphere as not visible.
    sphere.depthKey = 7.0f;
    sphere.rowStart = 3;
    sphere.prepareFrame();
    EXPECT_EQ(sphere.frameState, 0);
    EXPECT_EQ(sphere.depthKey, 7.0f);
    EXPECT_EQ(sphere.rowStart, 3);
}

TEST_F(SphereTest, SphereOffTheScreenIsScannedEverywhereWithOldSpans) {
    Sphere sphere = sphereOf({0, 3, 0}, 0.25f);
    // Planted to show that the span coefficients are not recomputed: the sphere stays visible on
    // all 50 rows with whatever an earlier frame left, so its columns depend on the frames before.
    sphere.spanSq0 = 5.0f;
    sphere.prepareFrame();
    EXPECT_EQ(sphere.frameState, kFrameVisible);
    EXPECT_EQ(sphere.rowStart, 0);
    EXPECT_EQ(sphere.rowEnd, 50);
    EXPECT_EQ(sphere.depthKey, 0.0f);
    EXPECT_EQ(sphere.spanSq0, 5.0f);
}

TEST_F(SphereTest, RowOutsideTheConicKeepsThePreviousSpan) {
    Sphere sphere = sphereOf({0, 0, 0}, 0.25f);
    sphere.prepareFrame();
    setRow(0.0f);
    sphere.prepareRow();
    // This row misses the sphere, so the columns 30 to 50 found for the row before must survive,
    // and the row still counts as active.
    setRow(-0.9f);
    sphere.prepareRow();
    EXPECT_EQ(sphere.rowState, kRowActive);
    EXPECT_EQ(sphere.columnStart, 30);
    EXPECT_EQ(sphere.columnEnd, 50);
    EXPECT_EQ(sphere.rowDot, -4.0f);  // upDot is 0 for a centred sphere
}

TEST_F(SphereTest, NormalPointsOutwardWhenTheEyeIsOutside) {
    Sphere sphere = sphereOf({1, 0, 0}, 0.5f);
    sphere.prepareFrame();
    // (1, 0.5, 0) less the centre (1, 0, 0), divided by the radius 0.5, gives (0, 1, 0).
    EXPECT_EQ(sphere.normalAt({1, 0.5f, 0}), (Vec3{0, 1, 0}));
}

class SphereRayTest : public ExampleViewTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(SphereRayTest, FindsTheFirstRootBeyondEpsilon) {
    Sphere sphere({0, 0, 0}, {0, 1, 0}, &world, kPlainWhite, 1.0f);
    const RayCase& c = GetParam();
    EXPECT_FLOAT_EQ(sphere.intersectRay(c.origin, c.direction, dot(c.direction, c.direction)),
                    c.expected);
}

// From the surface inward the roots are 0 and 2; the 0 is the starting point itself and is passed
// over for the far side. Pointing away gives -4 and -2, both behind the origin, hence a miss.
INSTANTIATE_TEST_SUITE_P(Cases, SphereRayTest,
                         ::testing::Values(
                             // Roots -2 and 0: both fail kHitEpsilon.
                             RayCase{"FromTheSurfaceOutward", {1, 0, 0}, {1, 0, 0}, kMiss},
                             RayCase{"FromInsideTheFarRoot", {0, 0, 0}, {0, 0, 2}, 0.5f},
                             RayCase{"FromOutsideTheNearRoot", {0, 0, -3}, {0, 0, 1}, 2.0f},
                             RayCase{"FromTheSurfaceInward", {0, 0, -1}, {0, 0, 1}, 2.0f},
                             RayCase{"PassingBy", {0, 2, -3}, {0, 0, 1}, kMiss},
                             RayCase{"PointingAway", {0, 0, -3}, {0, 0, -1}, kMiss}),
                         CaseName());

}  // namespace
}  // namespace raytracer
