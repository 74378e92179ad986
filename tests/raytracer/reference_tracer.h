// An independent tracer of the World's scene, for checking the renderer: the same lighting,
// shadows, reflections and halos, computed the straightforward way. Double precision with true
// square roots and divisions; every enabled object tested against every ray with its own exact
// intersection (a quadratic for spheres and tubes, an isolated quartic root for tori); no screen
// spans, no depth keys, no early end of the search. It reads only the objects' and lights'
// public description, never their per-frame state or their intersection and shading code.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/raytracer/reference_vector.h"

namespace raytracer {
struct World;
class SceneObject;
}  // namespace raytracer

namespace raytracer::reference {

inline constexpr int kNoObject = -1;

struct Ray {
    Vector origin;
    Vector direction;  // not necessarily unit; hit parameters are in units of it
};

struct ReferencePixel {
    int object = kNoObject;  // index in the World's object registry of the object seen
    std::array<std::uint8_t, 3> rgb{};
};

struct ReferenceImage {
    int width = 0;
    int height = 0;
    std::vector<ReferencePixel> pixels;  // rows top to bottom

    const ReferencePixel& at(int column, int row) const { return pixels[row * width + column]; }
};

class ReferenceTracer {
  public:
    // Takes the scene as it stands: the enabled objects, the lights, the camera inputs (eye,
    // lookPoint, sidePoint), the grid size, ambient, background and maxDepth.
    explicit ReferenceTracer(const World& world);

    ReferenceImage render() const;

    // The primary ray of pixel (column, row), as the renderer's screen geometry defines it.
    Ray primaryRay(int column, int row) const;
    // Parameter of the nearest hit beyond the hit epsilon of the registry's object `object`
    // along `ray`, or infinity (also for a disabled object).
    double hitParameter(int object, const Ray& ray) const;

  private:
    enum class Shape { kSphere, kTube, kTorus };

    struct Object {
        int registryIndex = 0;
        Shape shape = Shape::kSphere;
        Vector center;
        Vector axis;               // unit
        double radius = 0.0;       // sphere radius, tube radius, or the torus's major radius
        double halfLength = 0.0;   // tube
        double minorRadius = 0.0;  // torus
        bool eyeInside = false;    // sphere: seen from within, normals face the centre
        Vector color;
        Vector specularColor;
        int specularExponent = 0;
        std::uint32_t flags = 0;
    };

    struct Lamp {
        Vector position;
        Vector color;
        std::uint32_t flags = 0;
        double haloRadius = 0.0;
    };

    struct Hit {
        double t;
        bool innerWall;  // a tube's inside wall seen from within: its normal faces the axis
    };

    struct Nearest {
        int object = kNoObject;  // index in objects_
        Hit hit;
    };

    static Object describe(const SceneObject& object, int registryIndex, const Vector& eye);

    Hit intersect(const Object& object, const Ray& ray) const;
    static Hit intersectSphere(const Object& sphere, const Ray& ray);
    static Hit intersectTube(const Object& tube, const Ray& ray);
    static Hit intersectTorus(const Object& torus, const Ray& ray);
    static Vector normalAt(const Object& object, const Vector& point, bool innerWall);

    // `skip`: an object the ray leaves from, never hit; `excluded`: flags that rule an object out.
    Nearest nearest(const Ray& ray, int skip, std::uint32_t excluded) const;
    bool inShadow(int object, const Vector& point, const Vector& toLight) const;
    Vector shade(int object, const Vector& point, const Vector& direction, bool innerWall,
                 int levels) const;
    double haloStrength(const Lamp& lamp, const Vector& unitDirection, bool hit,
                        double distance) const;

    std::vector<Object> objects_;
    std::vector<Lamp> lamps_;
    int width_ = 0;
    int height_ = 0;
    Vector eye_;
    Vector right_;
    Vector up_;
    Vector back_;
    Vector ambient_;
    Vector background_;
    int maxDepth_ = 0;
};

}  // namespace raytracer::reference
