#include "engine_settings.h"

namespace raytracer {

float kHitEpsilon = 0.0f;
float kFarLimit = 0.0f;
float kSurfaceWeight = 0.0f;
float kReflectionWeight = 0.0f;
float kHaloThreshold = 0.0f;

void initEngineSettings() {
    kHitEpsilon = 0.001f;
    kFarLimit = 15.0f;
    kSurfaceWeight = 0.8f;
    kReflectionWeight = 0.5f;
    kHaloThreshold = 1.0f / 255.0f;
}

}  // namespace raytracer
