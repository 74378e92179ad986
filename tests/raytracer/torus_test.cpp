#include "raytracer/torus.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raytracer/frame_render.h"
#include "raytracer/world.h"

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

// The ring of scene 0 facing the eye.
class TorusTest : public ExampleViewTest {
  protected:
    void preparePixel(float pixelX) {
        ring.prepareFrame();
        setRow(0.0f);
        ring.prepareRow();
        setPixel(pixelX);
        ring.intersectPixel();
    }

    Torus ring{{0, 0, 0}, {0, 0, 1}, &world, kPlainWhite, 0.4f, 0.1f};
};

TEST_F(TorusTest, RadiiSetTheBoundingSphere) {
    EXPECT_EQ(ring.majorRadiusSquared, 0.4f * 0.4f);
    EXPECT_EQ(ring.minorRadiusSquared, 0.1f * 0.1f);
    EXPECT_FLOAT_EQ(ring.boundingRadius, 0.5f);
}

TEST_F(TorusTest, CentreRayPassesThroughTheHole) {
    preparePixel(0.0f);
    EXPECT_EQ(ring.hitDistance, kMiss);
}

TEST_F(TorusTest, RayMeetsTheFrontOfTheTube) {
    // Column 55 of row 24; the quartic's roots are 0.9509710 and 1.0490290.
    preparePixel(0.4f);
    EXPECT_NEAR(ring.hitDistance, 0.9509710f, 1e-5f);
    EXPECT_NEAR(ring.intersectRay(world.eye, world.rayDir, world.rayLengthSquared), 0.9509710f,
                1e-5f);
}

TEST_F(TorusTest, RayFromInsideTheTubeFindsTheExit) {
    preparePixel(0.4f);
    const Vec3 inside = world.eye + world.rayDir;  // the tube's centre circle
    EXPECT_NEAR(ring.intersectRay(inside, world.rayDir, world.rayLengthSquared), 0.0490290f, 1e-5f);
    EXPECT_NEAR(ring.intersectRay({0.4f, 0, 0}, {0, 0, 1}, 1.0f), 0.1f, 1e-5f);
}

TEST_F(TorusTest, RayPastTheOutsideMisses) {
    EXPECT_EQ(ring.intersectRay({0.6f, 0, -2}, {0, 0, 1}, 1.0f), kMiss);
    EXPECT_EQ(ring.intersectRay({0.4f, 0, 0.5f}, {0, 0, 1}, 1.0f), kMiss);
}

struct NormalCase {
    Vec3 point;
    Vec3 expected;
};

