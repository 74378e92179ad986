// The row's pixels on lanes (row_pixels.h). A block of kWidth neighbouring pixels goes through
// these steps:
//  1. the rays: pixelX and rayDir summed column by column as the plain loop does (a chain of
//     additions, one pixel at a time), then their lengths and unit directions on the lanes;
//  2. the primary tests of the row's spheres and tubes, every lane of the block at once, each the
//     object's intersectPixel step for step; a tube's lanes also keep the wall side each pixel's
//     test would leave (innerHit) and whether it would leave one at all;
//  3. the searches for the nearest hit of every pixel of the block at once, each lane the plain
//     loop's search for its pixel, taking those answers (and setting what their tests would
//     have set) instead of testing again; a torus's test for the lanes that reach it, the hole's
//     shortcut pixel by pixel and the quartics of the rest four at a time on lanes of doubles;
//  4. the halos of the block's pixels and the colours they give, a pixel on each lane
//     (haloStrengthsPixelLanes, haloColorPixelLanes);
//  5. the shading of the block's hits, the lights and the search of the mirrors' first reflected
//     rays on the lanes (shadeBlock), each pixel with the tubes' wall sides its own search left,
//     as the plain loop shades it right after its search;
//  6. the block's store.
// The tests of step 2 change nothing but their answers, so testing pixels the search would not
// have reached is harmless; what a test leaves in its object is set in step 3 as the plain
// loop's last pixel to reach it leaves it. Shading changes nothing a search reads, so the
// searches may run ahead of it. An object's lanes are filled when a search first reaches it in
// the block, so that objects behind the block's hits, which the searches pass over, cost
// nothing.
#include "raytracer/row_pixels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <typeinfo>

#include "numeric/rounding_mode.h"
#include "raytracer/float_lanes.h"
#include "raytracer/halo_lanes.h"
#include "raytracer/pixel_store.h"
#include "raytracer/quartic_queue.h"
#include "raytracer/reflection_lanes.h"
#include "raytracer/shade_lanes.h"
#include "raytracer/shading.h"
#include "raytracer/sphere.h"
#include "raytracer/torus.h"
#include "raytracer/tube.h"

