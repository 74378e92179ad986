/*
 * Turns polylines into signed distances. Corners are first rounded into chords, then each path is
 * stored as separate segments with a cap at either end, and a shape's distance is the smallest
 * over its segments, cut to a band of rows. Alongside the segments a bounding box grows with each
 * path, which lets a set of shapes skip those too far from the queried point to matter.
 */
#include "tools/assets/stroke_shape.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

constexpr double kFar = 1e30;
constexpr int kChordsPerFillet = 12;

double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

Vec2 normalizedOrZero(Vec2 v) {
    const double len = length(v);
    return len > 0.0 ? v * (1.0 / len) : Vec2{};
}

// The arc of radius `fillet` tangent to both legs of the corner at `at`, as chords; the radius
// shrinks where the legs are too short to hold it.
void appendFillet(std::vector<Vec2>& out, Vec2 previous, Vec2 at, Vec2 next, double fillet) {
    const Vec2 in = at - previous;
    const Vec2 outLeg = next - at;
    const Vec2 u = normalizedOrZero(in);
    const Vec2 v = normalizedOrZero(outLeg);
    const double sine = cross(u, v);
    const double cosine = dot(u, v);
    // Straight runs, zero-length legs (their unit vector is zero, so the sine is too) and near
    // reversals keep the plain corner; the divisions below would otherwise meet values at or near
    // zero.
    if (std::fabs(sine) < 1e-9 || cosine <= -0.999) {
        out.push_back(at);
        return;
    }
    // Tangent of half the turning angle, which links the radius to the distance from the corner to
    // the arc's ends. In a right-angle turn it is 1, so a fillet of 10 starts 10 before the
    // corner; with a leg only 12 long, both shrink to 6. Half a leg is the limit so that fillets
    // at its two ends cannot overlap.
    const double halfTangent = std::fabs(sine) / (1.0 + cosine);
    double tangent = fillet * halfTangent;
    tangent = std::min({tangent, 0.5 * length(in), 0.5 * length(outLeg)});
    const double radius = tangent / halfTangent;
    const Vec2 start = at - u * tangent;
    const Vec2 end = at + v * tangent;
    // The sign of the cross product tells which way the path turns, and the centre must lie on
    // that side.
    const Vec2 normal = sine > 0.0 ? Vec2{-u.y, u.x} : Vec2{u.y, -u.x};
    const Vec2 centre = start + normal * radius;
    for (int i = 0; i <= kChordsPerFillet; ++i) {
        const double t = static_cast<double>(i) / kChordsPerFillet;
        // Points on the straight chord are pushed out to the radius, which needs no trigonometry;
        // their angles are slightly uneven, but both tangent points are included.
        const Vec2 along = (start - centre) * (1.0 - t) + (end - centre) * t;
        out.push_back(centre + normalizedOrZero(along) * radius);
    }
}

}  // namespace

double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

double length(Vec2 a) {
    return std::sqrt(dot(a, a));
}

std::vector<Vec2> roundCorners(const std::vector<PathPoint>& points, bool closed) {
    std::vector<Vec2> out;
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The ends of an open path have no second leg, so their fillet is ignored.
        const bool inner = closed || (i > 0 && i + 1 < count);
        if (!inner || points[i].fillet <= 0.0) {
            out.push_back(points[i].at);
            continue;
        }
        const Vec2 previous = points[(i + count - 1) % count].at;
        const Vec2 next = points[(i + 1) % count].at;
        appendFillet(out, previous, points[i].at, next, points[i].fillet);
    }
    return out;
}

void StrokeShape::addPath(const std::vector<Vec2>& points, bool closed, Cap startCap, Cap endCap) {
    const std::size_t count = points.size();
    if (count == 0) {
        return;
    }
    const std::size_t segments = closed ? count : count - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        // Caps given by the caller apply only to the two ends of an open path; round caps at the
        // joins overlap and fill the outer side of each bend.
        const Cap capA = (!closed && i == 0) ? startCap : Cap::kRound;
        const Cap capB = (!closed && i + 1 == segments) ? endCap : Cap::kRound;
        segments_.push_back({points[i], points[(i + 1) % count], capA, capB});
    }
    // A lone point has no neighbour to connect to, so it becomes a zero-length segment: round caps
    // make it a dot.
    if (count == 1) {
        segments_.push_back({points[0], points[0], startCap, endCap});
    }
    // A square cap on a slanted stroke puts its corner 1.414 pen radii from the end point, so 1.5
    // keeps the box outside the ink.
    const double reach = penRadius_ * 1.5;
    for (const Vec2& p : points) {
        boundsMin_ = {std::min(boundsMin_.x, p.x - reach), std::min(boundsMin_.y, p.y - reach)};
        boundsMax_ = {std::max(boundsMax_.x, p.x + reach), std::max(boundsMax_.y, p.y + reach)};
    }
}

