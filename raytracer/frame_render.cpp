#include "raytracer/frame_render.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/rounding_mode.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"
#include "raytracer/halo_lanes.h"
#include "raytracer/light.h"
#include "raytracer/pixel_store.h"
#include "raytracer/row_pixels.h"
#include "raytracer/scene_object.h"
#include "raytracer/shading.h"
#include "raytracer/tube_ray_lanes.h"
#include "raytracer/world.h"

namespace raytracer {

namespace {

// Rescales the camera inputs so that lookPoint lies at |back| from the eye and sidePoint one unit
// to its right, and derives the screen axes from them.
void deriveScreenAxes(World& w) {
    const float aspect =
        static_cast<float>(static_cast<double>(w.height) / w.width * kAspectCorrection);
    w.upLengthSquared = aspect * aspect;
    const Vec3 side = w.sidePoint - w.lookPoint;
    const float scale = fastInvSqrt(dot(side, side));
    w.back = (w.eye - w.lookPoint) * scale;
    w.lookPoint = w.eye - w.back;
    w.right = side * scale;
    w.sidePoint = w.right + w.lookPoint;
    w.backLengthSquared = dot(w.back, w.back);
    const float inverseBack = fastInvSqrt(w.backLengthSquared);
    w.up = cross(w.right, w.back) * (-aspect * inverseBack);
}

// Enabled objects, prepared and sorted by ascending depthKey; an object goes before the first
// one whose key is not smaller, so equal keys end up in reverse registry order.
void listActiveObjects(World& w) {
    w.activeCount = 0;
    for (int i = 0; i < w.objectCount; ++i) {
        SceneObject* object = w.objects[i];
        if (object->enabled == 0) {
            continue;
        }
        object->prepareFrame();
        const auto listed = w.activeObjects.begin() + w.activeCount;
        const auto place = std::find_if(w.activeObjects.begin(), listed, [object](auto* other) {
            return other->depthKey >= object->depthKey;
        });
        std::move_backward(place, listed, listed + 1);
        *place = object;
        ++w.activeCount;
    }
    w.depthKeysInOrder = true;
    for (int i = 1; i < w.activeCount; ++i) {
        w.depthKeysInOrder =
            w.depthKeysInOrder && w.activeObjects[i - 1]->depthKey <= w.activeObjects[i]->depthKey;
    }
}

void listLights(World& w) {
    w.haloLightCount = 0;
    w.shadingLightCount = 0;
    for (int i = 0; i < w.lightCount; ++i) {
        Light* light = w.lights[i];
        if ((light->flags & kLightOn) == 0) {
            continue;
        }
        if ((light->flags & kLightHalo) != 0) {
            light->toLight = light->position - w.eye;
            light->eyeDistanceSquared = dot(light->toLight, light->toLight);
            w.haloLights[w.haloLightCount++] = light;
        }
        if ((light->flags & kLightIlluminates) != 0) {
            if ((light->flags & kLightCastsShadows) != 0) {
                for (int j = 0; j < w.activeCount; ++j) {
                    w.shadowCones[w.shadingLightCount][j].build(light->position,
                                                                *w.activeObjects[j]);
                }
            }
            w.shadingLights[w.shadingLightCount++] = light;
        }
    }
    fillHaloLanes(w);
}

// The rest of the current pixel, whose ray is in the World, after its nearest hit: halos,
// shading, the store at outputIndex, which moves on by a pixel.
void finishPixel(World& w, int hit, float t, bool nearestConversion) {
    std::array<float, kHaloLaneCount> strengths;
    // Without halo lights there is no strength to add (and no light's interval to update).
    if (w.haloLightCount > 0) {
        haloStrengths(w, hit >= 0, t * w.rayLength, strengths.data());
    }
    const Vec3 color = shadePixel(w, hit, t, haloColorPlain(w, strengths.data(), 1));
    storePixel(w.output + w.outputIndex, color, nearestConversion);
    w.outputIndex += 4;
}

void renderPixelPlain(World& w, bool nearestConversion) {
    w.pixelX = w.pixelX + w.pixelStepX;
    w.rayDir = w.rayDir + w.columnStep;
    w.rayLengthSquared = w.rowLengthSquared + w.pixelX * w.pixelX;
    w.rayLength = std::sqrt(w.rayLengthSquared);
    w.rayDirUnit = w.rayDir * (1.0f / w.rayLength);
    w.rayInvLengthSquared = 1.0f / (w.rayLength * w.rayLength);
    w.depthLeft = w.maxDepth;

    float t = 0.0f;
    const int hit = nearestHit(w, t, [](int, SceneObject& object) {
        object.intersectPixel();
        return object.hitDistance;
    });
    finishPixel(w, hit, t, nearestConversion);
}

// The row's own values from rowY and rowRayDir, before its objects are prepared.
void startRow(World& w) {
    w.pixelX = -1.0f;
    w.rowLengthSquared = w.rowY * w.rowY * w.upLengthSquared + w.backLengthSquared;
    w.rayDir = w.rowRayDir;
}

void prepareRowObjects(World& w) {
    for (int i = 0; i < w.activeCount; ++i) {
        SceneObject* object = w.activeObjects[i];
        object->rowState = 0;
        if (object->frameState != 0 && object->rowStart <= w.row && w.row < object->rowEnd) {
            object->prepareRow();
        }
    }
}

// For a row about to be rendered, after its objects are prepared: their test spans, and the
// list of those the row can hit.
void listRowObjects(World& w) {
    w.rowObjectCount = 0;
    for (int i = 0; i < w.activeCount; ++i) {
        SceneObject* object = w.activeObjects[i];
        if (object->rowState != 0) {
            object->testStart = 0;
            object->testEnd = w.width;
            if (w.shortcutsEnabled) {
                object->narrowTestSpan();
            }
            object->testStart = std::max(object->testStart, object->columnStart);
            object->testEnd = std::min(object->testEnd, object->columnEnd);
        }
        if (!w.depthKeysInOrder || !w.shortcutsEnabled ||
            (object->rowState != 0 && object->testStart < object->testEnd)) {
            w.rowObjects[w.rowObjectCount++] = i;
        }
    }
}

}  // namespace

void renderRowPixelsPlain(World& w) {
    const bool nearestConversion = numeric::conversionRoundsToNearest();
    for (w.column = 0; w.column < w.width; ++w.column) {
        renderPixelPlain(w, nearestConversion);
    }
}

void renderRowPixels(World& w) {
    const int width = std::min(w.rowLanes, lanes::widest());
    if (width < 4 || !renderRowPixelsLanes(w, width < 8 ? 4 : 8)) {
        renderRowPixelsPlain(w);
    }
}

Vec3 shadePixel(World& w, int hit, float t, Vec3 color) {
    if (hit >= 0) {
        color = color + shade(w, hit, w.eye + w.rayDir * t, w.rayDirUnit);
    }
    return color;
}

void beginFrame(World& w, std::uint8_t* destination) {
    w.output = destination;
    w.rowY = -1.0f;
    if (w.cameraChanged != 0 || w.sizeChanged != 0) {
        if (w.sizeChanged != 0) {
            w.halfWidth = static_cast<float>(w.width) * 0.5f;
            w.halfHeight = static_cast<float>(w.height) * 0.5f;
            w.pixelStepX = 2.0f / static_cast<float>(w.width);
            w.pixelStepY = 2.0f / static_cast<float>(w.height);
        }
        if (w.cameraChanged != 0) {
            deriveScreenAxes(w);
        }
        w.columnStep = w.right * w.pixelStepX;
        w.rowStep = w.up * w.pixelStepY;
    }
    w.rowRayDir = -w.back - w.up - w.right;
    listActiveObjects(w);
    fillTubeLanes(w);
    listLights(w);
    w.outputIndex = 0;
    w.row = 0;
}

bool renderRow(World& w) {
    w.rowY = w.rowY + w.pixelStepY;
    w.rowRayDir = w.rowRayDir + w.rowStep;
    startRow(w);
    prepareRowObjects(w);
    listRowObjects(w);
    renderRowPixels(w);
    ++w.row;
    return w.row == w.height;
}

void prepareRows(World& w, std::span<RowStart> rows, std::span<ColumnSpan> spans) {
    const auto active = static_cast<std::size_t>(w.activeCount);
    for (w.row = 0; w.row < w.height; ++w.row) {
        w.rowY = w.rowY + w.pixelStepY;
        w.rowRayDir = w.rowRayDir + w.rowStep;
        rows[w.row] = {w.rowY, w.rowRayDir};
        startRow(w);
        const std::span<ColumnSpan> carried = spans.subspan(w.row * active, active);
        for (std::size_t i = 0; i < active; ++i) {
            carried[i] = {w.activeObjects[i]->columnStart, w.activeObjects[i]->columnEnd};
        }
        prepareRowObjects(w);
    }
}

void renderRowAt(World& w, int row, const RowStart& start, std::span<const ColumnSpan> spans) {
    w.row = row;
    w.rowY = start.rowY;
    w.rowRayDir = start.rowRayDir;
    w.outputIndex = row * w.width * 4;
    startRow(w);
    for (int i = 0; i < w.activeCount; ++i) {
        w.activeObjects[i]->columnStart = spans[i].start;
        w.activeObjects[i]->columnEnd = spans[i].end;
    }
    prepareRowObjects(w);
    listRowObjects(w);
    renderRowPixels(w);
    ++w.row;
}

void endFrame(World& w) {
    w.sizeChanged = 0;
}

void renderFrame(World& w, std::uint8_t* destination) {
    // No row would ever be the last one.
    if (w.height < 1) {
        return;
    }
    beginFrame(w, destination);
    while (!renderRow(w)) {
    }
    endFrame(w);
}

}  // namespace raytracer
