// The angular measurements, in degrees. Directions are taken as written: reversing one of the two
// directions of an angle gives 180 minus it. Signs come from the face's own directions (along and
// across the FH plane), so that a turned or mirrored film keeps them. A row that does not itself
// measure on the FH plane has a value without Porion and Orbitale: the face is then taken as
// looking right.
#include "core/engine/MeasureCalculators.h"

#include "core/engine/MeasureHelpers.h"
#include "core/engine/MeasureInput.h"
#include "core/tracing/Geometry.h"

#include <cmath>

namespace {

template <typename Formula>
void Measure(CCephEngine& engine, CurvedObjectInfo* tracing, measure_result* result, Formula formula) {
    MeasureInput in(engine, tracing);
    const double value = formula(in);
    in.Write(result, value);
}

// The angle between the directions a -> b and c -> d of four landmarks.
double Ang(MeasureInput& in, int a, int b, int c, int d) {
    return in.Angle(in.At(a), in.At(b), in.At(c), in.At(d));
}

// The centre of the ramus: the four ramus landmarks projected on the FH perpendiculars through
// R2 and R1, and the midpoint of the two feet.
CZevraPoint RamusCentre(MeasureInput& in) {
    const CZevraPoint porion = in.At(kPorion);
    const CZevraPoint orbitale = in.At(kOrbitale);
    const CZevraPoint r2 = in.At(kRamus2);
    const CZevraPoint r2Foot = in.Foot(r2, porion, orbitale);
    const CZevraPoint p = in.Foot(in.At(kSigmoidNotch), r2, r2Foot);
    const CZevraPoint r1 = in.At(kRamus1);
    const CZevraPoint r1Foot = in.Foot(r1, porion, orbitale);
    const CZevraPoint q = in.Foot(in.At(kRamus4), r1, r1Foot);
    return MidPoint(q, p);
}

// FH-PP: the palatal line against the FH plane, negative when ANS tilts upward from the FH plane.
// The palate lies below the FH plane on every film, so the side it lies on tells up from down
// however the film is turned, and on a mirrored film too.
// The landmarks come in as each calculator has always fetched them, which keeps the order of the
// messages about missing ones.
double FhPalatalAngle(MeasureInput& in, CZevraPoint pns, CZevraPoint ans, CZevraPoint porion,
                      CZevraPoint orbitale) {
    const double angle = in.Angle(pns, ans, porion, orbitale);
    const double rise = CrossOf(porion, orbitale, pns, ans);
    const double palateSide = CrossOf(porion, orbitale, porion, MidPoint(pns, ans));
    // ANS turned away from the palate's side of the plane is ANS tilted upward; parallel gives +.
    return rise * palateSide < 0 ? -angle : angle;
}

// FH-PP as the palatal term of a composite angle.
double PalatalTerm(MeasureInput& in) {
    const CZevraPoint pns = in.At(kPns);
    const CZevraPoint ans = in.At(kAns);
    return FhPalatalAngle(in, pns, ans, in.At(kPorion), in.At(kOrbitale));
}

// The A-B plane angle: the line A-B against the facial plane N-Pog, negative when B Point lies
// behind A Point across N-Pog.
double AbPlaneAngle(MeasureInput& in, CZevraPoint nasion, CZevraPoint pogonion, CZevraPoint a,
                    CZevraPoint b) {
    const double angle = in.Angle(nasion, pogonion, a, b);
    return AheadAcross(in, nasion, pogonion, a, b) > 0 ? angle : -angle;
}

} // namespace

void CalcMeasure0(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kNasion, kPogonion, kOrbitale, kPorion); });
}

void CalcMeasure1(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint a = in.At(kAPoint);
        const CZevraPoint pogonion = in.At(kPogonion);
        const CZevraPoint nasion = in.At(kNasion);
        // N-A against the line Pogonion -> A Point carried on beyond A Point; convex, and positive,
        // when A Point lies ahead of the line N-Pog.
        const double angle = in.Angle(a, nasion, pogonion, a);
        in.RequireApart(nasion, pogonion);
        return AheadAcross(in, nasion, pogonion, nasion, a) > 0 ? angle : -angle;
    });
}