void StrokeShape::clipRows(double top, double bottom) {
    clipTop_ = top;
    clipBottom_ = bottom;
    boundsMin_.y = std::max(boundsMin_.y, top);
    boundsMax_.y = std::min(boundsMax_.y, bottom);
}

bool StrokeShape::isFar(Vec2 p, double margin) const {
    return p.x < boundsMin_.x - margin || p.x > boundsMax_.x + margin ||
           p.y < boundsMin_.y - margin || p.y > boundsMax_.y + margin;
}

double StrokeShape::segmentDistance(const Segment& segment, Vec2 p) const {
    const Vec2 axis = segment.b - segment.a;
    const double len = length(axis);
    // A zero-length segment has no direction; a horizontal one is assumed, so square caps give an
    // upright square.
    const Vec2 u = len > 0.0 ? axis * (1.0 / len) : Vec2{1.0, 0.0};
    const Vec2 rel = p - segment.a;
    const double along = dot(rel, u);
    if (along < 0.0 && segment.capA == Cap::kRound) {
        return length(rel) - penRadius_;
    }
    if (along > len && segment.capB == Cap::kRound) {
        return length(p - segment.b) - penRadius_;
    }
    // A box around the segment, open towards round ends.
    const auto capExtent = [&](Cap cap) {
        return cap == Cap::kRound ? kFar : (cap == Cap::kSquare ? penRadius_ : 0.0);
    };
    // At a round end the huge extent makes this term strongly negative, leaving only the sides to
    // limit the box; points past such an end have returned already.
    const double beyond =
        std::max(-capExtent(segment.capA) - along, along - len - capExtent(segment.capB));
    const double aside = std::fabs(cross(u, rel)) - penRadius_;
    const double outsideX = std::max(beyond, 0.0);
    const double outsideY = std::max(aside, 0.0);
    // Outside, the distance to the nearest side or corner; inside, the negative distance to the
    // nearest side. With radius 5 and a butt end, a point 3 past the end and 9 off the axis gives
    // 3 and 4, hence 5.
    return std::sqrt(outsideX * outsideX + outsideY * outsideY) +
           std::min(std::max(beyond, aside), 0.0);
}

double StrokeShape::distance(Vec2 p) const {
    double best = kFar;
    for (const Segment& segment : segments_) {
        best = std::min(best, segmentDistance(segment, p));
    }
    // The maximum intersects the strokes with the row band. A shape without segments stays at the
    // huge starting value.
    return std::max({best, clipTop_ - p.y, p.y - clipBottom_});
}

double ShapeSet::distance(Vec2 p, double reach) const {
    double best = reach;
    for (const StrokeShape& shape : shapes_) {
        // Skipping cannot change the result: anything beyond the box by more than `reach` is
        // farther than the starting value.
        if (!shape.isFar(p, reach)) {
            best = std::min(best, shape.distance(p));
        }
    }
    return best;
}

double roundedBoxDistance(Vec2 p, Vec2 topLeft, Vec2 bottomRight, double radius) {
    const Vec2 centre = (topLeft + bottomRight) * 0.5;
    const Vec2 half = (bottomRight - topLeft) * 0.5;
    // Measured against a box inset by the radius; subtracting the radius at the end grows it back
    // with round corners. With radius 3, the sharp corner point gives 3 and 3, so 4.24 - 3 = 1.24
    // outside.
    const double qx = std::fabs(p.x - centre.x) - half.x + radius;
    const double qy = std::fabs(p.y - centre.y) - half.y + radius;
    const double outX = std::max(qx, 0.0);
    const double outY = std::max(qy, 0.0);
    return std::sqrt(outX * outX + outY * outY) + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace assets
