#include "assets/CellDesign.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

// Inside the circle of the given radius about the centre, and outside the same circle
// moved by the thickness away from the facing direction. `radius` is the offset's length.
bool InCrescent(Vec offset, double radius, double outerRadius, double thickness, Vec facing) {
    return radius < outerRadius && Length(offset + thickness * facing) >= outerRadius;
}

// The rim is lit on the half facing the light and shaded on the other. The two crescents
// overlap in a hair-thin strip where they meet, which the half decides.
std::optional<Rgb> RimColourAt(Vec offset, double radius, const CellShape& shape) {
    const bool lit = Dot(offset, TowardLight) >= 0.0;
    const Vec facing = lit ? TowardLight : -TowardLight;
    if (!InCrescent(offset, radius, shape.RimOuterRadius, shape.RimThickness, facing)) {
        return std::nullopt;
    }
    return lit ? RimLight : RimDark;
}

// The groove is sunk, so its shaded side faces the light.
Rgb DiscColourAt(Vec offset, double radius, const CellShape& shape, const DiscColours& disc) {
    if (InCrescent(offset, radius, shape.GrooveShadowOuterRadius, shape.GrooveThickness,
                   TowardLight)) {
        return disc.GrooveShadow;
    }
    if (InCrescent(offset, radius, shape.GrooveHighlightOuterRadius, shape.GrooveThickness,
                   -TowardLight)) {
        return disc.GrooveHighlight;
    }
    return disc.Face;
}

// The distance from the offset to a circle about the centre moved by `shift`.
double DistanceToCircle(Vec offset, Vec shift, double radius) {
    return std::abs(Length(offset - shift) - radius);
}

}  // namespace

std::optional<Rgb> CellColourAt(Vec offset, const CellShape& shape, CellKind kind) {
    const double radius = Length(offset);
    if (radius >= shape.FaceRadius) {
        return RimColourAt(offset, radius, shape);
    }
    switch (kind) {
        case CellKind::Red:
            return DiscColourAt(offset, radius, shape, RedDisc);
        case CellKind::Amber:
            return DiscColourAt(offset, radius, shape, AmberDisc);
        case CellKind::Empty:
            break;
    }
    return HoleGrey;
}

// The edges are the circles of the face, the rim and the groove, each crescent's inner circle
// (its outer circle moved away from the way it faces), and the line between the rim's lit and
// shaded halves, which matters only on the rim. Every edge lies within the reach of the rim's
// inner circles.
double DistanceToEdges(Vec offset, const CellShape& shape) {
    const double radius = Length(offset);
    const double reach = shape.RimOuterRadius + shape.RimThickness;
    if (radius > reach) {
        return radius - reach;
    }
    const Vec rimShift = shape.RimThickness * TowardLight;
    const Vec grooveShift = shape.GrooveThickness * TowardLight;
    const double betweenHalves =
        std::max({std::abs(Dot(offset, TowardLight)), shape.FaceRadius - radius,
                  radius - shape.RimOuterRadius});
    return std::min({
        std::abs(radius - shape.FaceRadius),
        std::abs(radius - shape.RimOuterRadius),
        std::abs(radius - shape.GrooveShadowOuterRadius),
        std::abs(radius - shape.GrooveHighlightOuterRadius),
        DistanceToCircle(offset, -rimShift, shape.RimOuterRadius),
        DistanceToCircle(offset, rimShift, shape.RimOuterRadius),
        DistanceToCircle(offset, -grooveShift, shape.GrooveShadowOuterRadius),
        DistanceToCircle(offset, grooveShift, shape.GrooveHighlightOuterRadius),
        betweenHalves,
    });
}

}  // namespace assets
