// What a measurement calculator reads from a tracing and how it reports "no value": each landmark
// is fetched once, and a missing landmark, a direction or line whose two points coincide, a
// ruler of no length or a quotient over nothing leaves the row without a value instead of a
// number computed from the origin or an infinity.
#pragma once

#include "core/tracing/MethodResult.h"
#include "core/tracing/ZevraPoint.h"

#include <array>
#include <bitset>

class CCephEngine;
class CurvedObjectInfo;

// Landmark indexes the calculators read.
enum MeasureLandmark : int {
    kRulerPoint1 = 0,
    kRulerPoint2 = 1,
    kPorion = 2,
    kOrbitale = 3,
    kPtPoint = 4,
    kPtm = 5,
    kSella = 6,
    kNasion = 7,
    kBasion = 8,
    kStGlabella = 9,
    kStNasion = 10,
    kTipOfNose = 12,
    kSubnasale = 13,
    kUpperLip = 15,
    kStomionSuperius = 16,
    kStomionInferius = 17,
    kLowerLip = 18,
    kStPogonion = 20,
    kStGnathion = 21,
    kStMenton = 22,
    kThroatPoint = 23,
    kBPoint = 25,
    kPogonion = 26,
    kAnatomicalGnathion = 27,
    kMenton = 28,
    kGonion = 29,
    kRamus1 = 31,
    kRamus2 = 32,
    kSigmoidNotch = 33,
    kRamus4 = 34,
    kArticulare = 35,
    kCondylion = 36,
    kPcdPoint = 37,
    kDc = 38,
    kAPoint = 40,
    kAns = 41,
    kPns = 42,
    kU6Occlusal = 43,
    kL6Occlusal = 44,
    kDistalU6 = 45,
    kL1Tip = 52,
    kL1Root = 53,
    kPm = 55,
    kU1LabialGingival = 56,
    kU1Tip = 58,
    kU1Root = 59,
    kTPoint = 61,
    kCm = 64,
    kConstructedGonion = 65,
    kC2d = 67,
    kC2a = 68,
    kC2p = 69,
    kC3la = 70,
    kC3lp = 71,
    kC4la = 72,
    kC4lp = 73,
    kC3ua = 74,
    kC3up = 75,
    kC4up = 77,
    kC4um = 78,
    kC4am = 79,
};

class MeasureInput {
public:
    MeasureInput(CCephEngine& engine, CurvedObjectInfo* tracing);

    // The landmark's position; a missing landmark is reported once and leaves no value.
    CZevraPoint At(int index);
    // True with the landmark's position when the tracing holds it. For a landmark that only
    // refines a measurement which has a value without it: a missing one is neither reported nor
    // a failure.
    bool Placed(int index, CZevraPoint& point);
    // Image pixels per millimetre from the two ruler landmarks and the ruler length.
    double PixelsPerMm();

    // Unsigned angle 0..180 between the directions a -> b and c -> d.
    double Angle(CZevraPoint a, CZevraPoint b, CZevraPoint c, CZevraPoint d);
    double LineDistance(CZevraPoint p, CZevraPoint a, CZevraPoint b);
    CZevraPoint Foot(CZevraPoint p, CZevraPoint a, CZevraPoint b);
    double Quotient(double numerator, double denominator);
    // The two points must not coincide.
    void RequireApart(CZevraPoint a, CZevraPoint b);
    void Fail() { m_hasValue = false; }

    // Writes the value, or "no value" when anything above failed or the value is not finite.
    void Write(measure_result* result, double value) const;

private:
    CCephEngine& m_engine;
    CurvedObjectInfo* m_tracing;
    std::array<CZevraPoint, 80> m_points;
    std::bitset<80> m_looked;  // looked up in the tracing
    std::bitset<80> m_placed;  // found there
    std::bitset<80> m_fetched; // asked for by At(): reported there when missing
    bool m_hasValue = true;
};
