#pragma once

// The design of one cell of the board, which the tile picture repeats three times and the
// icon shows once: on the board's blue, a round hole or disc, a ring of the blue around it,
// and a raised rim lit from the upper left. The colours are exact; the shapes are measured in
// any unit, from the cell's centre.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace assets {

struct Rgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

inline constexpr Rgb BoardBlue{0, 41, 224};
inline constexpr Rgb HoleGrey{200, 208, 212};
inline constexpr Rgb RimLight{97, 123, 236};
inline constexpr Rgb RimDark{0, 28, 153};

struct DiscColours {
    Rgb Face;
    Rgb GrooveShadow;
    Rgb GrooveHighlight;
};

inline constexpr DiscColours RedDisc{{255, 0, 0}, {167, 0, 0}, {255, 182, 182}};
inline constexpr DiscColours AmberDisc{{255, 174, 0}, {167, 114, 0}, {255, 232, 182}};

// In the order of the tiles in the picture.
enum class CellKind { Empty, Red, Amber };
inline constexpr int CellKindCount = 3;

// Radii from a cell's centre. Each crescent is thickest, by its thickness, where it faces its
// direction, and there spans from its outer radius minus the thickness to its outer radius.
struct CellShape {
    double FaceRadius;
    double RimOuterRadius;
    double RimThickness;
    double GrooveShadowOuterRadius;
    double GrooveHighlightOuterRadius;
    double GrooveThickness;
};

struct Vec {
    double X = 0.0;
    double Y = 0.0;
};

constexpr Vec operator+(Vec a, Vec b) {
    return {a.X + b.X, a.Y + b.Y};
}
constexpr Vec operator-(Vec a, Vec b) {
    return {a.X - b.X, a.Y - b.Y};
}
constexpr Vec operator-(Vec a) {
    return {-a.X, -a.Y};
}
constexpr Vec operator*(double s, Vec a) {
    return {s * a.X, s * a.Y};
}
constexpr double Dot(Vec a, Vec b) {
    return a.X * b.X + a.Y * b.Y;
}
inline double Length(Vec a) {
    return std::sqrt(Dot(a, a));
}

// Light falls from the upper left, 30 degrees off the vertical. Y grows downward.
inline constexpr Vec TowardLight{-0.5, -std::numbers::sqrt3 / 2.0};

// The colour a cell puts at the offset from its centre, or nothing where the board's
// background shows through (the ring, the crescents' thin ends and beyond the rim).
std::optional<Rgb> CellColourAt(Vec offset, const CellShape& shape, CellKind kind);

// How far the offset lies, at least, from every edge where CellColourAt changes its answer:
// within a circle of that radius around it, every point has the same colour.
double DistanceToEdges(Vec offset, const CellShape& shape);

}  // namespace assets