void CalcMeasure2(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint nasion = in.At(kNasion);
        const CZevraPoint pogonion = in.At(kPogonion);
        return AbPlaneAngle(in, nasion, pogonion, in.At(kAPoint), in.At(kBPoint));
    });
}

void CalcMeasure3(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kTPoint, kMenton, kPorion, kOrbitale); });
}

void CalcMeasure5(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kNasion, kSella, kNasion, kPogonion); });
}

void CalcMeasure6(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return in.Angle(OcclusalMolar(in), OcclusalIncisor(in), in.At(kPorion), in.At(kOrbitale));
    });
}

void CalcMeasure7(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kU1Tip, kU1Root, kL1Tip, kL1Root); });
}

void CalcMeasure8(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return in.Angle(in.At(kL1Tip), in.At(kL1Root), OcclusalIncisor(in), OcclusalMolar(in));
    });
}

void CalcMeasure9(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kL1Root, kL1Tip, kMenton, kTPoint); });
}

void CalcMeasure11(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kL1Tip, kL1Root, kOrbitale, kPorion); });
}

void CalcMeasure12(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kU1Tip, kU1Root, kPogonion, kAPoint); });
}

void CalcMeasure14(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kL1Tip, kL1Root, kAPoint, kPogonion); });
}

void CalcMeasure15(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kNasion, kSella, kNasion, kAPoint); });
}

void CalcMeasure16(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kNasion, kSella, kNasion, kBPoint); });
}

void CalcMeasure17(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return Ang(in, kNasion, kSella, kNasion, kAPoint) - Ang(in, kNasion, kSella, kNasion, kBPoint);
    });
}

void CalcMeasure18(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return in.Angle(in.At(kSella), in.At(kNasion), OcclusalMolar(in), OcclusalIncisor(in));
    });
}

void CalcMeasure20(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kTPoint, kMenton, kSella, kNasion); });
}

void CalcMeasure21(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return 180 - Ang(in, kU1Root, kU1Tip, kSella, kNasion); });
}

void CalcMeasure23(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kU1Tip, kU1Root, kAPoint, kNasion); });
}

void CalcMeasure25(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kL1Tip, kL1Root, kNasion, kBPoint); });
}

void CalcMeasure40(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint centre = RamusCentre(in);
        return in.Angle(centre, in.At(kAns), centre, in.At(kPm));
    });
}

void CalcMeasure45(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kMenton, kTPoint, kPogonion, kNasion); });
}

void CalcMeasure47(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint centre = RamusCentre(in);
        return in.Angle(centre, in.At(kDc), in.At(kPm), centre);
    });
}

void CalcMeasure50(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint ans = in.At(kAns);
        const CZevraPoint pns = in.At(kPns);
        const CZevraPoint orbitale = in.At(kOrbitale);
        return FhPalatalAngle(in, pns, ans, in.At(kPorion), orbitale);
    });
}

void CalcMeasure51(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kPns, kAns, kTPoint, kMenton); });
}

void CalcMeasure56(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint nasion = in.At(kNasion);
        const CZevraPoint pogonion = in.At(kPogonion);
        const CZevraPoint menton = in.At(kMenton);
        const CZevraPoint tPoint = in.At(kTPoint);
        in.RequireApart(nasion, pogonion);
        in.RequireApart(menton, tPoint);
        // Parallel lines meet nowhere.
        const double cross =
            (pogonion.x - nasion.x) * (tPoint.y - menton.y) - (pogonion.y - nasion.y) * (tPoint.x - menton.x);
        if (!(std::fabs(cross) >= kGeometryFloor))
            in.Fail();
        const CZevraPoint crossing = LineIntersection(nasion, pogonion, menton, tPoint);
        return in.Angle(nasion, in.At(kBasion), in.At(kPtPoint), crossing);
    });
}

