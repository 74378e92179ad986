// Double-precision vectors for the reference tracer, which computes the image the straightforward
// way, independently of the tracer's single-precision arithmetic.
#pragma once

#include <cmath>

#include "raytracer/vec3.h"

namespace raytracer::reference {

struct Vector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vector toVector(const Vec3& v) {
    return {v.x, v.y, v.z};
}

inline Vector operator+(const Vector& a, const Vector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector operator-(const Vector& a, const Vector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector operator-(const Vector& v) {
    return {-v.x, -v.y, -v.z};
}
inline Vector operator*(const Vector& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
inline Vector operator*(double s, const Vector& v) {
    return v * s;
}
// Component by component: a colour filtered by another.
inline Vector operator*(const Vector& a, const Vector& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

inline double dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vector& v) {
    return std::sqrt(dot(v, v));
}
inline Vector unit(const Vector& v) {
    return v * (1.0 / length(v));
}

}  // namespace raytracer::reference
