#include "tests/raytracer/reference_tracer.h"

#include <cmath>
#include <limits>

#include "raytracer/engine_settings.h"
#include "raytracer/light.h"
#include "raytracer/scene_object.h"
#include "raytracer/shading.h"
#include "raytracer/sphere.h"
#include "raytracer/torus.h"
#include "raytracer/tube.h"
#include "raytracer/world.h"
#include "tests/raytracer/reference_roots.h"

namespace raytracer::reference {

namespace {

// Infinity lets a miss lose every "nearer than" comparison, so nearest() and inShadow() need no
// separate test for it.
constexpr double kNone = std::numeric_limits<double>::infinity();

// The torus is searched within a sphere this much larger than the one that just encloses it, so
// that rounding does not cut off its outer equator.
constexpr double kBoundingMargin = 1.0 + 1e-9;

std::uint8_t toByte(double channel) {
    const double value = channel * 255.0;
    // Written as a negation so that NaN also ends here; converting NaN to an integer would be
    // undefined.
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 255.0) {
        return 255;
    }
    // In the default rounding mode a tie goes to the even number: a channel of 0.5 gives 127.5 and
    // becomes 128.
    return static_cast<std::uint8_t>(std::nearbyint(value));
}

// Exact comparison on purpose: even a very dim lamp still counts as lit.
bool isBlack(const Vector& color) {
    return color.x == 0.0 && color.y == 0.0 && color.z == 0.0;
}

}  // namespace

ReferenceTracer::ReferenceTracer(const World& world)
    : width_(world.width),
      height_(world.height),
      eye_(toVector(world.eye)),
      ambient_(toVector(world.ambient)),
      background_(toVector(world.background)),
      maxDepth_(world.maxDepth) {
    // The screen: the eye at |back| from its centre, `right` a unit along the rows, `up` down the
    // columns with the aspect of the display's pixels.
    const Vector look = toVector(world.lookPoint);
    // The distance from lookPoint to sidePoint is the unit of the screen, half its width. With
    // that distance 1 and the eye 2 away, |back_| is 2; halving the side distance doubles |back_|
    // and narrows the view.
    const Vector side = toVector(world.sidePoint) - look;
    const double scale = 1.0 / length(side);
    back_ = (eye_ - look) * scale;
    right_ = side * scale;
    const double aspect = kAspectCorrection * height_ / width_;
    // For a side direction at right angles to the view, the cross product is as long as back_, so
    // dividing by that length leaves up_ with exactly the aspect as its length.
    up_ = cross(right_, back_) * (-aspect / length(back_));

    // Registry order is kept, which decides ties in nearest(). If registry object 0 is disabled,
    // object 1 becomes objects_[0], and registryIndex is the way back.
    for (int i = 0; i < world.objectCount; ++i) {
        if (world.objects[i]->enabled != 0) {
            objects_.push_back(describe(*world.objects[i], i, eye_));
        }
    }
    for (int i = 0; i < world.lightCount; ++i) {
        const Light& light = *world.lights[i];
        if ((light.flags & kLightOn) != 0) {
            lamps_.push_back(
                {toVector(light.position), toVector(light.color), light.flags, light.haloRadius});
        }
    }
}

ReferenceTracer::Object ReferenceTracer::describe(const SceneObject& object, int registryIndex,
                                                  const Vector& eye) {
    Object described;
    described.registryIndex = registryIndex;
    described.center = toVector(object.position);
    described.axis = unit(toVector(object.axis));
    described.color = toVector(object.color);
    described.specularColor = toVector(object.specularColor);
    described.specularExponent = object.specularExponent;
    described.flags = object.flags;
    if (const auto* torus = dynamic_cast<const Torus*>(&object)) {
        described.shape = Shape::kTorus;
        described.radius = torus->majorRadius;
        described.minorRadius = torus->minorRadius;
    } else if (const auto* tube = dynamic_cast<const Tube*>(&object)) {
        described.shape = Shape::kTube;
        described.radius = tube->tubeRadius;
        described.halfLength = 0.5 * tube->length;
    } else {
        const auto& sphere = dynamic_cast<const Sphere&>(object);
        described.shape = Shape::kSphere;
        described.radius = sphere.boundingRadius;
        described.eyeInside = length(eye - described.center) < described.radius;
    }
    return described;
}

Ray ReferenceTracer::primaryRay(int column, int row) const {
    // The added one puts the last column exactly on the right edge: at width 320 the samples run
    // from -0.99375 to 1, and column 159 is the centre. The direction is left unnormalised, so it
    // reaches the screen plane at parameter 1.
    const double pixelX = -1.0 + (column + 1) * 2.0 / width_;
    const double rowY = -1.0 + (row + 1) * 2.0 / height_;
    return {eye_, -back_ + pixelX * right_ + rowY * up_};
}