namespace raytracer {

#if defined(__x86_64__)

namespace {

enum class Kind : std::uint8_t { sphere, tube, torus };

using lanes::broadcast;
using lanes::Lanes;
using lanes::select;
using lanes::squareRoot;

// Step 1's results, and step 2's for each row object, by its place in rowObjects.
template <int kWidth>
struct Block {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    Floats pixelX, dirX, dirY, dirZ;
    Floats lengthSquared, length, invLengthSquared;
    // In memory, as the halos' and the mirrors' kernels read them.
    TripleLanes unit;
    std::array<Floats, kRegistrySize> hit;
    std::array<Mask, kRegistrySize> innerHit;  // a tube's: 1 or 0 where `sets`
    std::array<Mask, kRegistrySize> sets;
    // The row objects that are tubes whose lanes are filled, by their place in rowObjects: the
    // other tubes' wall sides do not change in the block.
    std::array<int, kRegistrySize> testedTubes;
    int testedTubeCount = 0;
    // Each pixel's search: its nearest hit (index and parameter), whether there is one (all
    // ones) and its distance, and the wall side of each tube after it.
    std::array<int, kWidth> nearest;
    std::array<float, kWidth> nearestT;
    std::array<std::int32_t, kWidth> hits;
    std::array<float, kWidth> hitDistances;
    std::array<std::array<std::uint8_t, kWidth>, kRegistrySize> wallSides;
    // Halo light l's strength for pixel i at l * kWidth + i.
    std::array<float, kHaloLaneCount * kWidth> strengths;
};

// 1. The rays, continuing the row's sums from the World. The sums' lanes are built in
// registers, not element by element in the block, which the lanes would read back before the
// processor could forward the elements' stores.
template <int kWidth>
[[gnu::always_inline]] inline void traceRays(World& w, int count, Block<kWidth>& block) {
    using Floats = typename Lanes<kWidth>::Floats;
    float pixelX = w.pixelX;
    Vec3 rayDir = w.rayDir;
    Floats pixelXs, dirX, dirY, dirZ;
#pragma GCC unroll 8
    for (int i = 0; i < kWidth; ++i) {
        if (i < count) {
            pixelX = pixelX + w.pixelStepX;
            rayDir = rayDir + w.columnStep;
        }
        pixelXs[i] = pixelX;
        dirX[i] = rayDir.x;
        dirY[i] = rayDir.y;
        dirZ[i] = rayDir.z;
    }
    w.pixelX = pixelX;
    w.rayDir = rayDir;
    block.pixelX = pixelXs;
    block.dirX = dirX;
    block.dirY = dirY;
    block.dirZ = dirZ;
    const Floats one = broadcast<Floats>(1.0f);
    block.lengthSquared = broadcast<Floats>(w.rowLengthSquared) + pixelXs * pixelXs;
    block.length = squareRoot<kWidth>(block.lengthSquared);
    const Floats inverse = one / block.length;
    const Floats unitX = dirX * inverse;
    const Floats unitY = dirY * inverse;
    const Floats unitZ = dirZ * inverse;
    std::memcpy(block.unit.x.data(), &unitX, sizeof unitX);
    std::memcpy(block.unit.y.data(), &unitY, sizeof unitY);
    std::memcpy(block.unit.z.data(), &unitZ, sizeof unitZ);
    block.invLengthSquared = one / (block.length * block.length);
}

// Sphere::intersectPixel.
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats sphereHits(
    const Sphere& sphere, const Block<kWidth>& block) {
    using Floats = typename Lanes<kWidth>::Floats;
    const Floats a = block.invLengthSquared;
    const Floats b =
        -(broadcast<Floats>(sphere.rightDot) * block.pixelX + broadcast<Floats>(sphere.rowDot)) * a;
    const Floats discriminant = b * b - a * broadcast<Floats>(sphere.surfaceTerm);
    const Floats root = squareRoot<kWidth>(discriminant);
    const Floats hit = (sphere.frameState & kFrameEyeInside) != 0 ? b + root : b - root;
    return select<kWidth>(discriminant < broadcast<Floats>(0.0f), broadcast<Floats>(kMiss), hit);
}

// Tube::intersectPixel, with the wall side it leaves where it gets as far as a root.
template <int kWidth>
[[gnu::always_inline]] inline void tubeHits(const Tube& tube, int k, Block<kWidth>& block) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    const Floats zero = broadcast<Floats>(0.0f);
    const Floats epsilon = broadcast<Floats>(kHitEpsilon);
    const Floats miss = broadcast<Floats>(kMiss);
    const Floats alongAxis =
        broadcast<Floats>(tube.rightAxisDot) * block.pixelX + broadcast<Floats>(tube.rowAxisDot);
    const Floats a = block.lengthSquared - alongAxis * alongAxis;
    const Floats b =
        alongAxis * broadcast<Floats>(tube.axialOffset) -
        (broadcast<Floats>(tube.rightDot) * block.pixelX + broadcast<Floats>(tube.rowDot));
    const Floats discriminant = b * b - a * broadcast<Floats>(tube.radialTerm);
    const Mask reached = ~((a <= zero) | (discriminant <= zero));
    const Floats root = squareRoot<kWidth>(discriminant);
    const Floats inverse = broadcast<Floats>(1.0f) / a;
    const Floats low = broadcast<Floats>(tube.axialLow);
    const Floats high = broadcast<Floats>(tube.axialHigh);
    const auto onTheWall = [&](Floats t) {
        const Floats axial = t * alongAxis;
        return (low < axial) & (axial < high) & (t > epsilon);
    };
    const Floats nearRoot = (b - root) * inverse;
    const Mask nearOnWall = onTheWall(nearRoot);
    const Floats farRoot = (b + root) * inverse;
    const Floats far = select<kWidth>(onTheWall(farRoot), farRoot, miss);
    block.hit[k] = select<kWidth>(reached, select<kWidth>(nearOnWall, nearRoot, far), miss);
    const Mask one = Mask{} + 1;
    block.innerHit[k] = ~nearOnWall & (nearRoot <= epsilon) & one;
    block.sets[k] = reached;
}

// 2 for row object k, the first time a pixel of the block reaches it.
template <int kWidth>
[[gnu::always_inline]] inline void testObject(const SceneObject& object, Kind kind, int k,
                                              Block<kWidth>& block) {
    if (kind == Kind::sphere) {
        block.hit[k] = sphereHits<kWidth>(static_cast<const Sphere&>(object), block);
    } else if (kind == Kind::tube) {
        tubeHits<kWidth>(static_cast<const Tube&>(object), k, block);
    }
}

// Torus::intersectPixel for the lanes that `reach` it.
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats torusHits(
    const Torus& torus, const Block<kWidth>& block, typename Lanes<kWidth>::Mask reach) {
    typename Lanes<kWidth>::Floats hit = broadcast<typename Lanes<kWidth>::Floats>(kMiss);
    QuarticQueue quartics([&hit](int i, const QuarticRoots& answer) {
        hit[i] = Torus::nearestRoot(std::span<const double>(answer.roots.data(), answer.count));
    });
    for (int i = 0; i < kWidth; ++i) {
        if (reach[i] == 0) {
            continue;
        }
        const Torus::PixelTerms ray = torus.pixelTermsOf(
            block.pixelX[i], {block.dirX[i], block.dirY[i], block.dirZ[i]}, block.lengthSquared[i]);
        if (torus.pixelSkipsTheQuartic(ray)) {
            continue;
        }
        quartics.push(torus.pixelQuartic(ray), i);
    }
    quartics.finish();
    return hit;
}

// Pixel i's ray in the World, as the plain loop would have it there.
template <int kWidth>
[[gnu::always_inline]] inline void takeRay(World& w, const Block<kWidth>& block, int i) {
    w.pixelX = block.pixelX[i];
    w.rayDir = {block.dirX[i], block.dirY[i], block.dirZ[i]};
    w.rayLengthSquared = block.lengthSquared[i];
    w.rayLength = block.length[i];
    w.rayDirUnit = block.unit.at(i);
    w.rayInvLengthSquared = block.invLengthSquared[i];
}

// The wall side tube k has after each pixel's search of the block, from the side it had before
// (left in the World) and the lanes that reach it: each of those that gets as far as a root
// leaves its own, the others keep the last one. The World keeps the block's last.
template <int kWidth>
[[gnu::always_inline]] inline void keepWallSides(Tube& tube, int k, Block<kWidth>& block,
                                                 typename Lanes<kWidth>::Mask reach) {
    std::uint8_t side = tube.innerHit;
    for (int i = 0; i < kWidth; ++i) {
        if (reach[i] != 0 && block.sets[k][i] != 0) {
            side = static_cast<std::uint8_t>(block.innerHit[k][i]);
        }
        block.wallSides[k][i] = side;
    }
    tube.innerHit = side;
}

// 3. The block's searches, nearestHit's for every pixel at once: each lane goes through the
// objects in the same order, stops where that pixel's search breaks and leaves out the objects
// it skips, so that each pixel has the nearest hit of its own search. What the searches leave in
// the objects is what the last pixel that reached each one left: its hitDistance and a tube's
// wall side (and each pixel's in wallSides).
template <int kWidth>
[[gnu::always_inline]] inline void searchBlock(World& w, Block<kWidth>& block,
                                               const std::array<Kind, kRegistrySize>& kinds,
                                               int first, int count) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    Mask lane;
    for (int i = 0; i < kWidth; ++i) {
        lane[i] = i;
    }
    const Mask live = lane < broadcast<Mask>(count);
    const Mask column = lane + broadcast<Mask>(first);
    const Mask none = broadcast<Mask>(-1);
    Mask nearest = none;
    Floats nearestT = broadcast<Floats>(0.0f);
    Mask stopped = ~live;
    for (int k = 0; k < w.rowObjectCount; ++k) {
        const int index = w.rowObjects[k];
        SceneObject& object = *w.activeObjects[index];
        stopped |= (nearest != none) & (nearestT < broadcast<Floats>(object.depthKey));
        if (lanes::allSet<kWidth>(stopped)) {
            break;
        }
        if (object.rowState == 0) {
            continue;
        }
        const Mask reach = ~stopped & (column >= broadcast<Mask>(object.testStart)) &
                           (column < broadcast<Mask>(object.testEnd));
        if (lanes::noneSet<kWidth>(reach)) {
            continue;
        }
        Floats t;
        if (kinds[k] == Kind::torus) {
            t = torusHits<kWidth>(static_cast<const Torus&>(object), block, reach);
        } else {
            testObject<kWidth>(object, kinds[k], k, block);
            t = block.hit[k];
        }
        int last = kWidth - 1;
        while (reach[last] == 0) {
            --last;
        }
        object.hitDistance = t[last];
        if (kinds[k] == Kind::tube) {
            block.testedTubes[block.testedTubeCount++] = k;
            keepWallSides<kWidth>(static_cast<Tube&>(object), k, block, reach);
        }
        const Mask missing = nearest == none;
        const Mask better =
            reach & ((missing & (t < broadcast<Floats>(kFarLimit))) | (~missing & (t < nearestT)));
        nearest = (index & better) | (nearest & ~better);
        nearestT = select<kWidth>(better, t, nearestT);
    }
    std::memcpy(block.nearest.data(), &nearest, sizeof nearest);
    std::memcpy(block.nearestT.data(), &nearestT, sizeof nearestT);
    const Mask hits = nearest != none;
    std::memcpy(block.hits.data(), &hits, sizeof hits);
    const Floats distances = nearestT * block.length;
    std::memcpy(block.hitDistances.data(), &distances, sizeof distances);
}

