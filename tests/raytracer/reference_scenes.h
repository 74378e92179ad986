// Scenes that the agreement tests and the benchmark render with both the renderer and the
// reference tracer: a World with the objects and lights it is built from, owned together.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raytracer/light.h"
#include "raytracer/sphere.h"
#include "raytracer/torus.h"
#include "raytracer/tube.h"
#include "raytracer/world.h"

namespace raytracer::reference {

class Scene {
  public:
    // A World of the display's size with the scene programs' ambient.
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Each object is built, enabled and attached again, as the scene programs do.
    Sphere& addSphere(const Vec3& position, float radius, const Material& material);
    Tube& addTube(const Vec3& position, const Vec3& axis, float tubeRadius, float length,
                  const Material& material);
    Torus& addTorus(const Vec3& position, const Vec3& axis, float majorRadius, float minorRadius,
                    const Material& material);
    Light& addLight(const Vec3& position, const Vec3& color, std::uint32_t flags,
                    float haloRadius = 0.0f);

    // The scene programs' camera: from `eye` towards `target`, rows level with the ground.
    void aim(const Vec3& eye, const Vec3& target);

    World world{320, 200};

  private:
    template <typename Object>
    Object& enable(std::unique_ptr<Object> object);

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<Light>> lights_;
};

// Like the first scene program's: eight reflective tubes and tori in a row, one warm light that
// also glows and eight small halos that light nothing.
void buildTesselRow(Scene& scene);
// Its camera path at `seconds`: backing away from the row.
Vec3 tesselRowEye(int seconds);

// Like the second scene program's: ten golden tubes inside a large blue sphere, one light that
// casts shadows.
void buildTesselCave(Scene& scene);
// Its camera path at `seconds`: round the tubes, bobbing up and down.
Vec3 tesselCaveEye(double seconds);

void buildSpheres(Scene& scene);
void buildSlantedTubes(Scene& scene);
void buildInsideTube(Scene& scene);
void buildTori(Scene& scene);
void buildInsideSphere(Scene& scene);
void buildShadows(Scene& scene);
// A small sphere poking out of the front of a large one seen off the view axis, nearer to the
// eye along that axis than the large one's depth key.
void buildPokingSphere(Scene& scene);
// Spheres, a tube and a torus, some of them mirrors, under five lights: with shadows and
// without, a black one, one inside a sphere and one the last.
void buildManyLights(Scene& scene);

}  // namespace raytracer::reference