double ReferenceTracer::hitParameter(int object, const Ray& ray) const {
    // Here `object` is a registry index, hence the search; the private methods take indices into
    // objects_ instead.
    for (const Object& candidate : objects_) {
        if (candidate.registryIndex == object) {
            return intersect(candidate, ray).t;
        }
    }
    return kNone;
}

ReferenceTracer::Hit ReferenceTracer::intersect(const Object& object, const Ray& ray) const {
    switch (object.shape) {
        case Shape::kSphere:
            return intersectSphere(object, ray);
        case Shape::kTube:
            return intersectTube(object, ray);
        case Shape::kTorus:
            return intersectTorus(object, ray);
    }
    return {kNone, false};
}

// Nearest root of |o + t d|^2 = r^2 beyond the epsilon; from inside, the far one.
ReferenceTracer::Hit ReferenceTracer::intersectSphere(const Object& sphere, const Ray& ray) {
    const Vector offset = ray.origin - sphere.center;
    const double a = dot(ray.direction, ray.direction);
    const double b = dot(ray.direction, offset);
    const double c = dot(offset, offset) - sphere.radius * sphere.radius;
    // The quadratic is a t^2 + 2 b t + c, with the 2 kept out of b, so no factor 4 appears. For a
    // radius of 0.25 at the origin, seen from (0, 0, -2) along (0, 0, 2): a = 4, b = -4, c =
    // 3.9375, the discriminant is 0.25 and the near root 0.875.
    const double discriminant = b * b - a * c;
    if (discriminant < 0.0) {
        return {kNone, false};
    }
    const double root = std::sqrt(discriminant);
    const double nearRoot = (-b - root) / a;
    const double farRoot = (-b + root) / a;
    if (nearRoot > kHitEpsilon) {
        return {nearRoot, false};
    }
    if (farRoot > kHitEpsilon) {
        return {farRoot, false};
    }
    return {kNone, false};
}

// The infinite cylinder's quadratic in the plane across the axis; a root counts only beyond the
// epsilon and strictly within the length. The far root is the inside wall, seen through an open
// end or, when the near root lies behind the origin, from within.
ReferenceTracer::Hit ReferenceTracer::intersectTube(const Object& tube, const Ray& ray) {
    const Vector offset = ray.origin - tube.center;
    const double directionAlong = dot(ray.direction, tube.axis);
    const double offsetAlong = dot(offset, tube.axis);
    const Vector directionAcross = ray.direction - directionAlong * tube.axis;
    const Vector offsetAcross = offset - offsetAlong * tube.axis;
    const double a = dot(directionAcross, directionAcross);
    // A ray parallel to the axis cannot cross the wall, and the ends are open, so it misses. This
    // also keeps the divisions by a below valid.
    if (a == 0.0) {
        return {kNone, false};
    }
    const double b = dot(directionAcross, offsetAcross);
    const double c = dot(offsetAcross, offsetAcross) - tube.radius * tube.radius;
    const double discriminant = b * b - a * c;
    if (discriminant <= 0.0) {
        return {kNone, false};
    }
    const double root = std::sqrt(discriminant);
    const double nearRoot = (-b - root) / a;
    const double farRoot = (-b + root) / a;
    const auto accepted = [&](double t) {
        return t > kHitEpsilon && std::fabs(offsetAlong + t * directionAlong) < tube.halfLength;
    };
    if (accepted(nearRoot)) {
        return {nearRoot, false};
    }
    if (accepted(farRoot)) {
        // The far wall is marked as inner only when the near root is not ahead of the origin. With
        // radius 0.1 and half length 0.7, a ray from 1.2 up and 0.5 aside, going down and across
        // equally, has roots 0.4 and 0.6. The first lies 0.8 up, past the end; the second, 0.6 up,
        // is accepted with innerWall false, so its normal stays outward.
        return {farRoot, nearRoot <= kHitEpsilon};
    }
    return {kNone, false};
}

