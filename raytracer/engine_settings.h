// The tracer's global settings: written once by initEngineSettings at start-up, read everywhere.
#pragma once

namespace raytracer {

// Smallest ray parameter an object's intersection accepts.
extern float kHitEpsilon;
// A primary ray ignores hits at this parameter (in units of its unnormalised direction) or beyond.
extern float kFarLimit;
// Share of a mirror's own shading, and of the colour it reflects, when a reflection is found.
extern float kSurfaceWeight;
extern float kReflectionWeight;
// A halo this weak or weaker adds nothing to a pixel.
extern float kHaloThreshold;

void initEngineSettings();

}  // namespace raytracer
