// The linear measurements, in millimetres: a length in image pixels divided by the ruler scale.
// Signed lengths are positive ahead of their reference line, ahead being the face's own forward
// direction (Porion -> Orbitale, or molars -> incisors along the occlusal line), so that a turned
// or mirrored film keeps them. A row that does not itself measure on the FH plane has a value
// without Porion and Orbitale: the face is then taken as looking right.
#include "core/engine/MeasureCalculators.h"

#include "core/engine/MeasureHelpers.h"
#include "core/engine/MeasureInput.h"
#include "core/tracing/Geometry.h"

#include <cmath>

namespace {

// The ruler is read before any landmark of the measurement.
template <typename Formula>
void Measure(CCephEngine& engine, CurvedObjectInfo* tracing, measure_result* result, Formula formula) {
    // MeasureInput holds one validity flag for the whole row: a missing landmark or degenerate
    // line clears it, yet the formula still runs to the end on the points it got, and Write then
    // stores no value.
    MeasureInput in(engine, tracing);
    const double pixelsPerMm = in.PixelsPerMm();
    // Formulas work in image pixels; the scale is handed in so a row that steps a fixed number of
    // millimetres, like CalcMeasure131, can turn it into pixels.
    const double pixels = formula(in, pixelsPerMm);
    // Example: ruler points 200 px apart with a ruler length of 20 give 10 px per mm, so a 345 px
    // length is written as 34.5.
    in.Write(result, pixels / pixelsPerMm);
}

// The foot of landmark p on the FH plane.
CZevraPoint FhFoot(MeasureInput& in, int p) {
    // Foot checks that Porion and Orbitale lie apart, and At fails the value when either is
    // missing, so every row built on this has no value without the FH plane.
    return in.Foot(in.At(p), in.At(kPorion), in.At(kOrbitale));
}

// The distance of landmark p from the FH perpendicular through landmark through: positive when p
// lies ahead of it.
double AheadOfFhPerpendicular(MeasureInput& in, int through, int p) {
    const CZevraPoint from = in.At(through);
    const CZevraPoint to = in.At(p);
    // The line from `through` to its own foot on the FH plane is the perpendicular; when `through`
    // lies on the plane the two coincide and the value is dropped.
    const double length = in.LineDistance(to, from, FhFoot(in, through));
    // Example, face looking right along +x with a level FH plane: Nasion at x 500 and A Point at x
    // 512 give +12 px; A Point at x 490 gives -10 px.
    return FhAhead(in, from, to) > 0 ? length : -length;
}

// The distance of landmark p from the image's vertical through Subnasale: positive on the side of
// it that the face looks to.
double FromSnVertical(MeasureInput& in, int p) {
    // This line is the image vertical, not one tied to the FH plane, so its length changes when
    // the film is turned; only the sign follows the face. Example: face looking right, a lip 6 px
    // right of Subnasale gives +6 px.
    return AheadOfLine(in, in.At(p), in.At(kSubnasale), BelowSubnasale(in));
}

} // namespace

void CalcMeasure10(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // Signed by AheadOfLine: positive when the incisor tip lies on the face's front side of
        // the A Point -> Pogonion line; A Point and Pogonion must lie apart.
        return AheadOfLine(in, in.At(kU1Tip), in.At(kAPoint), in.At(kPogonion));
    });
}

void CalcMeasure13(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        return AheadOfLine(in, in.At(kL1Tip), in.At(kAPoint), in.At(kPogonion));
    });
}

void CalcMeasure19(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // No side is tested here, unlike the AheadOfLine rows: this is the bare distance LineDist
    // reports from the Nasion -> B Point line.
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kPogonion, kNasion, kBPoint); });
}

void CalcMeasure22(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kU1Tip, kNasion, kAPoint); });
}

void CalcMeasure24(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kL1Tip, kNasion, kBPoint); });
}

