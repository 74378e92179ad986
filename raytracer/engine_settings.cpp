/*
 * Defines the halo threshold, which stays zero until initEngineSettings raises it to 1/255.
 */
#include "raytracer/engine_settings.h"

namespace raytracer {

float haloThreshold = 0.0f;

void initEngineSettings() {
    haloThreshold = 1.0f / 255.0f;
}

}  // namespace raytracer
