// What an object's surface is made of: its colour, the colour of its highlights, and the bits of
// SceneObject::flags (shadows cast and received, reflection).
#pragma once

#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

struct Material {
    Vec3 color;
    Vec3 specularColor;
    std::uint32_t flags = 0;
};

}  // namespace raytracer