// The first root beyond the epsilon of (|p|^2 + R^2 - r^2)^2 - 4 R^2 (|p|^2 - (p . axis)^2)
// along the ray, within the torus's enclosing sphere. The quartic is written in world distance
// from where the search starts, so that its coefficients stay of the size of the torus.
ReferenceTracer::Hit ReferenceTracer::intersectTorus(const Object& torus, const Ray& ray) {
    const double directionLength = length(ray.direction);
    const Vector direction = ray.direction * (1.0 / directionLength);
    // The epsilon is defined in units of the ray's direction; the search below runs in world
    // distance, so it is scaled to match.
    const double nearest = kHitEpsilon * directionLength;

    const Vector offset = ray.origin - torus.center;
    const double bound = (torus.radius + torus.minorRadius) * kBoundingMargin;
    const double along = dot(direction, offset);
    const double boundDiscriminant = along * along - (dot(offset, offset) - bound * bound);
    if (boundDiscriminant <= 0.0) {
        return {kNone, false};
    }
    const double exit = -along + std::sqrt(boundDiscriminant);
    if (exit <= nearest) {
        return {kNone, false};
    }
    // When the origin is already inside the enclosing sphere, the entry point lies behind it and
    // the search starts at the epsilon instead.
    const double start = std::fmax(-along - std::sqrt(boundDiscriminant), nearest);

    const Vector from = offset + start * direction;
    const double majorSquared = torus.radius * torus.radius;
    const double a = dot(from, direction);
    const double b = dot(from, from) + majorSquared - torus.minorRadius * torus.minorRadius;
    const double directionAxis = dot(direction, torus.axis);
    const double fromAxis = dot(from, torus.axis);
    Polynomial quartic;
    quartic.degree = 4;
    // Constant term first. With p = from + s * direction, |p|^2 + R^2 - r^2 becomes s^2 + 2 a s +
    // b, whose square less the axis term gives these five values. For R = 0.4, r = 0.1, starting
    // at (0.5, 0, 0) and heading inward across the axis, they are 0, -0.16, 1.16, -2 and 1, with a
    // root at 0.2, where the ray leaves the ring's tube.
    quartic.coefficients = {
        b * b - 4.0 * majorSquared * (dot(from, from) - fromAxis * fromAxis),
        4.0 * a * b - 8.0 * majorSquared * (a - fromAxis * directionAxis),
        4.0 * a * a + 2.0 * b - 4.0 * majorSquared * (1.0 - directionAxis * directionAxis),
        4.0 * a,
        1.0,
    };
    const Roots roots = rootsBetween(quartic, 0.0, exit - start);
    // Taking the first accepted root as the nearest hit relies on rootsBetween returning roots in
    // ascending order.
    for (int i = 0; i < roots.count; ++i) {
        const double distance = start + roots.values[i];
        if (distance > nearest) {
            // Back from world distance to units of the caller's direction, as the other shapes
            // return.
            return {distance / directionLength, false};
        }
    }
    return {kNone, false};
}

Vector ReferenceTracer::normalAt(const Object& object, const Vector& point, bool innerWall) {
    const Vector offset = point - object.center;
    switch (object.shape) {
        case Shape::kSphere:
            return unit(offset) * (object.eyeInside ? -1.0 : 1.0);
        case Shape::kTube: {
            const Vector across = offset - dot(offset, object.axis) * object.axis;
            // `across` is the offset with its part along the axis removed, so the normal is always
            // at right angles to the axis, pointing inward on an inner wall.
            return unit(across) * (innerWall ? -1.0 : 1.0);
        }
        case Shape::kTorus: {
            // From the nearest point of the centre circle.
            const Vector across = offset - dot(offset, object.axis) * object.axis;
            return unit(offset - object.radius * unit(across));
        }
    }
    return {};
}

// Both `skip` and the returned object are indices into objects_. Passing kNoObject as `skip`
// excludes nothing, since no index is -1.
ReferenceTracer::Nearest ReferenceTracer::nearest(const Ray& ray, int skip,
                                                  std::uint32_t excluded) const {
    Nearest found{kNoObject, {kNone, false}};
    for (int i = 0; i < static_cast<int>(objects_.size()); ++i) {
        if (i == skip || (objects_[i].flags & excluded) != 0) {
            continue;
        }
        const Hit hit = intersect(objects_[i], ray);
        // The strict comparison keeps the lower index on a tie and never accepts an infinite miss,
        // so the object stays kNoObject exactly when nothing was hit.
        if (hit.t < found.hit.t) {
            found = {i, hit};
        }
    }
    return found;
}

// `toLight` must be the full vector to the lamp, not a unit one: that puts the lamp at parameter
// 1. The surface's own object is tested only with kSelfShadowing, and kCastsNoShadow exempts it
// even then.
bool ReferenceTracer::inShadow(int object, const Vector& point, const Vector& toLight) const {
    const bool selfShadowing = (objects_[object].flags & kSelfShadowing) != 0;
    for (int i = 0; i < static_cast<int>(objects_.size()); ++i) {
        if ((objects_[i].flags & kCastsNoShadow) != 0 || (i == object && !selfShadowing)) {
            continue;
        }
        // Blocked by anything between the point and the light.
        if (intersect(objects_[i], {point, toLight}).t < 1.0) {
            return true;
        }
    }
    return false;
}