void CalcMeasure26(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // Soft-tissue line from the nose tip to soft-tissue Pogonion; the lip is signed positive
        // ahead of it, and Porion and Orbitale are only read quietly for the direction.
        return AheadOfLine(in, in.At(kLowerLip), in.At(kTipOfNose), in.At(kStPogonion));
    });
}

void CalcMeasure27(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        return AheadOfLine(in, in.At(kUpperLip), in.At(kTipOfNose), in.At(kStPogonion));
    });
}

void CalcMeasure29(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // The occlusal line's own direction, molars to incisors, gives the sign, so this row needs
        // neither Porion nor Orbitale; it does need all four teeth points.
        const CZevraPoint f1 = OcclusalMolar(in);
        const CZevraPoint f2 = OcclusalIncisor(in);
        const CZevraPoint aFoot = in.Foot(in.At(kAPoint), f1, f2);
        const CZevraPoint bFoot = in.Foot(in.At(kBPoint), f1, f2);
        // Negative when the foot of B Point lies ahead of that of A Point, the occlusal line running
        // forward from the molars to the incisors.
        const double length = Distance(aFoot, bFoot);
        // Example: A foot at (100, 0), B foot at (96, 0), line running +x: ahead = -4 x (f2.x -
        // f1.x) < 0, so B lies behind and the result is +4 px.
        const double ahead = (bFoot.x - aFoot.x) * (f2.x - f1.x) + (bFoot.y - aFoot.y) * (f2.y - f1.y);
        return ahead > 0 ? -length : length;
    });
}

void CalcMeasure30(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kNasion, kAPoint); });
}

void CalcMeasure31(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // A plain two-landmark distance needs only those landmarks and the ruler: no plane, no sign,
    // and it is the same on a turned or mirrored film.
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kCondylion, kAPoint); });
}

void CalcMeasure32(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kCondylion, kAnatomicalGnathion); });
}

void CalcMeasure33(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kAns, kMenton); });
}

void CalcMeasure37(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kNasion, kPogonion); });
}

void CalcMeasure38(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // No side is tested here, unlike AheadOfFhPerpendicular; the perpendicular through A Point
        // still has no direction, and the value is dropped, when A Point lies on the plane.
        return in.LineDistance(in.At(kU1Tip), in.At(kAPoint), FhFoot(in, kAPoint));
    });
}

void CalcMeasure39(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kAPoint, kNasion, kPogonion); });
}

void CalcMeasure41(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // Both feet lie on the FH plane, so this is the separation of the two landmarks measured along
    // the plane, with no sign.
    Measure(e, t, r,
            [](MeasureInput& in, double) { return Distance(FhFoot(in, kDistalU6), FhFoot(in, kPtPoint)); });
}

void CalcMeasure48(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kPtm, kAPoint); });
}

void CalcMeasure49(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Distance(FhFoot(in, kPtm), FhFoot(in, kSella)); });
}

void CalcMeasure52(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kGonion, kPogonion); });
}

void CalcMeasure53(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kGonion, kCondylion); });
}

void CalcMeasure54(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kPcdPoint, kSella); });
}

void CalcMeasure57(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // Both FH distances are added without looking at which side each landmark lies on. Example:
    // Nasion 30 px from the plane and ANS 220 px from it give 250 px.
    Measure(e, t, r, [](MeasureInput& in, double) { return FhDist(in, kNasion) + FhDist(in, kAns); });
}

void CalcMeasure58(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kSella, kConstructedGonion); });
}

void CalcMeasure62(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // Distance from the palatal plane through ANS and PNS; the two must lie apart.
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kU1Tip, kAns, kPns); });
}

void CalcMeasure63(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kU6Occlusal, kAns, kPns); });
}

void CalcMeasure64(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kL1Tip, kMenton, kTPoint); });
}

void CalcMeasure65(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kL6Occlusal, kMenton, kTPoint); });
}

void CalcMeasure70(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kSella, kNasion); });
}

void CalcMeasure71(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kSella, kArticulare); });
}

void CalcMeasure73(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kConstructedGonion, kMenton); });
}