// 6. The block's colours stored at outputIndex, which moves on past them: a whole block of eight
// at once where the processor's conversion follows the rule.
template <int kWidth>
[[gnu::always_inline]] inline void storeBlock(World& w, int count,
                                              const std::array<float, kWidth>& red,
                                              const std::array<float, kWidth>& green,
                                              const std::array<float, kWidth>& blue,
                                              bool nearestConversion) {
    std::uint8_t* const pixels = w.output + w.outputIndex;
    if (kWidth == 8 && count == 8 && nearestConversion) {
        storeEightPixelsLanes(pixels, red.data(), green.data(), blue.data());
    } else {
        for (int i = 0; i < count; ++i) {
            storePixel(pixels + 4 * i, {red[i], green[i], blue[i]}, nearestConversion);
        }
    }
    w.outputIndex += 4 * count;
}

// The wall sides pixel i's search left back in the World, when other pixels' searches came
// between: a tube's normal reads its own, and shading changes no wall side and reads no ray of
// the World.
template <int kWidth>
[[gnu::always_inline]] inline void restoreWallSides(World& w, const Block<kWidth>& block, int i) {
    for (int j = 0; j < block.testedTubeCount; ++j) {
        const int k = block.testedTubes[j];
        static_cast<Tube&>(*w.activeObjects[w.rowObjects[k]]).innerHit = block.wallSides[k][i];
    }
}