Vector ReferenceTracer::shade(int object, const Vector& point, const Vector& direction,
                              bool innerWall, int levels) const {
    const Object& surface = objects_[object];
    const Vector normal = normalAt(surface, point, innerWall);
    Vector out = surface.color * ambient_;
    // The last level shows ambient light alone. With a depth of 2, the surface seen and its first
    // reflection are lit by lamps, and the second reflection ends here.
    if (levels <= 0) {
        return out;
    }

    for (const Lamp& lamp : lamps_) {
        // The highlight below is not multiplied by the lamp's colour, so without the black test a
        // black lamp would still add one.
        if ((lamp.flags & kLightIlluminates) == 0 || isBlack(lamp.color)) {
            continue;
        }
        const Vector toLight = lamp.position - point;
        const double facing = dot(toLight, normal);
        // Lamps behind or level with the surface add nothing. Past this point the distance cannot
        // be zero, which the divisions below depend on, and the cosine is positive for pow.
        if (facing <= 0.0) {
            continue;
        }
        if ((surface.flags & kReceivesShadows) != 0 && (lamp.flags & kLightCastsShadows) != 0 &&
            inShadow(object, point, toLight)) {
            continue;
        }
        // Lambert's cosine and a highlight that depends on the normal alone, both falling off
        // with the squared distance.
        const double distanceSquared = dot(toLight, toLight);
        const double cosine = facing / std::sqrt(distanceSquared);
        out =
            out + lamp.color * surface.color * (cosine / distanceSquared) +
            surface.specularColor * (std::pow(cosine, surface.specularExponent) / distanceSquared);
    }

    if ((surface.flags & kReflective) != 0) {
        // Mirroring about a unit normal keeps the direction's length, so the parameters of the
        // reflected ray have the same scale as those of the incoming one.
        const Vector reflected = direction - (2.0 * dot(direction, normal)) * normal;
        // The reflecting object is skipped outright, so a surface does not mirror itself. The far
        // limit of primary rays is not applied here.
        const Nearest seen = nearest({point, reflected}, object, kNotReflected);
        if (seen.object != kNoObject) {
            const Vector color = shade(seen.object, point + reflected * seen.hit.t, reflected,
                                       seen.hit.innerWall, levels - 1);
            // The weights apply only when the mirrored ray meets something; otherwise the surface
            // keeps its own colour at full strength, with no background mixed in.
            out = out * kSurfaceWeight + color * surface.color * kReflectionWeight;
        }
    }
    return out;
}

// The halo grows as the ray nears the light: haloRadius over the light's distance from the ray
// point, less its value at the eye, summed up to the point of closest approach or to the hit.
double ReferenceTracer::haloStrength(const Lamp& lamp, const Vector& unitDirection, bool hit,
                                     double distance) const {
    const Vector toLight = lamp.position - eye_;
    const double closest = dot(unitDirection, toLight);
    if (closest <= 0.0) {
        return 0.0;
    }
    // Anything hit before the closest approach cuts the halo short. With haloRadius 0.06 and a
    // lamp 4 along the ray and 0.5 aside, an unobstructed ray gets 0.12 - 0.0149, about 0.105; a
    // hit at distance 2 leaves 0.0291 - 0.0149, about 0.014.
    const double x = hit ? std::fmin(std::fmax(distance, 0.0), closest) : closest;
    const double atX = lamp.haloRadius / length(toLight - x * unitDirection);
    // A ray straight through the lamp divides by zero and gives infinity for a positive
    // haloRadius, which the cap absorbs. The capped value is returned without subtracting the part
    // at the eye.
    if (atX > kHaloCap) {
        return kHaloCap;
    }
    const double atEye = lamp.haloRadius / length(toLight);
    if (atEye > atX || (hit && distance <= 0.0)) {
        return 0.0;
    }
    return atX - atEye;
}

ReferenceImage ReferenceTracer::render() const {
    ReferenceImage image{width_, height_, std::vector<ReferencePixel>(width_ * height_)};
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            const Ray ray = primaryRay(column, row);
            const double rayLength = length(ray.direction);
            const Vector unitDirection = ray.direction * (1.0 / rayLength);
            Nearest seen = nearest(ray, kNoObject, 0);
            // Primary rays see nothing this far, in units of their direction.
            if (seen.hit.t >= kFarLimit) {
                seen.object = kNoObject;
            }
            const bool hit = seen.object != kNoObject;

            Vector color = background_;
            for (const Lamp& lamp : lamps_) {
                if ((lamp.flags & kLightHalo) == 0) {
                    continue;
                }
                const double strength =
                    haloStrength(lamp, unitDirection, hit, seen.hit.t * rayLength);
                if (strength > kHaloThreshold) {
                    color = color + lamp.color * strength;
                }
            }
            ReferencePixel& pixel = image.pixels[row * width_ + column];
            if (hit) {
                color = color + shade(seen.object, eye_ + ray.direction * seen.hit.t, unitDirection,
                                      seen.hit.innerWall, maxDepth_);
                pixel.object = objects_[seen.object].registryIndex;
            }
            pixel.rgb = {toByte(color.x), toByte(color.y), toByte(color.z)};
        }
    }
    return image;
}

}  // namespace raytracer::reference