void CalcMeasure76(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kArticulare, kConstructedGonion); });
}

void CalcMeasure81(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kNasion, kConstructedGonion); });
}

void CalcMeasure82(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kSella, kAnatomicalGnathion); });
}

void CalcMeasure84(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return FhDist(in, kSella) + FhDist(in, kGonion); });
}

void CalcMeasure85(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kNasion, kMenton); });
}

void CalcMeasure88(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kL1Tip, kNasion, kPogonion); });
}

void CalcMeasure89(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kU1Tip, kNasion, kPogonion); });
}

void CalcMeasure93(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        const CZevraPoint porion = in.At(kPorion);
        const CZevraPoint orbitale = in.At(kOrbitale);
        // Without this check a zero Porion-Orbitale distance would divide to an infinite or NaN
        // value; with it the flag is cleared and Write drops the result.
        in.RequireApart(porion, orbitale);
        // How far apart the two lie square to the FH plane.
        const CZevraPoint tip = in.At(kU1Tip);
        // CrossOf of Porion -> Orbitale and Stomion Superius -> tip is the Porion-Orbitale length
        // times the step's part square to the plane. Example: 400 px apart and a cross of 3200
        // give 8 px.
        const double across = CrossOf(porion, orbitale, in.At(kStomionSuperius), tip);
        return std::fabs(across) / Distance(porion, orbitale);
    });
}

void CalcMeasure95(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // Subnasale must lie off the FH plane, or its perpendicular has no direction and the value is
    // dropped; the same holds for CalcMeasure96 and CalcMeasure97.
    Measure(e, t, r,
            [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kSubnasale, kUpperLip); });
}

void CalcMeasure96(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kSubnasale, kLowerLip); });
}

void CalcMeasure97(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kSubnasale, kStPogonion); });
}

void CalcMeasure100(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        return in.LineDistance(in.At(kCondylion), in.At(kSella), FhFoot(in, kSella));
    });
}

void CalcMeasure102(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        const CZevraPoint f1 = OcclusalMolar(in);
        const CZevraPoint f2 = OcclusalIncisor(in);
        // Both tips are projected onto the occlusal line, whose incisor end is their own midpoint;
        // the result is their spread along the line, with no sign.
        return Distance(in.Foot(in.At(kU1Tip), f1, f2), in.Foot(in.At(kL1Tip), f1, f2));
    });
}

void CalcMeasure103(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        const CZevraPoint f1 = OcclusalMolar(in);
        const CZevraPoint f2 = OcclusalIncisor(in);
        // F2 is the midpoint of these two tips and lies on the line, so the tips stand equally far
        // from it: the sum is twice either one, e.g. 6 px + 6 px = 12 px.
        return in.LineDistance(in.At(kU1Tip), f1, f2) + in.LineDistance(in.At(kL1Tip), f1, f2);
    });
}

void CalcMeasure105(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        return in.LineDistance(in.At(kStPogonion), in.At(kStNasion), FhFoot(in, kStNasion));
    });
}

void CalcMeasure106(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kStGlabella, kSubnasale); });
}

void CalcMeasure107(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r,
            [](MeasureInput& in, double) { return AheadOfFhPerpendicular(in, kStGlabella, kStPogonion); });
}

void CalcMeasure108(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kSubnasale, kStomionSuperius); });
}

void CalcMeasure111(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // The absolute difference of two FH distances. Example: Menton 300 px and ANS 120 px from the
    // plane give 180 px.
    Measure(e, t, r,
            [](MeasureInput& in, double) { return std::fabs(FhDist(in, kMenton) - FhDist(in, kAns)); });
}

void CalcMeasure113(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return LineDist(in, kMenton, kPns, kAns); });
}

void CalcMeasure116(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // Lips and chin against the Subnasale vertical keep a value without Porion and Orbitale:
    // FaceForward reads them through Placed, which never clears the flag.
    Measure(e, t, r, [](MeasureInput& in, double) { return FromSnVertical(in, kUpperLip); });
}

