// The quotients of two lengths in pixels: per cent (the quotient first, then times 100), plain
// quotients among the cervical landmarks, and the cervical composite. None reads the ruler; a
// denominator of no length leaves the row without a value.
#include "core/engine/MeasureCalculators.h"

#include "core/engine/MeasureHelpers.h"
#include "core/engine/MeasureInput.h"
#include "core/tracing/Geometry.h"

#include <cmath>

namespace {

// The formula gives numerator and denominator.
template <typename Formula>
void Percent(CCephEngine& engine, CurvedObjectInfo* tracing, measure_result* result, Formula formula) {
    MeasureInput in(engine, tracing);
    const auto [numerator, denominator] = formula(in);
    const double quotient = in.Quotient(numerator, denominator);
    in.Write(result, quotient * 100);
}

struct Lengths {
    double numerator;
    double denominator;
};

// C4um's distance from the line C4lp - C4la over C4am's distance from the line C4up - C4lp.
double C4Quotient(MeasureInput& in) {
    return in.Quotient(LineDist(in, kC4um, kC4lp, kC4la), LineDist(in, kC4am, kC4up, kC4lp));
}

// The distances of C3ua and of C3up from the line C3lp - C3la, one over the other.
double C3Quotient(MeasureInput& in) {
    return in.Quotient(LineDist(in, kC3ua, kC3lp, kC3la), LineDist(in, kC3up, kC3lp, kC3la));
}

double C2Angle(MeasureInput& in) {
    return in.Angle(in.At(kC2p), in.At(kC2d), in.At(kC2d), in.At(kC2a));
}

} // namespace

void CalcMeasure59(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{FhDist(in, kSella) + FhDist(in, kGonion), FhDist(in, kNasion) + FhDist(in, kMenton)};
    });
}

void CalcMeasure60(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{std::fabs(FhDist(in, kMenton) - FhDist(in, kAns)),
                       std::fabs(FhDist(in, kNasion) + FhDist(in, kMenton))};
    });
}

void CalcMeasure80(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{Dist(in, kSella, kNasion), Dist(in, kGonion, kPogonion)};
    });
}

void CalcMeasure99(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{Dist(in, kGonion, kMenton), Dist(in, kSella, kNasion)};
    });
}

void CalcMeasure110(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{Dist(in, kSella, kConstructedGonion), Dist(in, kNasion, kMenton)};
    });
}

void CalcMeasure112(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{Dist(in, kArticulare, kConstructedGonion), LineDist(in, kMenton, kPns, kAns)};
    });
}

void CalcMeasure119(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{Dist(in, kThroatPoint, kStGnathion), Dist(in, kSubnasale, kStGnathion)};
    });
}

void CalcMeasure128(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        const CZevraPoint sn = in.At(kSubnasale);
        return Lengths{Distance(SnVerticalFoot(in, kStGlabella), sn),
                       Distance(SnVerticalFoot(in, kStMenton), sn)};
    });
}

void CalcMeasure129(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        const CZevraPoint sn = in.At(kSubnasale);
        return Lengths{Distance(SnVerticalFoot(in, kStNasion), sn),
                       Distance(SnVerticalFoot(in, kStMenton), sn)};
    });
}

void CalcMeasure130(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    Percent(e, t, r, [](MeasureInput& in) {
        return Lengths{Distance(in.At(kSubnasale), SnVerticalFoot(in, kStomionSuperius)),
                       Distance(SnVerticalFoot(in, kStomionInferius), SnVerticalFoot(in, kStMenton))};
    });
}

void CalcMeasure143(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    MeasureInput in(e, t);
    const double value = C4Quotient(in);
    in.Write(r, value);
}

void CalcMeasure144(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    MeasureInput in(e, t);
    const double value = C3Quotient(in);
    in.Write(r, value);
}

void CalcMeasure146(CCephEngine& e, CurvedObjectInfo* t, measure_result* r) {
    MeasureInput in(e, t);
    const double a = C4Quotient(in);
    const double b = C3Quotient(in);
    const double g = C2Angle(in);
    // Added up in this order: the sum is then the same to the last digit as the published formula's.
    double value = 3.57 * a;
    value += -4.13;
    value += 4.07 * b;
    value += 0.03 * g;
    in.Write(r, value);
}