// 5. The block's shading, added to its colours before shading in (red[i], green[i], blue[i]).
// Of what differs from pixel to pixel, shading reads the tubes' wall sides (in their normals)
// and depthLeft, which it sets as each pixel starts and leaves as it found it; the rest it only
// reads. So the hit points, the ambient and the normals of spheres and tubes go on the lanes, a
// tube's with its own wall side for the lane (the hit's search reached the tube, so its lanes
// are filled), a torus's by normalAt, then the lights on the lanes, the mirrors' first
// reflected rays searched on the lanes (reflectedHitsLanes), and what each one meets shaded,
// whose normals may be any tube's, after restoring its wall sides; the World is left as the
// block's last pixel leaves it. rowOf gives each hit's place in rowObjects; `points` is room for
// the lanes, kept from block to block.
template <int kWidth>
[[gnu::always_inline]] inline void shadeBlock(World& w, const Block<kWidth>& block, int count,
                                              const std::array<Kind, kRegistrySize>& kinds,
                                              const std::array<int, kRegistrySize>& rowOf,
                                              LitPoints& points, std::array<float, kWidth>& red,
                                              std::array<float, kWidth>& green,
                                              std::array<float, kWidth>& blue) {
    using Floats = typename Lanes<kWidth>::Floats;
    // Without an active object there is no hit.
    if (w.activeCount == 0) {
        takeRay<kWidth>(w, block, count - 1);
        return;
    }
    points.clear(*w.activeObjects[0]);
    const Floats t = lanes::load<Floats>(block.nearestT.data());
    const Floats pointX = broadcast<Floats>(w.eye.x) + block.dirX * t;
    const Floats pointY = broadcast<Floats>(w.eye.y) + block.dirY * t;
    const Floats pointZ = broadcast<Floats>(w.eye.z) + block.dirZ * t;
    std::memcpy(points.point.x.data(), &pointX, sizeof pointX);
    std::memcpy(points.point.y.data(), &pointY, sizeof pointY);
    std::memcpy(points.point.z.data(), &pointZ, sizeof pointZ);
    // Out of levels: ambient only.
    const bool lit = w.maxDepth > 0;
    for (int i = 0; i < count; ++i) {
        const int hit = block.nearest[i];
        if (hit < 0) {
            continue;
        }
        const SceneObject* surface = w.activeObjects[hit];
        const int k = rowOf[hit];
        if (!lit) {
            const Vec3 out = surface->color * w.ambient;
            red[i] = red[i] + out.x;
            green[i] = green[i] + out.y;
            blue[i] = blue[i] + out.z;
        } else if (kinds[k] == Kind::sphere) {
            const auto& sphere = static_cast<const Sphere&>(*surface);
            points.holdRound(i, sphere, sphere.inverseBoundingRadius,
                             (sphere.frameState & kFrameEyeInside) != 0, false);
        } else if (kinds[k] == Kind::tube) {
            points.holdRound(i, *surface, static_cast<const Tube&>(*surface).inverseTubeRadius,
                             block.wallSides[k][i] == 1, true);
        } else {
            points.hold(i, *surface, surface->normalAt(points.point.at(i)));
        }
    }
    if (points.roundLanes != 0) {
        normalsLanes(kWidth, points);
    }
    if (points.lanes != 0) {
        addDirectLightLanes(kWidth, w, points);
    }
    std::uint32_t mirrors = 0;
    for (int i = 0; i < count; ++i) {
        if ((points.lanes >> i & 1) != 0 && (points.surface[i]->flags & kReflective) != 0) {
            mirrors |= 1U << i;
        }
    }
    ReflectedHits reflections;
    if (mirrors != 0) {
        reflectedHitsLanes(kWidth, w, points, block.nearest.data(), block.unit, mirrors,
                           reflections);
    }
    for (int i = 0; i < count; ++i) {
        if ((points.lanes >> i & 1) == 0) {
            continue;
        }
        Vec3 out = points.out.at(i);
        if ((mirrors >> i & 1) != 0) {
            restoreWallSides<kWidth>(w, block, i);
            w.depthLeft = w.maxDepth - 1;
            out = addSeenReflection(w, points.surface[i], points.point.at(i),
                                    reflections.direction.at(i), reflections.nearest[i],
                                    reflections.nearestT[i], out);
        }
        red[i] = red[i] + out.x;
        green[i] = green[i] + out.y;
        blue[i] = blue[i] + out.z;
    }
    w.depthLeft = w.maxDepth;
    takeRay<kWidth>(w, block, count - 1);
    // The searches left the last pixel's wall sides; only the mirrors' restoring moved them.
    if (mirrors != 0) {
        restoreWallSides<kWidth>(w, block, count - 1);
    }
}

