#include "tests/raytracer/reference_scenes.h"

#include <cmath>
#include <utility>

namespace raytracer::reference {

Scene::Scene() {
    // The builders leave this dim grey alone, so it is common to all their scenes.
    world.ambient = {0.2f, 0.2f, 0.2f};
}

// Switches the object on, ties it to this scene's world and takes ownership of it.
template <typename Object>
Object& Scene::enable(std::unique_ptr<Object> object) {
    // Taken before the move below, which empties the pointer but leaves the object where it is.
    Object& built = *object;
    built.enabled = 1;
    built.attach(&world);
    objects_.push_back(std::move(object));
    return built;
}

Sphere& Scene::addSphere(const Vec3& position, float radius, const Material& material) {
    return enable(std::make_unique<Sphere>(position, Vec3{0, 1, 0}, &world, material, radius));
}

Tube& Scene::addTube(const Vec3& position, const Vec3& axis, float tubeRadius, float length,
                     const Material& material) {
    return enable(std::make_unique<Tube>(position, axis, &world, material, tubeRadius, length));
}

Torus& Scene::addTorus(const Vec3& position, const Vec3& axis, float majorRadius, float minorRadius,
                       const Material& material) {
    return enable(
        std::make_unique<Torus>(position, axis, &world, material, majorRadius, minorRadius));
}

Light& Scene::addLight(const Vec3& position, const Vec3& color, std::uint32_t flags,
                       float haloRadius) {
    lights_.push_back(std::make_unique<Light>(position, &world, color));
    Light& light = *lights_.back();
    light.setHaloRadius(haloRadius);
    // Added to the bits already set, so a caller can switch features on here but not off.
    light.flags |= flags;
    return light;
}

// Sets the camera by three points: the eye, a point one unit ahead and a point beside that one.
// From {0, 0, -4} towards the origin, forward is {0, 0, 1} and side {1, 0, 0}, so the look point
// is {0, 0, -3} and the side point {0.5, 0, -3}.
void Scene::aim(const Vec3& eye, const Vec3& target) {
    const Vec3 toTarget = target - eye;
    // The target must differ from the eye, or this divides by zero.
    const Vec3 forward = toTarget * (1.0f / std::sqrt(dot(toTarget, toTarget)));
    // The world's up crossed with the forward direction; not normalised.
    Vec3 side = cross({0, 1, 0}, forward);
    // Looking straight up or down leaves no sideways direction, so the x axis is used. Short of
    // that, side shrinks as the view steepens, its length being the horizontal part of forward.
    if (side == Vec3{0, 0, 0}) {
        side = {1, 0, 0};
    }
    world.eye = eye;
    world.lookPoint = eye + forward;
    world.sidePoint = eye + forward + side * 0.5f;
    world.cameraChanged = 1;
}

namespace {

constexpr std::uint32_t kLit = kLightOn | kLightIlluminates;
constexpr std::uint32_t kLitWithShadows = kLit | kLightCastsShadows;
// A halo without kLightIlluminates: such a light is seen but lights no surface, unless combined
// with kLit.
constexpr std::uint32_t kGlowing = kLightOn | kLightHalo;

}  // namespace

// Tubes and rings with their centres in the plane z = 0, viewed from negative z. None of the
// lights here has kLightCastsShadows.
void buildTesselRow(Scene& scene) {
    const Material tubes{{1.0f, 1.0f, 1.2f}, {8, 8, 8}, kReflective | kReceivesShadows};
    const Material rings{tubes.color, tubes.specularColor, tubes.flags | kSelfShadowing};
    scene.addTube({-1.8f, 0.2f, 0}, {0, 1, 0}, 0.1f, 1.4f, tubes);
    scene.addTube({-1.8f, 0.9f, 0}, {1, 0, 0}, 0.1f, 1.0f, tubes);
    scene.addTube({-1.0f, -0.1f, 0}, {0, 1, 0}, 0.1f, 1.0f, tubes);
    scene.addTorus({-0.6f, 0.4f, 0}, {0, 0, 1}, 0.4f, 0.1f, rings);
    scene.addTube({-0.3f, -0.3f, 0}, {-0.5f, 0.8f, 0}, 0.1f, 0.8f, tubes);
    scene.addTube({0.3f, 0, 0}, {0, 1, 0}, 0.1f, 1.0f, tubes);
    scene.addTube({0.8f, -0.1f, 0}, {0, 1, 0}, 0.1f, 1.0f, tubes);
    scene.addTorus({1.2f, 0.4f, 0}, {0, 0, 1}, 0.4f, 0.1f, rings);

    scene.addLight({0.3f, 0.9f, 0}, {1.4f, 1.2f, 1.0f}, kLit | kGlowing, 0.1f);
    const Vec3 bluish{0.5f, 1.0f, 1.5f};
    // Halos at tube ends, half a length from the tube's position along its axis: the first is at y
    // = 0.2 - 1.4 / 2 = -0.5. Moving or resizing a tube means moving its halos too.
    for (const Vec3& end : {Vec3{-1.8f, -0.5f, 0}, Vec3{-1.3f, 0.9f, 0}, Vec3{-2.3f, 0.9f, 0},
                            Vec3{-1.0f, -0.6f, 0}, Vec3{-0.1f, -0.62f, 0}, Vec3{0.3f, -0.5f, 0},
                            Vec3{0.3f, 0.5f, 0}, Vec3{0.8f, -0.6f, 0}}) {
        scene.addLight(end, bluish, kGlowing, 0.06f);
    }
}

// Backs away along z by 0.3 a second: z is -1 at 0 seconds, -2.2 at 4 and -4 at 10.
Vec3 tesselRowEye(int seconds) {
    return {-0.5f, 0, static_cast<float>(-1.0 - 0.3 * seconds)};
}

void buildTesselCave(Scene& scene) {
    const Material gold{{1.5f, 1.3f, 0.51f}, {0, 0, 0}, kReceivesShadows};
    // Differs from gold only in its blue, 0.5 against 0.51.
    scene.addTube({2, 1, 1}, {1, 0, 0}, 0.2f, 1.3f, {{1.5f, 1.3f, 0.5f}, {0, 0, 0}, gold.flags});
    scene.addTube({0.3f, 2, 1}, {0, 1, 0}, 0.2f, 1.3f, gold);
    scene.addTube({3, 1, 2}, {0, 0, 1}, 0.2f, 1.3f, gold);
    scene.addTube({-2, 1, -1}, {1, 0, 0}, 0.2f, 1.3f, gold);
    scene.addTube({1.2f, 1, 0.5f}, {0, 1, 0}, 0.3f, 1.3f, gold);
    scene.addTube({3, -1, 1}, {0, 0, 1}, 0.3f, 1.3f, gold);
    scene.addTube({-1, 3, 1}, {1, 1, 1}, 0.3f, 1.3f, gold);
    scene.addTube({1, -1.5f, -1}, {1, -1, 1}, 0.3f, 1.3f, gold);
    scene.addTube({-2, -0.2f, 0.4f}, {-1, 1, 1}, 0.3f, 1.3f, gold);
    scene.addTube({-0.4f, 1, -0.1f}, {1, 1, -1}, 0.3f, 1.3f, gold);
    // Encloses the tubes, the light and the eye, and is seen from within as the backdrop. As it
    // surrounds everything, its flags exempt it from casting shadows and from being reflected.
    scene.addSphere(
        {0, 0, 0}, 9.0f,
        {{0.5f, 0.6f, 1.0f}, {13, 13, 13}, kCastsNoShadow | kNotReflected | kReceivesShadows});
    scene.addLight({0.5f, -0.3f, 0}, {2.2f, 2.0f, 2.0f}, kLitWithShadows);
}

// Circles the y axis through x = -1 while bobbing between y = -1.5 and 2.5. The eye is never more
// than 6.5 from the origin, so it stays inside the cave's sphere of radius 9.
Vec3 tesselCaveEye(double seconds) {
    return {static_cast<float>(5.0 * std::sin(seconds) - 1.0),
            static_cast<float>(2.0 * std::sin(0.3 * seconds) + 0.5),
            static_cast<float>(-5.0 * std::cos(seconds))};
}

void buildSpheres(Scene& scene) {
    const Material mirror{{0.8f, 0.3f, 0.3f}, {1, 1, 1}, kReceivesShadows | kReflective};
    const Material matte{{0.3f, 0.8f, 0.3f}, {0.5f, 0.5f, 0.5f}, kReceivesShadows};
    scene.addSphere({0, 0, 0}, 1.0f, mirror);
    scene.addSphere({1.6f, 0.4f, 0.8f}, 0.5f, matte);
    scene.addSphere({-1.4f, -0.3f, -0.5f}, 0.6f, {{0.3f, 0.3f, 0.9f}, {2, 2, 2}, mirror.flags});
    scene.addSphere({0.4f, 1.3f, -0.6f}, 0.25f, matte);
    scene.addSphere({-0.6f, 0.7f, 3.0f}, 0.4f, matte);
    // Straight ahead but beyond the primary rays' far limit.
    scene.addSphere({3, 1, 40}, 4.0f, matte);
    scene.addLight({3, 4, -3}, {1.5f, 1.5f, 1.5f}, kLitWithShadows);
    // Lights and glows but casts no shadows, unlike the light above.
    scene.addLight({0.5f, 1.5f, 0}, {1.0f, 0.8f, 0.6f}, kLit | kGlowing, 0.08f);
}

void buildSlantedTubes(Scene& scene) {
    const Material gold{{1.5f, 1.3f, 0.5f}, {2, 2, 2}, kReceivesShadows};
    const Material mirror{{0.9f, 0.9f, 1.0f}, {4, 4, 4}, kReceivesShadows | kReflective};
    scene.addTube({-1, 0, 0}, {1, 1, 0}, 0.15f, 1.6f, gold);
    scene.addTube({0.8f, 0.3f, 0.2f}, {1, -1, 1}, 0.2f, 1.4f, mirror);
    scene.addTube({0, -0.6f, 0.8f}, {0.3f, 1, -0.5f}, 0.1f, 1.2f, gold);
    // The agreement test has a camera on this tube's axis, looking into its open end: from the
    // tube's position to that eye is about 2.93 times {1, 0.2, 0.1}. Changing the position or axis
    // means moving that camera.
    scene.addTube({0.2f, 1.0f, 0.5f}, {1, 0.2f, 0.1f}, 0.25f, 1.5f, mirror);
    scene.addLight({0, 2, -2}, {1.5f, 1.4f, 1.3f}, kLitWithShadows);
    scene.addLight({-0.3f, 0.2f, -0.8f}, {0.5f, 1.0f, 1.5f}, kGlowing, 0.06f);
}

void buildInsideTube(Scene& scene) {
    // Reaches from z = -2 to 2 around the z axis; the light and the agreement test's eyes lie
    // inside it, so its inner wall fills much of the view.
    scene.addTube({0, 0, 0}, {0, 0, 1}, 0.5f, 4.0f,
                  {{0.9f, 0.7f, 0.5f}, {1, 1, 1}, kReceivesShadows});
    // Starts at z = 4 - 0.8 = 3.2, past the tube's far end, and is seen through the opening.
    scene.addSphere({0, 0, 4}, 0.8f, {{0.4f, 0.6f, 1.0f}, {2, 2, 2}, kReceivesShadows});
    scene.addTube({0.6f, 0.3f, 3}, {1, 1, 0.5f}, 0.15f, 1.2f,
                  {{1.0f, 0.9f, 0.9f}, {3, 3, 3}, kReceivesShadows | kReflective});
    scene.addLight({0, 0.2f, 0}, {1.2f, 1.2f, 1.2f}, kLitWithShadows);
}

// Three rings with different axes, so that an eye on the z axis sees the first face on, the second
// edge on and the third at a slant.
void buildTori(Scene& scene) {
    const Material ring{{1.0f, 0.6f, 0.4f}, {3, 3, 3}, kReceivesShadows | kSelfShadowing};
    scene.addTorus({-0.9f, 0, 0}, {0, 0, 1}, 0.5f, 0.15f, ring);
    scene.addTorus({0.9f, 0, 0}, {0, 1, 0}, 0.5f, 0.15f,
                   {{0.6f, 0.8f, 1.0f}, {3, 3, 3}, ring.flags | kReflective});
    scene.addTorus({0, 1.0f, 0.5f}, {1, 1, 0}, 0.35f, 0.1f, ring);
    scene.addLight({1, 2, -3}, {1.6f, 1.6f, 1.6f}, kLitWithShadows);
}

// One object of each kind inside a large sphere, which again is exempt from casting shadows and
// being reflected because it surrounds the light.
void buildInsideSphere(Scene& scene) {
    scene.addSphere(
        {0, 0, 0}, 6.0f,
        {{0.5f, 0.6f, 1.0f}, {3, 3, 3}, kCastsNoShadow | kNotReflected | kReceivesShadows});
    scene.addSphere({0.5f, -0.5f, 1}, 0.7f,
                    {{0.9f, 0.9f, 0.9f}, {2, 2, 2}, kReceivesShadows | kReflective});
    scene.addTube({-1, 0.3f, 0.5f}, {0, 1, 0.3f}, 0.2f, 1.5f,
                  {{1.5f, 1.3f, 0.5f}, {0, 0, 0}, kReceivesShadows});
    scene.addTorus({0.8f, 1, -0.2f}, {0, 0.5f, 1}, 0.4f, 0.12f,
                   {{1.0f, 0.5f, 0.5f}, {3, 3, 3}, kReceivesShadows | kSelfShadowing});
    scene.addLight({0, 2, -1}, {2.0f, 2.0f, 2.0f}, kLitWithShadows);
}

void buildShadows(Scene& scene) {
    const Material matte{{0.9f, 0.9f, 0.8f}, {1, 1, 1}, kReceivesShadows};
    // Serves as a curved floor: its top is at y = -3.2 + 2.5 = -0.7, with the light high above the
    // objects, so their shadows fall on it.
    scene.addSphere({0, -3.2f, 1.5f}, 2.5f, {{0.6f, 0.6f, 0.6f}, {0, 0, 0}, kReceivesShadows});
    scene.addSphere({0, 0, 0}, 0.5f, matte);
    scene.addTube({-1, -0.2f, 0.5f}, {0, 1, 0}, 0.15f, 1.2f, matte);
    scene.addTorus({1.1f, -0.3f, -0.2f}, {0.3f, 1, 0}, 0.35f, 0.1f,
                   {matte.color, matte.specularColor, matte.flags | kSelfShadowing});
    scene.addLight({0.5f, 2.5f, -0.5f}, {3.0f, 3.0f, 3.0f}, kLitWithShadows);
}

void buildPokingSphere(Scene& scene) {
    const Material matte{{0.8f, 0.8f, 0.8f}, {1, 1, 1}, kReceivesShadows};
    scene.addSphere({1.2f, 0, 0}, 1.0f, matte);
    // Breaks through the big sphere's front by a hair: it reaches z = -0.96 - 0.05 = -1.01,
    // against -1 for the big one. Centred at z = -0.94 it would lie wholly inside and the scene
    // would lose its point.
    scene.addSphere({1.2f, 0, -0.96f}, 0.05f, {{1.0f, 0.3f, 0.3f}, {1, 1, 1}, kReceivesShadows});
    scene.addLight({0, 2, -3}, {1.5f, 1.5f, 1.5f}, kLitWithShadows);
}

void buildManyLights(Scene& scene) {
    const Material plain{{0.8f, 0.6f, 0.3f}, {1, 1, 1}, kReceivesShadows};
    const Material mirror{{0.3f, 0.5f, 0.9f}, {4, 4, 4}, kReflective | kReceivesShadows};
    const Material ring{{1.0f, 0.9f, 0.2f}, {2, 2, 2}, kReceivesShadows | kSelfShadowing};
    const Material unshaded{{0.5f, 0.5f, 0.5f}, {0.5f, 1, 2}, kCastsNoShadow | kReflective};
    scene.addSphere({0, -0.3f, 0}, 0.5f, plain).specularExponent = 1;
    scene.addSphere({0.9f, 0.4f, 0.2f}, 0.3f, mirror).specularExponent = 200;
    scene.addTube({-0.8f, 0, 0.3f}, {0, 1, 0.2f}, 0.2f, 1.2f, mirror);
    scene.addTorus({0.2f, 0.6f, -0.4f}, {0.3f, 1, 0}, 0.4f, 0.1f, ring).specularExponent = 0;
    scene.addSphere({-0.2f, 1.0f, 0.5f}, 0.25f, unshaded).specularExponent = 7;
    scene.addLight({2, 3, -2}, {1.5f, 1.4f, 1.3f}, kLitWithShadows);
    scene.addLight({-2, 0.5f, -1}, {0.4f, 0.8f, 1.2f}, kLit | kGlowing, 0.05f);
    scene.addLight({0, 2, 2}, {0, 0, 0}, kLitWithShadows);
    scene.addLight({0, -0.3f, 0.1f}, {2, 2, 2}, kLitWithShadows);
    scene.addLight({1, -2, 0}, {1, 1, 1}, kLitWithShadows);
}

}  // namespace raytracer::reference