TEST_F(TorusTest, NormalPointsAwayFromTheCentreCircle) {
    for (const NormalCase& c :
         {NormalCase{{0.5f, 0, 0}, {1, 0, 0}}, NormalCase{{0.4f, 0, -0.1f}, {0, 0, -1}},
          NormalCase{{0, -0.3f, 0}, {0, 1, 0}}}) {
        const Vec3 normal = ring.normalAt(c.point);
        EXPECT_NEAR(normal.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(normal.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(normal.z, c.expected.z, 1e-4f);
    }
}

// intersectRay skips the quartic for lines that pass well clear of the ring, intersectPixel for
// primary rays through the hole; each answer must still be the solver's, bit for bit, and the
// shortcuts must fire.
class TorusShortcutTest : public TorusTest {
  protected:
    void expectSolversAnswer(const Vec3& origin, const Vec3& direction) {
        const float lengthSquared = dot(direction, direction);
        const float solved = ring.intersectRayPlain(origin, direction, lengthSquared);
        skipped += ring.rayPassesWellClear(origin, direction, lengthSquared) ? 1 : 0;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(ring.intersectRay(origin, direction, lengthSquared)),
                  std::bit_cast<std::uint32_t>(solved))
            << "R " << ring.majorRadius << " r " << ring.minorRadius << " origin " << origin.x
            << " " << origin.y << " " << origin.z << " direction " << direction.x << " "
            << direction.y << " " << direction.z;
    }

    int skipped = 0;
};

// Lines from 0.9 to 2 enclosing radii from the centre, half of them grazing the sphere and half in
// the ring's plane, where they graze the ring itself; origins 1 to 4096 radii from the closest
// point, on either side; directions of lengths 2^-10 to 2^10; rings thin, fat, self-crossing
// and degenerate. Far origins and grazing lines are where the solver's rounding strays.
TEST_F(TorusShortcutTest, AnswersAsTheSolverOverRandomRays) {
    std::mt19937 random(20261223);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto randomDirection = [&] {
        Vec3 v;
        do {
            v = {unit(random) * 2 - 1, unit(random) * 2 - 1, unit(random) * 2 - 1};
        } while (dot(v, v) > 1.0f || dot(v, v) < 1e-4f);
        return v * (1.0f / std::sqrt(dot(v, v)));
    };
    const auto across = [](const Vec3& v, const Vec3& away) {
        const Vec3 w = v - away * dot(v, away);
        return w * (1.0f / std::sqrt(dot(w, w)));
    };
    for (int i = 0; i < 1'000'000; ++i) {
        const float major = i % 5 == 0 ? 0.4f : unit(random) * 2.0f;
        ring.setRadii(major, i % 5 == 0 ? 0.1f : major * unit(random) * 2.0f);
        ring.position = {unit(random) * 4 - 2, unit(random) * 4 - 2, unit(random) * 4 - 2};
        ring.axis = randomDirection();
        const bool inPlane = i % 2 == 0;
        const Vec3 along = inPlane ? across(randomDirection(), ring.axis) : randomDirection();
        const Vec3 toLine =
            across(inPlane ? across(randomDirection(), ring.axis) : randomDirection(), along);
        const float passing =
            i % 4 < 2 ? 1.0f + std::exp2(unit(random) * -18 - 2) : 0.9f + 1.1f * unit(random);
        const float distance = std::exp2(unit(random) * 12) * (unit(random) < 0.5f ? -1 : 1);
        const float enclosing = ring.majorRadius + ring.minorRadius;
        const Vec3 origin =
            ring.position + toLine * (enclosing * passing) - along * (enclosing * distance);
        const float length = i % 3 == 0 ? 1.0f : std::exp2(unit(random) * 20 - 10);
        expectSolversAnswer(origin, along * length);
    }
    EXPECT_GT(skipped, 50000) << "lines well clear of the ring";
}

// The n-th ring of a run that looks through holes: every fifth of the scenes' own proportions,
// the others of any with a hole; returns how far from the eye to put it, mostly 1 to 16
// enclosing radii, every fourth 16 to 4096.
float shapeRingSeenThroughItsHole(Torus& ring, int n, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float major = n % 5 == 0 ? 0.4f : 0.05f + unit(random) * 2.0f;
    ring.setRadii(major, n % 5 == 0 ? 0.1f : major * unit(random) * 0.9f);
    const float enclosing = ring.majorRadius + ring.minorRadius;
    return enclosing * std::exp2(n % 4 == 0 ? 4 + unit(random) * 8 : unit(random) * 4);
}

// Pixels whose rays run through the hole, most of them close to its rim, of rings tilted a
// little from the view axis, from eyes mostly 1 to 16 enclosing radii away, sometimes up to
// 4096; and some through the tube and past the ring.
TEST_F(TorusShortcutTest, PixelsAnswerAsTheSolver) {
    std::mt19937 random(1223);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto signedUnit = [&] { return unit(random) * 2 - 1; };
    for (int scene = 0; scene < 4000; ++scene) {
        const float distance = shapeRingSeenThroughItsHole(ring, scene, random);
        const float enclosing = ring.majorRadius + ring.minorRadius;
        ring.position = world.eye + Vec3{signedUnit(), signedUnit(), 0} * (0.2f * distance) +
                        Vec3{0, 0, distance};
        const float tilt = std::exp2(unit(random) * -8);
        const Vec3 axis = Vec3{signedUnit() * tilt, signedUnit() * tilt, 1};
        ring.axis = axis * (1.0f / std::sqrt(dot(axis, axis)));
        const Vec3 inPlane = normalized(cross(ring.axis, {1, 0, 0}));
        const Vec3 second = cross(ring.axis, inPlane);
        ring.prepareFrame();
        for (int pixel = 0; pixel < 250; ++pixel) {
            const float angle = unit(random) * 6.2831853f;
            const float rim = ring.majorRadius - ring.minorRadius;
            const float across = pixel % 5 == 0   ? unit(random) * enclosing * 1.5f
                                 : pixel % 5 == 1 ? unit(random) * rim
                                                  : rim * (1.0f - std::exp2(unit(random) * -20));
            const Vec3 target = ring.position +
                                (inPlane * std::cos(angle) + second * std::sin(angle)) * across +
                                ring.axis * (signedUnit() * ring.minorRadius);
            const Vec3 toTarget = target - world.eye;
            setRow(-2.0f * toTarget.y / (0.75f * toTarget.z));
            ring.prepareRow();
            setPixel(2.0f * toTarget.x / toTarget.z);
            ring.intersectPixel();
            skipped += ring.pixelRunsThroughTheHole() ? 1 : 0;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(ring.hitDistance),
                      std::bit_cast<std::uint32_t>(ring.intersectPixelPlain()))
                << "R " << ring.majorRadius << " r " << ring.minorRadius << " at "
                << ring.position.x << " " << ring.position.y << " " << ring.position.z << ", pixel "
                << world.pixelX << " " << world.rowY;
        }
    }
    EXPECT_GT(skipped, 50000) << "rays through the hole";
}

