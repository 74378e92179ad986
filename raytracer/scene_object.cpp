#include "raytracer/scene_object.h"

#include <limits>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/world.h"

namespace raytracer {

SceneObject::SceneObject(const Vec3& position, const Vec3& axis, World* world,
                         const Material& material)
    : color(material.color),
      specularColor(material.specularColor),
      flags(material.flags),
      position(position),
      axis(normalized(axis)) {
    attach(world);
}

double SceneObject::hitReach(double) const {
    return std::numeric_limits<double>::infinity();
}

bool SceneObject::attach(World* newWorld) {
    if (world != nullptr) {
        world->removeObject(this);
    }
    // Cleared first, so that a null or refusing newWorld leaves no pointer to the World just left.
    world = nullptr;
    if (newWorld == nullptr || !newWorld->addObject(this)) {
        return false;
    }
    world = newWorld;
    return true;
}

}  // namespace raytracer