void CalcMeasure117(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return FromSnVertical(in, kLowerLip); });
}

void CalcMeasure118(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return FromSnVertical(in, kStPogonion); });
}

void CalcMeasure120(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return FromSnVertical(in, kTipOfNose); });
}

void CalcMeasure121(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kStGnathion, kSubnasale); });
}

void CalcMeasure122(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kStMenton, kSubnasale); });
}

void CalcMeasure123(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kStomionSuperius, kSubnasale); });
}

void CalcMeasure124(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // Both feet lie on the vertical through Subnasale and share its x, so this is the
        // difference in image height: Stomion Inferius at y 520 and soft-tissue Menton at y 700
        // give 180 px.
        return Distance(SnVerticalFoot(in, kStomionInferius), SnVerticalFoot(in, kStMenton));
    });
}

void CalcMeasure125(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        return Distance(SnVerticalFoot(in, kStomionInferius), SnVerticalFoot(in, kStomionSuperius));
    });
}

void CalcMeasure126(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kStNasion, kSubnasale); });
}

void CalcMeasure127(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // The length is the height difference. Example: Stomion Superius at y 410 and the tip at y
        // 412 give +2 px; the tip at y 405 gives -5 px. Image y is compared, not a direction of
        // the face.
        const double length = Distance(SnVerticalFoot(in, kU1Tip), SnVerticalFoot(in, kStomionSuperius));
        // Negative when the incisor tip shows above the upper lip's lower edge.
        return in.At(kU1Tip).y >= in.At(kStomionSuperius).y ? length : -length;
    });
}

void CalcMeasure131(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double pixelsPerMm) {
        // 3 mm below A Point, square to the FH plane: A Point lies below the plane on every film.
        const CZevraPoint a = in.At(kAPoint);
        const CZevraPoint subnasale = in.At(kSubnasale);
        // Without Porion and Orbitale this is the image's down, (0, 1), so the row keeps a value
        // without the FH plane.
        const CZevraPoint down = FhDownTowards(in, a);
        // Example: 10 px per mm gives a 30 px step, so A Point at (600, 500) with the image's down
        // moves to (600, 530) before the distance to Subnasale is taken.
        const double step = 3.0 * pixelsPerMm;
        return Distance(CZevraPoint(a.x + step * down.x, a.y + step * down.y), subnasale);
    });
}

void CalcMeasure132(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // The front of the incisor: whichever of its tip and labial gingival border lies further
        // ahead along the FH plane; the tip when neither does.
        const CZevraPoint tip = in.At(kU1Tip);
        const CZevraPoint border = in.At(kU1LabialGingival);
        const CZevraPoint lip = in.At(kUpperLip);
        // Example, face looking right: tip at x 640 and border at x 646 make FhAhead(border, tip)
        // negative, so the border is used.
        return Distance(FhAhead(in, border, tip) >= 0 ? tip : border, lip);
    });
}

void CalcMeasure133(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    // Subnasale and the upper lip projected onto the FH plane and measured along it; unlike the
    // Subnasale-vertical rows, this one needs the FH plane.
    Measure(e, t, r,
            [](MeasureInput& in, double) { return Distance(FhFoot(in, kSubnasale), FhFoot(in, kUpperLip)); });
}

void CalcMeasure134(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kPogonion, kStPogonion); });
}

void CalcMeasure137(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        return AheadOfLine(in, in.At(kStPogonion), in.At(kNasion), in.At(kBPoint));
    });
}

void CalcMeasure139(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kL1Tip, kMenton); });
}

void CalcMeasure140(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) { return Dist(in, kU1Tip, kAns); });
}

void CalcMeasure141(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Measure(e, t, r, [](MeasureInput& in, double) {
        // The two lengths are subtracted in pixels and scaled once. Example: 1200 px and 900 px at
        // 10 px per mm give 30 mm; a longer Condylion-A Point length gives a negative value.
        return Dist(in, kCondylion, kAnatomicalGnathion) - Dist(in, kCondylion, kAPoint);
    });
}