// A ring in a frame the renderer draws, whose every pixel compares the answer with the solver's
// and counts the rays the hole test skips.
class CheckedTorus final : public Torus {
  public:
    using Torus::Torus;
    void intersectPixel() override {
        const float solved = intersectPixelPlain();
        skipped += pixelRunsThroughTheHole() ? 1 : 0;
        Torus::intersectPixel();
        if (std::bit_cast<std::uint32_t>(hitDistance) != std::bit_cast<std::uint32_t>(solved)) {
            ++disagreeing;
        }
    }
    int skipped = 0;
    int disagreeing = 0;
};

// Cameras as a World may be given them: a side point off square to the view by up to 0.1 (toward
// the view or the up axis), which the rows' and pixels' lengths do not follow, and whole scenes
// moved up to 10^6 away from the origin, where the eye's offset from the centre and the axes
// are rounded. Rings of every proportion, tilted a little from the view so that the hole shows,
// 1 to 16 enclosing radii away and sometimes up to 4096; now and then a NaN or an infinity.
using TorusInFrames = TracerTest;

TEST_F(TorusInFrames, PixelsAnswerAsTheSolverInSkewedCamerasFarFromTheOrigin) {
    std::mt19937 random(20270102);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto signedUnit = [&] { return unit(random) * 2 - 1; };
    World world{40, 25};
    CheckedTorus ring{{0, 0, 0}, {0, 0, 1}, &world, kPlainWhite, 0.4f, 0.1f};
    ring.enabled = 1;
    std::vector<std::uint8_t> image(40 * 25 * 4);
    for (int view = 0; view < 3000; ++view) {
        const float distance = shapeRingSeenThroughItsHole(ring, view, random);
        const float enclosing = ring.majorRadius + ring.minorRadius;
        const float offset = view % 3 == 0 ? 0.0f : std::exp2(unit(random) * 20);
        const Vec3 eye =
            Vec3{signedUnit(), signedUnit(), signedUnit()} * offset + Vec3{0.1f, 0.2f, 0.3f};
        const Vec3 forward = normalized(Vec3{signedUnit(), signedUnit() * 0.5f, 1.0f});
        ring.position = eye + forward * distance +
                        Vec3{signedUnit(), signedUnit(), signedUnit()} * (0.1f * enclosing);
        const float tilt = std::exp2(unit(random) * -6);
        ring.axis = normalized(forward + Vec3{signedUnit(), signedUnit(), signedUnit()} * tilt);
        const Vec3 right = normalized(cross({0, 1, 0}, forward));
        const Vec3 up = cross(forward, right);
        const float skew = signedUnit() * 0.1f;
        const Vec3 towardSkew = view % 2 == 0 ? forward : up;
        world.eye = eye;
        world.lookPoint = ring.position;
        world.sidePoint = ring.position + (right + towardSkew * skew) * (1.3f * enclosing);
        world.cameraChanged = 1;
        // Now and then a parameter that is not a number, or not finite.
        if (view % 97 == 0) {
            const float odd = view % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                            : std::numeric_limits<float>::infinity();
            switch (view / 97 % 4) {
                case 0:
                    ring.axis.y = odd;
                    break;
                case 1:
                    ring.setRadii(ring.majorRadius, odd);
                    break;
                case 2:
                    ring.position.x = odd;
                    break;
                default:
                    world.sidePoint.z = odd;
                    break;
            }
        }
        renderFrame(world, image.data());
        ASSERT_EQ(ring.disagreeing, 0)
            << "view " << view << ": R " << ring.majorRadius << " r " << ring.minorRadius << " at "
            << ring.position.x << " " << ring.position.y << " " << ring.position.z << ", skew "
            << skew;
    }
    EXPECT_GT(ring.skipped, 100000) << "rays through the hole";
}