// The kinds of the row's objects, by their exact class; false where one is of another.
bool rowKinds(const World& w, std::array<Kind, kRegistrySize>& kinds) {
    for (int k = 0; k < w.rowObjectCount; ++k) {
        const SceneObject& object = *w.activeObjects[w.rowObjects[k]];
        const std::type_info& type = typeid(object);
        if (type == typeid(Sphere)) {
            kinds[k] = Kind::sphere;
        } else if (type == typeid(Tube)) {
            kinds[k] = Kind::tube;
        } else if (type == typeid(Torus)) {
            kinds[k] = Kind::torus;
        } else {
            return false;
        }
    }
    return true;
}

template <int kWidth>
[[gnu::always_inline]] inline void renderOnLanes(World& w,
                                                 const std::array<Kind, kRegistrySize>& kinds) {
    const bool nearestConversion = numeric::conversionRoundsToNearest();
    Block<kWidth> block;
    std::array<int, kRegistrySize> rowOf;
    for (int k = 0; k < w.rowObjectCount; ++k) {
        rowOf[w.rowObjects[k]] = k;
    }
    LitPoints points;
    for (int first = 0; first < w.width; first += kWidth) {
        const int count = std::min(kWidth, w.width - first);
        traceRays<kWidth>(w, count, block);
        block.testedTubeCount = 0;
        searchBlock<kWidth>(w, block, kinds, first, count);
        // The block's colours before shading: the background, and the halos' a pixel on each
        // lane.
        std::array<float, kWidth> red;
        std::array<float, kWidth> green;
        std::array<float, kWidth> blue;
        if (w.haloLightCount == 0) {
            red.fill(w.background.x);
            green.fill(w.background.y);
            blue.fill(w.background.z);
        } else {
            haloStrengthsPixelLanes(kWidth, w.haloLanes, block.unit.x.data(), block.unit.y.data(),
                                    block.unit.z.data(), block.hits.data(),
                                    block.hitDistances.data(), block.strengths.data());
            haloColorPixelLanes(kWidth, w.haloLanes, w.background, w.haloThreshold,
                                block.strengths.data(), red.data(), green.data(), blue.data());
        }
        shadeBlock<kWidth>(w, block, count, kinds, rowOf, points, red, green, blue);
        storeBlock<kWidth>(w, count, red, green, blue, nearestConversion);
    }
    w.column = w.width;
}

void renderOnFourLanes(World& w, const std::array<Kind, kRegistrySize>& kinds) {
    renderOnLanes<4>(w, kinds);
}

[[gnu::target("avx2")]] void renderOnEightLanes(World& w,
                                                const std::array<Kind, kRegistrySize>& kinds) {
    renderOnLanes<8>(w, kinds);
}

}  // namespace

bool renderRowPixelsLanes(World& w, int width) {
    std::array<Kind, kRegistrySize> kinds;
    if (!rowKinds(w, kinds)) {
        return false;
    }
    if (width == 8) {
        renderOnEightLanes(w, kinds);
    } else {
        renderOnFourLanes(w, kinds);
    }
    return true;
}

#else

// Elsewhere the plain loop alone: the lanes' bits are shown equal on x86-64 only.
bool renderRowPixelsLanes(World&, int) {
    return false;
}

#endif

}  // namespace raytracer
