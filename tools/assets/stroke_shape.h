// Shapes drawn with a round pen along polylines, described by their signed distance: negative
// inside, positive outside, in pixels. Letters, frames and silhouettes are all made of them.
#pragma once

#include <utility>
#include <vector>

namespace assets {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s) {
    return {a.x * s, a.y * s};
}
double dot(Vec2 a, Vec2 b);
double length(Vec2 a);

// How a stroke ends: cut square at its end point, cut square half a pen width beyond, or round.
enum class Cap { kButt, kSquare, kRound };

// A polyline corner; a non-zero fillet replaces the corner by an arc of that radius.
struct PathPoint {
    Vec2 at;
    double fillet = 0.0;
};

// The polyline with each filleted corner replaced by short chords along its arc.
std::vector<Vec2> roundCorners(const std::vector<PathPoint>& points, bool closed);

class StrokeShape {
  public:
    explicit StrokeShape(double penRadius) : penRadius_(penRadius) {}

    // Joins between the segments of one path are round.
    void addPath(const std::vector<Vec2>& points, bool closed, Cap startCap, Cap endCap);
    // Keeps only the part between the two rows (top < bottom).
    void clipRows(double top, double bottom);

    double distance(Vec2 p) const;
    // Whether p lies farther than `margin` outside the shape's bounding box.
    bool isFar(Vec2 p, double margin) const;

  private:
    struct Segment {
        Vec2 a;
        Vec2 b;
        Cap capA;
        Cap capB;
    };
    double segmentDistance(const Segment& segment, Vec2 p) const;

    double penRadius_;
    std::vector<Segment> segments_;
    double clipTop_ = -1e30;
    double clipBottom_ = 1e30;
    Vec2 boundsMin_{1e30, 1e30};
    Vec2 boundsMax_{-1e30, -1e30};
};

// The union of several shapes (the glyphs of a line of text).
class ShapeSet {
  public:
    void add(StrokeShape shape) { shapes_.push_back(std::move(shape)); }
    // The signed distance where it is below `reach`; `reach` where every shape is farther.
    double distance(Vec2 p, double reach = 8.0) const;

  private:
    std::vector<StrokeShape> shapes_;
};

// A filled rectangle with rounded corners.
double roundedBoxDistance(Vec2 p, Vec2 topLeft, Vec2 bottomRight, double radius);

}  // namespace assets