TEST_F(TorusShortcutTest, AnswersAsTheSolverAtTheEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct EdgeCase {
        float major;
        float minor;
        Vec3 origin;
        Vec3 direction;
    };
    for (const EdgeCase& c : {
             EdgeCase{0.4f, 0.1f, {0.63f, 0, -2}, {0, 0, 1}},     // just past the margin
             EdgeCase{0.4f, 0.1f, {0.62f, 0, -2}, {0, 0, 1}},     // just inside it
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -7.9f}, {0, 0, 1}},   // at the near limit
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -8.1f}, {0, 0, 1}},   // beyond it
             EdgeCase{0.4f, 0.1f, {0.7f, 0, 1e30f}, {0, 0, -1}},  // far away
             EdgeCase{0.4f, 0.1f, {0, 0, 0}, {1, 0, 0}},          // from the centre
             EdgeCase{-0.4f, 0.1f, {0.45f, 0, -2}, {0, 0, 1}},    // negative radii
             EdgeCase{0.4f, -0.1f, {0.45f, 0, -2}, {0, 0, 1}},
             EdgeCase{0, 0.3f, {0.2f, 0, -2}, {0, 0, 1}},     // a sphere
             EdgeCase{0.4f, 0, {0.4f, 0, -2}, {0, 0, 1}},     // a circle
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -2}, {0, 0, 0}},  // no direction
             EdgeCase{0.4f, 0.1f, {nan, 0, -2}, {0, 0, 1}},
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -2}, {0, nan, 1}},
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -2}, {0, 0, inf}},
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -2}, {0, 0, 1e30f}},
             EdgeCase{0.4f, 0.1f, {0.7f, 0, -2}, {0, 0, 1e-30f}},
             EdgeCase{nan, 0.1f, {0.7f, 0, -2}, {0, 0, 1}},
             EdgeCase{inf, 0.1f, {0.7f, 0, -2}, {0, 0, 1}},
         }) {
        ring.setRadii(c.major, c.minor);
        expectSolversAnswer(c.origin, c.direction);
    }
}

}  // namespace
}  // namespace raytracer
