/*
 * Keeps the registries packed: the entries below objectCount and lightCount are in use, in order
 * of registration, held as raw pointers that nothing here deletes. A size change only raises
 * sizeChanged and derives nothing itself.
 */
#include "raytracer/world.h"

#include <algorithm>

namespace raytracer {

World::World(std::int32_t width, std::int32_t height) {
    setSize(width, height);
    lightCount = 0;
    objectCount = 0;
    ambient = {0.1f, 0.1f, 0.1f};
    background = {0.0f, 0.0f, 0.0f};
    maxDepth = 2;
}

void World::setSize(std::int32_t newWidth, std::int32_t newHeight) {
    if (newWidth != width || newHeight != height) {
        width = newWidth;
        height = newHeight;
        sizeChanged = 1;
    }
}

bool World::addObject(SceneObject* object) {
    const auto registered = objects.begin() + objectCount;
    if (std::find(objects.begin(), registered, object) != registered) {
        return true;
    }
    // Tested after the search, so an object already in a full registry still gets true.
    if (objectCount == kRegistrySize) {
        return false;
    }
    objects[objectCount++] = object;
    return true;
}

void World::removeObject(SceneObject* object) {
    const auto registered = objects.begin() + objectCount;
    const auto found = std::find(objects.begin(), registered, object);
    if (found != registered) {
        // Closes the gap by shifting the later objects down one place, which keeps their order.
        std::move(found + 1, registered, found);
        --objectCount;
    }
}

bool World::addLight(Light* light) {
    if (lightCount == kRegistrySize) {
        return false;
    }
    lights[lightCount++] = light;
    return true;
}

}  // namespace raytracer