void CalcMeasure66(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint chin = in.At(kStPogonion);
        const CZevraPoint upper = in.At(kUpperLip);
        const CZevraPoint lower = in.At(kLowerLip);
        // Both lips need a direction from the chin to be compared.
        in.RequireApart(chin, upper);
        in.RequireApart(chin, lower);
        const CZevraPoint orbitale = in.At(kOrbitale);
        const CZevraPoint porion = in.At(kPorion);
        // The lip that lies further forward as seen from the chin, "forward" being Po -> Or, so
        // that a face looking either way and a turned film pick the same lip.
        const auto cross = [](CZevraPoint a, CZevraPoint b) { return a.x * b.y - a.y * b.x; };
        const CZevraPoint toUpper(upper.x - chin.x, upper.y - chin.y);
        const CZevraPoint toLower(lower.x - chin.x, lower.y - chin.y);
        const CZevraPoint forward(orbitale.x - porion.x, orbitale.y - porion.y);
        const CZevraPoint toLips = MidPoint(toUpper, toLower);
        const double facing = cross(forward, toLips) < 0 ? 1.0 : -1.0;
        const CZevraPoint lip = facing * cross(toLower, toUpper) > 0 ? upper : lower;
        return in.Angle(lip, chin, orbitale, porion);
    });
}

void CalcMeasure67(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kNasion, kPogonion, kOrbitale, kPorion); });
}

void CalcMeasure68(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in) { return Ang(in, kSubnasale, kStNasion, kSubnasale, kStPogonion); });
}

void CalcMeasure69(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kSella, kNasion, kSella, kArticulare); });
}

void CalcMeasure72(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return Ang(in, kConstructedGonion, kArticulare, kConstructedGonion, kMenton);
    });
}

void CalcMeasure74(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return Ang(in, kConstructedGonion, kArticulare, kConstructedGonion, kNasion);
    });
}

void CalcMeasure75(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return Ang(in, kConstructedGonion, kNasion, kConstructedGonion, kMenton);
    });
}

void CalcMeasure78(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in) { return Ang(in, kArticulare, kSella, kArticulare, kConstructedGonion); });
}

void CalcMeasure79(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return Ang(in, kSella, kNasion, kSella, kArticulare) +
               Ang(in, kArticulare, kSella, kArticulare, kConstructedGonion) +
               Ang(in, kConstructedGonion, kArticulare, kConstructedGonion, kMenton);
    });
}

void CalcMeasure90(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return in.Angle(in.At(kTPoint), in.At(kMenton), OcclusalMolar(in), OcclusalIncisor(in));
    });
}

void CalcMeasure91(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in) { return Ang(in, kBPoint, kAPoint, kMenton, kTPoint) + PalatalTerm(in); });
}

void CalcMeasure92(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        const CZevraPoint b = in.At(kBPoint);
        const CZevraPoint a = in.At(kAPoint);
        const CZevraPoint nasion = in.At(kNasion);
        const CZevraPoint pogonion = in.At(kPogonion);
        const double profile = Ang(in, kNasion, kPogonion, kOrbitale, kPorion);
        return profile + AbPlaneAngle(in, nasion, pogonion, a, b) + PalatalTerm(in);
    });
}

void CalcMeasure94(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kSubnasale, kCm, kSubnasale, kUpperLip); });
}

void CalcMeasure98(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kOrbitale, kPorion, kNasion, kAPoint); });
}

void CalcMeasure104(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in) { return Ang(in, kStGlabella, kSubnasale, kStGlabella, kStPogonion); });
}

void CalcMeasure109(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kGonion, kAnatomicalGnathion, kSella, kNasion); });
}

void CalcMeasure114(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kL1Root, kL1Tip, kMenton, kTPoint); });
}

void CalcMeasure115(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kU1Root, kU1Tip, kAns, kPns); });
}

void CalcMeasure135(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return in.Angle(in.At(kU1Tip), in.At(kU1Root), OcclusalIncisor(in), OcclusalMolar(in));
    });
}

void CalcMeasure136(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return 180 - Ang(in, kU1Root, kU1Tip, kPorion, kOrbitale); });
}

void CalcMeasure138(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in) { return Ang(in, kSella, kAnatomicalGnathion, kPorion, kOrbitale); });
}

void CalcMeasure142(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) {
        return in.Angle(in.At(kPns), in.At(kAns), OcclusalMolar(in), OcclusalIncisor(in));
    });
}

void CalcMeasure145(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in) { return Ang(in, kC2p, kC2d, kC2d, kC2a); });
}
